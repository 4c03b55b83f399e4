#include "engine/instruction.h"

#include "engine/engine_errors.h"

namespace kv {

namespace {
const char* const kNames[kInstructionCount] = {
    "Prepare", "PushInteger", "PushDouble", "PushString", "PushConst", "PushOutput", "PushClass",
    "Duplicate", "Duplicate2", "Drop", "Swap2", "OperNE", "OperGE", "OperLE", "OperEqual",
    "OperGreater", "OperLess", "OperAdd", "OperConcat", "OperSub", "OperOr", "OperXor", "OperMul",
    "OperSlash", "OperDiv", "OperMod", "OperAnd", "OperShl", "OperShr", "OperExp", "OperIs",
    "OperNeg", "OperNot", "JumpIfFalse", "JumpIfTrue", "Jump", "StoreVar", "StoreVarRef",
    "StoreIdxVar", "StoreIdxVarRef", "StoreVarInteger", "StoreVarRefInteger", "StoreVarDouble",
    "StoreVarRefDouble", "StoreVarString", "StoreVarRefString", "StoreVarConst", "StoreVarRefConst",
    "CopyVar", "CopyVarRef", "StoreInput", "PushVar", "PushIdxVar", "PushVarByRef", "VarTest",
    "VarTestInteger", "VarTestDouble", "VarTestString", "VarTestVar", "StoreGlobalVar",
    "StoreGlobalIdxVar", "PushGlobalVar", "PushGlobalIdxVar", "PushGlobalVarByRef", "Call", "Ret",
    "ExecFun", "CallProc", "TryFinally", "TryExcept", "CallClassProc", "BreakPoint", "Abort",
    "ArrayOf", "CastClass", "WithObject", "GlobalPrepare", "TestIfFalse", "TestIfTrue",
    "SaveStackValue", "LoadStackValue", "InitArray", "CopyGlobalVar",
};
} // namespace

QString InstructionName(int opcode) {
    if (opcode < 0 || opcode >= kInstructionCount) return QString();
    return QString::fromLatin1(kNames[opcode]);
}

QString InstructionFullName(int opcode) {
    if (opcode < 0 || opcode >= kInstructionCount) return QString();
    return QStringLiteral("in") + QString::fromLatin1(kNames[opcode]);
}

std::int64_t EncodeMemberTarget(int classIndex, int elementIndex, int kind) {
    if (classIndex < 0 || classIndex > 16383 || elementIndex < 0 || elementIndex > 32767)
        RaiseDefinitionError(QStringLiteral("Member index out of range (class %1, member %2)")
                                 .arg(classIndex)
                                 .arg(elementIndex));
    std::uint32_t t = (static_cast<std::uint32_t>(classIndex) << 17) + (static_cast<std::uint32_t>(elementIndex) << 2) +
                      static_cast<std::uint32_t>(kind & 3);
    return static_cast<std::int64_t>(static_cast<std::int32_t>(t));
}

TMemberTarget DecodeMemberTarget(std::int64_t target) {
    std::uint32_t t = static_cast<std::uint32_t>(target);
    return {static_cast<int>(t >> 17), static_cast<int>((t >> 2) & 32767), static_cast<int>(t & 3)};
}

std::int32_t PackDebugPosition(int row, int col) {
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    if (row > 0xFFFFF) row = 0xFFFFF;
    if (col > 0xFFF) col = 0xFFF;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(col) << 20) | static_cast<std::uint32_t>(row));
}

int InstructionRow(const TSimplifiedCode* code) {
    if (!code) return -1;
    return DebugPositionRow(code->vDebugInfo) - 1;
}

int InstructionColumn(const TSimplifiedCode* code) {
    if (!code) return -1;
    return DebugPositionCol(code->vDebugInfo) - 1;
}

} // namespace kv
