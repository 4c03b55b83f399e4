/*
 * Builds a second, linked set of a unit's records and gives each copy that begins a known sequence
 * one handler for the whole sequence. TsxExecutionForm::Build owns the storage and hands it to
 * TBuilder, which marks the protected ranges, copies and relinks every record, and only then tries
 * to fuse at each index. Matching looks at the opcodes of the original records and writes into the
 * copies, so a copy fused earlier does not hide a sequence from a later index. Where no pattern
 * fits, the copy keeps its plain handler. Records and copies point at each other through FTwin
 * until the form is destroyed.
 */
#include "engine/execution_form.h"

#include "engine/class_registry_accessors.h"
#include "engine/class_registry_property.h"
#include "engine/for_loop_shape.h"
#include "engine/fused_code.h"
#include "engine/machine_ops.h"
#include "engine/virtual_machine.h"

#include <optional>

namespace kv {

namespace {

using V = TScriptValue;
using operand_paths::TArith;
using operand_paths::TCompare;

// What a push record pushes: a slot or a literal.
struct TPush {
    TFusedOperand Operand;
    // Meaningful for a literal only; for a slot it is a default value, and Operand tells where to
    // read.
    V Value;
    bool Literal() const { return Operand.Kind == okLiteral; }
};

// Globals are checked against the stack here, once.
std::optional<TFusedOperand> GlobalSlot(int index) {
    // An index outside 0 to kStackSize - 1 gives no operand, so the match ends and the record
    // keeps its plain handler.
    if (index < 0 || index >= TsxVirtualMachine::kStackSize) return std::nullopt;
    return TFusedOperand{index, okGlobal};
}

// Reads the operand out of the record while the form is built. Any opcode that is not a simple
// push gives nullopt, which the callers take as the end of a match.
std::optional<TPush> PushOf(const TSimplifiedCode& r) {
    switch (r.OpCode) {
    case inPushVar: return TPush{{r.VarIndex(), okLocal}, {}};
    case inPushGlobalVar:
        if (auto slot = GlobalSlot(r.VarIndex())) return TPush{*slot, {}};
        return std::nullopt;
    case inPushInteger:
        // An unsigned literal stays with the plain record, because the value taken here goes
        // through the signed FromInt64.
        if (r.Unsigned()) return std::nullopt;
        return TPush{{0, okLiteral}, V::FromInt64(r.IntValue())};
    case inPushDouble: return TPush{{0, okLiteral}, V(r.DoubleValue())};
    case inPushString: return TPush{{0, okLiteral}, V(r.Text())};
    default: return std::nullopt;
    }
}

// The slot a plain store replaces.
std::optional<TFusedOperand> StoreOf(const TSimplifiedCode& r) {
    // Only these two opcodes count as plain stores. A store through a reference or into an element
    // gives nullopt, so no sequence is fused with it as a simple slot replacement.
    if (r.OpCode == inStoreVar) return TFusedOperand{r.VarIndex(), okLocal};
    if (r.OpCode == inStoreGlobalVar) return GlobalSlot(r.VarIndex());
    return std::nullopt;
}

std::optional<TFusedOperand> VariableOf(const TSimplifiedCode& r, TInstruction local, TInstruction global) {
    if (r.OpCode == local) return TFusedOperand{r.VarIndex(), okLocal};
    if (r.OpCode == global) return GlobalSlot(r.VarIndex());
    return std::nullopt;
}

std::optional<TCompare> CompareOf(TInstruction op) {
    switch (op) {
    case inOperNE: return TCompare::NE;
    case inOperGE: return TCompare::GE;
    case inOperLE: return TCompare::LE;
    case inOperEqual: return TCompare::EQ;
    case inOperGreater: return TCompare::GT;
    case inOperLess: return TCompare::LT;
    default: return std::nullopt;
    }
}

std::optional<TArith> ArithOf(TInstruction op) {
    switch (op) {
    case inOperAdd: return TArith::Add;
    case inOperSub: return TArith::Sub;
    case inOperMul: return TArith::Mul;
    case inOperDiv: return TArith::Div;
    case inOperMod: return TArith::Mod;
    default: return std::nullopt;
    }
}

// Spreads small keys over 64 bits, because ComputeRegions combines the keys of nested ranges with
// XOR. Unmixed, an index inside the ranges of records 1 and 2 would get 2 ^ 4 = 6, which is also
// the key of record 3's range alone, and two different regions would look the same.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Builds the copies of one unit's records.
class TBuilder {
public:
    TBuilder(const std::vector<TSimplifiedCode*>& records, std::vector<TFusedCode*>& copies)
        : R(records), FCopies(copies), N(static_cast<int>(records.size())) {}

    void Build(int& fused);

private:
    const std::vector<TSimplifiedCode*>& R;
    std::vector<TFusedCode*>& FCopies;
    const int N;
    // The answer of OutputsReadAfterCallsOnly for the whole unit; it selects the variant of the
    // two return handlers.
    bool FHandBack = false;
    // The protected ranges an index lies in, as one key: a fused sequence
    // never spans the start or the end of a protected part or handler, where
    // the machine ends a block.
    std::vector<std::uint64_t> FRegion;

    const TSimplifiedCode& Rec(int i) const { return *R[static_cast<std::size_t>(i)]; }
    bool Has(int i) const { return i >= 0 && i < N; }
    // Gives null outside the unit, so a link past the last record, or one made from a null
    // pointer, becomes null.
    TFusedCode* CopyAt(int i) const { return Has(i) ? FCopies[static_cast<std::size_t>(i)] : nullptr; }
    // Relies on FIndex being the record's place in R. A null pointer gives -1, which Has rejects
    // and CopyAt turns into null.
    int IndexOf(const void* record) const {
        return record ? static_cast<const TSimplifiedCode*>(record)->FIndex : -1;
    }
    // Both indexes must lie in the unit, so callers test Has first. Every index between them is
    // compared, not just the two ends, since a short block could begin and end inside the
    // sequence.
    bool SameRegion(int first, int last) const {
        for (int i = first + 1; i <= last; ++i)
            if (FRegion[static_cast<std::size_t>(i)] != FRegion[static_cast<std::size_t>(first)])
                return false;
        return true;
    }
    // Where control arrives going to index i from a record of the region:
    // an unconditional jump of the same region is passed at once.
    TFusedCode* Arrive(int i, std::uint64_t region) const {
        // The limit of 8 hops ends the walk on jumps that form a circle, such as a jump to itself.
        // Stopping early is harmless: the copy returned is then a jump, which still runs by
        // itself. A jump in another region is not passed, so the machine sees the block being left
        // or entered.
        for (int hops = 0;
             hops < 8 && Has(i) && Rec(i).OpCode == inJump && FRegion[static_cast<std::size_t>(i)] == region;
             ++hops)
            i = IndexOf(Rec(i).vPointer);
        return CopyAt(i);
    }
    std::uint64_t RegionAt(int i) const { return FRegion[static_cast<std::size_t>(i)]; }

    // Must run before any use of Arrive, SameRegion or RegionAt, which all read FRegion.
    void ComputeRegions();
    // Whether every output read is the one right after its call, reached
    // from nowhere else: then a call that pushes its routine's result is
    // the only reader of the output slots a return leaves.
    bool OutputsReadAfterCallsOnly() const;
    bool TryFuse(int i, TFusedCode& c);
    bool FuseCall(int i, TFusedCode& c);
    bool FuseChain(int i, TArith first, TFusedCode& c);
    bool FuseForStep(int i, TFusedCode& c);
    static void SetOperand(const TPush& push, TFusedOperand& operand, V& literal) {
        operand = push.Operand;
        if (push.Literal()) literal = push.Value;
    }
};

void TBuilder::ComputeRegions() {
    // Each range is noted as its key at its first index and again at its limit; a running XOR then
    // switches the key on and off. The extra entry takes the limits that fall at the end of the
    // unit.
    std::vector<std::uint64_t> edges(static_cast<std::size_t>(N) + 1, 0);
    // A target that is no index of the unit counts as its end, so such a range runs to the last
    // record.
    auto indexOrEnd = [&](int index) { return index >= 0 && index < N ? index : N; };
    auto range = [&](int first, int limit, std::uint64_t key) {
        // An empty range marks nothing. A reversed one must not either, as its two edges would put
        // the key on the records between them.
        if (first >= limit) return;
        edges[static_cast<std::size_t>(first)] ^= key;
        edges[static_cast<std::size_t>(limit)] ^= key;
    };
    for (int t = 0; t < N; ++t) {
        const TSimplifiedCode& r = Rec(t);
        if (r.OpCode != inTryFinally && r.OpCode != inTryExcept) continue;
        const int handler = indexOrEnd(r.TargetIndex());
        const int end = indexOrEnd(r.BlockEndIndex());
        // With a try at 2, its handler at 6 and its end at 9, records 3 to 5 get Mix(4), records 6
        // to 8 get Mix(5), and record 9 is back to the key of the surroundings. The try record
        // itself stays outside its own range.
        range(t + 1, handler, Mix(2 * static_cast<std::uint64_t>(t)));
        range(handler, end, Mix(2 * static_cast<std::uint64_t>(t) + 1));
    }
    FRegion.assign(static_cast<std::size_t>(N) + 1, 0);
    std::uint64_t key = 0;
    // Runs to N inclusive, so the position just after the last record has a region too.
    for (int i = 0; i <= N; ++i) {
        key ^= edges[static_cast<std::size_t>(i)];
        FRegion[static_cast<std::size_t>(i)] = key;
    }
}

bool TBuilder::OutputsReadAfterCallsOnly() const {
    auto outputRead = [&](const void* record) {
        const int i = IndexOf(record);
        return Has(i) && Rec(i).OpCode == inPushOutput;
    };
    for (int i = 0; i < N; ++i) {
        const TSimplifiedCode& r = Rec(i);
        if (r.OpCode == inPushOutput) {
            const TInstruction call = i > 0 ? Rec(i - 1).OpCode : inPushOutput;
            if (call != inCall && call != inCallProc && call != inCallClassProc) return false;
        }
        // Protected blocks and the for-step handler hold a second target in vPointer2, which has
        // to be checked like the first.
        const bool block = r.OpCode == inTryFinally || r.OpCode == inTryExcept;
        const bool twoTargets = block || r.Compute == TsxMachineOps::ForLoopStepHandler();
        if ((HasRecordTarget(r.OpCode) || twoTargets) && outputRead(r.vPointer)) return false;
        if (twoTargets && outputRead(r.vPointer2)) return false;
    }
    return true;
}

// A call of a routine entry of the unit, and the push of its result right
// after it; a call of anything else stays the plain record, which raises.
bool TBuilder::FuseCall(int i, TFusedCode& c) {
    const int entry = IndexOf(Rec(i).vPointer);
    // Next of the entry's copy is already set, because Build links all copies before it fuses any.
    // The entry may therefore stand after the call in the unit.
    if (!Has(entry) || Rec(entry).OpCode != inPrepare || Rec(entry).LocalCount() < 0 || !CopyAt(entry)->Next)
        return false;
    c.FEntry = R[static_cast<std::size_t>(entry)];
    c.FLocalCount = Rec(entry).LocalCount();
    // Control enters at the record after inPrepare, so the entry record is not run; its local
    // count travels in FLocalCount instead.
    c.FJumpTo = CopyAt(entry)->Next;
    const bool pushResult = Has(i + 1) && SameRegion(i, i + 1) && Rec(i + 1).OpCode == inPushOutput &&
                            Rec(i + 1).OutputIndex() == 0;
    // Without a following push of output 0 the call still gets its own handler, but no second
    // record is absorbed. The result is then false, which keeps it out of the fused count.
    c.Compute = FusedHandler(pushResult ? TFusion::CallPushResult : TFusion::CallRoutine, 0, okLiteral,
                             okLiteral, okLiteral);
    if (pushResult) c.FContinue = Arrive(i + 2, RegionAt(i + 1));
    return pushResult;
}

// push step, push i, +, jump L;  L: store i, push i, push end, <= or >=,
// jump if false E.
bool TBuilder::FuseForStep(int i, TFusedCode& c) {
    const std::optional<TForLoopShape> loop = MatchForLoop(R, i);
    if (!loop) return false;
    const int head = loop->Head;
    // The step and the loop head stand apart in the unit but run as one record, so each part must
    // lie in one region and both in the same one.
    if (!SameRegion(i, i + 3) || !SameRegion(head, head + 4) || RegionAt(i) != RegionAt(head)) return false;
    // A counter held by reference steps in the plain records.
    const std::optional<TFusedOperand> store = StoreOf(Rec(head));
    const std::optional<TPush> step = PushOf(Rec(i));
    const std::optional<TPush> end = PushOf(Rec(head + 2));
    const std::optional<TCompare> cmp = CompareOf(Rec(head + 3).OpCode);
    if (!store || !step || !end || !cmp) return false;
    const TComputeProc handler =
        FusedHandler(TFusion::ForStep, static_cast<int>(*cmp), okLiteral, end->Operand.Kind, store->Kind);
    // Nothing in c has been written up to here, so after a failure TryFuse can go on with the
    // other patterns.
    if (!handler) return false;
    c.Compute = handler;
    c.FLiteralA = step->Value;
    c.FDst = *store;
    SetOperand(*end, c.FB, c.FLiteralB);
    // With the loop head at 10, the body starts at 15, which is where a passing test continues.
    // The jump target of record 14 is the way out, and 11 is where plain records take over once
    // the counter is stored.
    c.FContinue = Arrive(head + 5, RegionAt(head));
    c.FJumpTo = Arrive(IndexOf(Rec(head + 4).vPointer), RegionAt(head));
    c.FResume = CopyAt(head + 1);
    return true;
}

// push a, push b, arith, push c, then arith and store, or compare and
// jump (a and b are in c's operands already).
bool TBuilder::FuseChain(int i, TArith first, TFusedCode& c) {
    // The sequence takes six records. For x := a + b - c at 20 to 25, execution continues at 26,
    // and FResume is 23, the push of c, with a + b already worked out.
    if (!Has(i + 5) || !SameRegion(i, i + 5)) return false;
    const std::optional<TPush> third = PushOf(Rec(i + 3));
    if (!third) return false;
    const TSimplifiedCode& r4 = Rec(i + 4);
    const TSimplifiedCode& r5 = Rec(i + 5);
    TComputeProc handler = nullptr;
    if (const std::optional<TArith> second = ArithOf(r4.OpCode)) {
        const std::optional<TFusedOperand> dst = StoreOf(r5);
        if (!dst) return false;
        handler = ChainHandler(TFusion::PushPushArithPushArithStore, static_cast<int>(first),
                               static_cast<int>(*second));
        c.FDst = *dst;
    } else if (const std::optional<TCompare> cmp = CompareOf(r4.OpCode)) {
        if (r5.OpCode != inJumpIfFalse && r5.OpCode != inJumpIfTrue) return false;
        handler = ChainHandler(TFusion::PushPushArithPushCompareJump, static_cast<int>(first),
                               static_cast<int>(*cmp));
        c.FJumpIfTrue = r5.OpCode == inJumpIfTrue;
        c.FJumpTo = Arrive(IndexOf(r5.vPointer), RegionAt(i + 5));
    }
    // No handler exists for this pair of operators; TryFuse then tries the shorter sequences.
    if (!handler) return false;
    SetOperand(*third, c.FC, c.FLiteralC);
    c.Compute = handler;
    c.FContinue = Arrive(i + 6, RegionAt(i + 5));
    // Where the second operator is left to the plain records: the push of c.
    c.FResume = CopyAt(i + 3);
    return true;
}

bool TBuilder::TryFuse(int i, TFusedCode& c) {
    const TSimplifiedCode& r = Rec(i);
    // The handler is chosen by the operand kinds, so FA, FB and FDst must be set before this is
    // called. The parameter last is the index of the final record absorbed. On failure c.Compute
    // is left as it was.
    auto fuse = [&](TFusion kind, int op, int last) {
        const TComputeProc handler = FusedHandler(kind, op, c.FA.Kind, c.FB.Kind, c.FDst.Kind);
        if (!handler) return false;
        c.Compute = handler;
        c.FContinue = Arrive(last + 1, RegionAt(last));
        return true;
    };
    // A registered constant read through its getter: its value.
    if (r.OpCode == inCallProc && Has(i + 1) && SameRegion(i, i + 1) && r.ArgCount() == 0 &&
        r.MemberIndexCount() == 0 && r.BoundObject() &&
        r.Routine().Code == &TsxInstalledAccessors::GetValue && r.Routine().Data &&
        Rec(i + 1).OpCode == inPushOutput && Rec(i + 1).OutputIndex() == 0) {
        // The value is read once, while the form is built, and kept in the copy.
        c.FLiteralA = static_cast<const TsxProperty*>(r.Routine().Data)->Value();
        return fuse(TFusion::PushConstant, 0, i + 1);
    }
    if (r.OpCode == inCall) return FuseCall(i, c);
    if (r.OpCode == inRet) {
        // A lone return absorbs no other record, so it gets its handler but is not counted as
        // fused.
        c.Compute = FusedHandler(TFusion::Return, FHandBack, okLiteral, okLiteral, okLiteral);
        return false;
    }
    // Here both operands are already on the stack, and only the operator and its store are joined.
    if (const std::optional<TArith> op = ArithOf(r.OpCode)) {
        if (!Has(i + 1) || !SameRegion(i, i + 1)) return false;
        const std::optional<TFusedOperand> dst = StoreOf(Rec(i + 1));
        if (!dst) return false;
        c.FDst = *dst;
        return fuse(TFusion::ArithStore, static_cast<int>(*op), i + 1);
    }
    const std::optional<TPush> a = PushOf(r);
    if (!a || !Has(i + 1)) return false;
    // Has to come before the general patterns: a step begins with push, push, add, which would
    // otherwise match the shorter PushPushArith.
    if (FuseForStep(i, c)) return true;
    const TSimplifiedCode& r1 = Rec(i + 1);
    if (r1.OpCode == inRet && SameRegion(i, i + 1)) {
        SetOperand(*a, c.FA, c.FLiteralA);
        return fuse(TFusion::ReturnValue, FHandBack, i + 1);
    }
    // push b, compare with the top, jump.
    if (const std::optional<TCompare> cmp = CompareOf(r1.OpCode)) {
        if (!Has(i + 2) || !SameRegion(i, i + 2)) return false;
        const TSimplifiedCode& jump = Rec(i + 2);
        if (jump.OpCode != inJumpIfFalse && jump.OpCode != inJumpIfTrue) return false;
        // The single pushed value is the right operand, hence FB; the left one is on the stack
        // already.
        SetOperand(*a, c.FB, c.FLiteralB);
        c.FJumpIfTrue = jump.OpCode == inJumpIfTrue;
        c.FJumpTo = Arrive(IndexOf(jump.vPointer), RegionAt(i + 2));
        return fuse(TFusion::PushCompareJump, static_cast<int>(*cmp), i + 2);
    }
    // Elements of one-dimensional arrays and of texts.
    if (r1.IndexCount() == 1 && SameRegion(i, i + 1)) {
        if (const auto v = VariableOf(r1, inPushIdxVar, inPushGlobalIdxVar)) {
            SetOperand(*a, c.FA, c.FLiteralA);
            // For the element patterns FDst names the array or text variable, even when the
            // element is only read; FA holds the index.
            c.FDst = *v;
            return fuse(TFusion::PushElement, 0, i + 1);
        }
        // The Ref form stores into the dereferenced variable as well.
        const TInstruction local = r1.OpCode == inStoreIdxVarRef ? inStoreIdxVarRef : inStoreIdxVar;
        if (const auto v = VariableOf(r1, local, inStoreGlobalIdxVar)) {
            SetOperand(*a, c.FA, c.FLiteralA);
            c.FDst = *v;
            return fuse(TFusion::StoreElement, 0, i + 1);
        }
    }
    const std::optional<TPush> b = PushOf(r1);
    if (!b || !Has(i + 2)) return false;
    SetOperand(*a, c.FA, c.FLiteralA);
    SetOperand(*b, c.FB, c.FLiteralB);
    const TSimplifiedCode& r2 = Rec(i + 2);
    if (r2.IndexCount() == 2 && SameRegion(i, i + 2))
        if (const auto v = VariableOf(r2, inPushIdxVar, inPushGlobalIdxVar)) {
            c.FDst = *v;
            return fuse(TFusion::PushElement2, 0, i + 2);
        }
    if (const std::optional<TCompare> cmp = CompareOf(r2.OpCode)) {
        if (!Has(i + 3) || !SameRegion(i, i + 3)) return false;
        const TSimplifiedCode& jump = Rec(i + 3);
        if (jump.OpCode != inJumpIfFalse && jump.OpCode != inJumpIfTrue) return false;
        c.FJumpIfTrue = jump.OpCode == inJumpIfTrue;
        c.FJumpTo = Arrive(IndexOf(jump.vPointer), RegionAt(i + 3));
        return fuse(TFusion::PushPushCompareJump, static_cast<int>(*cmp), i + 3);
    }
    // The longest sequence is tried first: six records, then four with a store, then the bare
    // three that leave their result on the stack.
    if (const std::optional<TArith> op = ArithOf(r2.OpCode)) {
        if (FuseChain(i, *op, c)) return true;
        if (Has(i + 3) && SameRegion(i, i + 3))
            if (const std::optional<TFusedOperand> dst = StoreOf(Rec(i + 3))) {
                c.FDst = *dst;
                return fuse(TFusion::PushPushArithStore, static_cast<int>(*op), i + 3);
            }
        if (!SameRegion(i, i + 2)) return false;
        return fuse(TFusion::PushPushArith, static_cast<int>(*op), i + 2);
    }
    return false;
}

void TBuilder::Build(int& fused) {
    // The order matters: Arrive needs the regions in the first loop, and the return patterns need
    // FHandBack in the second.
    ComputeRegions();
    FHandBack = OutputsReadAfterCallsOnly();
    for (int i = 0; i < N; ++i) {
        TSimplifiedCode& record = *R[static_cast<std::size_t>(i)];
        TFusedCode& copy = *FCopies[static_cast<std::size_t>(i)];
        // Copies the operands, FIndex and FTwin of the record, so the copy's own links have to be
        // set after it.
        static_cast<TSimplifiedCode&>(copy) = record;
        copy.FDerived = true;
        copy.FTwin = &record;
        record.FTwin = &copy;
        // Kept apart because TryFuse may replace Compute, and a fused record needs its plain
        // handler to fall back on.
        copy.FPlain = record.Compute;
        // A with-object record hands its object to the very next record.
        copy.Next = record.OpCode == inWithObject ? CopyAt(IndexOf(record.Next))
                                                  : Arrive(IndexOf(record.Next), RegionAt(i));
        if (record.Compute == TsxMachineOps::ForLoopStepHandler()) {
            copy.vPointer = CopyAt(IndexOf(record.vPointer));
            copy.vPointer2 = CopyAt(IndexOf(record.vPointer2));
        }
        if (HasRecordTarget(record.OpCode)) {
            const bool block = record.OpCode == inTryFinally || record.OpCode == inTryExcept;
            // Block bounds and routine entries are linked to their exact copies. Other targets may
            // skip over jumps within the region.
            copy.vPointer = block || record.OpCode == inCall ? CopyAt(IndexOf(record.vPointer))
                                                             : Arrive(IndexOf(record.vPointer), RegionAt(i));
            if (block) copy.vPointer2 = CopyAt(IndexOf(record.vPointer2));
        }
    }
    // Each index is tried, also those inside a sequence already fused, since a jump or a fallback
    // can land there. For push a, push b, add, store at 10 to 13, copy 10 can take all four while
    // copy 12 joins the add and the store; both continue at 14 and both are counted.
    for (int i = 0; i < N; ++i)
        if (TryFuse(i, *FCopies[static_cast<std::size_t>(i)])) ++fused;
}

} // namespace

std::unique_ptr<TsxExecutionForm> TsxExecutionForm::Build(const std::vector<TSimplifiedCode*>& records) {
    std::unique_ptr<TsxExecutionForm> form(new TsxExecutionForm);
    form->FRecords = records;
    // Sized once and not resized afterwards, because FCopies, the links between copies and each
    // record's FTwin point into this storage.
    form->FStorage = decltype(form->FStorage)(records.size());
    form->FCopies.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) form->FCopies.push_back(&form->FStorage[i]);
    TBuilder(records, form->FCopies).Build(form->FFused);
    return form;
}

int TsxExecutionForm::Count() const {
    return static_cast<int>(FCopies.size());
}

TsxExecutionForm::~TsxExecutionForm() {
    // The records must still be alive here. The link is cleared whatever it points at, so an old
    // form has to go before a new one is built from the same records.
    for (TSimplifiedCode* record : FRecords) record->FTwin = nullptr;
}

} // namespace kv
