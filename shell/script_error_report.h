#pragma once
// The script error report: the failing source, the error, the build line
// and the last unit that ran, written to the script console; the error
// text also goes to the cloud's project error log (apostrophes made double
// quotes) and to the application object's local error text.

#include <QString>
#include <functional>

namespace kv {

class Exception;
class TObject;

inline constexpr char kReportSeparator[] =
    "--------------------------------------------------------------------";
inline constexpr char kReportBuildLine[] = "Kavrena Build : 20260209.144621";

// An error the scripter reports with its row and column ("%s (Row: %d,
// Col: %d)") and the scripter's source.
void ReportScriptError(const QString& Message, const QString& Source);
// An exception (E and Sender may be nil) with the script text that was
// running: empty, a plain source, or "<caption> Script:<source>".
void ReportException(const Exception* E, TObject* Sender, const QString& ScriptText);

// Where error texts go to the cloud's project error log; the cloud layer
// installs its sender. Without one nothing is sent.
using TProjectErrorLogSender = std::function<void(const QString& text)>;
void SetProjectErrorLogSender(TProjectErrorLogSender sender);

// Makes this report the one the environment uses (ReportException as the
// environment's reporter).
void InstallScriptErrorReport();

} // namespace kv
