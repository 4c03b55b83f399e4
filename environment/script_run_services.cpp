/*
 * Keeps three replaceable callbacks in one process-wide struct and forwards calls from running
 * scripts to them. Each forwarder tests its callback first, because calling an empty std::function
 * throws; installing an empty one therefore brings the fallback back.
 */
#include "environment/script_run_services.h"

#include "platform/rtl/exceptions.h"
#include "platform/base/app_log.h"

namespace kv {

namespace {

struct TServices {
    TProjectParamTextReader ParamReader;
    TScriptExceptionReporter Reporter;
    TQueryTraceWriter TraceWriter;
};

// Made on first use, so a setter can run before any other part of this code has.
TServices& Services() {
    static TServices services;
    return services;
}

} // namespace

void SetProjectParamTextReader(TProjectParamTextReader reader) {
    Services().ParamReader = std::move(reader);
}

QString ProjectParamText(const QString& module, const QString& name) {
    return Services().ParamReader ? Services().ParamReader(module, name) : QString();
}

void SetScriptExceptionReporter(TScriptExceptionReporter reporter) {
    Services().Reporter = std::move(reporter);
}

// Without a reporter Sender is not logged, and ScriptText is logged only when E is nil.
void ReportScriptException(const Exception* E, TObject* Sender, const QString& ScriptText) {
    if (Services().Reporter) {
        Services().Reporter(E, Sender, ScriptText);
        return;
    }
    // Nothing above has installed the report yet: at least the log keeps it.
    LogError(QStringLiteral("Script"), E ? E->Message() : ScriptText);
}

void SetQueryTraceWriter(TQueryTraceWriter writer) {
    Services().TraceWriter = std::move(writer);
}

void WriteQueryTrace(const QString& text) {
    if (Services().TraceWriter) Services().TraceWriter(text);
}

} // namespace kv
