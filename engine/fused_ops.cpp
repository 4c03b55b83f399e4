// The handlers of the execution form's fused records. Each takes its fast
// path only where the records it stands for would not raise, call out or
// change anything else: integer, double and text operands the plain
// operators handle the same way, slots inside the stack, room on the stack
// for the values the plain records push. Otherwise it runs the plain handler
// of its first record, and the copies after it go on from there, so results,
// errors and their positions are those of the plain records.

#include "engine/fused_code.h"
#include "engine/machine_ops.h"

#include <cmath>
#include <limits>

namespace kv {

using M = TsxVirtualMachine;
using C = TSimplifiedCode;
using V = TScriptValue;
using namespace operand_paths;

namespace {

inline TFusedCode& F(C& c) {
    return static_cast<TFusedCode&>(c);
}

template <TCompare Op> [[gnu::always_inline]] inline bool FastCompare(const V& a, const V& b, bool& r) {
    if (a.VType() == varInt64 && b.VType() == varInt64) [[likely]] {
        r = Compare(Op, a.RawInt64(), b.RawInt64());
        return true;
    }
    if (IsInt(a) && IsInt(b)) {
        r = Compare(Op, IntOf(a), IntOf(b));
        return true;
    }
    if (a.VType() == varDouble && b.VType() == varDouble) {
        r = Compare(Op, a.RawDouble(), b.RawDouble());
        return true;
    }
    if (a.VType() == varUString && b.VType() == varUString) {
        r = Compare(Op, QString::compare(a.RawString(), b.RawString(), Qt::CaseSensitive), 0);
        return true;
    }
    return false;
}

// Texts joined into dst (which may be a or b); out of the handlers' way.
// A text past the longest a script may make is left to the plain operator,
// which reports it.
// So is a text the memory cannot hold: a fused record never raises.
[[gnu::noinline]] bool JoinTexts(const V& a, const V& b, V& dst) noexcept {
    if (a.RawString().size() + b.RawString().size() > kMaxTextLength) return false;
    try {
        QString r = a.RawString() + b.RawString();
        dst.SetString(r);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// dst := dst + b in place (b may be dst).
[[gnu::noinline]] bool AppendText(V& dst, const V& b) noexcept {
    if (dst.RawString().size() + b.RawString().size() > kMaxTextLength) return false;
    try {
        if (&b == &dst) {
            const QString copy = b.RawString();
            dst.RawString().append(copy);
        } else {
            dst.RawString().append(b.RawString());
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// One-character texts of the code units below 256, shared.
const QString& CharText(char16_t unit) {
    static const QString* table = [] {
        auto* t = new QString[256];
        for (int i = 0; i < 256; ++i) t[i] = QString(QChar(static_cast<char16_t>(i)));
        return t;
    }();
    return table[unit];
}

// A character of a text as a value of its own (false: no memory for it).
[[gnu::noinline]] bool SetCharacter(V& dst, const QString& s, qsizetype at) noexcept {
    try {
        if (at >= s.size())
            dst.SetString(QString());
        else if (s[at].unicode() < 256)
            dst.SetString(CharText(s[at].unicode()));
        else
            dst.SetString(QString(s[at]));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// a op b into dst (which may be a or b), as the plain operator computes it.
// With Append, s := s + t appends to s (to a text of its own) where dst is
// the variable a was read from.
template <TArith Op, bool Append = false>
[[gnu::always_inline]] inline bool FastArith(const V& a, const V& b, V& dst) {
    constexpr bool integerOperator = Op == TArith::Div || Op == TArith::Mod;
    if (a.VType() == varInt64 && b.VType() == varInt64) [[likely]] {
        std::int64_t r;
        if (!IntArith(Op, a.RawInt64(), b.RawInt64(), &r)) return false;
        if (integerOperator)
            SetIntResult(dst, r, true);
        else
            dst.SetInt64(r);
        return true;
    }
    if (IsInt(a) && IsInt(b)) {
        std::int64_t r;
        if (!IntArith(Op, IntOf(a), IntOf(b), &r)) return false;
        SetIntResult(dst, r, integerOperator || BothNarrow(a, b));
        return true;
    }
    // The integer operators round other numbers: the plain operator's work.
    if constexpr (integerOperator) return false;
    if (a.VType() == varDouble && b.VType() == varDouble) {
        const double r = DoubleArith(Op, a.RawDouble(), b.RawDouble());
        if (!std::isfinite(r)) return false;
        dst.SetDouble(r);
        return true;
    }
    if (Op == TArith::Add && a.VType() == varUString && b.VType() == varUString) {
        return Append && &dst == &a ? AppendText(dst, b) : JoinTexts(a, b, dst);
    }
    return false;
}

// A popped slot keeps no second reference to a text or an array.
inline void Release(V& slot) {
    if (slot.OwnsData()) slot.Clear();
}

} // namespace

struct TsxMachineOps::Fused {

    // The slot of a local or global operand, nullptr for a local outside
    // the stack.
    template <TOperandKind K> [[gnu::always_inline]] static inline V* SlotOf(M& m, const TFusedOperand& o) {
        static_assert(K != okLiteral);
        if constexpr (K == okGlobal) {
            return &m.FProcStack[o.Offset];
        } else {
            const int i = m.FRegs.Routine.StackBase + o.Offset;
            return static_cast<unsigned>(i) < static_cast<unsigned>(M::kStackSize) ? &m.FProcStack[i]
                                                                                   : nullptr;
        }
    }
    // The value an operand pushes: its slot's, dereferenced, or its literal.
    template <TOperandKind K>
    [[gnu::always_inline]] static inline const V* ValueOf(M& m, const TFusedOperand& o, const V& literal) {
        if constexpr (K == okLiteral) {
            return &literal;
        } else {
            const V* s = SlotOf<K>(m, o);
            return s ? &s->Deref() : nullptr;
        }
    }
    // The fast paths take only values the routine pushed and push into
    // slots nothing holds: where a stream has popped into its locals (below
    // the local floor), the plain records run, which write what they push.
    static inline bool Room(const M& m, int pushes, int pops = 0) {
        return m.FRegs.StackTop - pops >= m.FRegs.Routine.LocalFloor &&
               m.FRegs.StackTop + pushes <= M::kStackSize;
    }

    template <TCompare Op, TOperandKind KA, TOperandKind KB>
    [[gnu::noinline]] static C* PushPushCompareJumpGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* a = ValueOf<KA>(m, c.FA, c.FLiteralA);
        const V* b = ValueOf<KB>(m, c.FB, c.FLiteralB);
        bool r;
        if (a && b && Room(m, 2) && FastCompare<Op>(*a, *b, r))
            return r == c.FJumpIfTrue ? c.FJumpTo : c.FContinue;
        return c.FPlain(m, c);
    }

    template <TCompare Op, TOperandKind KB> [[gnu::noinline]] static C* PushCompareJumpGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* b = ValueOf<KB>(m, c.FB, c.FLiteralB);
        bool r;
        if (b && m.FRegs.StackTop >= 1 && Room(m, 1, 1)) {
            V& top = m.FProcStack[m.FRegs.StackTop - 1];
            if (FastCompare<Op>(top.Deref(), *b, r)) {
                Release(top);
                --m.FRegs.StackTop;
                return r == c.FJumpIfTrue ? c.FJumpTo : c.FContinue;
            }
        }
        return c.FPlain(m, c);
    }

    template <TArith Op, TOperandKind KA, TOperandKind KB, TOperandKind KD>
    [[gnu::noinline]] static C* PushPushArithStoreGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* a = ValueOf<KA>(m, c.FA, c.FLiteralA);
        const V* b = ValueOf<KB>(m, c.FB, c.FLiteralB);
        V* dst = SlotOf<KD>(m, c.FDst);
        if (a && b && dst && Room(m, 2) && FastArith<Op, true>(*a, *b, *dst)) return c.FContinue;
        return c.FPlain(m, c);
    }

    template <TArith Op, TOperandKind KA, TOperandKind KB>
    [[gnu::noinline]] static C* PushPushArithGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* a = ValueOf<KA>(m, c.FA, c.FLiteralA);
        const V* b = ValueOf<KB>(m, c.FB, c.FLiteralB);
        if (a && b && Room(m, 2) && FastArith<Op>(*a, *b, m.FProcStack[m.FRegs.StackTop])) {
            ++m.FRegs.StackTop;
            return c.FContinue;
        }
        return c.FPlain(m, c);
    }

    template <TArith Op, TOperandKind KD> [[gnu::noinline]] static C* ArithStoreGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        V* dst = SlotOf<KD>(m, c.FDst);
        if (dst && m.FRegs.StackTop >= 2 && Room(m, 0, 2)) {
            V& slotA = m.FProcStack[m.FRegs.StackTop - 2];
            V& slotB = m.FProcStack[m.FRegs.StackTop - 1];
            if (dst != &slotA && dst != &slotB && FastArith<Op>(slotA.Deref(), slotB.Deref(), *dst)) {
                Release(slotA);
                Release(slotB);
                m.FRegs.StackTop -= 2;
                return c.FContinue;
            }
        }
        return c.FPlain(m, c);
    }

    // The loop variable is FDst, the step literal A, the end value B.
    template <TCompare Op, TOperandKind KD, TOperandKind KB>
    [[gnu::noinline]] static C* ForStepGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        V* x = SlotOf<KD>(m, c.FDst);
        if (!x || !Room(m, 2)) return c.FPlain(m, c);
        const V& counter = x->Deref();
        if (c.FLiteralA.VType() == varDouble && counter.VType() == varDouble) {
            // A counter that stops changing ends the loop in the plain step.
            const double sum = c.FLiteralA.RawDouble() + counter.RawDouble();
            if (!std::isfinite(sum) || sum == counter.RawDouble()) return c.FPlain(m, c);
            x->SetDouble(sum);
        } else if (!FastArith<TArith::Add>(c.FLiteralA, counter, *x)) {
            return c.FPlain(m, c);
        }
        // The variable holds its new value: the test of the loop's head.
        const V* end = ValueOf<KB>(m, c.FB, c.FLiteralB);
        bool r;
        if (end && FastCompare<Op>(*x, *end, r)) return r ? c.FContinue : c.FJumpTo;
        return c.FResume;
    }

    // ---- the fast paths: every operand an integer of kind 20 or 3 held in
    // its slot itself (not through a reference), the result one too where
    // the plain operator gives one. They read no more than they need and leave every
    // other case to the general handler above, out of line, so that the
    // common record costs a few loads, the operation and one store.

    // The value a literal or slot operand holds in its slot itself;
    // nullptr for a local outside the stack.
    template <TOperandKind K>
    [[gnu::always_inline]] static inline const V* HeldBy(M& m, const TFusedOperand& o, const V& literal) {
        if constexpr (K == okLiteral) {
            return &literal;
        } else if constexpr (K == okGlobal) {
            return &m.FProcStack[o.Offset];
        } else {
            const int i = m.FRegs.Routine.StackBase + o.Offset;
            if (static_cast<unsigned>(i) >= static_cast<unsigned>(M::kStackSize)) return nullptr;
            return &m.FProcStack[i];
        }
    }
    // Two integers of kind 20 or 3; narrow when both are kind 3.
    [[gnu::always_inline]] static inline bool Integers(const V& a, const V& b, std::int64_t& x, std::int64_t& y,
                                                      bool& narrow) {
        if (a.VType() == varInt64 && b.VType() == varInt64) [[likely]] {
            x = a.RawInt64();
            y = b.RawInt64();
            narrow = false;
            return true;
        }
        if (!IsInt(a) || !IsInt(b)) return false;
        x = IntOf(a);
        y = IntOf(b);
        narrow = BothNarrow(a, b);
        return true;
    }
    // The A and B operands as two integers (see Integers).
    template <TOperandKind KA, TOperandKind KB>
    [[gnu::always_inline]] static inline bool IntegerOperands(M& m, const TFusedCode& c, std::int64_t& x,
                                                             std::int64_t& y, bool& narrow) {
        const V* a = HeldBy<KA>(m, c.FA, c.FLiteralA);
        const V* b = HeldBy<KB>(m, c.FB, c.FLiteralB);
        return a && b && Integers(*a, *b, x, y, narrow);
    }
    // The result of an integer operator, of the kind FastArith gives it,
    // then next. A dst holding a text or an array is released out of line,
    // in a tail call, so that the common record saves no registers.
    template <TArith Op>
    [[gnu::always_inline]] static inline C* StoreInt(V& dst, std::int64_t r, bool narrow, C* next) {
        if (dst.OwnsData()) [[unlikely]]
            return ReleaseAndStoreInt<Op>(dst, r, narrow, next);
        if (Op == TArith::Div || Op == TArith::Mod || narrow) [[unlikely]]
            SetIntResult(dst, r, true);
        else
            dst.SetInt64(r);
        return next;
    }
    template <TArith Op>
    [[gnu::noinline]] static C* ReleaseAndStoreInt(V& dst, std::int64_t r, bool narrow, C* next) {
        dst.Clear();
        SetIntResult(dst, r, Op == TArith::Div || Op == TArith::Mod || narrow);
        return next;
    }

    template <TCompare Op, TOperandKind KA, TOperandKind KB> static C* PushPushCompareJump(M& m, C& code) {
        TFusedCode& c = F(code);
        std::int64_t x, y;
        bool narrow;
        if (IntegerOperands<KA, KB>(m, c, x, y, narrow) && Room(m, 2)) [[likely]]
            return Compare(Op, x, y) == c.FJumpIfTrue ? c.FJumpTo : c.FContinue;
        return PushPushCompareJumpGeneral<Op, KA, KB>(m, code);
    }

    template <TCompare Op, TOperandKind KB> static C* PushCompareJump(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* b = HeldBy<KB>(m, c.FB, c.FLiteralB);
        std::int64_t x, y;
        bool narrow;
        const int top = m.FRegs.StackTop - 1;
        if (b && top >= 0 && Room(m, 1, 1) && Integers(m.FProcStack[top], *b, x, y, narrow)) [[likely]] {
            m.FRegs.StackTop = top;
            return Compare(Op, x, y) == c.FJumpIfTrue ? c.FJumpTo : c.FContinue;
        }
        return PushCompareJumpGeneral<Op, KB>(m, code);
    }

    template <TArith Op, TOperandKind KA, TOperandKind KB, TOperandKind KD>
    static C* PushPushArithStore(M& m, C& code) {
        TFusedCode& c = F(code);
        V* dst = SlotOf<KD>(m, c.FDst);
        std::int64_t x, y, r;
        bool narrow;
        if (dst && IntegerOperands<KA, KB>(m, c, x, y, narrow) && Room(m, 2) && IntArith(Op, x, y, &r)) [[likely]] {
            return StoreInt<Op>(*dst, r, narrow, c.FContinue);
        }
        return PushPushArithStoreGeneral<Op, KA, KB, KD>(m, code);
    }

    template <TArith Op, TOperandKind KA, TOperandKind KB> static C* PushPushArith(M& m, C& code) {
        TFusedCode& c = F(code);
        std::int64_t x, y, r;
        bool narrow;
        if (IntegerOperands<KA, KB>(m, c, x, y, narrow) && Room(m, 2) && IntArith(Op, x, y, &r)) [[likely]] {
            V& slot = m.FProcStack[m.FRegs.StackTop];
            ++m.FRegs.StackTop;
            return StoreInt<Op>(slot, r, narrow, c.FContinue);
        }
        return PushPushArithGeneral<Op, KA, KB>(m, code);
    }

    template <TArith Op, TOperandKind KD> static C* ArithStore(M& m, C& code) {
        TFusedCode& c = F(code);
        V* dst = SlotOf<KD>(m, c.FDst);
        const int top = m.FRegs.StackTop;
        std::int64_t x, y, r;
        bool narrow;
        if (dst && top >= 2 && Room(m, 0, 2)) [[likely]] {
            V& slotA = m.FProcStack[top - 2];
            V& slotB = m.FProcStack[top - 1];
            if (Integers(slotA, slotB, x, y, narrow) && dst != &slotA && dst != &slotB &&
                IntArith(Op, x, y, &r)) [[likely]] {
                m.FRegs.StackTop = top - 2;
                return StoreInt<Op>(*dst, r, narrow, c.FContinue);
            }
        }
        return ArithStoreGeneral<Op, KD>(m, code);
    }

    // ---- chains of two operators. Their operands' kinds are read from the
    // record (a global is a slot counted from the stack's start).

    // The slot of a local or global operand, nullptr outside the stack.
    [[gnu::always_inline]] static inline V* SlotAt(M& m, const TFusedOperand& o) {
        const int i = (o.Kind == okLocal ? m.FRegs.Routine.StackBase : 0) + o.Offset;
        return static_cast<unsigned>(i) < static_cast<unsigned>(M::kStackSize) ? &m.FProcStack[i] : nullptr;
    }
    // The value an operand holds in its slot itself, or its literal.
    [[gnu::always_inline]] static inline const V* HeldAt(M& m, const TFusedOperand& o, const V& literal) {
        return o.Kind == okLiteral ? &literal : SlotAt(m, o);
    }
    // The value an operand pushes: its slot's, dereferenced, or its literal.
    static inline const V* ValueAt(M& m, const TFusedOperand& o, const V& literal) {
        if (o.Kind == okLiteral) return &literal;
        const V* s = SlotAt(m, o);
        return s ? &s->Deref() : nullptr;
    }
    // (a op b) as two integers, then the third operand as one: t is the
    // first result and narrow whether the second operator sees two values
    // of kind 3, as the plain records leave the first result on the stack.
    template <TArith Op>
    [[gnu::always_inline]] static inline bool ChainIntegers(M& m, const TFusedCode& c, std::int64_t& t,
                                                           std::int64_t& z, bool& narrow) {
        const V* a = HeldAt(m, c.FA, c.FLiteralA);
        const V* b = HeldAt(m, c.FB, c.FLiteralB);
        const V* k = HeldAt(m, c.FC, c.FLiteralC);
        std::int64_t x, y;
        bool narrowAB;
        if (!a || !b || !k || !Room(m, 2) || !Integers(*a, *b, x, y, narrowAB) || !IntArith(Op, x, y, &t))
            return false;
        if (k->VType() == varInt64) [[likely]] {
            z = k->RawInt64();
            narrow = false;
            return true;
        }
        if (k->VType() != varInteger) return false;
        z = k->RawInt();
        using Narrow = std::numeric_limits<std::int32_t>;
        narrow = (Op == TArith::Div || Op == TArith::Mod || narrowAB) && t >= Narrow::min() && t <= Narrow::max();
        return true;
    }
    // The first operator's general path, its result pushed; false where
    // the plain records are to run from the start.
    template <TArith Op> static bool ChainFirst(M& m, TFusedCode& c, const V*& k) {
        const V* a = ValueAt(m, c.FA, c.FLiteralA);
        const V* b = ValueAt(m, c.FB, c.FLiteralB);
        k = ValueAt(m, c.FC, c.FLiteralC);
        if (!a || !b || !k || !Room(m, 2) || !FastArith<Op>(*a, *b, m.FProcStack[m.FRegs.StackTop]))
            return false;
        ++m.FRegs.StackTop;
        return true;
    }

    template <TArith Op1, TArith Op2> [[gnu::noinline]] static C* ChainStoreGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        V* dst = SlotAt(m, c.FDst);
        const V* k;
        if (!dst || !ChainFirst<Op1>(m, c, k)) return c.FPlain(m, c);
        V& t = m.FProcStack[m.FRegs.StackTop - 1];
        if (!FastArith<Op2>(t, *k, *dst)) return c.FResume;
        Release(t);
        --m.FRegs.StackTop;
        return c.FContinue;
    }
    template <TArith Op1, TArith Op2> static C* ChainStore(M& m, C& code) {
        TFusedCode& c = F(code);
        V* dst = SlotAt(m, c.FDst);
        std::int64_t t, z, r;
        bool narrow;
        if (dst && ChainIntegers<Op1>(m, c, t, z, narrow) && IntArith(Op2, t, z, &r)) [[likely]]
            return StoreInt<Op2>(*dst, r, narrow, c.FContinue);
        return ChainStoreGeneral<Op1, Op2>(m, code);
    }

    template <TArith Op1, TCompare Cmp> [[gnu::noinline]] static C* ChainCompareJumpGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* k;
        if (!ChainFirst<Op1>(m, c, k)) return c.FPlain(m, c);
        V& t = m.FProcStack[m.FRegs.StackTop - 1];
        bool r;
        if (!FastCompare<Cmp>(t, *k, r)) return c.FResume;
        Release(t);
        --m.FRegs.StackTop;
        return r == c.FJumpIfTrue ? c.FJumpTo : c.FContinue;
    }
    template <TArith Op1, TCompare Cmp> static C* ChainCompareJump(M& m, C& code) {
        TFusedCode& c = F(code);
        std::int64_t t, z;
        bool narrow;
        if (ChainIntegers<Op1>(m, c, t, z, narrow)) [[likely]]
            return Compare(Cmp, t, z) == c.FJumpIfTrue ? c.FJumpTo : c.FContinue;
        return ChainCompareJumpGeneral<Op1, Cmp>(m, code);
    }

    // The loop's test where the end value is no integer of its slot.
    template <TCompare Op, TOperandKind KB> [[gnu::noinline]] static C* ForStepTest(M& m, TFusedCode& c, V* x) {
        const V* end = ValueOf<KB>(m, c.FB, c.FLiteralB);
        bool r;
        if (end && FastCompare<Op>(*x, *end, r)) return r ? c.FContinue : c.FJumpTo;
        return c.FResume;
    }

    template <TCompare Op, TOperandKind KD, TOperandKind KB> static C* ForStep(M& m, C& code) {
        TFusedCode& c = F(code);
        V* x = SlotOf<KD>(m, c.FDst);
        std::int64_t sum;
        if (x && x->VType() == varInt64 && !x->OwnsData() && c.FLiteralA.VType() == varInt64 && Room(m, 2) &&
            !__builtin_add_overflow(c.FLiteralA.RawInt64(), x->RawInt64(), &sum)) [[likely]] {
            x->SetInt64(sum);
            // The variable holds its new value: the test of the loop's head.
            const V* end = HeldBy<KB>(m, c.FB, c.FLiteralB);
            if (end && end->VType() == varInt64) [[likely]]
                return Compare(Op, sum, end->RawInt64()) ? c.FContinue : c.FJumpTo;
            return ForStepTest<Op, KB>(m, c, x);
        }
        return ForStepGeneral<Op, KD, KB>(m, code);
    }

    // A call of a routine and its entry in one: the frame, the registers
    // and the routine's locals as EnterCall and the entry record set them.
    // Where the call or the entry would raise, a local slot holds a text or
    // an array to release, or hooks watch the records, the plain call runs
    // and the entry record after it.
    template <bool PushResult> static C* CallRoutine(M& m, C& code) {
        TFusedCode& c = F(code);
        M::TRegisters& r = m.FRegs;
        const int top = r.StackTop;
        const int argc = c.ArgCount();
        const int base = top + c.FLocalCount;
        M::TFrame* const f = m.FFrames.data() + r.FrameCount;
        if (argc > top || base > M::kStackSize || r.DebugStackLevel >= M::kMaxCallDepth ||
            f == std::to_address(m.FFrames.end()) || m.FBaseSlow) [[unlikely]]
            return CallPlain<PushResult>(m, code);
        for (int i = top; i < base; ++i) {
            if (m.FProcStack[i].OwnsData()) [[unlikely]]
                return CallPlain<PushResult>(m, code);
            m.FProcStack[i].SetNull();
        }
        f->Kind = M::TFrameKind::Call;
        f->PushResult = PushResult;
        f->Result = PushResult ? c.Next : nullptr;
        f->ReturnTo = PushResult ? c.FContinue : c.Next;
        f->EntryTop = top;
        f->ArgCount = argc;
        f->Caller = r.Routine;
        f->OutputBase = base;
        ++r.FrameCount;
        ++r.DebugStackLevel;
        m.FSlowPath.store(false, std::memory_order_relaxed);
        r.StackTop = base;
        r.Routine = {top, top - argc, 0, base, c.FEntry};
        r.OutputBase = r.OutputLimit = base;
        return c.FJumpTo;
    }
    template <bool PushResult> [[gnu::noinline]] static C* CallPlain(M& m, C& code) {
        TFusedCode& c = F(code);
        return PushResult ? m.EnterCall(c, c.FContinue, c.Next) : m.EnterCall(c);
    }

    // Whether a return can leave the routine of the frame on top at once:
    // a call frame, nothing to look after (no hook, no protected block, no
    // halt, no look-up asked for), and no text or array among the routine's
    // arguments and locals to release.
    static inline bool PlainReturn(M& m, const M::TFrame& f) {
        if (m.FSlowPath.load(std::memory_order_relaxed) || m.FHalted || f.Kind != M::TFrameKind::Call)
            return false;
        for (const V *slot = &m.FProcStack[f.EntryTop - f.ArgCount], *end = &m.FProcStack[f.OutputBase];
             slot < end; ++slot)
            if (slot->OwnsData()) return false;
        return true;
    }
    // The return of the routine of frame f, as ReturnFromCall makes it for
    // a routine that leaves no values above its locals (the caller's push
    // of the result, if it has one, follows).
    static inline C* LeaveCall(M& m, M::TFrame& f) {
        M::TRegisters& r = m.FRegs;
        r.StackTop = f.EntryTop - f.ArgCount;
        r.Routine = f.Caller;
        r.OutputBase = r.OutputLimit = f.OutputBase;
        --r.FrameCount;
        --r.DebugStackLevel;
        m.FSlowPath.store((&f - 1)->Kind > M::TFrameKind::Call, std::memory_order_relaxed);
        return f.ReturnTo;
    }

    // push a, return. With HandBack a number or the like goes straight into
    // the slot where the caller pushes it; otherwise the value is pushed
    // and the run loop returns.
    template <TOperandKind KA, bool HandBack> static C* ReturnValue(M& m, C& code) {
        if constexpr (HandBack) {
            TFusedCode& c = F(code);
            M::TFrame& f = m.TopFrame();
            const V* a = HeldBy<KA>(m, c.FA, c.FLiteralA);
            // The caller's slot lies at or below the top, which is inside the stack.
            if (a && m.FRegs.StackTop == f.OutputBase && m.FRegs.StackTop < M::kStackSize && f.PushResult &&
                PlainReturn(m, f)) [[likely]] {
                const int first = f.EntryTop - f.ArgCount;
                V& dst = m.FProcStack[first];
                if (!a->IsRef() && !a->OwnsData() && !dst.OwnsData()) [[likely]] {
                    dst = *a;
                    C* const next = LeaveCall(m, f);
                    m.FRegs.StackTop = first + 1;
                    return next;
                }
            }
        }
        return PushReturnValue<KA>(m, code);
    }
    template <TOperandKind KA> [[gnu::noinline]] static C* PushReturnValue(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* a = ValueOf<KA>(m, c.FA, c.FLiteralA);
        if (!a || !Room(m, 1)) return c.FPlain(m, c);
        m.FProcStack[m.FRegs.StackTop] = *a;
        ++m.FRegs.StackTop;
        return nullptr;
    }

    // A return that leaves no value above the locals, from a call that
    // pushes none, or (with HandBack) its one result there, to a call that
    // pushes it.
    template <bool HandBack> static C* Return(M& m, C& code) {
        M::TFrame& f = m.TopFrame();
        const int results = m.FRegs.StackTop - f.OutputBase;
        if (results == 0 && !f.PushResult && PlainReturn(m, f)) [[likely]]
            return LeaveCall(m, f);
        if constexpr (HandBack) {
            if (results == 1 && f.PushResult && PlainReturn(m, f)) {
                const V& out = m.FProcStack[f.OutputBase];
                const int first = f.EntryTop - f.ArgCount;
                V& dst = m.FProcStack[first];
                if (!out.IsRef() && !out.OwnsData() && !dst.OwnsData()) {
                    dst = out;
                    C* const next = LeaveCall(m, f);
                    m.FRegs.StackTop = first + 1;
                    return next;
                }
            }
        }
        return F(code).FPlain(m, code);
    }

    // A host call of a constant's getter, and the push of its output.
    static C* PushConstant(M& m, C& code) {
        TFusedCode& c = F(code);
        if (!Room(m, 1)) return c.FPlain(m, c);
        const int top = m.FRegs.StackTop;
        m.FRegs.CurrentOutputArgIndex = m.FRegs.OutputBase = top;
        m.FRegs.CurrentArrayIndexBase = m.FRegs.CurrentInputArgBase = top;
        m.FRegs.OutputLimit = top + 1;
        m.FRegs.CurrentObject = static_cast<TObject*>(c.BoundObject());
        m.FRegs.CurrentClass = nullptr;
        m.FRegs.CurrentInstruction = c.Canonical();
        m.FProcStack[top] = c.FLiteralA;
        m.FRegs.StackTop = top + 1;
        return c.FContinue;
    }

    // The array or text is the variable FDst, the index A.
    template <TOperandKind KA, TOperandKind KD> static C* PushElement(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* index = ValueOf<KA>(m, c.FA, c.FLiteralA);
        const V* v = ValueOf<KD>(m, c.FDst, c.FLiteralB);
        if (index && v && IsInt(*index) && Room(m, 1)) {
            const std::int64_t i = IntOf(*index);
            if (v->IsArray()) {
                const VarArrayData* a = v->RawArray();
                if (a && a->FBounds.size() == 1) {
                    const std::int64_t rel = i - a->FBounds[0].LowBound;
                    if (rel >= 0 && rel < a->FBounds[0].ElementCount) {
                        m.FProcStack[m.FRegs.StackTop] = a->Get(static_cast<std::size_t>(rel));
                        ++m.FRegs.StackTop;
                        return c.FContinue;
                    }
                }
            } else if (v->VType() == varUString && i >= std::numeric_limits<std::int32_t>::min() &&
                       i <= std::numeric_limits<std::int32_t>::max()) {
                // Index values below 1 read the first character, past the
                // end the empty text.
                if (SetCharacter(m.FProcStack[m.FRegs.StackTop], v->RawString(), i < 1 ? 0 : i - 1)) {
                    ++m.FRegs.StackTop;
                    return c.FContinue;
                }
            }
        }
        return c.FPlain(m, c);
    }

    // a[i][j] or a[i, j]: the array is the variable FDst, the indexes A and B.
    template <TOperandKind KA, TOperandKind KB, TOperandKind KD>
    [[gnu::noinline]] static C* PushElement2General(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* i = ValueOf<KA>(m, c.FA, c.FLiteralA);
        const V* j = ValueOf<KB>(m, c.FB, c.FLiteralB);
        const V* v = ValueOf<KD>(m, c.FDst, c.FLiteralB);
        if (i && j && v && IsInt(*i) && IsInt(*j) && v->IsArray() && Room(m, 2)) {
            if (Element2(*v->RawArray(), IntOf(*i), IntOf(*j), m.FProcStack[m.FRegs.StackTop])) {
                ++m.FRegs.StackTop;
                return c.FContinue;
            }
        }
        return c.FPlain(m, c);
    }
    // Reads a[i, j], or a[i][j] of an array of arrays, into out.
    static bool Element2(const VarArrayData& a, std::int64_t i, std::int64_t j, V& out) {
        if (a.FBounds.size() == 2) {
            const std::int64_t ri = i - a.FBounds[0].LowBound, rj = j - a.FBounds[1].LowBound;
            if (ri < 0 || ri >= a.FBounds[0].ElementCount || rj < 0 || rj >= a.FBounds[1].ElementCount)
                return false;
            out = a.Get(static_cast<std::size_t>(ri * a.FBounds[1].ElementCount + rj));
            return true;
        }
        // A packed array holds no rows.
        if (a.FBounds.size() != 1 || a.IsPacked()) return false;
        const std::int64_t ri = i - a.FBounds[0].LowBound;
        if (ri < 0 || ri >= a.FBounds[0].ElementCount) return false;
        const V& row = a.ValueItems()[static_cast<std::size_t>(ri)];
        if (!row.IsArray() || row.RawArray()->FBounds.size() != 1) return false;
        const VarArrayData& r = *row.RawArray();
        const std::int64_t rj = j - r.FBounds[0].LowBound;
        if (rj < 0 || rj >= r.FBounds[0].ElementCount) return false;
        out = r.Get(static_cast<std::size_t>(rj));
        return true;
    }

    // The value is the top, the array the variable FDst, the index A.
    template <TOperandKind KA, TOperandKind KD> [[gnu::noinline]] static C* StoreElementGeneral(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* index = ValueOf<KA>(m, c.FA, c.FLiteralA);
        V* var = SlotOf<KD>(m, c.FDst);
        if (index && var && IsInt(*index) && m.FRegs.StackTop >= 1 && Room(m, 1, 1)) {
            V& array = var->Deref();
            V& top = m.FProcStack[m.FRegs.StackTop - 1];
            VarArrayData* a = array.IsArray() ? array.RawArray() : nullptr;
            // Only an array nobody else holds is changed in place.
            // Nor is one the stored value refers to: it would hold itself.
            if (a && &top != &array && &top.Deref() != &array && a->FRefCount.load(std::memory_order_acquire) == 1 &&
                a->FElementType == varVariant && a->FBounds.size() == 1) {
                const std::int64_t rel = IntOf(*index) - a->FBounds[0].LowBound;
                if (rel >= 0 && rel < a->FBounds[0].ElementCount) {
                    const auto at = static_cast<std::size_t>(rel);
                    if (top.IsRef())
                        a->Put(at, top.Deref());
                    else
                        a->Put(at, std::move(top));
                    --m.FRegs.StackTop;
                    return c.FContinue;
                }
            }
        }
        return c.FPlain(m, c);
    }

    // A one-dimensional array held in its variable itself, and the flat
    // index of i in it; a failing bound or another shape is left to the
    // general handler.
    static inline const VarArrayData* HeldArray(const V* array, std::int64_t i, std::size_t& at) {
        if (!array || array->VType() != (varArray | varVariant)) return nullptr;
        const VarArrayData* a = array->RawArray();
        if (a->FBounds.size() != 1) return nullptr;
        const std::int64_t rel = i - a->FBounds[0].LowBound;
        if (rel < 0 || rel >= a->FBounds[0].ElementCount) return nullptr;
        at = static_cast<std::size_t>(rel);
        return a;
    }
    // A copy of the value into a slot above the top; what the slot held
    // goes with the copy's temporary.
    static inline void CopyAbove(V& slot, const V& value) {
        V copy(value);
        slot.Swap(copy);
    }

    // a[i][j] of an array of arrays, both indexes integers.
    template <TOperandKind KA, TOperandKind KB, TOperandKind KD> static C* PushElement2(M& m, C& code) {
        TFusedCode& c = F(code);
        std::int64_t i, j;
        bool narrow;
        if (IntegerOperands<KA, KB>(m, c, i, j, narrow) && Room(m, 2)) [[likely]] {
            std::size_t ri, rj;
            const VarArrayData* a = HeldArray(HeldBy<KD>(m, c.FDst, c.FLiteralB), i, ri);
            // A packed array holds no rows.
            const V* row = a && !a->IsPacked() ? &a->ValueItems()[ri] : nullptr;
            if (const VarArrayData* r = HeldArray(row, j, rj)) [[likely]] {
                if (r->IsPacked())
                    m.FProcStack[m.FRegs.StackTop] = r->Get(rj);
                else
                    CopyAbove(m.FProcStack[m.FRegs.StackTop], r->ValueItems()[rj]);
                ++m.FRegs.StackTop;
                return c.FContinue;
            }
        }
        return PushElement2General<KA, KB, KD>(m, code);
    }

    // a[i] := top, of an array nobody else holds, for a value that holds no
    // shared data stored over one that holds none.
    template <TOperandKind KA, TOperandKind KD> static C* StoreElement(M& m, C& code) {
        TFusedCode& c = F(code);
        const V* index = HeldBy<KA>(m, c.FA, c.FLiteralA);
        const V* var = HeldBy<KD>(m, c.FDst, c.FLiteralB);
        const int top = m.FRegs.StackTop - 1;
        if (index && var && top >= 0 && Room(m, 1, 1) && var->VType() == (varArray | varVariant) &&
            (index->VType() == varInt64 || index->VType() == varInteger)) [[likely]] {
            VarArrayData* a = var->RawArray();
            V& value = m.FProcStack[top];
            const std::int64_t i = IntOf(*index);
            if (a->FRefCount.load(std::memory_order_acquire) == 1 && a->FElementType == varVariant &&
                a->FBounds.size() == 1 && !value.OwnsData() && !value.IsRef()) [[likely]] {
                const std::int64_t rel = i - a->FBounds[0].LowBound;
                if (rel >= 0 && rel < a->FBounds[0].ElementCount) [[likely]] {
                    if (a->IsPacked()) [[likely]] {
                        a->Put(static_cast<std::size_t>(rel), value);
                        value.Clear();
                        m.FRegs.StackTop = top;
                        return c.FContinue;
                    }
                    V& element = a->ValueItems()[static_cast<std::size_t>(rel)];
                    if (!element.OwnsData()) [[likely]] {
                        element.Swap(value);
                        value.Clear();
                        m.FRegs.StackTop = top;
                        return c.FContinue;
                    }
                }
            }
        }
        return StoreElementGeneral<KA, KD>(m, code);
    }
};

namespace {

using FO = TsxMachineOps::Fused;

template <TOperandKind K> using Kind = std::integral_constant<TOperandKind, K>;

// Calls pick with the operand kind as a type.
template <class Pick> TComputeProc ByKind(TOperandKind k, Pick pick) {
    switch (k) {
    case okLocal: return pick(Kind<okLocal>());
    case okGlobal: return pick(Kind<okGlobal>());
    case okLiteral: return pick(Kind<okLiteral>());
    }
    return nullptr;
}
// The same for a slot operand (a store's or a variable's).
template <class Pick> TComputeProc BySlotKind(TOperandKind k, Pick pick) {
    switch (k) {
    case okLocal: return pick(Kind<okLocal>());
    case okGlobal: return pick(Kind<okGlobal>());
    default: return nullptr;
    }
}
template <class Pick> TComputeProc ByCompare(int op, Pick pick) {
    switch (static_cast<TCompare>(op)) {
    case TCompare::NE: return pick(std::integral_constant<TCompare, TCompare::NE>());
    case TCompare::GE: return pick(std::integral_constant<TCompare, TCompare::GE>());
    case TCompare::LE: return pick(std::integral_constant<TCompare, TCompare::LE>());
    case TCompare::EQ: return pick(std::integral_constant<TCompare, TCompare::EQ>());
    case TCompare::GT: return pick(std::integral_constant<TCompare, TCompare::GT>());
    case TCompare::LT: return pick(std::integral_constant<TCompare, TCompare::LT>());
    }
    return nullptr;
}
template <class Pick> TComputeProc ByArith(int op, Pick pick) {
    switch (static_cast<TArith>(op)) {
    case TArith::Add: return pick(std::integral_constant<TArith, TArith::Add>());
    case TArith::Sub: return pick(std::integral_constant<TArith, TArith::Sub>());
    case TArith::Mul: return pick(std::integral_constant<TArith, TArith::Mul>());
    case TArith::Div: return pick(std::integral_constant<TArith, TArith::Div>());
    case TArith::Mod: return pick(std::integral_constant<TArith, TArith::Mod>());
    }
    return nullptr;
}

} // namespace

TComputeProc ChainHandler(TFusion fusion, int first, int second) {
    return ByArith(first, [&](auto o1) -> TComputeProc {
        if (fusion == TFusion::PushPushArithPushArithStore)
            return ByArith(second, [&](auto o2) -> TComputeProc { return &FO::ChainStore<o1(), o2()>; });
        if (fusion == TFusion::PushPushArithPushCompareJump)
            return ByCompare(second,
                             [&](auto o2) -> TComputeProc { return &FO::ChainCompareJump<o1(), o2()>; });
        return nullptr;
    });
}

TComputeProc FusedHandler(TFusion fusion, int op, TOperandKind ka, TOperandKind kb, TOperandKind kd) {
    switch (fusion) {
    case TFusion::PushPushCompareJump:
        return ByCompare(op, [&](auto o) {
            return ByKind(ka, [&](auto a) {
                return ByKind(
                    kb, [&](auto b) -> TComputeProc { return &FO::PushPushCompareJump<o(), a(), b()>; });
            });
        });
    case TFusion::PushCompareJump:
        return ByCompare(op, [&](auto o) {
            return ByKind(kb, [&](auto b) -> TComputeProc { return &FO::PushCompareJump<o(), b()>; });
        });
    case TFusion::PushPushArithStore:
        return ByArith(op, [&](auto o) {
            return ByKind(ka, [&](auto a) {
                return ByKind(kb, [&](auto b) {
                    return BySlotKind(kd, [&](auto d) -> TComputeProc {
                        return &FO::PushPushArithStore<o(), a(), b(), d()>;
                    });
                });
            });
        });
    case TFusion::PushPushArith:
        return ByArith(op, [&](auto o) {
            return ByKind(ka, [&](auto a) {
                return ByKind(kb, [&](auto b) -> TComputeProc { return &FO::PushPushArith<o(), a(), b()>; });
            });
        });
    case TFusion::ArithStore:
        return ByArith(op, [&](auto o) {
            return BySlotKind(kd, [&](auto d) -> TComputeProc { return &FO::ArithStore<o(), d()>; });
        });
    case TFusion::ForStep:
        if (static_cast<TCompare>(op) != TCompare::LE && static_cast<TCompare>(op) != TCompare::GE)
            return nullptr;
        return ByCompare(op, [&](auto o) {
            return BySlotKind(kd, [&](auto d) {
                return ByKind(kb, [&](auto b) -> TComputeProc {
                    if constexpr (o() == TCompare::LE || o() == TCompare::GE)
                        return &FO::ForStep<o(), d(), b()>;
                    else
                        return nullptr;
                });
            });
        });
    case TFusion::PushConstant: return &FO::PushConstant;
    case TFusion::CallRoutine: return &FO::CallRoutine<false>;
    case TFusion::CallPushResult: return &FO::CallRoutine<true>;
    case TFusion::ReturnValue:
        return ByKind(ka, [&](auto a) -> TComputeProc {
            return op ? &FO::ReturnValue<a(), true> : &FO::ReturnValue<a(), false>;
        });
    case TFusion::Return: return op ? &FO::Return<true> : &FO::Return<false>;
    case TFusion::PushPushArithPushArithStore:
    case TFusion::PushPushArithPushCompareJump: return nullptr; // see ChainHandler
    case TFusion::PushElement:
        return ByKind(ka, [&](auto a) {
            return BySlotKind(kd, [&](auto d) -> TComputeProc { return &FO::PushElement<a(), d()>; });
        });
    case TFusion::PushElement2:
        return ByKind(ka, [&](auto a) {
            return ByKind(kb, [&](auto b) {
                return BySlotKind(kd,
                                  [&](auto d) -> TComputeProc { return &FO::PushElement2<a(), b(), d()>; });
            });
        });
    case TFusion::StoreElement:
        return ByKind(ka, [&](auto a) {
            return BySlotKind(kd, [&](auto d) -> TComputeProc { return &FO::StoreElement<a(), d()>; });
        });
    }
    return nullptr;
}

} // namespace kv
