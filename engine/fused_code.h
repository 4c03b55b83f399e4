#pragma once
// The records of a unit's execution form: a copy of an emitted record, with
// the operands of the fused sequence it may start. A fused record keeps the
// copied operands, so that its plain handler can run it when the fused fast
// path does not apply; its Next stays the copy of the following record.

#include "engine/instruction.h"
#include "engine/operand_paths.h"
#include "engine/script_value.h"

namespace kv {

// Where a fused record reads or writes a value: a local (slot Offset from
// the frame base), a global (slot Offset, checked against the stack when the
// form is built) or the record's literal of that operand.
enum TOperandKind : std::uint8_t { okLocal, okGlobal, okLiteral };
struct TFusedOperand {
    std::int32_t Offset = 0;
    TOperandKind Kind = okLiteral;
};

struct alignas(64) TFusedCode : TSimplifiedCode {
    TComputeProc FPlain = nullptr;        // the handler of the first record
    TSimplifiedCode* FContinue = nullptr; // where the fast path goes on
    TSimplifiedCode* FJumpTo = nullptr;   // where a fused test jumps
    TSimplifiedCode* FResume = nullptr;   // where a half-done fast path goes on in plain records
    TFusedOperand FA, FB, FDst;
    bool FJumpIfTrue = false;
    TScriptValue FLiteralA, FLiteralB;
    // The third operand of a chain of two operators.
    TFusedOperand FC;
    TScriptValue FLiteralC;
    // A call of a routine: its entry record as emitted and its locals
    // (FJumpTo is the first record of its body).
    TSimplifiedCode* FEntry = nullptr;
    std::int32_t FLocalCount = 0;
};

// The fused sequences. In each, "push" is a push of a local, a global or an
// integer or double literal, "store" a plain store into a local or global.
enum class TFusion : std::uint8_t {
    PushPushCompareJump, // push a, push b, compare, jump if false or true
    PushCompareJump,     // push b, compare with the top, jump if false or true
    PushPushArithStore,  // push a, push b, +, - or *, store
    PushPushArith,       // push a, push b, +, - or *
    ArithStore,          // +, - or * of the two top values, store
    ForStep,             // push step, push i, +, jump to: store i, push i, push end, <= or >=, jump if false
    PushConstant,        // a host call of a registered constant's getter, push its output
    PushElement,         // push index, push element of a one-dimensional array or of a text
    PushElement2,   // push index, push index, push element of an array of arrays or a two-dimensional array
    StoreElement,   // push index, store the top into an element of a one-dimensional array
    CallRoutine,    // call a routine
    CallPushResult, // call a routine, push its first result
    // The returns. The operator is 1 where the result may go straight into
    // the caller's slot: every output read of the unit is the one right
    // after its call, which a fused call does itself.
    ReturnValue, // push a, return
    Return,      // return
    // Chains of two operators: push a, push b, arith, push c, then
    PushPushArithPushArithStore,   // arith, store
    PushPushArithPushCompareJump,  // compare, jump if false or true
};

// The handler of a fused sequence for its operator (the comparison's or the
// arithmetic's TCompare or TArith number) and the kinds of its operands.
TComputeProc FusedHandler(TFusion fusion, int op, TOperandKind a, TOperandKind b, TOperandKind dst);
// The handler of a chain for its first operator (a TArith number) and its
// second (TArith or TCompare); the chains read their operands' kinds from
// the record, which keeps their number of handlers small.
TComputeProc ChainHandler(TFusion fusion, int first, int second);

} // namespace kv
