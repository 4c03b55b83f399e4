#pragma once
// Streams: a position over bytes that can be read, written and moved.
//
// Read and Write transfer what they can and say how much; ReadBuffer and
// WriteBuffer insist on the whole count and raise EReadError "Stream read
// error" / EWriteError "Stream write error" otherwise.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
    KV_OBJECT(TStream, TObject)
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Bytes actually transferred (0 on failure or at the end).
    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    // The new position.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t value) { Seek(value, soBeginning); }
    virtual std::int64_t Size();
    virtual void SetSize(std::int64_t newSize);

    void ReadBuffer(void* buffer, std::int64_t count);
    void WriteBuffer(const void* buffer, std::int64_t count);
    // Copies count bytes from source's position; count 0 copies all of
    // source from its start. Returns the bytes copied.
    std::int64_t CopyFrom(TStream* source, std::int64_t count);

    // Convenience: the bytes from the position to the end.
    QByteArray ReadAll();
};

// A stream over a growable block of memory. The position may pass the end:
// reading there gives nothing, writing there fills the gap with zeros.
class TMemoryStream : public TStream {
    KV_OBJECT(TMemoryStream, TStream)
public:
    TMemoryStream() = default;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FData.size()); }
    // Keeps the position unless it would lie past the new end.
    void SetSize(std::int64_t newSize) override;

    void* Memory() { return FData.data(); }
    const void* Memory() const { return FData.data(); }
    QByteArray Bytes() const { return QByteArray(FData.data(), static_cast<qsizetype>(FData.size())); }
    void Clear();

    // Replaces the content by all of stream (from its start) or the file.
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const QString& fileName);
    void SaveToStream(TStream* stream);
    void SaveToFile(const QString& fileName);

protected:
    // Resizes the block; EOutOfMemory when it cannot.
    void Grow(std::int64_t newSize);

    std::vector<char> FData;
    std::int64_t FPosition = 0;
};

// A memory stream made from (and readable as) a byte array.
class TBytesStream : public TMemoryStream {
    KV_OBJECT(TBytesStream, TMemoryStream)
public:
    TBytesStream() = default;
    explicit TBytesStream(const QByteArray& bytes);
};

// A memory stream over text as UTF-8.
class TStringStream : public TBytesStream {
    KV_OBJECT(TStringStream, TBytesStream)
public:
    TStringStream() = default;
    explicit TStringStream(const QString& text) : TBytesStream(text.toUtf8()) {}

    // All the bytes as text.
    QString DataString() const { return QString::fromUtf8(Bytes()); }
    // count bytes from the position as text.
    QString ReadString(std::int64_t count);
    void WriteString(const QString& text);
};

// Open modes. The share modes are accepted and have no effect.
enum : std::uint16_t {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmExclusive = 0x0004, // with fmCreate: fail when the file exists
    fmShareCompat = 0x0000,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A stream over a file. Failing to open raises EFOpenError "Cannot open
// file "%s". %s", failing to create EFCreateError "Cannot create file "%s".
// %s", with the full path and the system's reason.
class TFileStream : public TStream {
    KV_OBJECT(TFileStream, TStream)
public:
    TFileStream(const QString& fileName, std::uint16_t mode);
    ~TFileStream() override;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t newSize) override;

    const QString& FileName() const { return FFileName; }
    int Handle() const { return FHandle; }

private:
    QString FFileName;
    int FHandle = -1;
};

} // namespace kv
