/*
 * Gives scripts the whole content of a file or memory stream as Base64 text, rewinding first so
 * that an earlier read or write doesn't cut the result short.
 */
#include "wrappers/services/script_streams.h"

#include "platform/rtl/base64.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

QString TKVFileStream::AsBase64() {
    SetPosition(0);
    // The size at this moment; a file that shrinks meanwhile gives what is there.
    QByteArray bytes(static_cast<qsizetype>(Size()), Qt::Uninitialized);
    bytes.truncate(static_cast<qsizetype>(Read(bytes.data(), bytes.size())));
    return EncodeBase64(bytes);
}

QString TKVMemoryStream::AsBase64() {
    SetPosition(0);
    // fromRawData wraps the stream's own memory without a copy, so the stream must not change
    // until EncodeBase64 returns.
    return EncodeBase64(QByteArray::fromRawData(static_cast<const char*>(Memory()), static_cast<qsizetype>(Size())));
}

KV_REFLECT(TKVFileStream) {
    c.Constructor<QString, std::uint16_t>("Create", {"AFileName", "AMode"});
    c.Published("AsBase64", &TKVFileStream::AsBase64);
}

KV_REFLECT(TKVMemoryStream) {
    c.Constructor<>("Create");
    c.Published("AsBase64", &TKVMemoryStream::AsBase64);
}

} // namespace kv
