#pragma once
// The script engine's exception classes and their raisers. Each class
// carries a fixed frame around its message.

#include "platform/rtl/exceptions.h"

namespace kv {

class TsxScript;

// Errors of host routines of the libraries and of the external-routine bridge.
KV_EXCEPTION_CLASS(EsxRuntimeError, Exception, "Runtime error")
// A compile error as reported by the scripter: message, ".\r\n", "Source position: ", row "," column.
KV_EXCEPTION_CLASS(EsxCompileError, Exception, "Compile error")
// "INTERNAL ERROR\r\n" + message.
KV_EXCEPTION_CLASS(EsxInternalError, Exception, "INTERNAL ERROR")
// "ScriptInfo ERROR\r\n" + message.
KV_EXCEPTION_CLASS(EsxScriptInfoError, Exception, "ScriptInfo ERROR")
// "Definition ERROR\r\n" + message.
KV_EXCEPTION_CLASS(EsxDefinitionError, Exception, "Definition ERROR")
// Operations refused while a script runs, unsupported argument kinds.
KV_EXCEPTION_CLASS(EsxScripterFatal, Exception, "Scripter error")
// Errors of the grammar parser.
KV_EXCEPTION_CLASS(EParserError, Exception, "Parser error")

// A run-time error of a script as reported by the scripter:
// "RUNTIME ERROR\r\n%s\r\nPosition: %d, %d" with message, row and column.
class EsxScripterRuntime : public Exception {
    KV_OBJECT(EsxScripterRuntime, Exception)
public:
    EsxScripterRuntime() = default;
    EsxScripterRuntime(TsxScript* script, int row, int col, const QString& message);

    TsxScript* Script() const { return FScript; }
    int Row() const { return FRow; }
    int Col() const { return FCol; }
    const QString& OriginalMessage() const { return FOriginalMessage; }

    [[noreturn]] void Raise() const override { throw *this; }
    Exception* Clone() const override { return new EsxScripterRuntime(*this); }

private:
    TsxScript* FScript = nullptr;
    int FCol = 0;
    int FRow = 0;
    QString FOriginalMessage;
};

[[noreturn]] void RaiseRuntimeError(const QString& message);
[[noreturn]] void RaiseScripterFatal(const QString& message);
[[noreturn]] void RaiseScriptInfoError(const QString& message);
[[noreturn]] void RaiseDefinitionError(const QString& message);
[[noreturn]] void RaiseInternalError(const QString& message);
[[noreturn]] void RaiseNoMachineClass();
[[noreturn]] void RaiseNoScriptFormClass();

} // namespace kv
