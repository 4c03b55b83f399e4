/*
 * Builds the texts of the engine's exceptions and throws them. The raisers never return, so a
 * caller may end a path with one without a return value after it.
 */
#include "engine/engine_errors.h"

namespace kv {

// The base class gets the framed text, while FOriginalMessage keeps the bare message, so a handler
// can show it without cutting the frame off.
EsxScripterRuntime::EsxScripterRuntime(TsxScript* script, int row, int col, const QString& message)
    : Exception(QStringLiteral("RUNTIME ERROR\r\n%1\r\nPosition: %2, %3").arg(message).arg(row).arg(col)),
      FScript(script), FCol(col), FRow(row), FOriginalMessage(message) {}

// This raiser and the next pass the message on unchanged; those after them put a heading line
// before it.
void RaiseRuntimeError(const QString& message) { throw EsxRuntimeError(message); }

void RaiseScripterFatal(const QString& message) { throw EsxScripterFatal(message); }

void RaiseScriptInfoError(const QString& message) {
    throw EsxScriptInfoError(QStringLiteral("ScriptInfo ERROR\r\n") + message);
}

void RaiseDefinitionError(const QString& message) {
    throw EsxDefinitionError(QStringLiteral("Definition ERROR\r\n") + message);
}

void RaiseInternalError(const QString& message) {
    throw EsxInternalError(QStringLiteral("INTERNAL ERROR\r\n") + message);
}

void RaiseNoMachineClass() {
    RaiseInternalError(QStringLiteral("Virtual Machine class not specified. Please add unit \"ScripterInit\" to "
                                      "the uses clause of your application"));
}

void RaiseNoScriptFormClass() {
    RaiseInternalError(QStringLiteral("DefaultScriptFormClass class not specified. Please add unit "
                                      "\"ScripterInit\" to the uses clause of your application"));
}

} // namespace kv
