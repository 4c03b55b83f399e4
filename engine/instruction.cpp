/*
 * Answers questions about opcodes from tables built out of one macro list, and packs small numbers
 * into single integers for instruction records. Member targets and source positions each have
 * their own bit layout, so the encoding and decoding sides must change together. The functions
 * keep no state and can be called in any order.
 */
#include "engine/instruction.h"

#include "engine/engine_errors.h"

namespace kv {

namespace {
// Both tables expand the same list, so an opcode indexes its own entry in each. A list longer than
// kInstructionCount would not compile; a shorter one would leave null names at the end.
#define KV_OPCODE_NAME(name, fields) #name,
const char* const kNames[kInstructionCount] = {KV_OPCODES(KV_OPCODE_NAME)};
#undef KV_OPCODE_NAME
#define KV_OPCODE_FIELDS(name, fields) static_cast<std::uint8_t>(fields),
const std::uint8_t kReportFields[kInstructionCount] = {KV_OPCODES(KV_OPCODE_FIELDS)};
#undef KV_OPCODE_FIELDS
} // namespace

QString InstructionName(int opcode) {
    if (opcode < 0 || opcode >= kInstructionCount) return QString();
    return QString::fromLatin1(kNames[opcode]);
}

QString InstructionFullName(int opcode) {
    if (opcode < 0 || opcode >= kInstructionCount) return QString();
    return QStringLiteral("in") + QString::fromLatin1(kNames[opcode]);
}

int InstructionReportFields(int opcode) {
    if (opcode < 0 || opcode >= kInstructionCount) return rfNone;
    return kReportFields[opcode];
}

// An opcode not listed answers false, so a new one with a record target must be added here.
bool HasRecordTarget(TInstruction op) {
    switch (op) {
    case inJumpIfFalse:
    case inJumpIfTrue:
    case inJump:
    case inVarTest:
    case inVarTestInteger:
    case inVarTestDouble:
    case inVarTestString:
    case inVarTestVar:
    case inCall:
    case inTestIfFalse:
    case inTestIfTrue:
    case inTryFinally:
    case inTryExcept: return true;
    default: return false;
    }
}

std::int64_t EncodeMemberTarget(int classIndex, int elementIndex, int kind) {
    if (classIndex < 0 || classIndex > 16383 || elementIndex < 0 || elementIndex > 32767)
        RaiseDefinitionError(QStringLiteral("Member index out of range (class %1, member %2)")
                                 .arg(classIndex)
                                 .arg(elementIndex));
    // Class 3, member 5, kind 1 gives 393216 + 20 + 1 = 393237. The largest accepted values fill
    // exactly 31 bits, so the result is never negative.
    std::uint32_t t = (static_cast<std::uint32_t>(classIndex) << 17) +
                      (static_cast<std::uint32_t>(elementIndex) << 2) + static_cast<std::uint32_t>(kind & 3);
    return static_cast<std::int64_t>(static_cast<std::int32_t>(t));
}

TMemberTarget DecodeMemberTarget(std::int64_t target) {
    std::uint32_t t = static_cast<std::uint32_t>(target);
    return {static_cast<int>(t >> 17), static_cast<int>((t >> 2) & 32767), static_cast<int>(t & 3)};
}

std::int32_t PackDebugPosition(int row, int col) {
    // Out-of-range positions are clamped rather than rejected, so an oversized row cannot spill
    // into the column bits.
    if (row < 0) row = 0;
    if (col < 0) col = 0;
    if (row > 0xFFFFF) row = 0xFFFFF;
    if (col > 0xFFF) col = 0xFFF;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(col) << 20) |
                                     static_cast<std::uint32_t>(row));
}

int InstructionRow(const TSimplifiedCode* code) {
    if (!code) return -1;
    // A stored row of 0 comes out as -1, the same answer as for a null record.
    return DebugPositionRow(code->vDebugInfo) - 1;
}

int InstructionColumn(const TSimplifiedCode* code) {
    if (!code) return -1;
    return DebugPositionCol(code->vDebugInfo) - 1;
}

} // namespace kv
