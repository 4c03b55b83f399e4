#pragma once
// Bytes as text and back in the forms the cryptography objects answer in:
// hexadecimal (lower case; either case is read), Base64 with padding and no
// line breaks, Base64url without padding, Base32 (RFC 4648, padded), and
// raw (one character per byte).

#include <QByteArray>
#include <QString>

namespace kv {

enum class TByteTextForm { Base64, Hex, Base64Url, Base32, Raw };

QString BytesToText(const QByteArray& bytes, TByteTextForm form);
// Raises ECryptoError for text that is not of the form.
QByteArray TextToBytes(const QString& text, TByteTextForm form);

// Base64url of RFC 4648 section 5 without padding, as tokens use it.
QByteArray Base64UrlEncode(const QByteArray& bytes);

} // namespace kv
