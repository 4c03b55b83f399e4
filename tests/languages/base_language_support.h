#pragma once
// A scripter whose units are Base Language units, with the options product
// scripters use (declarations required, short Boolean evaluation), and
// helpers that compile and run a script.

#include "engine/engine_errors.h"
#include "engine/scripter.h"
#include "languages/base/nxo_pascal_script.h"
#include "languages/standard_libraries.h"

#include <QString>

namespace kv::test {

class TBaseScripter : public TsxCustomScripter {
public:
    explicit TBaseScripter(bool optionExplicit = true, bool shortBooleanEval = true)
        : TsxCustomScripter(nullptr, Setup(optionExplicit, shortBooleanEval)) {}

private:
    // "General" is there as in every product scripter.
    static TScripterSetup Setup(bool optionExplicit, bool shortBooleanEval) {
        RegisterStandardLibraries();
        return TScripterSetup{&CreateNXOPascalScript, optionExplicit, shortBooleanEval};
    }
};

// Compiles and runs the text in a fresh scripter; the value the main part
// leaves in Result.
inline TScriptValue RunBase(const QString& source, bool optionExplicit = true, bool shortBooleanEval = true) {
    TBaseScripter s(optionExplicit, shortBooleanEval);
    s.CurrentScript()->SetSourceText(source);
    return s.Execute();
}

// How a run ended, as one text: the result's kind and text, or the error's
// class, message and position.
inline QString RunOutcome(const QString& source, bool executionForm, bool optionExplicit = true) {
    TBaseScripter s(optionExplicit, true);
    s.CurrentScript()->SetSourceText(source);
    s.CurrentScript()->VirtualMachine()->SetUseExecutionForm(executionForm);
    try {
        const TScriptValue r = s.Execute();
        return QStringLiteral("%1:%2").arg(r.VType()).arg(r.IsArray() ? QStringLiteral("(array)")
                                                                      : r.AsString());
    } catch (const EsxScripterRuntime& e) {
        return QStringLiteral("runtime error at %1,%2: %3")
            .arg(e.Row())
            .arg(e.Col())
            .arg(e.OriginalMessage());
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
}

// The message of the compile error the text gives, "" when it compiles.
inline QString CompileErrorOf(const QString& source, bool optionExplicit = true) {
    TBaseScripter s(optionExplicit, true);
    s.CurrentScript()->SetSourceText(source);
    try {
        s.Compile();
    } catch (const EsxCompileError& e) {
        return e.Message();
    }
    return QString();
}

// The instruction list of a unit, one instruction per line: the opcode's
// name without "in" and the operands that tell instructions apart
// ("PushInteger 9", "StoreGlobalVar 0 a", "Jump 4").
inline QString Listing(const TsxScript* unit) {
    QString text;
    for (const TSimplifiedCode* c = unit->FirstInstruction(); c; c = c->Next) {
        QString line = InstructionName(c->OpCode);
        switch (c->OpCode) {
        case inPushInteger: line += QStringLiteral(" %1").arg(c->valueInt64); break;
        case inPushDouble: line += QStringLiteral(" %1").arg(c->vDouble); break;
        case inPushString: line += QStringLiteral(" '%1'").arg(c->vString); break;
        case inPushConst: line += QStringLiteral(" %1").arg(c->vByte); break;
        case inStoreVarInteger:
        case inStoreVarRefInteger:
            line += QStringLiteral(" %1 %2 %3").arg(c->vInteger).arg(c->valueInt64).arg(c->vString);
            break;
        case inCall:
        case inPushIdxVar:
        case inPushGlobalIdxVar:
        case inStoreIdxVar:
        case inStoreGlobalIdxVar:
        case inVarTest:
            line += QStringLiteral(" %1 %2 %3").arg(c->vInteger).arg(c->vByte).arg(c->vString);
            break;
        case inTryExcept:
        case inTryFinally: line += QStringLiteral(" %1 %2").arg(c->vInteger).arg(c->vInteger2); break;
        case inOperAdd:
        case inOperSub:
        case inOperMul:
        case inOperNeg:
        case inOperOr:
        case inOperAnd:
        case inOperLE:
        case inOperGE:
        case inRet:
        case inPushOutput:
        case inInitArray:
        case inAbort: break;
        default:
            line += QStringLiteral(" %1").arg(c->vInteger);
            if (!c->vString.isEmpty()) line += u' ' + c->vString;
        }
        text += line + u'\n';
    }
    return text;
}

} // namespace kv::test
