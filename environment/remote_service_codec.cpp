/*
 * Turns a text into the form the remote service expects, and back. Encoding goes from text through
 * optional UTF-16LE, zlib and Base64 to the cloud's encryption, and decoding undoes these steps in
 * reverse, so both directions need the same key text and zip flag. The two zlib helpers work on
 * plain bytes and raise when zlib fails.
 */
#include "environment/remote_service_codec.h"

#include "environment/script_cloud.h"
#include "platform/rtl/base64.h"
#include "platform/rtl/exceptions.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <zlib.h>

namespace kv {

QByteArray ZlibCompress(const QByteArray& AData) {
    // compressBound gives the worst-case size, so the output always has room. compress2 then
    // writes the real length into size, and the resize below cuts the buffer to it.
    uLongf size = compressBound(static_cast<uLong>(AData.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(AData.constData()), static_cast<uLong>(AData.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw Exception(QStringLiteral("The text does not compress (zlib %1)").arg(rc));
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray ZlibInflate(const QByteArray& AData, qsizetype ALimit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw Exception(QStringLiteral("The text does not inflate"));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.constData()));
    zs.avail_in = static_cast<uInt>(AData.size());
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    // The inflated size is not known beforehand, so output is gathered in chunks of 16384 bytes.
    // Z_OK means there is more to do, and only Z_STREAM_END counts as success after the loop.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - zs.avail_out));
        // Tested after each chunk, so the output passes the limit by at most one chunk. Leaving by
        // break rather than a throw lets inflateEnd run.
        if (out.size() > ALimit) {
            rc = Z_MEM_ERROR;
            break;
        }
        // A full chunk with no input left is not an error yet, because zlib may still hold output
        // for the next round.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR; // the stream ends early
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) throw Exception(QStringLiteral("The text does not inflate"));
    return out;
}

QString EncodeRemoteText(const QString& AText, const QString& AKeyText, bool AZip) {
    if (AText.isEmpty()) return AText;
    QString plain = AText;
    if (AZip) {
        QStringEncoder toUtf16(QStringConverter::Utf16LE);
        const QByteArray utf16 = toUtf16(AText);
        plain = EncodeBase64(ZlibCompress(utf16));
    }
    TScriptCloudServices& cloud = ScriptCloud();
    return cloud.EncryptText(plain, cloud.DeriveSessionKey(AKeyText));
}

QString DecodeRemoteText(const QString& AText, const QString& AKeyText, bool AZip) {
    if (AText.isEmpty()) return AText;
    QString cipher = AText;
    cipher.remove(u'\r').remove(u'\n');
    TScriptCloudServices& cloud = ScriptCloud();
    const QString plain = cloud.DecryptText(cipher, cloud.DeriveSessionKey(AKeyText));
    // An empty plain text holds no zlib stream, so it is returned before the inflate, which would
    // raise.
    if (!AZip || plain.isEmpty()) return plain;
    const QByteArray utf16 = ZlibInflate(DecodeBase64(plain));
    // Each UTF-16 unit takes two bytes, so a length such as 5 cannot be whole text.
    if (utf16.size() % 2 != 0) throw Exception(QStringLiteral("The inflated text is not UTF-16"));
    // A leading U+FEFF is text here, not a byte-order mark.
    QStringDecoder fromUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::ConvertInitialBom);
    return fromUtf16(utf16);
}

} // namespace kv
