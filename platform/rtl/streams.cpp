/*
 * Moves bytes through one position per stream, over a block of memory or an open file. The shared
 * operations, such as whole-count transfers and copying, are built on the Read, Write and Seek
 * that each kind supplies. Loading or saving a memory stream by file name opens a file stream for
 * the call and passes the block through it. Failures in Read and Write show as a short count,
 * which ReadBuffer and WriteBuffer turn into an exception. The closing blocks describe the classes
 * to the reflection layer.
 */
#include "platform/rtl/streams.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kv {

// ---- TStream ----

std::int64_t TStream::Size() {
    // Measured by seeking to the end and back, so the stream must be able to seek; the position is
    // restored before returning.
    const std::int64_t pos = Seek(0, soCurrent);
    const std::int64_t end = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return end;
}

void TStream::SetSize(std::int64_t) { throw EStreamError(QStringLiteral("Stream size cannot be changed")); }

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    // A zero count skips the call. On a short transfer the bytes that did arrive are already in
    // buffer and the position has moved past them.
    if (count != 0 && Read(buffer, count) != count) throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(QStringLiteral("Stream write error"));
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
    // Zero means the whole source, so a caller with a computed count must handle zero itself or it
    // copies everything.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    const std::int64_t result = count;
    constexpr std::int64_t kChunk = 64 * 1024;
    // The buffer is no larger than the copy: 100 bytes take a 100-byte buffer, while 150000 go as
    // 65536, 65536 and 18928.
    std::vector<char> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
    while (count > 0) {
        const std::int64_t n = std::min(count, kChunk);
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return result;
}

QByteArray TStream::ReadAll() {
    const std::int64_t remaining = std::max<std::int64_t>(0, Size() - Position());
    QByteArray bytes(static_cast<qsizetype>(remaining), Qt::Uninitialized);
    const std::int64_t got = Read(bytes.data(), remaining);
    // Read may deliver less than Size promised, so the uninitialised tail is cut off.
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}

// ---- TMemoryStream ----

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    const std::int64_t size = Size();
    // Seek does not check its result, so the position may be negative or past the end; both give
    // nothing here.
    if (count <= 0 || FPosition < 0 || FPosition >= size) return 0;
    const std::int64_t n = std::min(count, size - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0 || FPosition < 0) return 0;
    const std::int64_t end = FPosition + count;
    // With 10 bytes and the position at 15, writing 5 grows the block to 20; resize zeroes the new
    // bytes, so 10 to 14 read as zero.
    if (end > Size()) Grow(end);
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = Size() + offset; break;
    }
    return FPosition;
}

void TMemoryStream::Grow(std::int64_t newSize) {
    try {
        // A resize that throws leaves the block unchanged, so callers keep their data and
        // position.
        FData.resize(static_cast<std::size_t>(newSize));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
}

void TMemoryStream::SetSize(std::int64_t newSize) {
    if (newSize < 0) newSize = 0;
    Grow(newSize);
    if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<char>().swap(FData);
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* stream) {
    stream->SetPosition(0);
    const std::int64_t count = stream->Size();
    SetSize(count);
    if (count != 0) stream->ReadBuffer(FData.data(), count);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* stream) {
    if (!FData.empty()) stream->WriteBuffer(FData.data(), Size());
}

void TMemoryStream::SaveToFile(const QString& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

// ---- TBytesStream, TStringStream ----

TBytesStream::TBytesStream(const QByteArray& bytes) { FData.assign(bytes.begin(), bytes.end()); }

QString TStringStream::ReadString(std::int64_t count) {
    const std::int64_t available = std::max<std::int64_t>(0, Size() - FPosition);
    // count is in bytes, not characters: cutting through a multi-byte UTF-8 sequence gives
    // replacement characters.
    count = std::clamp<std::int64_t>(count, 0, available);
    QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
    Read(bytes.data(), count);
    return QString::fromUtf8(bytes);
}

void TStringStream::WriteString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    WriteBuffer(bytes.constData(), bytes.size());
}

// ---- TFileStream ----

namespace {
QString OsReason(int error) { return QString::fromStdString(std::error_code(error, std::generic_category()).message()); }

QString ExpandFileName(const QString& fileName) { return QDir::cleanPath(QDir::current().absoluteFilePath(fileName)); }
} // namespace

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode) : FFileName(fileName) {
    const QByteArray path = QFile::encodeName(fileName);
    // All the bits of fmCreate must be set, and the share bits play no part: fmOpenRead |
    // fmShareDenyWrite is 0x0020, mode & 3 is 0, and the file opens read-only.
    const bool create = (mode & fmCreate) == fmCreate;
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        if (mode & fmExclusive) flags |= O_EXCL;
    } else {
        switch (mode & 3) {
        case fmOpenWrite: flags |= O_WRONLY; break;
        case fmOpenReadWrite: flags |= O_RDWR; break;
        default: flags |= O_RDONLY; break;
        }
    }
    do {
        FHandle = ::open(path.constData(), flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    // Saved at once, because later calls may overwrite errno.
    int error = FHandle < 0 ? errno : 0;
    if (FHandle >= 0) {
        // A directory opens for reading but is no file to stream.
        struct stat st {};
        if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(FHandle);
            // The destructor does not run when a constructor throws, so the handle is closed here;
            // -1 leads into the error path below.
            FHandle = -1;
            error = EISDIR;
        }
    }
    if (FHandle < 0) {
        const QString text = create ? QStringLiteral("Cannot create file \"%1\". %2")
                                    : QStringLiteral("Cannot open file \"%1\". %2");
        const QString message = text.arg(ExpandFileName(fileName), OsReason(error));
        if (create) throw EFCreateError(message);
        throw EFOpenError(message);
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    char* p = static_cast<char*>(buffer);
    // A signal may interrupt a call, or the system may transfer only part of it, so the loop goes
    // on until count is reached, the file ends or an error occurs.
    while (done < count) {
        const ssize_t n = ::read(FHandle, p + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    const char* p = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(FHandle, p + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(FHandle, static_cast<off_t>(offset), whence);
}

std::int64_t TFileStream::Size() {
    // fstat gives the size without moving the position; seeking is the fallback.
    struct stat st {};
    if (::fstat(FHandle, &st) != 0) return TStream::Size();
    return st.st_size;
}

void TFileStream::SetSize(std::int64_t newSize) {
    if (::ftruncate(FHandle, static_cast<off_t>(std::max<std::int64_t>(0, newSize))) != 0)
        throw EStreamError(OsReason(errno));
    // ftruncate leaves the position where it was; pulled back, the next write does not leave a
    // gap.
    if (Position() > newSize) SetPosition(newSize);
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TStream) {
    // Size and its setter are virtual, so a pointer to the TStream member still reaches the
    // override of the object's class. No constructor is offered, as TStream is abstract.
    c.Property("Position", &TStream::Position, &TStream::SetPosition);
    c.Property("Size", &TStream::Size, &TStream::SetSize);
    c.Method("CopyFrom", &TStream::CopyFrom, {"Source", "Count"});
}

KV_REFLECT(TMemoryStream) {
    c.Constructor<>("Create");
    c.Method("LoadFromFile", &TMemoryStream::LoadFromFile, {"FileName"});
    c.Method("SaveToFile", &TMemoryStream::SaveToFile, {"FileName"});
    c.Method("Clear", &TMemoryStream::Clear);
}

// Its own constructor: the memory stream's would make a memory stream.
KV_REFLECT(TBytesStream) {
    c.Constructor<>("Create");
}

KV_REFLECT(TStringStream) {
    c.Constructor<QString>("Create", {"AString"});
    c.Property("DataString", &TStringStream::DataString);
}

KV_REFLECT(TFileStream) {
    c.Constructor<QString, std::uint16_t>("Create", {"AFileName", "Mode"});
}

} // namespace kv
