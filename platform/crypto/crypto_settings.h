#pragma once
// The settings the cryptography components share, with the element names
// scripts use, and the two rules behind them: how a text becomes bytes
// (Unicode: yesUni reads UTF-8, noUni one byte per character) and how bytes
// are written as text (the output format).

#include "platform/crypto/byte_text.h"
#include "platform/rtl/reflection_types.h"

#include <QByteArray>
#include <QString>

namespace kv {

enum class TAESKeyLength { kl128, kl192, kl256 };
enum class TAESType { atECB, atCBC, atOFB, atCTR };
enum class TIVMode { rand, userdefined };
enum class TPaddingMode { PKCS7, nopadding };
enum class TConvertType { base64, hexa, base64url, base32, raw };
enum class TUnicode { noUni, yesUni };
enum class TSHA3Type { tsha, txof };

const TTypeInfo* KvTypeInfo(const TAESKeyLength*);
const TTypeInfo* KvTypeInfo(const TAESType*);
const TTypeInfo* KvTypeInfo(const TIVMode*);
const TTypeInfo* KvTypeInfo(const TPaddingMode*);
const TTypeInfo* KvTypeInfo(const TConvertType*);
const TTypeInfo* KvTypeInfo(const TUnicode*);
const TTypeInfo* KvTypeInfo(const TSHA3Type*);

// yesUni: UTF-8; noUni: the low byte of each character (Latin-1, '?' above 255).
QByteArray CryptoTextBytes(const QString& text, TUnicode unicode);
QString CryptoBytesText(const QByteArray& bytes, TUnicode unicode);

TByteTextForm ByteTextFormOf(TConvertType format);

} // namespace kv
