#pragma once
// Text to bytes and back for files and streams: UTF-8 (with or without a
// byte-order mark) and UTF-16 in either byte order. Text without a mark is
// read as UTF-8; invalid UTF-8 becomes U+FFFD.

#include <QByteArray>
#include <QString>

namespace kv {

enum TTextEncoding {
    teDefault,          // UTF-8, written without a byte-order mark
    teUTF8,             // UTF-8 with its byte-order mark
    teUnicode,          // UTF-16 little-endian with its mark
    teBigEndianUnicode, // UTF-16 big-endian with its mark
};

// Decodes bytes by their byte-order mark (UTF-8 when there is none) and
// reports the encoding found.
QString DecodeText(const QByteArray& bytes, TTextEncoding* detected = nullptr);
// Decodes bytes in the given encoding, skipping its mark when present.
QString DecodeText(const QByteArray& bytes, TTextEncoding encoding);
// The bytes of text in the encoding, its mark first.
QByteArray EncodeText(const QString& text, TTextEncoding encoding);

} // namespace kv
