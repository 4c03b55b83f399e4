/*
 * Converts bytes to text and back in five forms. Hex and Base64 rely on QByteArray, while Base32
 * is done here with a bit buffer. Qt's decoders tend to skip or replace what they cannot read, so
 * the reading side checks the text itself or asks for strict decoding, and raises ECryptoError.
 */
#include "platform/crypto/byte_text.h"

#include "platform/crypto/crypto_errors.h"

#include <cctype>

namespace kv {

namespace {

const char kBase32[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

QString Base32Encode(const QByteArray& bytes) {
    QString out;
    quint64 buffer = 0;
    int bits = 0;
    for (char c : bytes) {
        // The buffer is never cleared: old bits move up and out, and the mask by 31 picks only the
        // five wanted.
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 5) {
            out += QLatin1Char(kBase32[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // The remaining bits are filled with zeros on the right: the byte 0x66 gives 12 (M), then its
    // last three bits 110 become 11000, 24 (Y), and the padding makes it "MY======".
    if (bits > 0) out += QLatin1Char(kBase32[(buffer << (5 - bits)) & 31]);
    while (out.size() % 8) out += QLatin1Char('=');
    return out;
}

QByteArray Base32Decode(const QString& text) {
    QByteArray out;
    quint64 buffer = 0;
    int bits = 0;
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char('=')) --end;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text.at(i).unicode();
        // Stays -1 for a character outside the alphabet, including a "=" that is not at the end.
        int v = -1;
        if (c >= u'A' && c <= u'Z')
            v = c - u'A';
        else if (c >= u'a' && c <= u'z')
            v = c - u'a';
        else if (c >= u'2' && c <= u'7')
            v = c - u'2' + 26;
        if (v < 0) throw ECryptoError(QStringLiteral("The text is not Base32"));
        buffer = (buffer << 5) | static_cast<quint64>(v);
        bits += 5;
        // "MY" collects 10 bits with the value 408; shifted right by 2 that is 0x66, and the two
        // filler bits are left unused.
        if (bits >= 8) {
            out.append(static_cast<char>((buffer >> (bits - 8)) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

QByteArray StrictBase64(const QString& text, QByteArray::Base64Options options) {
    auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), options | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.size() != text.toLatin1().size())
        throw ECryptoError(QStringLiteral("The text is not Base64"));
    return *result;
}

} // namespace

QByteArray Base64UrlEncode(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString BytesToText(const QByteArray& bytes, TByteTextForm form) {
    switch (form) {
    case TByteTextForm::Base64: return QString::fromLatin1(bytes.toBase64());
    case TByteTextForm::Hex: return QString::fromLatin1(bytes.toHex());
    case TByteTextForm::Base64Url: return QString::fromLatin1(Base64UrlEncode(bytes));
    case TByteTextForm::Base32: return Base32Encode(bytes);
    // Each byte becomes the character of the same code, 0 to 255, which TextToBytes turns back one
    // to one.
    case TByteTextForm::Raw: return QString::fromLatin1(bytes);
    }
    return QString();
}

QByteArray TextToBytes(const QString& text, TByteTextForm form) {
    switch (form) {
    case TByteTextForm::Base64: return StrictBase64(text, QByteArray::Base64Encoding);
    case TByteTextForm::Base64Url:
        return StrictBase64(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    case TByteTextForm::Hex: {
        // These checks come first because fromHex skips invalid characters instead of reporting
        // them.
        if (text.size() % 2) throw ECryptoError(QStringLiteral("The text is not hexadecimal"));
        // A non-ASCII character is tested as "x", which is no hexadecimal digit, so it is refused
        // and isxdigit never gets a negative value.
        for (QChar c : text)
            if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'x'))
                throw ECryptoError(QStringLiteral("The text is not hexadecimal"));
        return QByteArray::fromHex(text.toLatin1());
    }
    case TByteTextForm::Base32: return Base32Decode(text);
    case TByteTextForm::Raw: {
        // toLatin1 would replace such a character by "?" and so change the data unnoticed.
        for (QChar c : text)
            if (c.unicode() > 255) throw ECryptoError(QStringLiteral("Raw text holds a character above 255"));
        return text.toLatin1();
    }
    }
    return QByteArray();
}

} // namespace kv
