#include "engine/compiled_code_verifier.h"

#include "engine/script.h"
#include "engine/script_value.h"
#include "engine/virtual_machine.h"

namespace kv {

namespace {

enum TOperandCheck : std::uint16_t {
    ckTarget = 1 << 0,      // vInteger: an instruction index (one past the end ends the routine)
    ckCallTarget = 1 << 1,  // vInteger: the index of a routine's entry record
    ckTryBlock = 1 << 2,    // vInteger, vInteger2: handler start and block end, after the record
    ckCount = 1 << 3,       // vInteger: a number of slots
    ckLocal = 1 << 4,       // vInteger: a local of the routine
    ckLocal1 = 1 << 5,      // vInteger1
    ckLocal2 = 1 << 6,      // vInteger2
    ckLocal3 = 1 << 7,      // vInteger3
    ckGlobal = 1 << 8,      // vInteger: a global of the unit
    ckGlobal2 = 1 << 9,     // vInteger2
    ckConstant = 1 << 10,   // vByte: a script constant
    ckPackedText = 1 << 11, // vInteger3: a length within vString
    ckBeforeCall = 1 << 12, // the next record is a host call
    ckRefused = 1 << 13,    // never part of compiled code
};

// One entry per opcode, in opcode order.
constexpr std::uint16_t kChecks[kInstructionCount] = {
    ckCount, // Prepare
    0,
    0,
    0,          // PushInteger, PushDouble, PushString
    ckConstant, // PushConst
    0,
    0,
    0,
    0,       // PushOutput, PushClass, Duplicate, Duplicate2
    ckCount, // Drop
    0,       // Swap2
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0, // OperNE .. OperConcat
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0, // OperSub .. OperAnd
    0,
    0,
    0,
    0,
    0,
    0, // OperShl .. OperNot
    ckTarget,
    ckTarget,
    ckTarget, // JumpIfFalse, JumpIfTrue, Jump
    ckLocal,
    ckLocal,
    ckLocal,
    ckLocal, // StoreVar, StoreVarRef, StoreIdxVar, StoreIdxVarRef
    ckLocal,
    ckLocal,
    ckLocal,
    ckLocal, // StoreVar(Ref)Integer, StoreVar(Ref)Double
    ckLocal | ckPackedText,
    ckLocal | ckPackedText, // StoreVar(Ref)String
    ckLocal | ckConstant,
    ckLocal | ckConstant, // StoreVar(Ref)Const
    ckLocal | ckLocal2,
    ckLocal | ckLocal2, // CopyVar, CopyVarRef
    ckLocal,            // StoreInput
    ckLocal,
    ckLocal,
    ckLocal,                            // PushVar, PushIdxVar, PushVarByRef
    ckTarget | ckLocal2,                // VarTest
    ckTarget | ckLocal2,                // VarTestInteger
    ckTarget | ckLocal1,                // VarTestDouble
    ckTarget | ckLocal2 | ckPackedText, // VarTestString
    ckTarget | ckLocal2 | ckLocal3,     // VarTestVar
    ckGlobal,
    ckGlobal,
    ckGlobal,
    ckGlobal,
    ckGlobal,     // StoreGlobalVar .. PushGlobalVarByRef
    ckCallTarget, // Call
    0,
    0,
    0, // Ret, ExecFun, CallProc
    ckTryBlock,
    ckTryBlock,             // TryFinally, TryExcept
    0,                      // CallClassProc
    ckRefused,              // BreakPoint (its routine would come from the stream)
    0,                      // Abort
    ckCount,                // ArrayOf
    0,                      // CastClass
    ckLocal | ckBeforeCall, // WithObject
    ckCount,                // GlobalPrepare
    ckTarget,
    ckTarget, // TestIfFalse, TestIfTrue
    ckCount,
    ckCount,              // SaveStackValue, LoadStackValue
    0,                    // InitArray
    ckGlobal | ckGlobal2, // CopyGlobalVar
};
static_assert(sizeof(kChecks) / sizeof(kChecks[0]) == kInstructionCount);

[[noreturn]] void Refuse(int index, const TSimplifiedCode& c, const char* what, std::int64_t value) {
    throw EReadError(QStringLiteral("Invalid %1 %2 in instruction %3 (%4)")
                         .arg(QLatin1String(what))
                         .arg(value)
                         .arg(index)
                         .arg(InstructionName(c.OpCode)));
}

} // namespace

void VerifyLoadedCode(const TsxScript& unit) {
    const int count = unit.InstructionCount();
    const int globals = unit.ScriptInfo()->Globals().Count();
    if (globals > TsxVirtualMachine::kStackSize)
        throw EReadError(QStringLiteral("Invalid global count %1").arg(globals));
    // The frame of the routine the records belong to: [-arguments, locals).
    int firstLocal = 0, localLimit = 0;
    for (int i = 0; i < count; ++i) {
        const TSimplifiedCode& c = *unit.InstructionAt(i);
        if (c.OpCode >= kInstructionCount) Refuse(i, c, "opcode", c.OpCode);
        const std::uint16_t checks = kChecks[c.OpCode];
        if (checks & ckRefused) Refuse(i, c, "opcode", c.OpCode);
        if (c.OpCode == inPrepare) {
            const TsxRoutineInfo* routine = unit.ScriptInfo()->RoutineByName(c.vString);
            firstLocal = routine ? -routine->ArgCount : 0;
            localLimit = c.vInteger;
        }
        if ((checks & ckTarget) && (c.vInteger < 0 || c.vInteger > count))
            Refuse(i, c, "jump target", c.vInteger);
        if ((checks & ckCallTarget) &&
            (c.vInteger < 0 || c.vInteger >= count || unit.InstructionAt(c.vInteger)->OpCode != inPrepare))
            Refuse(i, c, "call target", c.vInteger);
        if ((checks & ckTryBlock) && !(i < c.vInteger && c.vInteger <= c.vInteger2 && c.vInteger2 <= count))
            Refuse(i, c, "protected block", c.vInteger);
        if ((checks & ckCount) && (c.vInteger < 0 || c.vInteger > TsxVirtualMachine::kStackSize))
            Refuse(i, c, "count", c.vInteger);
        const auto local = [&](std::int32_t index) {
            if (index < firstLocal || index >= localLimit) Refuse(i, c, "local variable", index);
        };
        if (checks & ckLocal) local(c.vInteger);
        if (checks & ckLocal1) local(c.vInteger1);
        if (checks & ckLocal2) local(c.vInteger2);
        if (checks & ckLocal3) local(c.vInteger3);
        const auto global = [&](std::int32_t index) {
            if (index < 0 || index >= globals) Refuse(i, c, "global variable", index);
        };
        if (checks & ckGlobal) global(c.vInteger);
        if (checks & ckGlobal2) global(c.vInteger2);
        if ((checks & ckConstant) && c.vByte >= kScriptConstantCount) Refuse(i, c, "constant", c.vByte);
        if ((checks & ckPackedText) && (c.vInteger3 < 0 || c.vInteger3 > c.vString.size()))
            Refuse(i, c, "text length", c.vInteger3);
        // The record writes the object into the next one's operand.
        if (checks & ckBeforeCall) {
            const TSimplifiedCode* next = unit.InstructionAt(i + 1);
            if (!next || next->OpCode != inCallProc) Refuse(i, c, "with object", c.vInteger);
        }
    }
}

} // namespace kv
