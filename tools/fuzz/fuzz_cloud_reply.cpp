// Feeds arbitrary bytes to the readers of the cloud's replies: the shape
// and path reads of the service clients, the query reply cutter and the
// value lookup of the profile reply. Each answers or raises its own error;
// both reads agree on what is JSON, and what the cutter keeps is a list of
// records.

#include "cloud/auth_service.h"
#include "cloud/cloud_errors.h"
#include "cloud/query_transport.h"
#include "platform/net/json_peek.h"
#include "fuzz_check.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

using kv::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200000) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const TJsonShape shape = JsonShapeOf(bytes, &error);
    Check(shape != TJsonShape::Invalid || !error.isEmpty());
    for (const char* path : {"value", "error.message", "[0].Member_GUID", "[0]", "a.b[1].c", "[1]."}) {
        QString text;
        bool isString = false;
        const TJsonLookup found = JsonTextAt(bytes, QString::fromLatin1(path), text, &isString);
        Check((found == TJsonLookup::NotJson) == (shape == TJsonShape::Invalid));
        if (found == TJsonLookup::Found && !isString && (text.startsWith(u'{') || text.startsWith(u'[')))
            Check(JsonShapeOf(text.toUtf8()) != TJsonShape::Invalid);
    }
    try {
        const QString cut = CutQueryReply(bytes);
        Check(cut.isEmpty() || JsonShapeOf(cut.toUtf8()) == TJsonShape::ArrayOfObjects);
    } catch (const ECloudReplyError&) {
    }
    try {
        TAuthService::GetValueFromJSON(QString::fromUtf8(bytes), QStringLiteral("Member_GUID"));
    } catch (const ECloudReplyError&) {
    }
    return 0;
}
