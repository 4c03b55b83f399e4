/*
 * Builds the text of stored-procedure calls: a head from ProcHead, then comma-joined arguments
 * appended to it. Firm and project are read from the session each time the shared arguments are
 * built, so a statement made before a project change keeps the old pair.
 */
#include "cloud/cloud_statements.h"

#include "cloud/auth_service.h"
#include "cloud/cloud_context.h"
#include "cloud/request_encoding.h"

namespace kv {

namespace {

// The catalogue's debug switch is a build-time constant, off.
constexpr bool kDebugCatalogue = false;

} // namespace

QString CurrentFirmGuid() {
    return CloudContext().Session().FirmGuid();
}

void SetCurrentFirmGuid(const QString& guid) {
    CloudContext().Session().SetFirmGuid(guid);
}

QString CurrentProjectGuid() {
    return CloudContext().Session().ProjectGuid();
}

void SetCurrentProjectGuid(const QString& guid) {
    CloudContext().Session().SetProjectGuid(guid);
}

// The trailing blank lets arguments follow directly: "Db" and "List" give "EXEC Db..[List] ".
QString ProcHead(const QString& database, const QString& procedure) {
    return QStringLiteral("EXEC ") + database + QStringLiteral("..[") + procedure + QStringLiteral("] ");
}

QString ProcHead(const QString& procedure) {
    return QStringLiteral("EXEC ") + procedure + QLatin1Char(' ');
}

QString UnicodeLiteral(const QString& text) {
    return QLatin1Char('N') + QuotedStrW(text);
}

// The session literal goes in without QuotedStrW because it arrives quoted; quoting it again would
// change its value.
QString CommonProcArgs() {
    return QStringLiteral("''") + QLatin1Char(',') + AuthService().GetSessionGUID() + QLatin1Char(',') +
           QuotedStrW(CurrentFirmGuid()) + QLatin1Char(',') + QuotedStrW(CurrentProjectGuid());
}

QString CommonProcArgs2(const QString& a, const QString& b) {
    return CommonProcArgs() + QLatin1Char(',') + QuotedStrW(a) + QLatin1Char(',') + QuotedStrW(b);
}

QString CatalogueMarker() {
    return kDebugCatalogue ? QuotedStrW(QStringLiteral("DEBUG_WIN")) : QStringLiteral("''");
}

} // namespace kv
