/*
 * Picks the project out of the process's launch arguments by way of a general query-parameter
 * lookup.
 */
#include "cloud/launch_address.h"

#include "platform/rtl/strings.h"

#include <QCoreApplication>
#include <QUrlQuery>

namespace kv {

QString GetUriParam(const QUrl& AUri, const QString& AName) {
    const QUrlQuery query(AUri);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        if (SameText(name, AName)) return value;
    return QString();
}

// The first argument of the scheme decides: if it has no project parameter the result is empty,
// even when a later argument has one.
QString GetLaunchProjectGuid(const QStringList& AArguments) {
    for (const QString& argument : AArguments)
        if (argument.startsWith(QStringLiteral("kavrena://"), Qt::CaseInsensitive))
            return GetUriParam(QUrl(argument), QStringLiteral("project"));
    return QString();
}

QString GetLaunchProjectGuid() {
    if (!QCoreApplication::instance()) return QString();
    return GetLaunchProjectGuid(QCoreApplication::arguments().mid(1));
}

} // namespace kv
