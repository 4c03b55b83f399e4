#pragma once
// The application log: one text file that any thread may append lines to.
//
//   [07.03.2026 09:05:7] [INFO] [App] Application starting<CR><LF>
//
// Time ("dd.mm.yyyy hh:nn:s" under the process's format settings), level
// name, source and text, written as UTF-8 without a byte-order mark, one
// write call per line under one lock, so lines of concurrent writers never
// mix. The text is written as given, line breaks included, except that the
// values of password, token and key fields are masked (secret_masking.h).
// While the log is closed, lines are dropped silently.

#include "platform/rtl/date_time.h"

#include <QString>

namespace kv {

// Levels of LogMessage.
enum : int { llDebug = 0, llInfo = 1, llWarn = 2, llError = 3, llFatal = 4 };

// Opens (or creates) the file at Path, making missing folders, and writes
// "Logging initialized". Nothing when the log is already open. Raises
// EFCreateError when the file can be neither opened nor created.
void OpenLogFile(const QString& Path);
// Empties the file; the next line becomes its first line. Nothing when the
// file does not exist.
void ClearLogFile();
// Appends one line; a write error is raised after the lock is left.
void LogMessage(int Level, const QString& Source, const QString& Text);
void LogInfo(const QString& Source, const QString& Text);
void LogError(const QString& Source, const QString& Text);
void LogFatal(const QString& Source, const QString& Text);
// Writes "Logging closed" and closes the file.
void CloseLogFile();

// "DEBUG", "INFO", "WARN", "ERROR", "FATAL", "UNKNOWN" for other levels.
QString LogLevelName(int Level);
// The time stamp of a line, from the log clock.
QString LogTimestamp();

// The clock the time stamps read: local time by default; tests pin it.
using TLogClock = TDateTime (*)();
void SetLogClock(TLogClock clock); // nullptr restores the local time

} // namespace kv
