/*
 * Prepares texts for the cloud's requests: deriving keys, scrambling, and AES encryption in CBC
 * mode with Base64 around it. EncryptText and DecryptText mirror each other, with the same key,
 * the initialisation vector from the settings and UTF-8 for the plain text. FixedBytes checks key
 * and vector first, so a wrong length, such as an empty key, raises before the cipher runs.
 */
#include "cloud/request_encoding.h"

#include "cloud/cloud_settings.h"
#include "platform/crypto/aes_cipher.h"
#include "platform/crypto/byte_text.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/rtl/strings.h"
#include "platform/base/text_helpers.h"

#include <QStringDecoder>

namespace kv {

namespace {

// A text of exactly `length` characters as that many bytes.
QByteArray FixedBytes(const QString& text, int length, const char* what) {
    if (text.size() != length)
        throw ECryptoError(QStringLiteral("The %1 must have %2 characters, not %3")
                               .arg(QLatin1String(what))
                               .arg(length)
                               .arg(text.size()));
    // Without this test toLatin1 would quietly replace such characters and yield a different key.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            throw ECryptoError(QStringLiteral("The %1 holds a character above 255").arg(QLatin1String(what)));
    return text.toLatin1();
}

} // namespace

QString ReplaceAllTextW(const QString& text, const QString& oldPattern, const QString& newPattern) {
    return StringReplace(text, oldPattern, newPattern, rfReplaceAll | rfIgnoreCase);
}

QString DeriveSessionKey(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(';'));
    t.remove(QLatin1Char(':'));
    // Eleven characters repeat to 33 and are cut to 32. Ten give only 30, a length that FixedBytes
    // refuses as a key.
    return t.repeated(3).left(32);
}

QString ScrambleText(const QString& text) {
    const TCloudSettings s = CloudSettings();
    const auto m = static_cast<quint32>(s.ScrambleMultiplier), k = static_cast<quint32>(s.ScrambleAddend);
    QString out(text.size(), Qt::Uninitialized);
    // Unsigned arithmetic may wrap without harm, as only the low 16 bits are kept. With multiplier
    // 3 and addend 5, "A" (65) becomes 200.
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(static_cast<char16_t>((m * text.at(i).unicode() + k) & 0xFFFF));
    return out;
}

QString EncryptText(const QString& plainText, const QString& keyText) {
    const QByteArray key = FixedBytes(keyText, 32, "key");
    const QByteArray iv = FixedBytes(CloudSettings().AesIV, 16, "initialisation vector");
    return QString::fromLatin1(AesEncrypt(TAesMode::CBC, key, iv, plainText.toUtf8()).toBase64());
}

QString DecryptText(const QString& cipherText, const QString& keyText) {
    const QByteArray key = FixedBytes(keyText, 32, "key");
    const QByteArray iv = FixedBytes(CloudSettings().AesIV, 16, "initialisation vector");
    const QByteArray plain =
        AesDecrypt(TAesMode::CBC, key, iv, TextToBytes(cipherText, TByteTextForm::Base64));
    // Stateless makes a sequence cut off at the end an error instead of a wait for more input. The
    // decoding happens on conversion to QString, so hasError must be asked after that.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(plain);
    if (utf8.hasError()) throw ECryptoError(QStringLiteral("The decrypted text is not UTF-8"));
    return text;
}

QString QuotedStrW(const QString& text) {
    return QuotedWide(text);
}

} // namespace kv
