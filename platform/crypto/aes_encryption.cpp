/*
 * Carries out the AES component's work: it turns the settings into a mode, key, IV and padding,
 * and leaves the cipher itself to AesEncrypt and AesDecrypt. Texts, streams and files all pass
 * through EncryptBytes and DecryptBytes, so the layout of the cipher bytes is decided there alone.
 * The settings are read anew at each call, and nothing of them is stored with the cipher text
 * except a random IV. Decryption therefore needs the same settings as encryption had. The closing
 * block registers the properties and methods by name for reflection.
 */
#include "platform/crypto/aes_encryption.h"

#include "platform/crypto/aes_cipher.h"
#include "platform/crypto/crypto_errors.h"
#include "platform/crypto/crypto_files.h"
#include "platform/rtl/streams.h"

namespace kv {

namespace {

// The return after the switch serves values outside the enumeration, as it does in KeyBytesOf.
TAesMode ModeOf(TAESType type) {
    switch (type) {
    case TAESType::atECB: return TAesMode::ECB;
    case TAESType::atCBC: return TAesMode::CBC;
    case TAESType::atOFB: return TAesMode::OFB;
    case TAESType::atCTR: return TAesMode::CTR;
    }
    return TAesMode::CBC;
}

int KeyBytesOf(TAESKeyLength length) {
    switch (length) {
    case TAESKeyLength::kl128: return 16;
    case TAESKeyLength::kl192: return 24;
    case TAESKeyLength::kl256: return 32;
    }
    return 16;
}

} // namespace

// The length is checked in bytes after the conversion by FUnicode, not in characters, and must
// match FKeyLength exactly: a key is neither padded nor cut. The message derives the setting's
// name from the size, so 24 bytes are reported as kl192.
QByteArray TAESEncryption::KeyBytes() const {
    const QByteArray key = CryptoTextBytes(FKey, FUnicode);
    const int wanted = KeyBytesOf(FKeyLength);
    if (key.size() != wanted)
        throw ECryptoError(QStringLiteral("The key must be %1 bytes for kl%2, not %3")
                               .arg(wanted)
                               .arg(wanted * 8)
                               .arg(key.size()));
    return key;
}

QByteArray TAESEncryption::UserIV() const {
    const QByteArray iv = CryptoTextBytes(FIV, FUnicode);
    // An empty IV would silently mean zeros: refuse it like any wrong length.
    if (iv.size() != 16)
        throw ECryptoError(QStringLiteral("The user-defined IV must be 16 bytes, not %1").arg(iv.size()));
    return iv;
}

QByteArray TAESEncryption::EncryptBytes(const QByteArray& plain) {
    const QByteArray key = KeyBytes();
    const bool padding = FPaddingMode == TPaddingMode::PKCS7;
    // ECB comes first because it has no IV: neither FIVMode nor FIV matters then, and nothing is
    // put in front.
    if (!UsesIV()) return AesEncrypt(TAesMode::ECB, key, QByteArray(), plain, padding);
    // A user-defined IV is not written to the output; the reader must have the same IV setting.
    if (FIVMode == TIVMode::userdefined) return AesEncrypt(ModeOf(FAType), key, UserIV(), plain, padding);
    const QByteArray iv = RandomBytes(16);
    // With CBC and PKCS7, 20 plain bytes give 16 bytes of IV and 32 of cipher, 48 in all.
    return iv + AesEncrypt(ModeOf(FAType), key, iv, plain, padding);
}

// Takes the same branches in the same order as EncryptBytes; a change to one layout must be made
// in both.
QByteArray TAESEncryption::DecryptBytes(const QByteArray& cipher) {
    const QByteArray key = KeyBytes();
    const bool padding = FPaddingMode == TPaddingMode::PKCS7;
    if (!UsesIV()) return AesDecrypt(TAesMode::ECB, key, QByteArray(), cipher, padding);
    if (FIVMode == TIVMode::userdefined) return AesDecrypt(ModeOf(FAType), key, UserIV(), cipher, padding);
    // Without this test a short input would go on as an IV of the wrong length and be reported as
    // such.
    if (cipher.size() < 16) throw ECryptoError(QStringLiteral("The cipher text has no IV in front"));
    return AesDecrypt(ModeOf(FAType), key, cipher.left(16), cipher.mid(16), padding);
}

QString TAESEncryption::Encrypt(const QString& plain) {
    return BytesToText(EncryptBytes(CryptoTextBytes(plain, FUnicode)), ByteTextFormOf(FOutputFormat));
}

// The steps of Encrypt in reverse: output format to bytes, decrypt, then bytes to text by
// FUnicode.
QString TAESEncryption::Decrypt(const QString& cipher) {
    return CryptoBytesText(DecryptBytes(TextToBytes(cipher, ByteTextFormOf(FOutputFormat))), FUnicode);
}

// The input is held in memory as a whole, and nothing is written until the encryption has
// succeeded.
void TAESEncryption::EncryptStream(TStream* input, TStream* output) {
    WriteToStream(output, EncryptBytes(ReadWholeStream(input)));
}

void TAESEncryption::DecryptStream(TStream* input, TStream* output) {
    WriteToStream(output, DecryptBytes(ReadWholeStream(input)));
}

void TAESEncryption::EncryptFile(const QString& inputFile, const QString& outputFile) {
    WriteWholeFile(outputFile, EncryptBytes(ReadWholeFile(inputFile)));
}

// A wrong key length or data that does not decrypt raises before WriteWholeFile is called, so the
// output file is not touched then.
void TAESEncryption::DecryptFile(const QString& inputFile, const QString& outputFile) {
    WriteWholeFile(outputFile, DecryptBytes(ReadWholeFile(inputFile)));
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

// The names are strings of their own: renaming a C++ method leaves the registered name as it was.
// EncryptBytes and DecryptBytes are not registered.
KV_REFLECT(TAESEncryption) {
    c.Published("keyLength", &TAESEncryption::KeyLength, &TAESEncryption::SetKeyLength);
    c.Published("key", &TAESEncryption::Key, &TAESEncryption::SetKey);
    c.Published("AType", &TAESEncryption::AType, &TAESEncryption::SetAType);
    c.Published("outputFormat", &TAESEncryption::OutputFormat, &TAESEncryption::SetOutputFormat);
    c.Published("IVMode", &TAESEncryption::IVMode, &TAESEncryption::SetIVMode);
    c.Published("IV", &TAESEncryption::IV, &TAESEncryption::SetIV);
    c.Published("paddingMode", &TAESEncryption::PaddingMode, &TAESEncryption::SetPaddingMode);
    c.Published("Unicode", &TAESEncryption::Unicode, &TAESEncryption::SetUnicode);
    c.Method("Encrypt", &TAESEncryption::Encrypt, {"AValue"});
    c.Method("Decrypt", &TAESEncryption::Decrypt, {"AValue"});
    c.Method("EncryptStream", &TAESEncryption::EncryptStream, {"InStream", "OutStream"});
    c.Method("DecryptStream", &TAESEncryption::DecryptStream, {"InStream", "OutStream"});
    c.Method("EncryptFile", &TAESEncryption::EncryptFile, {"InFile", "OutFile"});
    c.Method("DecryptFile", &TAESEncryption::DecryptFile, {"InFile", "OutFile"});
}

} // namespace kv
