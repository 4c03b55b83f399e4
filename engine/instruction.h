#pragma once
// The instruction set of the virtual machine and the instruction record.

#include <QString>
#include <cstdint>

namespace kv {

class TsxVirtualMachine;
struct TSimplifiedCode;

// The 83 opcodes. Their numbers are part of the compiled-code stream and of
// the operator codes the front ends keep on their compile stacks.
enum TInstruction : std::uint8_t {
    inPrepare, inPushInteger, inPushDouble, inPushString, inPushConst, inPushOutput, inPushClass,
    inDuplicate, inDuplicate2, inDrop, inSwap2, inOperNE, inOperGE, inOperLE, inOperEqual,
    inOperGreater, inOperLess, inOperAdd, inOperConcat, inOperSub, inOperOr, inOperXor, inOperMul,
    inOperSlash, inOperDiv, inOperMod, inOperAnd, inOperShl, inOperShr, inOperExp, inOperIs,
    inOperNeg, inOperNot, inJumpIfFalse, inJumpIfTrue, inJump, inStoreVar, inStoreVarRef,
    inStoreIdxVar, inStoreIdxVarRef, inStoreVarInteger, inStoreVarRefInteger, inStoreVarDouble,
    inStoreVarRefDouble, inStoreVarString, inStoreVarRefString, inStoreVarConst, inStoreVarRefConst,
    inCopyVar, inCopyVarRef, inStoreInput, inPushVar, inPushIdxVar, inPushVarByRef, inVarTest,
    inVarTestInteger, inVarTestDouble, inVarTestString, inVarTestVar, inStoreGlobalVar,
    inStoreGlobalIdxVar, inPushGlobalVar, inPushGlobalIdxVar, inPushGlobalVarByRef, inCall, inRet,
    inExecFun, inCallProc, inTryFinally, inTryExcept, inCallClassProc, inBreakPoint, inAbort,
    inArrayOf, inCastClass, inWithObject, inGlobalPrepare, inTestIfFalse, inTestIfTrue,
    inSaveStackValue, inLoadStackValue, inInitArray, inCopyGlobalVar,
};

constexpr int kInstructionCount = 83;
static_assert(inCopyGlobalVar == 82, "opcode numbers are fixed");
static_assert(inCall == 64 && inCallProc == 67 && inTryExcept == 69 && inOperAdd == 17, "opcode numbers are fixed");

// The opcode's name without its "in" prefix ("OperAdd"), as run-time error
// reports print it; "" for numbers outside the set.
QString InstructionName(int opcode);
// The opcode's full name ("inOperAdd").
QString InstructionFullName(int opcode);

// A host routine: a function taking the machine, bound to an object. The
// shape of every routine the scripts call on the host (getters, setters,
// methods, library routines).
using TMachineProcCode = void (*)(TsxVirtualMachine& machine, void* data);

struct TMachineProc {
    TMachineProcCode Code = nullptr;
    void* Data = nullptr;

    bool Assigned() const { return Code != nullptr; }
    void operator()(TsxVirtualMachine& machine) const { Code(machine, Data); }
    friend bool operator==(const TMachineProc& a, const TMachineProc& b) {
        return a.Code == b.Code && a.Data == b.Data;
    }

    // A routine bound to a member function of an object:
    //   TMachineProc::Of<&TMyLibrary::DoFormat>(library)
    template <auto Method, class T> static TMachineProc Of(T* object) {
        return {[](TsxVirtualMachine& m, void* d) { (static_cast<T*>(d)->*Method)(m); }, object};
    }
    // A routine bound to a free function.
    template <void (*Function)(TsxVirtualMachine&)> static TMachineProc Of() {
        return {[](TsxVirtualMachine& m, void*) { Function(m); }, nullptr};
    }
};
static_assert(sizeof(TMachineProc) == 16, "a routine reference fills the two words of the variant part");

// An opcode handler, independent of any machine.
using TComputeProc = void (*)(TsxVirtualMachine& machine, TSimplifiedCode& code);

// The instruction record.
struct TSimplifiedCode {
    TInstruction OpCode = inPrepare;
    std::uint8_t vByte = 0;
    std::int16_t vSmallInt = 0; // 1 on a host member call that is a method call
    std::int32_t vInteger = 0;
    std::int32_t vInteger1 = 0;
    QString vString;
    std::int32_t vDebugInfo = 0;
    TSimplifiedCode* Next = nullptr;
    TComputeProc Compute = nullptr;
    QString vString2;
    std::int32_t Dummy = 0;
    void* vPointer = nullptr;
    void* vPointer2 = nullptr;
    // The text constant of the fused text instructions, split off the packed
    // vString once when the unit is bound (not part of the stream).
    QString FPackedText;
    // The record's instruction index, set when the unit is bound.
    std::int32_t FIndex = 0;
    // The variant part: two 64-bit words seen through several views.
    union {
        double vDouble;
        std::int64_t valueInt64;
        std::uint64_t valueUInt64;
        struct {
            std::int32_t vInteger2;
            std::int32_t vInteger3;
        };
        struct {
            std::int64_t vSave1;
            std::int64_t vSave2;
        };
        TMachineProc vProc;
    };

    TSimplifiedCode() : vSave1(0), vSave2(0) {}
    TSimplifiedCode(const TSimplifiedCode& other) = default;
    TSimplifiedCode& operator=(const TSimplifiedCode& other) = default;

    // The first vInteger3 characters of vString (the text constant of the
    // fused text instructions).
    QString PackedText() const { return vString.left(vInteger3); }
};

// Member targets of host calls before resolution.
enum TMemberKind : int { mkGetProperty = 1, mkSetProperty = 2, mkCallMethod = 3 };

// (class shl 17) + (element shl 2) + kind, in 32 bits, sign-extended.
// Raises a definition error when an index does not fit.
std::int64_t EncodeMemberTarget(int classIndex, int elementIndex, int kind);
struct TMemberTarget {
    int ClassIndex;
    int ElementIndex;
    int Kind;
};
TMemberTarget DecodeMemberTarget(std::int64_t target);

// Expanded debug positions: (column shl 20) + row, both 1-based. Rows and
// columns beyond the packed range saturate at the largest value.
std::int32_t PackDebugPosition(int row, int col);
inline int DebugPositionRow(std::int32_t packed) { return static_cast<int>(static_cast<std::uint32_t>(packed) & 0xFFFFF); }
inline int DebugPositionCol(std::int32_t packed) { return static_cast<int>(static_cast<std::uint32_t>(packed) >> 20); }

// Zero-based row and column of an instruction's expanded position; -1 for
// no instruction (or no position).
int InstructionRow(const TSimplifiedCode* code);
int InstructionColumn(const TSimplifiedCode* code);

} // namespace kv
