/*
 * Writes script failures to the script console and copies the error text to the log sender and the
 * application object. ReportScriptError and ReportException each write their own opening lines and
 * then share Finish for the rest. Without a console the lines are dropped but the copies still go
 * out; without an application object the report ends after the build line and separator.
 */
#include "shell/script_error_report.h"

#include "environment/application_object.h"
#include "environment/script_run_services.h"
#include "languages/language_detection.h"
#include "platform/base/text_helpers.h"
#include "platform/rtl/exceptions.h"
#include "shell/script_console.h"

namespace kv {

namespace {

// Made on first use, so a sender can be installed during start-up whatever the order in which
// files are initialised.
TProjectErrorLogSender& ErrorLogSender() {
    static TProjectErrorLogSender sender;
    return sender;
}

void SendProjectErrorLog(const QString& text) {
    if (!ErrorLogSender()) return;
    try {
        ErrorLogSender()(ReplaceAllText(text, QStringLiteral("'"), QStringLiteral("\"")));
    } catch (...) {
        // The report is best effort: a failing cloud call loses the copy
        // in the cloud only.
    }
}

// Writes through AddException, which does not open the window; whether it opens is left to Finish.
void Append(TkvConsole* console, const QString& line) {
    if (console) console->AddException(line);
}

// The lines every report ends with, and what it does once an application
// object exists.
void Finish(TkvConsole* console, const QString* errorText, const QString* traceText) {
    Append(console, QString::fromLatin1(kReportBuildLine));
    Append(console, QString::fromLatin1(kReportSeparator));
    TKvaApp* app = AppObject();
    if (!app) return;
    if (!app->FLastUnitName.isEmpty()) Append(console, QStringLiteral("LastUnitName:") + app->FLastUnitName);
    // A null errorText, as from ReportException without an exception, skips both the log sender
    // and the local error text.
    if (errorText) SendProjectErrorLog(*errorText);
    if (app->FShowExceptions && console) console->Show(true);
    // The trace differs by caller: the script source from ReportScriptError, the exception's
    // message from ReportException.
    if (app->FEventLog && traceText) app->kvWriteLog(*traceText);
    if (errorText) app->LocalScripterLog += *errorText + u'\r';
}

} // namespace

// An empty sender turns the sending off again, because SendProjectErrorLog tests for one before
// each call.
void SetProjectErrorLogSender(TProjectErrorLogSender sender) {
    ErrorLogSender() = std::move(sender);
}

void ReportScriptError(const QString& Message, const QString& Source) {
    TkvConsole* console = ConsoleObject();
    // Headed and highlighted in the failing unit's own language: a Base
    // Language error shown as NXObject would send the reader to the wrong
    // syntax.
    if (console) {
        const TScriptLanguage language = DetectScriptLanguage(Source);
        console->SetHeaderText(ScriptLanguageCaption(language));
        // SetLanguageStyle tests for exactly "B", so "C" here simply selects the other style.
        console->SetLanguageStyle(language == slNXObject ? QStringLiteral("C") : QStringLiteral("B"));
    }
    Append(console, Source);
    Append(console, QString::fromLatin1(kReportSeparator));
    Append(console, Message);
    Append(console, QString::fromLatin1(kReportSeparator));
    Finish(console, &Message, &Source);
}

void ReportException(const Exception* E, TObject* Sender, const QString& ScriptText) {
    TkvConsole* console = ConsoleObject();
    static const QString label = QStringLiteral(" Script:");
    if (!ScriptText.isEmpty()) {
        // The first " Script:" splits caption from source, so a later one stays in the source. For
        // "Base Language Script:x = 1" the label is at 13 and is 8 characters long: left(13) gives
        // "Base Language" and mid(21) gives "x = 1".
        const int at = ScriptText.indexOf(label);
        if (at >= 0) {
            const QString header = ScriptText.left(at);
            if (console && ScriptText.contains(QStringLiteral("Base Language"))) {
                console->SetHeaderText(header);
                console->SetLanguageStyle(QStringLiteral("B"));
            } else if (console && ScriptText.contains(QStringLiteral("NXObject Language"))) {
                console->SetHeaderText(QStringLiteral("C ") + header);
                console->SetLanguageStyle(QStringLiteral("C"));
            }
            Append(console, ScriptText.mid(at + label.size()));
        } else {
            Append(console, ScriptText);
        }
    }
    Append(console, QString::fromLatin1(kReportSeparator));
    if (Sender && Sender->ClassName() != QStringLiteral("TFrmProjectList"))
        Append(console, Sender->ClassName());
    QString message;
    if (E) {
        message = E->Message();
        Append(console, message);
    }
    // The message serves as both error text and trace; both are null when there is no exception.
    Finish(console, E ? &message : nullptr, E ? &message : nullptr);
}

void InstallScriptErrorReport() {
    SetScriptExceptionReporter([](const Exception* E, TObject* Sender, const QString& text) {
        ReportException(E, Sender, text);
    });
}

} // namespace kv
