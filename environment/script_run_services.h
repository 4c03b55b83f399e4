#pragma once
// What running project code needs of the layers above the environment,
// installed by them at start-up: the project's parameter texts (the cloud's
// parameter lookup), the script error report (the shell) and the query
// trace (the cloud). Without an installer a parameter reads empty, an error
// goes to the application log and a trace text is dropped.

#include <QString>
#include <functional>

namespace kv {

class Exception;
class TObject;

// The Value_Text of the open project's parameter of that module and name;
// empty when there is none.
using TProjectParamTextReader = std::function<QString(const QString& module, const QString& name)>;
void SetProjectParamTextReader(TProjectParamTextReader reader);
QString ProjectParamText(const QString& module, const QString& name);

// The script error report for an exception (E may be nil), the object it
// came from and the labelled script text that was running.
using TScriptExceptionReporter =
    std::function<void(const Exception* E, TObject* Sender, const QString& ScriptText)>;
void SetScriptExceptionReporter(TScriptExceptionReporter reporter);
void ReportScriptException(const Exception* E, TObject* Sender, const QString& ScriptText);

// The query trace behind kvWriteLog.
using TQueryTraceWriter = std::function<void(const QString& text)>;
void SetQueryTraceWriter(TQueryTraceWriter writer);
void WriteQueryTrace(const QString& text);

} // namespace kv
