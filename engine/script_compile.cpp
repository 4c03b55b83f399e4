// Compiling a unit: the parser matches the whole text, then the front end's
// handlers emit code while the tree is scanned. Also the class and form
// directives.

#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/scripter.h"

#include <QFile>

namespace kv {

namespace {
// Resets the compile flags whatever happens.
struct CompileFlags {
    bool& silentFlag;
    bool& compilingFlag;
    CompileFlags(bool& silent, bool& compiling, bool value) : silentFlag(silent), compilingFlag(compiling) {
        silentFlag = value;
        compilingFlag = true;
    }
    ~CompileFlags() {
        silentFlag = false;
        compilingFlag = false;
    }
};
} // namespace

void TsxScript::Compile() { CompileSequence(false); }

void TsxScript::SilentCompile() { CompileSequence(true); }

void TsxScript::CompileSequence(bool silent) {
    if (!FVirtualMachine) RaiseNoMachineClass();
    CompileFlags flags(FSilentCompilation, FCompiling, silent);
    if (InUse()) RaiseScripterFatal(QStringLiteral("Cannot compile script while script is running."));
    if (FScripter) FScripter->BeforeCompile(silent);
    Clear();
    // A unit without a language has no grammar: it holds no code.
    if (FParser->NoTerminals().Count() > 0) {
        const TParsingResults result = FParser->CheckLanguage();
        FSyntaxError = result.Result != srCorrect;
        if (FSyntaxError) {
            // A bound of the matcher that ended the parse is named: the text
            // may well be correct.
            const TParseLimit limit = FParser->LimitReached();
            const QString message = limit == TParseLimit::NestingDepth ? QStringLiteral("Nesting too deep")
                                    : limit == TParseLimit::Effort
                                        ? QStringLiteral("Parser effort limit exceeded")
                                        : QStringLiteral("Syntax error");
            int row, col;
            GetRowColFromSource(result.MaxInputPos - 1, row, col);
            CompileError(message, row, col);
        }
        FParser->ScanSyntaxTree();
        // The code is made: a long unit's tree would outweigh it many times.
        FParser->ReleaseTree();
        ResolveLabels();
    }
    FCompiled = !silent;
    FSilentCompiled = true;
    FScriptInfo->CodeSize = InstructionCount();
    FScriptInfo->UnitName = FUnitName;
    if (!silent) {
        WriteCompiledCode(FCodeStream.get());
        if (FScripter) FScripter->EventBroker().UnsetScriptEvents(this, true);
    }
}

// ---------------------------------------------------------------- directives

QString TsxScript::LoadFormFile(const QString& fileName, int position) {
    const QString path = FScripter ? FScripter->FindFormFile(fileName) : QString();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // A silent compile (the refactor's) reports nothing.
        if (FSilentCompilation) return QString();
        const QString message = QStringLiteral("Cannot find form file \"%1\".").arg(fileName);
        if (position <= 0 || !FScripter) {
            RuntimeError(message);
            return QString();
        }
        int row, col;
        GetRowColFromSource(position - 1, row, col);
        FScripter->ReportRuntimeErrorAt(message, this, row, col);
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace kv
