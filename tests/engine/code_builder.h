#pragma once
// Builds instruction lists by hand for machine tests: a unit of a fresh
// scripter, records appended in order, labels resolved by name.

#include "engine/class_registry.h"
#include "engine/script.h"
#include "engine/scripter.h"

#include <QMap>
#include <QString>
#include <memory>
#include <vector>

namespace kv::test {

class CodeBuilder {
public:
    CodeBuilder() : FScripter(std::make_unique<TsxCustomScripter>()), FScript(FScripter->CurrentScript()) {}

    TsxCustomScripter& Scripter() { return *FScripter; }
    TsxScript& Script() { return *FScript; }
    TsxVirtualMachine& Machine() { return *FScript->VirtualMachine(); }

    TSimplifiedCode& Op(TInstruction op, int vInteger = 0, int vByte = 0) {
        TSimplifiedCode* c = FScript->EmitInstruction(op);
        c->vInteger = vInteger;
        c->vByte = static_cast<std::uint8_t>(vByte);
        c->vDebugInfo = FPosition;
        return *c;
    }
    TSimplifiedCode& PushInt(std::int64_t v) {
        TSimplifiedCode& c = Op(inPushInteger);
        c.valueInt64 = v;
        return c;
    }
    TSimplifiedCode& PushDouble(double v) {
        TSimplifiedCode& c = Op(inPushDouble);
        c.vDouble = v;
        return c;
    }
    TSimplifiedCode& PushString(const QString& s) {
        TSimplifiedCode& c = Op(inPushString);
        c.vString = s;
        return c;
    }
    // A routine entry: its inPrepare named for the symbol table.
    TSimplifiedCode& Routine(const QString& name, int locals, const std::vector<TsxArgumentModifier>& args = {}) {
        TSimplifiedCode& c = Op(inPrepare, locals);
        c.vString = name;
        TsxRoutineInfo* r = FScript->ScriptInfo()->DeclareRoutine(name, &c, true);
        for (std::size_t i = 0; i < args.size(); ++i)
            r->DeclareVariable(QStringLiteral("a%1").arg(i), -1, static_cast<int>(i), args[i]);
        FLabels[name.toUpper()] = FScript->CodeLine();
        return c;
    }
    // Marks the position of the next record as a jump target.
    void Label(const QString& name) { FLabels[name.toUpper()] = FScript->CodeLine() + 1; }
    // A jump or call whose target is filled in by Finish().
    TSimplifiedCode& JumpTo(TInstruction op, const QString& label, int vByte = 0) {
        TSimplifiedCode& c = Op(op, 0, vByte);
        FFixups.push_back({&c, label.toUpper(), false});
        return c;
    }
    TSimplifiedCode& CallRoutine(const QString& name, int argc) {
        TSimplifiedCode& c = Op(inCall, 0, argc);
        FFixups.push_back({&c, name.toUpper(), false});
        return c;
    }
    // For protected blocks: vInteger and vInteger2 from two labels.
    TSimplifiedCode& Protected(TInstruction op, const QString& handlerLabel, const QString& endLabel) {
        TSimplifiedCode& c = Op(op);
        FFixups.push_back({&c, handlerLabel.toUpper(), false});
        FFixups.push_back({&c, endLabel.toUpper(), true});
        return c;
    }
    // A call of a registered method, on the default instance of the given
    // number (0 is the scripter's internal instance: global routines).
    TSimplifiedCode& CallMethod(TsxMethod* method, int argc, int instance = 0) {
        TSimplifiedCode& c = Op(inCallProc, instance, argc);
        c.vSmallInt = 1;
        c.vString = method->Name();
        c.vString2 = method->sxClass()->Name();
        c.vSave1 = 0;
        c.vSave2 = EncodeMemberTarget(method->sxClass()->Index(), method->Index(), mkCallMethod);
        return c;
    }
    void SetPosition(int position) { FPosition = position; }

    void Finish() {
        for (const Fixup& f : FFixups) {
            const int target = FLabels.value(f.label, 1 << 30);
            (f.second ? f.code->vInteger2 : f.code->vInteger) = target;
        }
        FFixups.clear();
        FScript->MarkAsCompiled();
    }

    TScriptValue Run() {
        Finish();
        return FScripter->Execute();
    }

private:
    struct Fixup {
        TSimplifiedCode* code;
        QString label;
        bool second;
    };
    std::unique_ptr<TsxCustomScripter> FScripter;
    TsxScript* FScript;
    QMap<QString, int> FLabels;
    std::vector<Fixup> FFixups;
    int FPosition = 0;
};

} // namespace kv::test
