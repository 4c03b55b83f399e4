#pragma once
// The platform's default Base64: the standard alphabet with "=" padding and
// a line break (CR LF) after every 76 characters, none after the last line.
// Decoding skips every character outside the alphabet, line breaks included.

#include <QByteArray>
#include <QString>

namespace kv {

QString EncodeBase64(const QByteArray& bytes);
QByteArray DecodeBase64(const QString& text);

} // namespace kv
