/*
 * Reads and writes text files through a small buffer in the record, on plain POSIX handles. Reset,
 * Rewrite and Append go through Open and set the mode only once the handle is ready; the reading,
 * writing and closing routines check that mode first. Output runs from Write through Encode into
 * the buffer and out by FlushBuffer, while input comes through Ensure, PeekUnit and TakeUnit, one
 * code unit at a time. BufPos serves both directions, so its meaning depends on Mode. Failures go
 * into a pending result that stays until IOResult takes it.
 */
#include "platform/rtl/text_file.h"

#include "platform/rtl/exceptions.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

// Each thread has its own pending result, so IOResult must be called on the thread that ran the
// operation.
thread_local int tInOutRes = 0;

constexpr int kNotOpen = 103;
constexpr int kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105;

// The platform's codes for what the system reports.
int CodeOfErrno(int error) {
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return 5;
    case ENOSPC:
    case EDQUOT: return 101;
    default: return error;
    }
}

void SetResult(int code) {
    // The first failure wins until IOResult clears it: a flush that leaves 101 is not hidden by a
    // close that then fails with another code.
    if (tInOutRes == 0) tInOutRes = code;
}
void SetErrnoResult() {
    SetResult(CodeOfErrno(errno));
}

bool WriteAll(int handle, const std::uint8_t* data, int count) {
    while (count > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest; a call broken
        // off by a signal is repeated.
        const ssize_t n = ::write(handle, data, static_cast<std::size_t>(count));
        if (n < 0) {
            if (errno == EINTR) continue;
            SetErrnoResult();
            return false;
        }
        data += n;
        count -= static_cast<int>(n);
    }
    return true;
}

void FlushBuffer(TTextRec& f) {
    if (f.BufPos > 0) WriteAll(f.Handle, f.Buffer, f.BufPos);
    // The buffer is emptied even when the write failed. Write counts on this: with no room left
    // its loop would copy 0 bytes for ever.
    f.BufPos = 0;
}

// At least `count` unread bytes in the buffer, unless the file ends first.
bool Ensure(TTextRec& f, int count) {
    // Unread bytes move to the front to make room. With BufPos 127 and BufEnd 128 a two-byte unit
    // is one short: the last byte goes to index 0 and read may add up to 127 more. count must not
    // exceed kBufferSize.
    while (f.BufEnd - f.BufPos < count) {
        const int left = f.BufEnd - f.BufPos;
        std::memmove(f.Buffer, f.Buffer + f.BufPos, static_cast<std::size_t>(left));
        f.BufPos = 0;
        f.BufEnd = left;
        ssize_t n;
        do n = ::read(f.Handle, f.Buffer + left, static_cast<std::size_t>(TTextRec::kBufferSize - left));
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            SetErrnoResult();
            return false;
        }
        // False means the end as well as a read error; only the error leaves a pending result.
        // Bytes short of count stay in the buffer.
        if (n == 0) return false;
        f.BufEnd += static_cast<int>(n);
    }
    return true;
}

int UnitSize(const TTextRec& f) {
    return f.Encoding == TTextFileEncoding::Utf8 ? 1 : 2;
}

// The next code unit without taking it; -1 at the end.
int PeekUnit(TTextRec& f) {
    if (!Ensure(f, UnitSize(f))) return -1;
    const std::uint8_t* p = f.Buffer + f.BufPos;
    switch (f.Encoding) {
    case TTextFileEncoding::Utf8: return p[0];
    case TTextFileEncoding::Utf16LE: return p[0] | (p[1] << 8);
    case TTextFileEncoding::Utf16BE: return (p[0] << 8) | p[1];
    }
    return -1;
}

void TakeUnit(TTextRec& f) {
    f.BufPos += UnitSize(f);
}

// The encoding a byte-order mark at the start names; the mark's length.
int ByteOrderMark(const std::uint8_t* p, int available, TTextFileEncoding& encoding) {
    if (available >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        encoding = TTextFileEncoding::Utf8;
        return 3;
    }
    if (available >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        encoding = TTextFileEncoding::Utf16LE;
        return 2;
    }
    if (available >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        encoding = TTextFileEncoding::Utf16BE;
        return 2;
    }
    return 0;
}

bool Open(TTextRec& f, int flags) {
    if (f.Mode != fmClosed) CloseFile(f);
    if (f.Name.isEmpty()) {
        SetResult(2);
        return false;
    }
    const QByteArray path = f.Name.toLocal8Bit();
    int handle;
    do handle = ::open(path.constData(), flags | O_CLOEXEC, 0666);
    while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        SetErrnoResult();
        return false;
    }
    struct stat st {};
    // Opening a directory for reading succeeds on POSIX systems, so it is refused here with 5, the
    // code EISDIR gives when opening for writing.
    if (::fstat(handle, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(handle);
        SetResult(5);
        return false;
    }
    f.Handle = handle;
    f.IsDevice = ::fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
    f.BufPos = f.BufEnd = 0;
    f.Encoding = TTextFileEncoding::Utf8;
    return true;
}

// The result a routine leaves when the file is not open as it needs.
bool CheckMode(const TTextRec& f, TTextFileMode wanted) {
    if (f.Mode == wanted) return true;
    if (f.Mode == fmClosed)
        SetResult(kNotOpen);
    else
        SetResult(wanted == fmInput ? kNotOpenForInput : kNotOpenForOutput);
    return false;
}

QByteArray Encode(const TTextRec& f, const QString& text) {
    if (f.Encoding == TTextFileEncoding::Utf8) return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
        if (f.Encoding == TTextFileEncoding::Utf16LE)
            bytes.append(low).append(high);
        else
            bytes.append(high).append(low);
    }
    return bytes;
}

QString MessageOf(int code) {
    switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Invalid filename");
    case 4: return QStringLiteral("Too many open files");
    case 5: return QStringLiteral("File access denied");
    case 100: return QStringLiteral("Read beyond end of file");
    case 101: return QStringLiteral("Disk full");
    case 106: return QStringLiteral("Invalid numeric input");
    default: return QStringLiteral("I/O error %1").arg(code);
    }
}

} // namespace

TTextRec::~TTextRec() {
    if (Mode == fmClosed) return;
    // Closing may set a pending result; the old value is put back so that a record going out of
    // scope does not change what the next IOResult reports.
    const int saved = tInOutRes;
    CloseFile(*this);
    tInOutRes = saved;
}

int IOResult() {
    const int code = tInOutRes;
    tInOutRes = 0;
    return code;
}

void RaiseInOutError(int code) {
    EInOutError error(MessageOf(code));
    error.ErrorCode = code;
    throw error;
}

void CheckInOut(const TTextRec& f) {
    if (const int code = IOResult()) RaiseInOutError(code);
}

void AssignFile(TTextRec& f, const QString& name) {
    if (name.size() > TTextRec::kMaxNameLength) {
        SetResult(3);
        return;
    }
    f.Name = name;
    f.Mode = fmClosed;
    f.Handle = -1;
    f.LineBreakStyle = tlbsCRLF;
    f.BufPos = f.BufEnd = 0;
}

void Reset(TTextRec& f) {
    if (!Open(f, O_RDONLY)) return;
    f.Mode = fmInput;
    // Three bytes are enough for the longest mark. A shorter file makes this return false, which
    // is no failure, and ByteOrderMark is told how many bytes there are.
    Ensure(f, 3);
    TTextFileEncoding encoding = TTextFileEncoding::Utf8;
    f.BufPos += ByteOrderMark(f.Buffer, f.BufEnd, encoding);
    f.Encoding = encoding;
}

void Rewrite(TTextRec& f) {
    if (!Open(f, O_WRONLY | O_CREAT | O_TRUNC)) return;
    f.Mode = fmOutput;
}

void Append(TTextRec& f) {
    if (!Open(f, O_RDWR)) return;
    // New text goes on in the encoding the file's mark names.
    std::uint8_t head[3] = {};
    const ssize_t n = ::pread(f.Handle, head, sizeof head, 0);
    TTextFileEncoding encoding = TTextFileEncoding::Utf8;
    if (n > 0) ByteOrderMark(head, static_cast<int>(n), encoding);
    f.Encoding = encoding;
    if (::lseek(f.Handle, 0, SEEK_END) < 0) {
        SetErrnoResult();
        ::close(f.Handle);
        f.Handle = -1;
        return;
    }
    f.Mode = fmOutput;
}

void CloseFile(TTextRec& f) {
    if (f.Mode == fmClosed) {
        SetResult(kNotOpen);
        return;
    }
    if (f.Mode == fmOutput) FlushBuffer(f);
    if (::close(f.Handle) != 0) SetErrnoResult();
    f.Handle = -1;
    f.Mode = fmClosed;
    f.BufPos = f.BufEnd = 0;
}

void Write(TTextRec& f, const QString& text) {
    if (!CheckMode(f, fmOutput)) return;
    const QByteArray bytes = Encode(f, text);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    int count = static_cast<int>(bytes.size());
    // 300 bytes into an empty buffer go out as two blocks of 128, and 44 stay. Flushing as soon as
    // the buffer is full keeps room above 0 on each pass.
    while (count > 0) {
        const int room = TTextRec::kBufferSize - f.BufPos;
        const int n = std::min(room, count);
        std::memcpy(f.Buffer + f.BufPos, data, static_cast<std::size_t>(n));
        f.BufPos += n;
        data += n;
        count -= n;
        if (f.BufPos == TTextRec::kBufferSize) FlushBuffer(f);
    }
    // Only a character device is written at once.
    if (f.IsDevice) FlushBuffer(f);
}

void WriteLn(TTextRec& f, const QString& text) {
    Write(f, text + (f.LineBreakStyle == tlbsLF ? QStringLiteral("\n") : QStringLiteral("\r\n")));
}

QString ReadLn(TTextRec& f) {
    if (!CheckMode(f, fmInput)) return QString();
    QByteArray bytes;
    QString units;
    // UTF-8 bytes are gathered for the whole line and decoded together, so a character split
    // between two buffer fills comes out whole.
    for (int u = PeekUnit(f); u >= 0; u = PeekUnit(f)) {
        TakeUnit(f);
        if (u == '\r') {
            // CR LF counts as one break, and a CR alone ends the line too. The look ahead may
            // refill the buffer, so the pair is found even across two fills.
            if (PeekUnit(f) == '\n') TakeUnit(f);
            break;
        }
        if (u == '\n') break;
        if (f.Encoding == TTextFileEncoding::Utf8)
            bytes.append(static_cast<char>(u));
        else
            units.append(QChar(static_cast<char16_t>(u)));
    }
    return f.Encoding == TTextFileEncoding::Utf8 ? QString::fromUtf8(bytes) : units;
}

bool Eof(TTextRec& f) {
    if (!CheckMode(f, fmInput)) return true;
    return PeekUnit(f) < 0;
}

std::int64_t FilePos(TTextRec& f) {
    if (f.Mode == fmClosed) {
        SetResult(kNotOpen);
        return 0;
    }
    const off_t position = ::lseek(f.Handle, 0, SEEK_CUR);
    if (position < 0) {
        SetErrnoResult();
        return 0;
    }
    // When reading, the handle is ahead by the unread bytes: with 128 read and 10 taken, 128 - 118
    // gives 10. When writing, it is behind by the buffered ones.
    return f.Mode == fmOutput ? position + f.BufPos : position - (f.BufEnd - f.BufPos);
}

std::int64_t FileSize(TTextRec& f) {
    if (f.Mode == fmClosed) {
        SetResult(kNotOpen);
        return 0;
    }
    struct stat st {};
    if (::fstat(f.Handle, &st) != 0) {
        SetErrnoResult();
        return 0;
    }
    // Rewrite and Append both start output at the end of the file, so the buffered bytes will
    // lengthen it.
    return st.st_size + (f.Mode == fmOutput ? f.BufPos : 0);
}

void ChDir(const QString& path) {
    if (path.isEmpty() || ::chdir(path.toLocal8Bit().constData()) != 0)
        SetResult(path.isEmpty() ? 3 : CodeOfErrno(errno));
}

} // namespace kv
