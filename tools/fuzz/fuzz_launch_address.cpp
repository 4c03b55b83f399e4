// Feeds arbitrary command lines (one argument per line) to the reader of
// the launch address, and the text as an address to the query reader. The
// project found is the "project" value of an argument of the product's
// scheme, or nothing.

#include "cloud/launch_address.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 20000) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList arguments = text.split(u'\n');
    const QString project = GetLaunchProjectGuid(arguments);
    bool schemed = false;
    for (const QString& a : arguments) schemed = schemed || a.startsWith(u"kavrena://", Qt::CaseInsensitive);
    if (!schemed && !project.isEmpty()) std::abort();
    GetUriParam(QUrl(text), QStringLiteral("project"));
    GetUriParam(QUrl(arguments.first()), QStringLiteral("PROJECT"));
    return 0;
}
