// Binding a unit's records before they run, once per compilation: each
// record gets its handler, its index and its jump targets; host calls and
// class records are bound to the scripter's registry, by index, and by name
// where the index may be stale (code loaded from a stream). Then the unit's
// execution form is built from the bound records.

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/execution_form.h"
#include "engine/for_loop_shape.h"
#include "engine/late_binding.h"
#include "engine/machine_ops.h"
#include "engine/nearest_by_name.h"
#include "engine/script.h"
#include "engine/script_line_breaks.h"
#include "engine/scripter.h"
#include "platform/rtl/names.h"

namespace kv {

namespace {

[[noreturn]] void LoadedCodeError(TsxVirtualMachine& m, const QString& message) {
    if (m.Script() && m.Script()->Scripter())
        m.Script()->RuntimeError(QStringLiteral("Error in loaded compiled code: ") + message);
    throw EsxRuntimeError(message);
}

TsxClass* ResolveClassByIndex(TsxVirtualMachine& m, int index, const QString& name) {
    TsxCustomScripter* scripter = m.Scripter();
    TsxClass* cls =
        scripter ? NearestByName(scripter->Classes(), index, name) : nullptr;
    if (!cls) LoadedCodeError(m, QStringLiteral("Class \"%1\" not registered").arg(name));
    return cls;
}

TsxProperty* ResolvePropertyByIndex(TsxVirtualMachine& m, TsxClass* cls, int index, const QString& name) {
    TsxProperty* p = NearestByName(cls->Properties(), index, name);
    if (!p) LoadedCodeError(m, QStringLiteral("Property \"%1.%2\" not registered").arg(cls->Name(), name));
    return p;
}

TsxMethod* ResolveMethodByIndex(TsxVirtualMachine& m, TsxClass* cls, int index, const QString& name) {
    TsxMethod* method = NearestByName(cls->Methods(), index, name);
    if (!method) LoadedCodeError(m, QStringLiteral("Method \"%1.%2\" not registered").arg(cls->Name(), name));
    return method;
}

// The class at a position, checked when fast solving trusts the index.
TsxClass* ClassAt(TsxVirtualMachine& m, int index, const QString& name, bool trusted) {
    TsxCustomScripter* scripter = m.Scripter();
    if (trusted && scripter && index >= 0 && index < scripter->Classes().Count())
        return scripter->Classes().Items(index);
    return ResolveClassByIndex(m, index, name);
}

// The object of a host call: a default instance of the unit or of the
// scripter, none when it comes from the stack.
TObject* CallObject(TsxVirtualMachine& m, int objectIndex) {
    if (objectIndex == -1) return nullptr;
    const TsxObjects* instances = nullptr;
    int index = objectIndex;
    if (objectIndex <= -2) {
        instances = m.Script() ? m.Script()->DefInstances() : nullptr;
        index = -objectIndex - 2;
    } else {
        instances = m.Scripter() ? m.Scripter()->DefaultInstances() : nullptr;
    }
    if (!instances || index < 0 || index >= instances->Count())
        throw EsxRuntimeError(QStringLiteral("Invalid default instance number %1").arg(objectIndex));
    return instances->Items(index)->Instance();
}

void BindMember(TsxVirtualMachine& m, TSimplifiedCode& c, TStableStore<TLateBoundCache>* lateBoundCaches) {
    const std::int64_t t = static_cast<std::int32_t>(c.vSave2);
    TMemberTarget target = DecodeMemberTarget(t);
    bool trusted = m.FastSolving();
    bool internal = false;
    // Members of a unit's internal instance belong to the unit running the
    // code, whatever number its class had where the code was compiled.
    if (c.vString2.size() > 17 &&
        c.vString2.startsWith(QLatin1String("TSXINTERNALOBJECT"), Qt::CaseInsensitive) && m.Script() &&
        m.Script()->IntInstance() && m.Script()->IntInstance()->sxClass()) {
        target.ClassIndex = m.Script()->IntInstance()->sxClass()->Index();
        trusted = internal = true;
    }
    const int kind = target.Kind;
    // The first member of class 0 (the first unit's internal class) encodes
    // as the kind alone, as a late-bound member does; its class name tells.
    if (lateBoundCaches && t == kind && !internal) {
        c.vProc = {kind == mkGetProperty   ? &LateBoundGetProperty
                   : kind == mkSetProperty ? &LateBoundSetProperty
                                           : &LateBoundCallMethod,
                   &lateBoundCaches->emplace_back()};
        return;
    }
    TsxClass* cls = ClassAt(m, target.ClassIndex, c.vString2, trusted);
    if (kind == mkCallMethod) {
        TsxMethod* method = trusted && target.ElementIndex < cls->Methods().Count()
                                ? cls->Methods().Items(target.ElementIndex)
                                : ResolveMethodByIndex(m, cls, target.ElementIndex, c.vString);
        c.vProc = method->Proc();
    } else {
        TsxProperty* p = trusted && target.ElementIndex < cls->Properties().Count()
                             ? cls->Properties().Items(target.ElementIndex)
                             : ResolvePropertyByIndex(m, cls, target.ElementIndex, c.vString);
        c.vProc = kind == mkGetProperty ? p->Getter() : p->Setter();
    }
}

// Binds a host-call or class record to the scripter's registry; a
// late-bound member gets a cache from the unit's.
void ResolveHostInstruction(TsxVirtualMachine& m, TSimplifiedCode& c,
                            TStableStore<TLateBoundCache>& lateBoundCaches) {
    switch (c.OpCode) {
    case inPushClass:
    case inCastClass:
        c.vPointer = c.vInteger == -1 ? nullptr : ClassAt(m, c.vInteger, c.vString, m.FastSolving());
        break;
    case inCallProc:
        c.vPointer = CallObject(m, c.vInteger);
        BindMember(m, c, &lateBoundCaches);
        break;
    case inCallClassProc:
        c.vPointer = c.vInteger == -1 ? nullptr : ClassAt(m, c.vInteger, c.vString2, m.FastSolving());
        BindMember(m, c, nullptr);
        break;
    default: break;
    }
}

} // namespace

void TsxScript::BindCode(TsxVirtualMachine& machine) {
    if (FSolvedAddressing) return;
    if (!FCompiled) Compile();
    // The execution form is made of copies of the records: it goes first.
    FExecutionForm.reset();
    FLateBoundCaches.clear();
    const int count = InstructionCount();
    for (int i = 0; i < count; ++i) {
        TSimplifiedCode& c = *FOrder[static_cast<std::size_t>(i)];
        c.Compute = TsxMachineOps::Handler(c.OpCode);
        c.FIndex = i;
        c.FTwin = nullptr;
        c.FDerived = false;
        c.vPointer = nullptr;
        if (HasRecordTarget(c.OpCode)) c.vPointer = InstructionAt(c.TargetIndex());
        switch (c.OpCode) {
        case inTryFinally:
        case inTryExcept: c.vPointer2 = InstructionAt(c.BlockEndIndex()); break;
        case inVarTestString:
        case inStoreVarString:
        case inStoreVarRefString: c.FPackedText = c.PackedText(); break;
        case inPushClass:
        case inCastClass:
        case inCallProc:
        case inCallClassProc: ResolveHostInstruction(machine, c, FLateBoundCaches); break;
        default: break;
        }
    }
    // A for loop's step ends the loop where its counter can no longer reach
    // the end value; the loop's exit is the head's jump target.
    for (int i = 0; i < count; ++i)
        if (const std::optional<TForLoopShape> loop = MatchForLoop(FOrder, i)) {
            TSimplifiedCode& add = *FOrder[static_cast<std::size_t>(i + 2)];
            add.Compute = TsxMachineOps::ForLoopStepHandler();
            add.vPointer = FOrder[static_cast<std::size_t>(loop->Head + 4)]->vPointer;
            add.vPointer2 = FOrder[static_cast<std::size_t>(loop->Head)];
        }
    FExecutionForm = TsxExecutionForm::Build(FOrder);
    FSolvedAddressing = true;
    machine.SetFastSolving(true);
    // Loaded code comes with its rows: the line breaks can be set now.
    if (FExpandedDebugInfo) FBreaks->ApplyAll();
}

} // namespace kv
