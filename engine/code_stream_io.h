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
        Put(&le, sizeof le);
    }
    void WriteZeros(int count) {
        Reserve(count);
        std::memset(FBytes.data() + FUsed, 0, std::size_t(count));
        FUsed += count;
    }
    // UTF-16LE code units, no length, no terminator.
    void WriteText(const QString& text) {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            Put(text.utf16(), text.size() * qsizetype(sizeof(char16_t)));
        else
            for (QChar c : text) Write<std::uint16_t>(c.unicode());
    }
    void WriteBytes(const QByteArray& bytes) { Put(bytes.constData(), bytes.size()); }
    void WriteBytes(const char* bytes, qsizetype count) { Put(bytes, count); }
    const QByteArray& Bytes() const {
        if (FBytes.size() != FUsed) FBytes.resize(FUsed);
        return FBytes;
    }
    qsizetype Size() const { return FUsed; }

private:
    // A compiled unit is written as many small pieces: the array grows by
    // doubling ahead of what is written, and each piece is one copy.
    void Reserve(qsizetype count) {
        if (FBytes.size() < FUsed + count) FBytes.resize(2 * (FUsed + count) + 64);
    }
    void Put(const void* data, qsizetype count) {
        Reserve(count);
        std::memcpy(FBytes.data() + FUsed, data, std::size_t(count));
        FUsed += count;
    }
    mutable QByteArray FBytes;
    qsizetype FUsed = 0;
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
