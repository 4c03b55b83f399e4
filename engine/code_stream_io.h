#pragma once
// Little-endian reading and writing of the compiled-code stream's parts.
// The reader never reads past its bytes: a length or count that does not
// fit in what is left raises EReadError, before anything is allocated for
// it.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace kv {

class TCodeWriter {
public:
    template <class T> void Write(T value) {
        const T le = qToLittleEndian(value);
        FBytes.append(reinterpret_cast<const char*>(&le), sizeof le);
    }
    void WriteZeros(int count) { FBytes.append(count, '\0'); }
    // UTF-16LE code units, no length, no terminator.
    void WriteText(const QString& text) {
        for (QChar c : text) Write<std::uint16_t>(c.unicode());
    }
    void WriteBytes(const QByteArray& bytes) { FBytes.append(bytes); }
    const QByteArray& Bytes() const { return FBytes; }
    qsizetype Size() const { return FBytes.size(); }

private:
    QByteArray FBytes;
};

class TCodeReader {
public:
    explicit TCodeReader(const QByteArray& bytes) : FBytes(bytes) {}

    qsizetype Position() const { return FPosition; }
    qsizetype Remaining() const { return FBytes.size() - FPosition; }
    [[noreturn]] static void Fail(const QString& message = QStringLiteral("Stream read error")) {
        throw EReadError(message);
    }
    void Need(qsizetype count) const {
        if (count < 0 || count > Remaining()) Fail();
    }
    template <class T> T Read() {
        Need(sizeof(T));
        T le;
        std::memcpy(&le, FBytes.constData() + FPosition, sizeof le);
        FPosition += sizeof le;
        return qFromLittleEndian(le);
    }
    void Skip(qsizetype count) {
        Need(count);
        FPosition += count;
    }
    // A text of `length` characters.
    QString ReadText(std::int64_t length) {
        if (length < 0 || length > Remaining() / 2) Fail();
        QString text(static_cast<qsizetype>(length), Qt::Uninitialized);
        for (qsizetype i = 0; i < length; ++i) text[i] = QChar(Read<std::uint16_t>());
        return text;
    }
    QByteArray ReadBytes(qsizetype count) {
        Need(count);
        QByteArray bytes = FBytes.mid(FPosition, count);
        FPosition += count;
        return bytes;
    }

private:
    const QByteArray& FBytes;
    qsizetype FPosition = 0;
};

} // namespace kv
