#pragma once
// Whole streams and files as bytes for the cryptography components.

#include <QByteArray>
#include <QString>

namespace kv {

class TStream;

// All of the stream from its start; the position ends at the end.
QByteArray ReadWholeStream(TStream* stream);
void WriteToStream(TStream* stream, const QByteArray& bytes);
// EFOpenError / EFCreateError when the file cannot be read or written.
QByteArray ReadWholeFile(const QString& fileName);
void WriteWholeFile(const QString& fileName, const QByteArray& bytes);

} // namespace kv
