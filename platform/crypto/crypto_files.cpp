/*
 * Moves whole byte arrays between memory and streams or files in one call. A null stream or a file
 * that cannot be opened raises an exception instead of giving an empty result.
 */
#include "platform/crypto/crypto_files.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <QFile>

namespace kv {

QByteArray ReadWholeStream(TStream* stream) {
    if (!stream) throw EArgumentException(QStringLiteral("No stream given"));
    // Rewinding makes the result independent of where the caller left the position, which is not
    // restored afterwards.
    stream->SetPosition(0);
    return stream->ReadAll();
}

void WriteToStream(TStream* stream, const QByteArray& bytes) {
    if (!stream) throw EArgumentException(QStringLiteral("No stream given"));
    stream->WriteBuffer(bytes.constData(), bytes.size());
}

QByteArray ReadWholeFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    return f.readAll();
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    // A short write counts as failure too; by then the old content is already truncated.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, f.errorString()));
}

} // namespace kv
