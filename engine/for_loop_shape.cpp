/*
 * Recognises a counting loop by reading records only: it checks the four step records, follows
 * their closing jump to the head and checks the five records there.
 */
#include "engine/for_loop_shape.h"

namespace kv {

namespace {

bool IsStepLiteral(const TSimplifiedCode& r) {
    return (r.OpCode == inPushInteger && !r.Unsigned()) || r.OpCode == inPushDouble;
}

bool IsVariablePush(const TSimplifiedCode& r) {
    return r.OpCode == inPushVar || r.OpCode == inPushGlobalVar;
}

// Whether the store and the push name the same variable.
bool SameVariable(const TSimplifiedCode& store, const TSimplifiedCode& push) {
    const bool global = store.OpCode == inStoreGlobalVar;
    const bool local = store.OpCode == inStoreVar || store.OpCode == inStoreVarRef;
    // Local 3 and global 3 share an index but are different variables, so the kinds must agree
    // too.
    return ((global && push.OpCode == inPushGlobalVar) || (local && push.OpCode == inPushVar)) &&
           store.VarIndex() == push.VarIndex();
}

bool IsEndPush(const TSimplifiedCode& r) {
    return IsVariablePush(r) || r.OpCode == inPushDouble || (r.OpCode == inPushInteger && !r.Unsigned());
}

} // namespace

std::optional<TForLoopShape> MatchForLoop(const std::vector<TSimplifiedCode*>& records, int step) {
    const int n = static_cast<int>(records.size());
    auto at = [&](int i) -> const TSimplifiedCode& { return *records[static_cast<std::size_t>(i)]; };
    // The bounds are tested first because at() does not check them: a step at 9 reads records 9 to
    // 12, so n must be at least 13.
    if (step < 0 || step + 3 >= n || !IsStepLiteral(at(step)) || !IsVariablePush(at(step + 1)) ||
        at(step + 2).OpCode != inOperAdd || at(step + 3).OpCode != inJump)
        return std::nullopt;
    const int head = at(step + 3).TargetIndex();
    // The head's five records need their own bounds test: with n = 20 the last head accepted is
    // 15.
    if (head < 0 || head + 4 >= n) return std::nullopt;
    const TSimplifiedCode& store = at(head);
    const TInstruction test = at(head + 3).OpCode;
    // One variable must be stepped, stored and tested; the step's sign is not compared with the
    // test's direction.
    if (!SameVariable(store, at(step + 1)) || !SameVariable(store, at(head + 1)) ||
        !IsEndPush(at(head + 2)) || (test != inOperLE && test != inOperGE) ||
        at(head + 4).OpCode != inJumpIfFalse)
        return std::nullopt;
    return TForLoopShape{step, head};
}

} // namespace kv
