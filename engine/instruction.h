#pragma once
// The instruction set of the virtual machine and the instruction record.

#include <QString>
#include <cstdint>

namespace kv {

class TsxVirtualMachine;
class TsxClass;
struct TSimplifiedCode;

// The operand fields a run-time error report prints for an opcode
// ($vInteger,$vByte,$vInteger2,$vInteger3,'vString'); the others print 0.
enum TReportField : std::uint8_t {
    rfNone = 0,
    rfInteger = 1,                     // vInteger
    rfByte = 2,                        // vByte
    rfInteger2 = 4,                    // vInteger2
    rfInteger3 = 8,                    // vInteger3
    rfString = 16,                     // vString
    rfValue = rfInteger2 | rfInteger3, // the 64-bit literal in the variant part
};

// The opcodes, one line each: its name, the operand fields its report
// prints, and what its operands mean. Locals are L(n) = frame base + n (an
// argument i of c is L(i - c)), globals G(n) = slot n. A jump target is an
// instruction index; one past the list ends the routine. The numbers are
// part of the compiled-code stream and of the operator codes the front ends
// keep on their compile stacks.
//
// Operand accessors of TSimplifiedCode name the fields: VarIndex() is
// vInteger, Target() the resolved jump, ArgCount() vByte, and so on.
// clang-format off
#define KV_OPCODES(X)                                                                                          \
    X(Prepare, rfInteger | rfString)       /* LocalCount() locals set to Null; Text() the routine name */      \
    X(PushInteger, rfByte | rfValue)       /* IntValue(), of kind 21 when Unsigned() (vByte), else 20 */       \
    X(PushDouble, rfValue)                 /* DoubleValue() */                                                 \
    X(PushString, rfString)                /* Text() */                                                        \
    X(PushConst, rfByte)                   /* ConstantIndex() into the script constants */                     \
    X(PushOutput, rfInteger)               /* output slot OutputIndex() of the call right before it */        \
    X(PushClass, rfInteger | rfString)     /* ClassIndex(), Text() its name; BoundClass() */                   \
    X(Duplicate, rfNone)                                                                                       \
    X(Duplicate2, rfNone)                                                                                      \
    X(Drop, rfInteger)                     /* Count() values */                                                \
    X(Swap2, rfNone)                                                                                           \
    X(OperNE, rfNone)                      /* binary operators: a below the top, b the top */                  \
    X(OperGE, rfNone)                                                                                          \
    X(OperLE, rfNone)                                                                                          \
    X(OperEqual, rfNone)                                                                                       \
    X(OperGreater, rfNone)                                                                                     \
    X(OperLess, rfNone)                                                                                        \
    X(OperAdd, rfNone)                                                                                         \
    X(OperConcat, rfNone)                                                                                      \
    X(OperSub, rfNone)                                                                                         \
    X(OperOr, rfNone)                                                                                          \
    X(OperXor, rfNone)                                                                                         \
    X(OperMul, rfNone)                                                                                         \
    X(OperSlash, rfNone)                                                                                       \
    X(OperDiv, rfNone)                                                                                         \
    X(OperMod, rfNone)                                                                                         \
    X(OperAnd, rfNone)                                                                                         \
    X(OperShl, rfNone)                                                                                         \
    X(OperShr, rfNone)                                                                                         \
    X(OperExp, rfNone)                                                                                         \
    X(OperIs, rfNone)                                                                                          \
    X(OperNeg, rfNone)                                                                                         \
    X(OperNot, rfNone)                                                                                         \
    X(JumpIfFalse, rfInteger)              /* pops; TargetIndex(), Target() */                                 \
    X(JumpIfTrue, rfInteger)                                                                                   \
    X(Jump, rfInteger)                                                                                         \
    X(StoreVar, rfInteger | rfString)      /* pops into L(VarIndex()) as it is; Text() the name */             \
    X(StoreVarRef, rfInteger | rfString)   /* the same through a reference held there */                      \
    X(StoreIdxVar, rfInteger | rfByte | rfString)    /* IndexCount() indexes above the value */                \
    X(StoreIdxVarRef, rfInteger | rfByte | rfString)                                                           \
    X(StoreVarInteger, rfInteger | rfByte | rfValue | rfString) /* L(VarIndex()) := IntValue() */              \
    X(StoreVarRefInteger, rfInteger | rfByte | rfValue | rfString)                                             \
    X(StoreVarDouble, rfInteger | rfValue | rfString)           /* L(VarIndex()) := DoubleValue() */           \
    X(StoreVarRefDouble, rfInteger | rfValue | rfString)                                                       \
    X(StoreVarString, rfInteger | rfInteger3 | rfString) /* := the first PackedLength() characters of Text() */\
    X(StoreVarRefString, rfInteger | rfInteger3 | rfString)                                                    \
    X(StoreVarConst, rfInteger | rfByte | rfString)      /* := constant ConstantIndex() */                     \
    X(StoreVarRefConst, rfInteger | rfByte | rfString)                                                         \
    X(CopyVar, rfInteger | rfInteger2 | rfInteger3 | rfString) /* L(SecondVarIndex()) := L(VarIndex()) */     \
    X(CopyVarRef, rfInteger | rfInteger2 | rfInteger3 | rfString)                                              \
    X(StoreInput, rfInteger | rfString)    /* L(VarIndex()) := the next input value */                         \
    X(PushVar, rfInteger | rfString)       /* pushes L(VarIndex()), dereferenced */                            \
    X(PushIdxVar, rfInteger | rfByte | rfString)                                                               \
    X(PushVarByRef, rfInteger | rfString)  /* pushes a reference to L(VarIndex()) */                           \
    X(VarTest, rfInteger | rfByte | rfInteger2 | rfString) /* pops v; jumps when (L(TestVarIndex()) = v) = JumpWhenEqual() */ \
    X(VarTestInteger, rfInteger | rfByte | rfInteger2 | rfInteger3 | rfString) /* against TestValue() */       \
    X(VarTestDouble, rfInteger | rfByte | rfValue | rfString) /* L(DoubleTestVarIndex()) against DoubleValue() */ \
    X(VarTestString, rfInteger | rfByte | rfInteger2 | rfInteger3 | rfString) /* against the packed text */    \
    X(VarTestVar, rfInteger | rfByte | rfInteger2 | rfInteger3 | rfString) /* L(TestVarIndex()) against L(vInteger3) */ \
    X(StoreGlobalVar, rfInteger | rfString)                                                                    \
    X(StoreGlobalIdxVar, rfInteger | rfByte | rfString)                                                        \
    X(PushGlobalVar, rfInteger | rfString)                                                                     \
    X(PushGlobalIdxVar, rfInteger | rfByte | rfString)                                                         \
    X(PushGlobalVarByRef, rfInteger | rfString)                                                                \
    X(Call, rfInteger | rfByte | rfString) /* TargetIndex() the routine's Prepare, ArgCount() arguments */      \
    X(Ret, rfNone)                                                                                             \
    X(ExecFun, rfNone)                                                                                         \
    X(CallProc, rfInteger | rfByte | rfString) /* host member Text() of class vString2; ObjectIndex(),        \
                                                  ArgCount() (255: a property write), MemberIndexCount() */   \
    X(TryFinally, rfInteger | rfInteger2)  /* HandlerStart() the finally block, BlockEnd() */                  \
    X(TryExcept, rfInteger | rfInteger2)   /* HandlerStart() the except block, BlockEnd() */                   \
    X(CallClassProc, rfInteger | rfByte | rfString) /* ClassIndex(), BoundClass(), as CallProc otherwise */   \
    X(BreakPoint, rfNone)                  /* Routine() the debugger's */                                      \
    X(Abort, rfNone)                                                                                           \
    X(ArrayOf, rfInteger)                  /* Count() values become an array */                                \
    X(CastClass, rfInteger | rfString)     /* ClassIndex(), Text() its name */                                 \
    X(WithObject, rfInteger | rfString)    /* the object in L(VarIndex()) for the next host call */            \
    X(GlobalPrepare, rfInteger)            /* LocalCount() globals reserved */                                 \
    X(TestIfFalse, rfInteger)              /* jumps without popping */                                         \
    X(TestIfTrue, rfInteger)                                                                                   \
    X(SaveStackValue, rfInteger)           /* Count() values to the temporary stack */                         \
    X(LoadStackValue, rfInteger)           /* and back */                                                      \
    X(InitArray, rfInteger)                /* replaces the size on top by an array 0..size */                  \
    X(CopyGlobalVar, rfInteger | rfInteger2 | rfString) /* G(SecondVarIndex()) := G(VarIndex()) */
// clang-format on

#define KV_OPCODE_ENUM(name, fields) in##name,
enum TInstruction : std::uint8_t { KV_OPCODES(KV_OPCODE_ENUM) };
#undef KV_OPCODE_ENUM

constexpr int kInstructionCount = 83;
static_assert(inCopyGlobalVar == kInstructionCount - 1, "opcode numbers are fixed");
static_assert(inCall == 64 && inCallProc == 67 && inTryExcept == 69 && inOperAdd == 17,
              "opcode numbers are fixed");

// The opcode's name without its "in" prefix ("OperAdd"), as run-time error
// reports print it; "" for numbers outside the set.
QString InstructionName(int opcode);
// The opcode's full name ("inOperAdd").
QString InstructionFullName(int opcode);
// The operand fields the opcode's report prints (TReportField bits).
int InstructionReportFields(int opcode);
// Whether TargetIndex() names a record the binder resolves into Target():
// the jumps, the tests that jump, calls and the protected blocks.
bool HasRecordTarget(TInstruction op);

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

// An opcode handler, independent of any machine: runs the record and
// answers the record to run next (nullptr ends the routine).
using TComputeProc = TSimplifiedCode* (*)(TsxVirtualMachine& machine, TSimplifiedCode& code);

// The instruction record. What the run loop and the handlers read comes
// first (one cache line); names, texts and debug data follow.
struct TSimplifiedCode {
    TComputeProc Compute = nullptr;
    TSimplifiedCode* Next = nullptr;
    TInstruction OpCode = inPrepare;
    std::uint8_t vByte = 0;
    std::int16_t vSmallInt = 0; // 1 on a host member call that is a method call
    std::int32_t vInteger = 0;
    std::int32_t vInteger1 = 0;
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
    void* vPointer = nullptr;
    void* vPointer2 = nullptr;

    // The same record in the unit's other form, set when the unit is bound:
    // a record the compiler emitted points at its copy in the execution
    // form (when there is one), a copy at the record it was made from.
    TSimplifiedCode* FTwin = nullptr;
    std::int32_t vDebugInfo = 0;
    std::int32_t Dummy = 0;
    bool FDerived = false; // a record of the execution form
    QString vString;
    QString vString2;
    // The text constant of the fused text instructions, split off the packed
    // vString once when the unit is bound (not part of the stream).
    QString FPackedText;

    TSimplifiedCode() : vSave1(0), vSave2(0) {}
    TSimplifiedCode(const TSimplifiedCode& other) = default;
    TSimplifiedCode& operator=(const TSimplifiedCode& other) = default;

    // The first vInteger3 characters of vString (the text constant of the
    // fused text instructions).
    QString PackedText() const { return vString.left(vInteger3); }

    // ---- operands by meaning (see the opcode table)
    int LocalCount() const { return vInteger; }
    int VarIndex() const { return vInteger; }
    int SecondVarIndex() const { return vInteger2; }
    int TestVarIndex() const { return vInteger2; }
    int DoubleTestVarIndex() const { return vInteger1; }
    int TestValue() const { return vInteger3; }
    bool JumpWhenEqual() const { return vByte != 0; }
    int TargetIndex() const { return vInteger; }
    TSimplifiedCode* Target() const { return static_cast<TSimplifiedCode*>(vPointer); }
    TSimplifiedCode* HandlerStart() const { return Target(); }
    int BlockEndIndex() const { return vInteger2; }
    TSimplifiedCode* BlockEnd() const { return static_cast<TSimplifiedCode*>(vPointer2); }
    int ArgCount() const { return vByte; }
    int IndexCount() const { return vByte; }
    int MemberIndexCount() const { return vInteger1; }
    int Count() const { return vInteger; }
    int OutputIndex() const { return vInteger; }
    int ConstantIndex() const { return vByte; }
    bool Unsigned() const { return vByte != 0; }
    std::int64_t IntValue() const { return valueInt64; }
    std::uint64_t UIntValue() const { return valueUInt64; }
    double DoubleValue() const { return vDouble; }
    int PackedLength() const { return vInteger3; }
    const QString& Text() const { return vString; }
    int ObjectIndex() const { return vInteger; }
    int ClassIndex() const { return vInteger; }
    const TMachineProc& Routine() const { return vProc; }
    void* BoundObject() const { return vPointer; }
    TsxClass* BoundClass() const { return static_cast<TsxClass*>(vPointer); }
    // The record the compiler emitted for this one: itself, or the record a
    // copy of the execution form was made from.
    TSimplifiedCode* Canonical() { return FDerived ? FTwin : this; }
    const TSimplifiedCode* Canonical() const { return FDerived ? FTwin : this; }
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
inline int DebugPositionRow(std::int32_t packed) {
    return static_cast<int>(static_cast<std::uint32_t>(packed) & 0xFFFFF);
}
inline int DebugPositionCol(std::int32_t packed) {
    return static_cast<int>(static_cast<std::uint32_t>(packed) >> 20);
}

// Zero-based row and column of an instruction's expanded position; -1 for
// no instruction (or no position).
int InstructionRow(const TSimplifiedCode* code);
int InstructionColumn(const TSimplifiedCode* code);

} // namespace kv
