#include "engine/compiled_code_verifier.h"

#include "engine/class_registry.h"
#include "engine/script.h"
#include "engine/script_info.h"
#include "engine/script_value.h"
#include "engine/scripter.h"
#include "engine/virtual_machine.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace kv {

namespace {

// Indexes into the registry (classes, their members) are bound by name
// when stale, so they may pass what the reading registry holds, but by no
// more than the stream could account for.
int IndexLimit(const TsxScript& unit, std::int64_t streamSize) {
    const std::int64_t registered = unit.Scripter() ? unit.Scripter()->Classes().Count() : 0;
    return static_cast<int>(std::min<std::int64_t>(registered + streamSize + 1, INT_MAX));
}

[[noreturn]] void Refuse(int index, const TSimplifiedCode& c, const char* what, std::int64_t value) {
    throw EReadError(QStringLiteral("Invalid %1 %2 in instruction %3 (%4)")
                         .arg(QLatin1String(what))
                         .arg(value)
                         .arg(index)
                         .arg(InstructionName(c.OpCode)));
}

// The checks of one record, against the unit it was loaded into and the
// frame of the routine it belongs to ([-arguments, locals)).
class TRecordCheck {
public:
    TRecordCheck(const TsxScript& unit, int index, const TSimplifiedCode& c, int firstLocal, int localLimit,
                 int indexLimit)
        : FUnit(unit), FIndex(index), FCode(c), FFirstLocal(firstLocal), FLocalLimit(localLimit),
          FCount(unit.InstructionCount()), FGlobals(unit.ScriptInfo()->Globals().Count()),
          FClassLimit(indexLimit) {}

    void Local(std::int32_t slot) const {
        if (slot < FFirstLocal || slot >= FLocalLimit) Refuse("local variable", slot);
    }
    void Global(std::int32_t slot) const {
        if (slot < 0 || slot >= FGlobals) Refuse("global variable", slot);
    }
    // A number of slots.
    void Count(std::int32_t count) const {
        if (count < 0 || count > TsxVirtualMachine::kStackSize) Refuse("count", count);
    }
    // A slot above the base of the last call's results.
    void Output(std::int32_t index) const {
        if (index < 0 || index >= TsxVirtualMachine::kStackSize) Refuse("output index", index);
    }
    // A registry class, or none (-1).
    void Class(std::int32_t index) const {
        if (index < -1 || index >= FClassLimit) Refuse("class index", index);
    }
    // The object of a host call: -1 the stack, from 0 a default instance
    // of the scripter, from -2 down one of the unit's own.
    void CallObject(std::int32_t index) const {
        if (index < -1 - FClassLimit || index >= FClassLimit) Refuse("object index", index);
    }
    void Constant(int index) const {
        if (index >= kScriptConstantCount) Refuse("constant", index);
    }
    void PackedText() const {
        if (FCode.PackedLength() < 0 || FCode.PackedLength() > FCode.Text().size())
            Refuse("text length", FCode.PackedLength());
    }
    // A record target: one past the last record ends the routine.
    void Target() const {
        const int t = FCode.TargetIndex();
        if (t < 0 || t > FCount) Refuse("jump target", t);
    }
    // A call passes at least the arguments its routine takes: with fewer,
    // the routine's first ones would be slots of the caller.
    void CallTarget() const {
        const TSimplifiedCode* entry = FUnit.InstructionAt(FCode.TargetIndex());
        if (!entry || entry->OpCode != inPrepare) Refuse("call target", FCode.TargetIndex());
        const TsxRoutineInfo* routine = FUnit.ScriptInfo()->RoutineByName(entry->Text());
        if (routine && FCode.ArgCount() < routine->ArgCount) Refuse("argument count", FCode.ArgCount());
    }
    // The handler and the end of a protected block lie after its record.
    void ProtectedBlock() const {
        const int start = FCode.TargetIndex(), end = FCode.BlockEndIndex();
        if (!(FIndex < start && start <= end && end <= FCount)) Refuse("protected block", start);
    }
    // The record reads what the call right before it returned, and only
    // that call leads to it: later pushes would have written over the slots
    // it reads, or (in the execution form) not.
    void AfterCall(bool jumpedTo) const {
        const TSimplifiedCode* call = FUnit.InstructionAt(FIndex - 1);
        if (jumpedTo || !call ||
            (call->OpCode != inCall && call->OpCode != inCallProc && call->OpCode != inCallClassProc))
            Refuse("output read", FCode.OutputIndex());
    }
    // The record hands its object to the host call right after it.
    void BeforeHostCall() const {
        const TSimplifiedCode* next = FUnit.InstructionAt(FIndex + 1);
        if (!next || next->OpCode != inCallProc) Refuse("with object", FCode.VarIndex());
    }
    [[noreturn]] void Refuse(const char* what, std::int64_t value) const {
        kv::Refuse(FIndex, FCode, what, value);
    }

private:
    const TsxScript& FUnit;
    int FIndex;
    const TSimplifiedCode& FCode;
    int FFirstLocal, FLocalLimit;
    int FCount, FGlobals, FClassLimit;
};

// What each opcode's operands must satisfy, in the terms of the opcode
// table; opcodes not listed have no operand that names a slot, a record or
// a count.
void CheckOperands(const TRecordCheck& check, const TSimplifiedCode& c, bool jumpedTo) {
    if (c.OpCode == inTryFinally || c.OpCode == inTryExcept)
        check.ProtectedBlock();
    else if (c.OpCode == inCall)
        check.CallTarget();
    else if (HasRecordTarget(c.OpCode))
        check.Target();
    switch (c.OpCode) {
    case inPrepare:
    case inGlobalPrepare: check.Count(c.LocalCount()); break;
    case inDrop:
    case inArrayOf:
    case inSaveStackValue:
    case inLoadStackValue: check.Count(c.Count()); break;
    case inPushConst: check.Constant(c.ConstantIndex()); break;
    case inPushOutput:
        check.Output(c.OutputIndex());
        check.AfterCall(jumpedTo);
        break;
    case inPushClass:
    case inCastClass:
    case inCallClassProc: check.Class(c.vInteger); break;
    case inCallProc: check.CallObject(c.vInteger); break;
    case inStoreVar:
    case inStoreVarRef:
    case inStoreIdxVar:
    case inStoreIdxVarRef:
    case inStoreVarInteger:
    case inStoreVarRefInteger:
    case inStoreVarDouble:
    case inStoreVarRefDouble:
    case inStoreInput:
    case inPushVar:
    case inPushIdxVar:
    case inPushVarByRef: check.Local(c.VarIndex()); break;
    case inStoreVarString:
    case inStoreVarRefString:
        check.Local(c.VarIndex());
        check.PackedText();
        break;
    case inStoreVarConst:
    case inStoreVarRefConst:
        check.Local(c.VarIndex());
        check.Constant(c.ConstantIndex());
        break;
    case inCopyVar:
    case inCopyVarRef:
        check.Local(c.VarIndex());
        check.Local(c.SecondVarIndex());
        break;
    case inVarTest:
    case inVarTestInteger: check.Local(c.TestVarIndex()); break;
    case inVarTestDouble: check.Local(c.DoubleTestVarIndex()); break;
    case inVarTestString:
        check.Local(c.TestVarIndex());
        check.PackedText();
        break;
    case inVarTestVar:
        check.Local(c.TestVarIndex());
        check.Local(c.vInteger3);
        break;
    case inStoreGlobalVar:
    case inStoreGlobalIdxVar:
    case inPushGlobalVar:
    case inPushGlobalIdxVar:
    case inPushGlobalVarByRef: check.Global(c.VarIndex()); break;
    case inCopyGlobalVar:
        check.Global(c.VarIndex());
        check.Global(c.SecondVarIndex());
        break;
    case inWithObject:
        check.Local(c.VarIndex());
        check.BeforeHostCall();
        break;
    // The debugger's record carries a routine of the process, which no
    // stream may name.
    case inBreakPoint: check.Refuse("opcode", c.OpCode);
    default: break;
    }
}

// The records some record names as where control goes: jump targets, the
// handlers and ends of protected blocks.
std::vector<bool> JumpedTo(const TsxScript& unit) {
    const int count = unit.InstructionCount();
    std::vector<bool> targets(static_cast<std::size_t>(count), false);
    const auto mark = [&](int index) {
        if (index >= 0 && index < count) targets[static_cast<std::size_t>(index)] = true;
    };
    for (int i = 0; i < count; ++i) {
        const TSimplifiedCode& c = *unit.InstructionAt(i);
        if (!HasRecordTarget(c.OpCode)) continue;
        mark(c.TargetIndex());
        if (c.OpCode == inTryFinally || c.OpCode == inTryExcept) mark(c.BlockEndIndex());
    }
    return targets;
}

// The first record of the routine each record belongs to (the last entry
// before it), -1 for the records before the first entry, which initialize
// the globals.
std::vector<int> RoutineStarts(const TsxScript& unit) {
    const int count = unit.InstructionCount();
    std::vector<int> starts(static_cast<std::size_t>(count), -1);
    int start = -1;
    for (int i = 0; i < count; ++i) {
        if (unit.InstructionAt(i)->OpCode == inPrepare) start = i;
        starts[static_cast<std::size_t>(i)] = start;
    }
    return starts;
}

// Control stays in the routine it is in: a record that ran without its
// routine's entry would use slots that no frame reserved (the globals',
// the caller's), and the two execution forms, which push differently, would
// see different values there. The initialization may go on at an entry,
// where it ends; one past the last record ends any routine.
void CheckSameRoutine(const TsxScript& unit, const std::vector<int>& starts, int index, const TSimplifiedCode& c) {
    if (c.OpCode == inCall || !HasRecordTarget(c.OpCode)) return;
    const int own = starts[static_cast<std::size_t>(index)];
    const auto check = [&](int target) {
        if (target < 0 || target >= unit.InstructionCount()) return;
        if (starts[static_cast<std::size_t>(target)] == own) return;
        if (own < 0 && unit.InstructionAt(target)->OpCode == inPrepare) return;
        Refuse(index, c, "jump target", target);
    };
    check(c.TargetIndex());
    if (c.OpCode == inTryFinally || c.OpCode == inTryExcept) check(c.BlockEndIndex());
}

} // namespace

void VerifyLoadedClassRef(const TsxScript& unit, const TsxClassRef& ref, std::int64_t streamSize) {
    const int limit = IndexLimit(unit, streamSize);
    for (const int index : {ref.ClassIndex(), ref.ElementClassIndex(), ref.ElementIndex()})
        if (index < -1 || index >= limit)
            throw EReadError(QStringLiteral("Invalid class reference index %1").arg(index));
}

void VerifyLoadedCode(const TsxScript& unit, std::int64_t streamSize) {
    const int count = unit.InstructionCount();
    const int indexLimit = IndexLimit(unit, streamSize);
    // An external function returns its result in its last variable.
    const TsxRoutinesInfo& routines = unit.ScriptInfo()->Routines();
    for (int i = 0; i < routines.Count(); ++i) {
        const TsxRoutineInfo& r = *routines.Items(i);
        if (!r.ExternalDll.isEmpty() && r.IsFunction && r.Variables().Count() == 0)
            throw EReadError(QStringLiteral("Invalid external routine %1").arg(r.Name));
    }
    const int globals = unit.ScriptInfo()->Globals().Count();
    if (globals > TsxVirtualMachine::kStackSize)
        throw EReadError(QStringLiteral("Invalid global count %1").arg(globals));
    const std::vector<bool> jumpedTo = JumpedTo(unit);
    const std::vector<int> routineStarts = RoutineStarts(unit);
    int firstLocal = 0, localLimit = 0;
    for (int i = 0; i < count; ++i) {
        const TSimplifiedCode& c = *unit.InstructionAt(i);
        if (c.OpCode >= kInstructionCount) Refuse(i, c, "opcode", c.OpCode);
        if (c.OpCode == inPrepare) {
            const TsxRoutineInfo* routine = unit.ScriptInfo()->RoutineByName(c.Text());
            firstLocal = routine ? -routine->ArgCount : 0;
            localLimit = c.LocalCount();
        }
        CheckOperands(TRecordCheck(unit, i, c, firstLocal, localLimit, indexLimit), c,
                      jumpedTo[static_cast<std::size_t>(i)]);
        CheckSameRoutine(unit, routineStarts, i, c);
    }
}

} // namespace kv
