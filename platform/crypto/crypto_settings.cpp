/*
 * Puts the shared settings into effect: the Unicode setting picks the codec in both directions,
 * and the output format is mapped to the form the byte-text routines take.
 */
#include "platform/crypto/crypto_settings.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

QByteArray CryptoTextBytes(const QString& text, TUnicode unicode) {
    // With yesUni "é" becomes the bytes C3 A9, with noUni the single byte E9, so a text hashes
    // differently under each setting.
    return unicode == TUnicode::yesUni ? text.toUtf8() : text.toLatin1();
}

QString CryptoBytesText(const QByteArray& bytes, TUnicode unicode) {
    return unicode == TUnicode::yesUni ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

TByteTextForm ByteTextFormOf(TConvertType format) {
    switch (format) {
    case TConvertType::base64: return TByteTextForm::Base64;
    case TConvertType::hexa: return TByteTextForm::Hex;
    case TConvertType::base64url: return TByteTextForm::Base64Url;
    case TConvertType::base32: return TByteTextForm::Base32;
    case TConvertType::raw: return TByteTextForm::Raw;
    }
    // Reached only when format holds a number outside the enumerators.
    return TByteTextForm::Hex;
}

// Each list keeps the order in which the header declares the enumerators.
KV_REFLECT_ENUM(TAESKeyLength, "kl128", "kl192", "kl256")
KV_REFLECT_ENUM(TAESType, "atECB", "atCBC", "atOFB", "atCTR")
KV_REFLECT_ENUM(TIVMode, "rand", "userdefined")
KV_REFLECT_ENUM(TPaddingMode, "PKCS7", "nopadding")
KV_REFLECT_ENUM(TConvertType, "base64", "hexa", "base64url", "base32", "raw")
KV_REFLECT_ENUM(TUnicode, "noUni", "yesUni")
KV_REFLECT_ENUM(TSHA3Type, "tsha", "txof")

} // namespace kv
