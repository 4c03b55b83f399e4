#pragma once
// Text files as the platform's run-time library keeps them: a record with
// the file's name, mode, line-break style and a 128-byte buffer, and the
// routines AssignFile, Reset, Rewrite, Append, CloseFile, Write, WriteLn,
// ReadLn, Eof, FilePos and FileSize on it.
//
// Written text stays in the buffer until the buffer fills or the file is
// closed (a character device is written at once). Files are written as
// UTF-8 without a byte-order mark; reading takes a UTF-8 or UTF-16 mark
// when the file has one, and Append keeps writing in the file's encoding.
//
// The routines leave a pending result instead of raising, as the platform
// does; CheckInOut raises it as EInOutError with the code, the platform's
// text and the file's name: "File not found" (2), "Invalid filename" (3),
// "Too many open files" (4), "File access denied" (5), "Read beyond end of
// file" (100), "Disk full" (101), "Invalid numeric input" (106), else
// "I/O error %d". An operation on a file not open for it leaves 103 (not
// open), 104 (not open for input) or 105 (not open for output).

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace kv {

enum TTextFileMode : std::uint16_t { fmClosed = 0xD7B0, fmInput = 0xD7B1, fmOutput = 0xD7B2 };
enum TTextLineBreakStyle : std::uint8_t { tlbsLF, tlbsCRLF };
enum class TTextFileEncoding : std::uint8_t { Utf8, Utf16LE, Utf16BE };

struct TTextRec {
    static constexpr int kMaxNameLength = 259;
    static constexpr int kBufferSize = 128;

    TTextRec() = default;
    TTextRec(const TTextRec&) = delete;
    TTextRec& operator=(const TTextRec&) = delete;
    // Closes the file (written text is flushed; errors are dropped).
    ~TTextRec();

    int Handle = -1;
    TTextFileMode Mode = fmClosed;
    TTextLineBreakStyle LineBreakStyle = tlbsCRLF;
    TTextFileEncoding Encoding = TTextFileEncoding::Utf8;
    bool IsDevice = false;
    int BufPos = 0; // next byte to read or write
    int BufEnd = 0; // bytes read into the buffer
    std::uint8_t Buffer[kBufferSize] = {};
    QString Name;
};

// The pending result of the last operation (0 for none); IOResult reads
// and clears it.
int IOResult();
// Raises the pending result and clears it.
void CheckInOut(const TTextRec& f);
// EInOutError for a code, with the platform's text for it.
[[noreturn]] void RaiseInOutError(int code);

// A name longer than 259 characters leaves 3.
void AssignFile(TTextRec& f, const QString& name);
// An open file is closed first.
void Reset(TTextRec& f);
void Rewrite(TTextRec& f);
void Append(TTextRec& f);
void CloseFile(TTextRec& f);
void Write(TTextRec& f, const QString& text);
// The text, then CR LF (LF alone under tlbsLF).
void WriteLn(TTextRec& f, const QString& text);
// Up to the next CR, LF or the end; the line break is passed over.
QString ReadLn(TTextRec& f);
bool Eof(TTextRec& f);
// The byte position a script reads or writes at (buffered text counted),
// and the file's size in bytes with the text not yet written.
std::int64_t FilePos(TTextRec& f);
std::int64_t FileSize(TTextRec& f);

// The current directory of the process; a failure leaves the OS's code.
void ChDir(const QString& path);

} // namespace kv
