// The handlers of the machine's opcodes. Each runs its record and answers
// the record to run next: the record's Next, a jump's target, the entry of a
// called routine, or nullptr when the routine ends.
//
// Binary operators read a (below the top) and b (the top), both
// dereferenced, write the result into a's slot and pop one. Numbers and
// texts take fast paths here; everything else goes through the variant
// operators of the run-time layer. A value popped into a variable is moved
// there: the popped slot keeps no second reference to a text or an array.

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/machine_ops.h"
#include "engine/operand_paths.h"
#include "engine/scripter.h"
#include "platform/rtl/live_objects.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/variant_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

using M = TsxVirtualMachine;
using C = TSimplifiedCode;
using V = TScriptValue;
using namespace operand_paths;

bool operand_paths::Equal(const V& a, const V& b) {
    if (IsInt(a) && IsInt(b)) return IntOf(a) == IntOf(b);
    if (a.VType() == varDouble && b.VType() == varDouble) return a.RawDouble() == b.RawDouble();
    if (a.VType() == varUString && b.VType() == varUString) return a.RawString() == b.RawString();
    if (a.VType() == varBoolean && b.VType() == varBoolean) return a.RawBool() == b.RawBool();
    return VarEquals(a, b);
}

namespace {

// The two operands of a binary operator.
struct Operands {
    V& slotA;
    const V& a;
    const V& b;
};

// Integer operands of the integer operators: integer kinds are taken as they
// are, everything else as its rounded double.
std::int64_t IntegerOperand(const V& v) {
    switch (v.VType()) {
    case varInt64: return v.RawInt64();
    case varInteger:
    case varSmallint:
    case varShortInt: return v.RawInt();
    case varByte:
    case varWord:
    case varLongWord: return static_cast<std::uint32_t>(v.RawInt());
    case varUInt64: return static_cast<std::int64_t>(v.RawUInt64());
    case varBoolean: return v.RawBool() ? -1 : 0;
    default: return RoundHalfEven(v.AsDouble());
    }
}

// The result of the integer operators: kind 3 when it fits, else kind 20.
inline void SetWordResult(V& slot, std::int64_t r) { SetIntResult(slot, r, true); }

} // namespace

// Access to the machine's registers for the handlers.
#define TOP (m.FRegs.StackTop)
// Qt's headers define a SLOT of their own; this file needs none of it.
#undef SLOT
#define SLOT(i) (m.Slot(i))
#define LOCAL(n) (m.Slot(m.FRegs.Routine.StackBase + (n)))
#define GLOBAL(n) (m.Slot(n))

struct TsxMachineOps::Handlers {

// The two operands of a binary operator, dereferenced, and the slot the
// result goes to.
[[gnu::always_inline]] static inline Operands Binary(M& m) {
    if (m.FRegs.StackTop < 2) M::StackUnderflow();
    V& slotA = m.FProcStack[m.FRegs.StackTop - 2];
    const V& b = m.FProcStack[m.FRegs.StackTop - 1].Deref();
    return {slotA, slotA.Deref(), b};
}

static inline void PopN(M& m, int n) {
    if (n < 0 || m.FRegs.StackTop < n) M::StackUnderflow();
    m.FRegs.StackTop -= n;
}

// Popped slots keep no second reference to a text or an array (a copy of an
// array would then have to copy it on its next change).
static inline void Release(V& slot) {
    if (slot.OwnsData()) slot.Clear();
}
// References lead to variables of routines that run. A slot above the top
// held a variable of a routine that returned; pushes write over it in the
// emitted records and not always in the execution form. So a reference
// that would outlive its routine (as one of its results, in a global, on
// the temporary stack, in an array) is taken as the value it names.

// Whether following v's references passes a slot of the stack from `slot` on.
static bool LeadsAbove(const M& m, const V& v, int slot) {
    const auto first = reinterpret_cast<std::uintptr_t>(m.FProcStack + slot);
    const auto end = reinterpret_cast<std::uintptr_t>(m.FProcStack + M::kStackSize);
    const V* p = &v;
    for (int n = 0; n <= V::kMaxReferenceChain && p->IsRef(); ++n) {
        p = p->RefTarget();
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        if (at >= first && at < end) return true;
    }
    return false;
}
// Whether the reference names a global.
static bool RefersToGlobal(const M& m, const V& ref) {
    const auto first = reinterpret_cast<std::uintptr_t>(m.FProcStack);
    const auto end = reinterpret_cast<std::uintptr_t>(m.FProcStack + (m.FHost ? m.FHost->GlobalCount() : 0));
    const auto at = reinterpret_cast<std::uintptr_t>(ref.RefTarget());
    return at >= first && at < end;
}
// The value to keep: a reference as the value it names.
static inline V Lasting(V&& v) {
    if (v.IsRef()) [[unlikely]]
        return V(v.Deref());
    return std::move(v);
}
static inline void ReleaseSlots(M& m, int from, int to) {
    for (int i = from; i < to; ++i) Release(m.FProcStack[i]);
}
// Pops the top, an operand whose value was used.
static inline void Drop1(M& m) { Release(m.FProcStack[--m.FRegs.StackTop]); }

// ---------------------------------------------------------------- stack and constants

static C* opPrepare(M& m, C& c) {
    const int n = c.LocalCount();
    if (n < 0 || m.FRegs.StackTop + n > M::kStackSize) M::StackOverflow();
    for (int i = 0; i < n; ++i) m.FProcStack[m.FRegs.StackTop + i].SetNull();
    m.FRegs.StackTop += n;
    m.FRegs.Routine.PrepareInstruction = c.Canonical();
    m.UpdateLocalFloor();
    return c.Next;
}

static C* opGlobalPrepare(M& m, C& c) {
    const int n = c.LocalCount();
    if (n < 0 || m.FRegs.StackTop + n > M::kStackSize) M::StackOverflow();
    // Slots past the unit's globals hold what earlier pushes left there;
    // they come up empty, as globals do in a fresh machine.
    const int globals = m.FHost ? m.FHost->GlobalCount() : 0;
    for (int i = std::max(m.FRegs.StackTop, globals); i < m.FRegs.StackTop + n; ++i) m.FProcStack[i].Clear();
    m.FRegs.StackTop += n;
    return c.Next;
}

static C* opPushInteger(M& m, C& c) {
    if (c.Unsigned())
        m.Push().SetUInt64(c.UIntValue());
    else
        m.Push().SetInt64(c.IntValue());
    return c.Next;
}

static C* opPushDouble(M& m, C& c) {
    m.Push().SetDouble(c.DoubleValue());
    return c.Next;
}

static C* opPushString(M& m, C& c) {
    m.Push().SetString(c.Text());
    return c.Next;
}

static const V& ConstantOf(const C& c) {
    if (c.ConstantIndex() >= kScriptConstantCount)
        throw EsxRuntimeError(QStringLiteral("Invalid constant number %1").arg(c.ConstantIndex()));
    return ScriptConstant(c.ConstantIndex());
}

static C* opPushConst(M& m, C& c) {
    m.Push() = ConstantOf(c);
    return c.Next;
}

static C* opPushOutput(M& m, C& c) {
    const int at = m.FRegs.OutputBase + c.OutputIndex();
    const V& out = SLOT(at);
    V copy = at < m.FRegs.OutputLimit ? out : V::Null(); // the slot may be the one being pushed into
    // A result that refers to the routine's own variables: what they hold
    // as it returned.
    if (copy.IsRef() && LeadsAbove(m, copy, TOP)) copy = V(copy.Deref());
    m.Push() = std::move(copy);
    return c.Next;
}

static C* opDuplicate(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V copy = m.FProcStack[TOP - 1];
    m.Push() = std::move(copy);
    return c.Next;
}

static C* opDuplicate2(M& m, C& c) {
    if (TOP < 2) M::StackUnderflow();
    V a = m.FProcStack[TOP - 2];
    V b = m.FProcStack[TOP - 1];
    m.Push() = std::move(a);
    m.Push() = std::move(b);
    return c.Next;
}

static C* opDrop(M& m, C& c) {
    PopN(m, c.Count());
    ReleaseSlots(m, m.FRegs.StackTop, m.FRegs.StackTop + c.Count());
    return c.Next;
}

static C* opSwap2(M& m, C& c) {
    if (TOP < 2) M::StackUnderflow();
    m.FProcStack[TOP - 1].Swap(m.FProcStack[TOP - 2]);
    return c.Next;
}

static C* opArrayOf(M& m, C& c) {
    const int count = c.Count();
    if (count < 0 || count > TOP) M::StackUnderflow();
    std::vector<V> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = TOP - count; i < TOP; ++i) items.push_back(Lasting(std::move(m.FProcStack[i])));
    m.FRegs.StackTop -= count;
    m.Push() = V::ArrayOf(items);
    return c.Next;
}

static C* opInitArray(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    const std::int64_t n = RoundHalfEven(m.FProcStack[TOP - 1].Deref().AsDouble());
    // A size of -1 gives an empty array; anything smaller is an error, and
    // so is a size no script could fill.
    if (n < -1) throw EsxRuntimeError(QStringLiteral("Invalid array size %1").arg(n));
    if (n >= (1 << 24)) throw EOutOfMemory();
    V array = V::CreateArray({{0, static_cast<int>(n)}}, varVariant);
    m.Push() = std::move(array);
    return c.Next;
}

static C* opSaveStackValue(M& m, C& c) {
    const int count = c.Count();
    if (count < 0 || count > TOP) M::StackUnderflow();
    if (m.FTempStackTop + count > M::kTempStackSize)
        throw EsxRuntimeError(QStringLiteral("Temporary stack overflow"));
    for (int i = 0; i < count; ++i)
        m.FTempStack[m.FTempStackTop++] = Lasting(std::move(m.FProcStack[--m.FRegs.StackTop]));
    return c.Next;
}

static C* opLoadStackValue(M& m, C& c) {
    const int count = c.Count();
    if (count < 0 || count > m.FTempStackTop) throw EsxRuntimeError(QStringLiteral("Temporary stack underflow"));
    for (int i = 0; i < count; ++i) {
        V& src = m.FTempStack[--m.FTempStackTop];
        m.Push() = std::move(src);
    }
    return c.Next;
}

// ---------------------------------------------------------------- variables

// Pushes a copy of a value; the source is a variable slot below the top,
// so the slot pushed into is never the source.
[[gnu::always_inline]] static inline void PushCopy(M& m, const V& source) {
    V& dst = m.Push();
    dst = source;
}

static C* opPushVar(M& m, C& c) {
    PushCopy(m, LOCAL(c.VarIndex()).Deref());
    return c.Next;
}

static C* opPushGlobalVar(M& m, C& c) {
    PushCopy(m, GLOBAL(c.VarIndex()).Deref());
    return c.Next;
}

static C* opPushVarByRef(M& m, C& c) {
    V ref = ScriptValueReference(&LOCAL(c.VarIndex()));
    m.Push() = ref;
    return c.Next;
}

static C* opPushGlobalVarByRef(M& m, C& c) {
    V ref = ScriptValueReference(&GLOBAL(c.VarIndex()));
    m.Push() = ref;
    return c.Next;
}

// Stores the top as it is: a reference replaces the variable, unless it
// leads back to the variable itself, which would then name no value.
static inline void StoreTop(M& m, V& dst) {
    V& top = m.FProcStack[--m.FRegs.StackTop];
    if (top.IsRef() && top.RefersTo(&dst)) {
        top.Clear();
        throw EsxRuntimeError(QStringLiteral("Invalid reference: a variable cannot refer to itself"));
    }
    dst = std::move(top);
}

static C* opStoreVar(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    StoreTop(m, LOCAL(c.VarIndex()));
    return c.Next;
}

static C* opStoreGlobalVar(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V& dst = GLOBAL(c.VarIndex());
    // A global outlives every routine and run: it refers to globals only.
    V& top = m.FProcStack[TOP - 1];
    if (top.IsRef() && !RefersToGlobal(m, top)) {
        V value = top.Deref();
        top.Clear();
        --TOP;
        dst = std::move(value);
        return c.Next;
    }
    StoreTop(m, dst);
    return c.Next;
}

// Stores through a reference held in the slot, or into the slot itself.
static inline V& RefTarget(V& slot) { return slot.IsRef() ? slot.Deref() : slot; }

static C* opStoreVarRef(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V& dst = RefTarget(LOCAL(c.VarIndex()));
    V& top = m.FProcStack[--m.FRegs.StackTop];
    if (top.IsRef()) {
        V value = top.Deref();
        dst = std::move(value);
    } else if (&top != &dst) {
        dst = std::move(top);
    }
    return c.Next;
}

static C* opStoreInput(M& m, C& c) {
    // Past the arguments lie the routine's own slots: an argument it was
    // not passed reads as Null.
    const int at = m.FRegs.Routine.InputBase + m.FRegs.Routine.InputOffset;
    V value = at < m.FRegs.Routine.StackBase ? SLOT(at).Deref() : V::Null();
    LOCAL(c.VarIndex()) = std::move(value);
    ++m.FRegs.Routine.InputOffset;
    return c.Next;
}

static C* opStoreVarInteger(M& m, C& c) {
    V& dst = LOCAL(c.VarIndex());
    if (c.Unsigned())
        dst.SetUInt64(c.UIntValue());
    else
        dst.SetInt64(c.IntValue());
    return c.Next;
}
static C* opStoreVarRefInteger(M& m, C& c) {
    V& dst = RefTarget(LOCAL(c.VarIndex()));
    if (c.Unsigned())
        dst.SetUInt64(c.UIntValue());
    else
        dst.SetInt64(c.IntValue());
    return c.Next;
}
static C* opStoreVarDouble(M& m, C& c) {
    LOCAL(c.VarIndex()).SetDouble(c.DoubleValue());
    return c.Next;
}
static C* opStoreVarRefDouble(M& m, C& c) {
    RefTarget(LOCAL(c.VarIndex())).SetDouble(c.DoubleValue());
    return c.Next;
}
static C* opStoreVarString(M& m, C& c) {
    LOCAL(c.VarIndex()).SetString(c.FPackedText);
    return c.Next;
}
static C* opStoreVarRefString(M& m, C& c) {
    RefTarget(LOCAL(c.VarIndex())).SetString(c.FPackedText);
    return c.Next;
}
static C* opStoreVarConst(M& m, C& c) {
    LOCAL(c.VarIndex()) = ConstantOf(c);
    return c.Next;
}
static C* opStoreVarRefConst(M& m, C& c) {
    RefTarget(LOCAL(c.VarIndex())) = ConstantOf(c);
    return c.Next;
}

static C* opCopyVar(M& m, C& c) {
    V value = LOCAL(c.VarIndex()).Deref();
    LOCAL(c.SecondVarIndex()) = std::move(value);
    return c.Next;
}
static C* opCopyVarRef(M& m, C& c) {
    V value = LOCAL(c.VarIndex()).Deref();
    RefTarget(LOCAL(c.SecondVarIndex())) = std::move(value);
    return c.Next;
}
static C* opCopyGlobalVar(M& m, C& c) {
    V value = GLOBAL(c.VarIndex()).Deref();
    GLOBAL(c.SecondVarIndex()) = std::move(value);
    return c.Next;
}

// Indexed forms: the index values lie above the value (stores) or alone (reads).
static C* opPushIdxVar(M& m, C& c) {
    const int n = c.IndexCount();
    PopN(m, n);
    V element = TsxMachineOps::GetArrayElement(m, c, LOCAL(c.VarIndex()).Deref(), 1, n, TOP);
    ReleaseSlots(m, TOP, TOP + n);
    m.Push() = std::move(element);
    return c.Next;
}
static C* opPushGlobalIdxVar(M& m, C& c) {
    const int n = c.IndexCount();
    PopN(m, n);
    V element = TsxMachineOps::GetArrayElement(m, c, GLOBAL(c.VarIndex()).Deref(), 1, n, TOP);
    ReleaseSlots(m, TOP, TOP + n);
    m.Push() = std::move(element);
    return c.Next;
}
// The value lies below its index values; both are released once stored.
static inline V TakeStoredValue(V& slot) {
    if (slot.IsRef()) return slot.Deref();
    return std::move(slot);
}
static C* opStoreIdxVar(M& m, C& c) {
    const int n = c.IndexCount();
    PopN(m, n + 1);
    V value = TakeStoredValue(m.FProcStack[TOP]);
    TsxMachineOps::SetArrayElement(m, c, LOCAL(c.VarIndex()).Deref(), 1, n, TOP, value);
    ReleaseSlots(m, TOP + 1, TOP + n + 1);
    return c.Next;
}
// The element's variable is dereferenced either way.
static C* opStoreIdxVarRef(M& m, C& c) { return opStoreIdxVar(m, c); }
static C* opStoreGlobalIdxVar(M& m, C& c) {
    const int n = c.IndexCount();
    PopN(m, n + 1);
    V value = TakeStoredValue(m.FProcStack[TOP]);
    TsxMachineOps::SetArrayElement(m, c, GLOBAL(c.VarIndex()).Deref(), 1, n, TOP, value);
    ReleaseSlots(m, TOP + 1, TOP + n + 1);
    return c.Next;
}

// ---------------------------------------------------------------- comparisons

static inline C* CompareOp(M& m, C& c, TCompare op, bool (*general)(const V&, const V&)) {
    Operands o = Binary(m);
    bool r;
    if (IsInt(o.a) && IsInt(o.b))
        r = Compare(op, IntOf(o.a), IntOf(o.b));
    else if (o.a.VType() == varDouble && o.b.VType() == varDouble)
        r = Compare(op, o.a.RawDouble(), o.b.RawDouble());
    else if (o.a.VType() == varUString && o.b.VType() == varUString)
        r = Compare(op, QString::compare(o.a.RawString(), o.b.RawString(), Qt::CaseSensitive), 0);
    else r = general(o.a, o.b);
    o.slotA.SetBoolean(r);
    Drop1(m);
    return c.Next;
}

static bool GeneralNE(const V& a, const V& b) { return !Equal(a, b); }
static bool GeneralEQ(const V& a, const V& b) { return Equal(a, b); }

static C* opOperEqual(M& m, C& c) { return CompareOp(m, c, TCompare::EQ, GeneralEQ); }
static C* opOperNE(M& m, C& c) { return CompareOp(m, c, TCompare::NE, GeneralNE); }
static C* opOperGreater(M& m, C& c) { return CompareOp(m, c, TCompare::GT, VarGreater); }
static C* opOperGE(M& m, C& c) { return CompareOp(m, c, TCompare::GE, VarGreaterEqual); }
static C* opOperLess(M& m, C& c) { return CompareOp(m, c, TCompare::LT, VarLess); }
static C* opOperLE(M& m, C& c) { return CompareOp(m, c, TCompare::LE, VarLessEqual); }

// ---------------------------------------------------------------- arithmetic

// Integer and double operands take the fast path; an integer overflow, a
// result that is not finite and every other kind go to the variant operator.
static inline C* ArithmeticOp(M& m, C& c, TArith op, V (*general)(const V&, const V&)) {
    Operands o = Binary(m);
    if (IsInt(o.a) && IsInt(o.b)) {
        std::int64_t r;
        if (IntArith(op, IntOf(o.a), IntOf(o.b), &r)) {
            SetIntResult(o.slotA, r, BothNarrow(o.a, o.b));
            Drop1(m);
            return c.Next;
        }
    } else if (o.a.VType() == varDouble && o.b.VType() == varDouble) {
        const double r = DoubleArith(op, o.a.RawDouble(), o.b.RawDouble());
        if (std::isfinite(r)) {
            o.slotA.SetDouble(r);
            Drop1(m);
            return c.Next;
        }
    } else if (op == TArith::Add && o.a.VType() == varUString && o.b.VType() == varUString) {
        CheckTextLength(o.a.RawString().size() + o.b.RawString().size());
        QString r = o.a.RawString() + o.b.RawString();
        o.slotA.SetString(r);
        Drop1(m);
        return c.Next;
    }
    // Texts of the other kinds join in the variant operator.
    if (op == TArith::Add && o.a.IsStringKind() && o.b.IsStringKind())
        CheckTextLength(o.a.AsString().size() + o.b.AsString().size());
    V r = general(o.a, o.b);
    o.slotA = std::move(r);
    Drop1(m);
    return c.Next;
}

static C* opOperAdd(M& m, C& c) { return ArithmeticOp(m, c, TArith::Add, VarAdd); }

// The counter takes its last sum and the loop ends at its exit.
static C* EndLoop(M& m, C& c, V counter) {
    const C& store = *static_cast<const C*>(c.vPointer2);
    Release(m.FProcStack[m.FRegs.StackTop - 1]);
    Release(m.FProcStack[m.FRegs.StackTop - 2]);
    m.FRegs.StackTop -= 2;
    if (store.OpCode == inStoreGlobalVar)
        GLOBAL(store.VarIndex()) = std::move(counter);
    else if (store.OpCode == inStoreVarRef)
        RefTarget(LOCAL(store.VarIndex())) = std::move(counter);
    else
        LOCAL(store.VarIndex()) = std::move(counter);
    return c.Target();
}

// The add of a for loop's step, a = the step, b = the counter (the binder
// gives it this handler, Target() the loop's exit, vPointer2 the head's
// store of the counter). A counter that leaves the integers or stops
// changing has passed every end value the loop can have: the loop ends.
static C* opForLoopAdd(M& m, C& c) {
    Operands o = Binary(m);
    if (IsInt(o.a) && IsInt(o.b)) {
        std::int64_t r;
        if (IntArith(TArith::Add, IntOf(o.a), IntOf(o.b), &r)) {
            SetIntResult(o.slotA, r, BothNarrow(o.a, o.b));
            Drop1(m);
            return c.Next;
        }
        return EndLoop(m, c, VarAdd(o.a, o.b));
    }
    const bool doubles = o.a.VType() == varDouble && o.b.VType() == varDouble;
    const double sum = doubles ? o.a.RawDouble() + o.b.RawDouble() : 0;
    V r = doubles && std::isfinite(sum) ? V(sum) : VarAdd(o.a, o.b);
    if (r.IsNumericKind() && o.b.IsNumericKind() && VarEquals(r, o.b)) return EndLoop(m, c, std::move(r));
    o.slotA = std::move(r);
    Drop1(m);
    return c.Next;
}
static C* opOperSub(M& m, C& c) { return ArithmeticOp(m, c, TArith::Sub, VarSub); }
static C* opOperMul(M& m, C& c) { return ArithmeticOp(m, c, TArith::Mul, VarMul); }

static C* opOperSlash(M& m, C& c) {
    Operands o = Binary(m);
    const bool numeric = (IsInt(o.a) || o.a.VType() == varDouble) && (IsInt(o.b) || o.b.VType() == varDouble);
    if (numeric) {
        const double x = IsInt(o.a) ? static_cast<double>(IntOf(o.a)) : o.a.RawDouble();
        const double y = IsInt(o.b) ? static_cast<double>(IntOf(o.b)) : o.b.RawDouble();
        if (y != 0) {
            const double r = x / y;
            if (std::isfinite(r)) {
                o.slotA.SetDouble(r);
                Drop1(m);
                return c.Next;
            }
        }
    }
    V r = VarDivide(o.a, o.b);
    o.slotA = std::move(r);
    Drop1(m);
    return c.Next;
}

static C* opOperConcat(M& m, C& c) {
    Operands o = Binary(m);
    const QString a = o.a.VType() == varUString ? o.a.RawString() : ScriptValueToString(o.a);
    const QString b = o.b.VType() == varUString ? o.b.RawString() : ScriptValueToString(o.b);
    CheckTextLength(a.size() + b.size());
    QString r = a + b;
    o.slotA.SetString(r);
    Drop1(m);
    return c.Next;
}

template <class Op> static inline C* IntegerOperator(M& m, C& c, Op op) {
    Operands o = Binary(m);
    const std::int64_t x = IntegerOperand(o.a);
    const std::int64_t y = IntegerOperand(o.b);
    const std::int64_t r = op(x, y);
    SetWordResult(o.slotA, r);
    Drop1(m);
    return c.Next;
}

// "or", "xor" and "and": two Booleans give a Boolean, so that the next
// short cut of a chain (a or b or c) still sees one; any other operands are
// combined bit by bit.
template <class Op> static inline C* LogicalOperator(M& m, C& c, Op op) {
    Operands o = Binary(m);
    if (o.a.VType() != varBoolean || o.b.VType() != varBoolean) return IntegerOperator(m, c, op);
    o.slotA.SetBoolean(op(o.a.RawBool() ? 1 : 0, o.b.RawBool() ? 1 : 0) != 0);
    Drop1(m);
    return c.Next;
}

static C* opOperOr(M& m, C& c) {
    return LogicalOperator(m, c, [](std::int64_t x, std::int64_t y) { return x | y; });
}
static C* opOperXor(M& m, C& c) {
    return LogicalOperator(m, c, [](std::int64_t x, std::int64_t y) { return x ^ y; });
}
static C* opOperAnd(M& m, C& c) {
    return LogicalOperator(m, c, [](std::int64_t x, std::int64_t y) { return x & y; });
}

static C* opOperDiv(M& m, C& c) {
    return IntegerOperator(m, c, [](std::int64_t x, std::int64_t y) {
        if (y == 0) throw EDivByZero();
        if (x == std::numeric_limits<std::int64_t>::min() && y == -1) throw EIntOverflow();
        return x / y;
    });
}

static C* opOperMod(M& m, C& c) {
    return IntegerOperator(m, c, [](std::int64_t x, std::int64_t y) -> std::int64_t {
        if (y == 0) throw EDivByZero();
        if (y == -1) return 0;
        return x % y;
    });
}

// Shifts keep the platform's 32-bit results: the 64-bit value shifted, then
// its low 32 bits.
static C* opOperShl(M& m, C& c) {
    Operands o = Binary(m);
    const std::uint64_t x = static_cast<std::uint64_t>(IntegerOperand(o.a));
    const int y = static_cast<int>(IntegerOperand(o.b) & 63);
    o.slotA.SetInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(x << y)));
    Drop1(m);
    return c.Next;
}

static C* opOperShr(M& m, C& c) {
    Operands o = Binary(m);
    const std::uint64_t x = static_cast<std::uint64_t>(IntegerOperand(o.a));
    const int y = static_cast<int>(IntegerOperand(o.b) & 63);
    o.slotA.SetInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(x >> y)));
    Drop1(m);
    return c.Next;
}

static double Power(double x, double e) {
    if (e == 0) return 1.0;
    if (x == 0 && e > 0) return 0.0;
    if (std::trunc(e) == e && std::fabs(e) <= 2147483647.0) {
        std::int64_t n = static_cast<std::int64_t>(std::fabs(e));
        double result = 1.0, base = x;
        while (n) {
            if (n & 1) result *= base;
            base *= base;
            n >>= 1;
        }
        if (e < 0) {
            if (result == 0) throw EZeroDivide();
            result = 1.0 / result;
        }
        if (!std::isfinite(result)) throw EOverflow();
        return result;
    }
    if (x < 0) throw EInvalidOp();
    const double r = std::exp(e * std::log(x));
    if (std::isnan(r)) throw EInvalidOp();
    if (std::isinf(r)) throw EOverflow();
    return r;
}

static C* opOperExp(M& m, C& c) {
    Operands o = Binary(m);
    const double r = Power(o.a.AsDouble(), o.b.AsDouble());
    o.slotA.SetDouble(r);
    Drop1(m);
    return c.Next;
}

static C* opOperNeg(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V& slot = m.FProcStack[TOP - 1];
    const V& a = slot.Deref();
    if (a.VType() == varInt64 && a.RawInt64() != std::numeric_limits<std::int64_t>::min()) {
        slot.SetInt64(-a.RawInt64());
    } else if (a.VType() == varInteger && a.RawInt() != std::numeric_limits<std::int32_t>::min()) {
        slot.SetInteger(-a.RawInt());
    } else if (a.VType() == varDouble) {
        slot.SetDouble(-a.RawDouble());
    } else {
        V r = VarNeg(a);
        slot = std::move(r);
    }
    return c.Next;
}

static C* opOperNot(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V& slot = m.FProcStack[TOP - 1];
    const V& a = slot.Deref();
    bool r;
    if (a.VType() == varBoolean) r = !a.RawBool();
    else if (IsInt(a)) r = IntOf(a) == 0;
    else r = RoundHalfEven(a.AsDouble()) == 0;
    slot.SetBoolean(r);
    return c.Next;
}

// ---------------------------------------------------------------- jumps and tests

static C* opJump(M&, C& c) { return c.Target(); }

static C* opJumpIfFalse(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    const bool b = VariantTrue(m.FProcStack[TOP - 1]);
    Drop1(m);
    return b ? c.Next : c.Target();
}

static C* opJumpIfTrue(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    const bool b = VariantTrue(m.FProcStack[TOP - 1]);
    Drop1(m);
    return b ? c.Target() : c.Next;
}

// The short cut of "and" and "or": only a Boolean left operand decides the
// result on its own; any other value goes on to the operator, so that whole
// numbers are combined bit by bit (fmCreate or fmExclusive keeps both).
static inline bool IsDecidingBoolean(const V& v, bool decides) {
    const V& a = v.Deref();
    return a.VType() == varBoolean && a.RawBool() == decides;
}

static C* opTestIfFalse(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    return IsDecidingBoolean(m.FProcStack[TOP - 1], false) ? c.Target() : c.Next;
}

static C* opTestIfTrue(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    return IsDecidingBoolean(m.FProcStack[TOP - 1], true) ? c.Target() : c.Next;
}

static inline C* TestJump(C& c, bool equal) { return equal == c.JumpWhenEqual() ? c.Target() : c.Next; }

static C* opVarTest(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    const bool e = Equal(LOCAL(c.TestVarIndex()).Deref(), m.FProcStack[TOP - 1].Deref());
    Drop1(m);
    return TestJump(c, e);
}

static C* opVarTestInteger(M& m, C& c) {
    const V& v = LOCAL(c.TestVarIndex()).Deref();
    const bool e = IsInt(v) ? IntOf(v) == c.TestValue() : Equal(v, V(c.TestValue()));
    return TestJump(c, e);
}

static C* opVarTestDouble(M& m, C& c) {
    const V& v = LOCAL(c.DoubleTestVarIndex()).Deref();
    const bool e = v.VType() == varDouble ? v.RawDouble() == c.DoubleValue() : Equal(v, V(c.DoubleValue()));
    return TestJump(c, e);
}

static C* opVarTestString(M& m, C& c) {
    const V& v = LOCAL(c.TestVarIndex()).Deref();
    const bool e = v.VType() == varUString ? v.RawString() == c.FPackedText : Equal(v, V(c.FPackedText));
    return TestJump(c, e);
}

static C* opVarTestVar(M& m, C& c) {
    const bool e = Equal(LOCAL(c.TestVarIndex()).Deref(), LOCAL(c.vInteger3).Deref());
    return TestJump(c, e);
}

// ---------------------------------------------------------------- calls

static C* opCall(M& m, C& c) { return m.EnterCall(c); }

static C* opRet(M&, C&) { return nullptr; }

static C* opExecFun(M& m, C& c) {
    TsxMachineOps::Report(m, c, QStringLiteral("Use methods instead of obsolete user functions"));
}

// Takes the object of a host call from the stack.
static void TakeObject(M& m, C& c) {
    if (c.BoundObject()) {
        // A default instance bound from the registry, not a number a
        // script produced.
        m.FRegs.CurrentObject = static_cast<TObject*>(c.BoundObject());
        return;
    }
    PopN(m, 1);
    m.FCurrentOleObject = m.FProcStack[TOP];
    const V& v = m.FProcStack[TOP].Deref();
    // Automation objects are not numbers; everything else must be nil or a
    // live object.
    if (v.VType() == varDispatch || v.VType() == varUnknown) m.FRegs.CurrentObject = nullptr;
    else m.FRegs.CurrentObject = ScriptValueToObject(v);
}

// Calls the host routine of the record; the routine sees the record as the
// current instruction and may halt the machine.
static inline C* CallHost(M& m, C& c) {
    if (!c.Routine().Assigned())
        throw EsxRuntimeError(QStringLiteral("Method '%1' was not defined").arg(c.Text()));
    m.FRegs.CurrentInstruction = c.Canonical();
    c.Routine()(m);
    return m.FHalted ? nullptr : c.Next;
}

// Calls a host method or class method. An object the call made and returned
// (a Create, a factory, a method that hands back a new list) is the script's
// to free; one that lived before the call is not.
static inline C* CallHostNotingMade(M& m, C& c) {
    const int output = m.FRegs.CurrentOutputArgIndex;
    const std::uint64_t before = LastLiveObjectSerial();
    C* next = CallHost(m, c);
    // Most calls make no object: then nothing is looked up. An output the
    // routine did not write is not its result.
    if (m.FScripter && LastLiveObjectSerial() != before && output < m.FRegs.OutputLimit &&
        SLOT(output).VType() == varInt64)
        m.FScripter->NoteScriptObjectMadeSince(reinterpret_cast<const void*>(SLOT(output).RawInt64()),
                                               before);
    return next;
}

static C* opCallProc(M& m, C& c) {
    // The output reads as Null until the routine returns a value there.
    m.FRegs.CurrentOutputArgIndex = m.FRegs.OutputBase = m.FRegs.OutputLimit = TOP;
    PopN(m, c.MemberIndexCount());
    m.FRegs.CurrentArrayIndexBase = TOP;
    if (c.ArgCount() == 255) {
        TakeObject(m, c);
        PopN(m, 1);
        m.FRegs.CurrentInputArgBase = TOP;
    } else {
        PopN(m, c.ArgCount());
        m.FRegs.CurrentInputArgBase = TOP;
        TakeObject(m, c);
    }
    m.FRegs.CurrentClass = nullptr;
    return CallHostNotingMade(m, c);
}

static C* opCallClassProc(M& m, C& c) {
    // The output reads as Null until the routine returns a value there.
    m.FRegs.CurrentOutputArgIndex = m.FRegs.OutputBase = m.FRegs.OutputLimit = TOP;
    PopN(m, c.MemberIndexCount());
    m.FRegs.CurrentArrayIndexBase = TOP;
    m.FRegs.CurrentObject = nullptr;
    m.FCurrentOleObject.Clear();
    m.FCurrentOleObject.SetNull();
    m.FRegs.CurrentClass = c.BoundClass();
    PopN(m, c.ArgCount());
    m.FRegs.CurrentInputArgBase = TOP;
    return CallHostNotingMade(m, c);
}

static C* opBreakPoint(M& m, C& c) {
    if (!c.Routine().Assigned() || M::FWatchEvaluations > 0) return c.Next;
    // The breakpoint's routine and the debugger it calls see where the run
    // goes on: the copy of the record.
    m.FRegs.CurrentInstruction = c.Canonical();
    m.FRegs.NextInstruction = c.Next;
    c.Routine()(m);
    if (m.FHalted) return nullptr;
    // A breakpoint that went put the record back: it runs next, as itself;
    // otherwise the copy of the record does.
    return c.OpCode == inBreakPoint ? c.Next : &c;
}

static C* opAbort(M&, C&) { throw EAbort(); }

// The object goes to the host call that follows, in both forms of the code.
static C* opWithObject(M& m, C& c) {
    TObject* obj = ScriptValueToObject(LOCAL(c.VarIndex()).Deref());
    if (!obj) throw EsxRuntimeError(QStringLiteral("Object of with statement is nil"));
    if (C* next = c.Next) {
        next->vPointer = obj;
        if (next->FTwin) next->FTwin->vPointer = obj;
    }
    return c.Next;
}

// Class values are the registry's class entries, held as their identity.
static TsxClass* ClassOf(M& m, C& c) {
    if (!c.vPointer && m.FHost) c.vPointer = m.FHost->ClassByName(c.Text());
    return c.BoundClass();
}

static C* opPushClass(M& m, C& c) {
    TsxClass* cls = ClassOf(m, c);
    if (!cls)
        TsxMachineOps::ReportWithPosition(m, c, QStringLiteral("Invalid class reference '%1'"), c.Text());
    m.Push().SetInt64(reinterpret_cast<std::intptr_t>(cls));
    return c.Next;
}

static C* opCastClass(M& m, C& c) {
    TsxClass* cls = ClassOf(m, c);
    if (!cls)
        TsxMachineOps::ReportWithPosition(m, c, QStringLiteral("Invalid type cast. Class '%1' is not valid"),
                                          c.Text());
    if (TOP < 1) M::StackUnderflow();
    TObject* obj = ScriptValueToObject(m.FProcStack[TOP - 1].Deref());
    if (!obj)
        TsxMachineOps::ReportWithPosition(m, c, QStringLiteral("Invalid object to type cast (nil)"),
                                          QString());
    if (!cls->ClassRef() || !obj->InheritsFrom(cls->ClassRef()))
        TsxMachineOps::ReportWithPosition(m, c, QStringLiteral("Object is not of expected class '%1'"),
                                          c.Text());
    return c.Next;
}

static C* opOperIs(M& m, C& c) {
    Operands o = Binary(m);
    TObject* obj = ScriptValueToObject(o.a);
    TsxClass* cls = TsxMachineOps::ClassOfValue(m, o.b);
    const bool r = obj && cls && cls->ClassRef() && obj->InheritsFrom(cls->ClassRef());
    o.slotA.SetBoolean(r);
    Drop1(m);
    return c.Next;
}

// ---------------------------------------------------------------- protected blocks

// A protected block is a frame: its protected part runs while the running
// record lies in the part's range of indices, then the handler's range
// runs (see TsxVirtualMachine::EndBlock and Unwind).
static C* opTryFinally(M& m, C& c) { return m.EnterBlock(c, M::TFrameKind::Finally); }
static C* opTryExcept(M& m, C& c) { return m.EnterBlock(c, M::TFrameKind::Except); }
};

namespace {

// ---------------------------------------------------------------- the table

using H = TsxMachineOps::Handlers;

#define KV_OPCODE_HANDLER(name, fields) H::op##name,
const TComputeProc kHandlers[kInstructionCount] = {KV_OPCODES(KV_OPCODE_HANDLER)};
#undef KV_OPCODE_HANDLER

C* opInvalid(M&, C& c) {
    throw EsxRuntimeError(QStringLiteral("Invalid opcode %1").arg(static_cast<int>(c.OpCode)));
}

} // namespace

#undef TOP
#undef SLOT
#undef LOCAL
#undef GLOBAL

TComputeProc TsxMachineOps::Handler(int opcode) {
    if (opcode < 0 || opcode >= kInstructionCount) return opInvalid;
    return kHandlers[opcode];
}

TComputeProc TsxMachineOps::ForLoopStepHandler() {
    return H::opForLoopAdd;
}

TsxClass* TsxMachineOps::ClassOfValue(const M& m, const V& value) {
    const V& v = value.Deref();
    if (!v.IsOrdinalKind()) return nullptr;
    auto* candidate = reinterpret_cast<TsxClass*>(static_cast<std::intptr_t>(v.AsInt64()));
    if (!candidate) return nullptr;
    // A class value is only ever compared with the known entries.
    if (candidate == GenericClass() || (m.FHost && m.FHost->IsRegisteredClass(candidate))) return candidate;
    throw EsxRuntimeError(QStringLiteral("Invalid class reference"));
}

void TsxMachineOps::Report(M& m, const C& c, const QString& text) {
    m.FRegs.CurrentInstruction = const_cast<C*>(c.Canonical());
    m.RuntimeError(text);
    throw EsxRuntimeError(text);
}

void TsxMachineOps::ReportWithPosition(M& m, const C& c, const QString& messageTemplate,
                                       const QString& name) {
    QString text = messageTemplate + (m.FHost ? m.FHost->SourcePositionText(c.Canonical()) : QString());
    if (text.contains(QLatin1String("%1"))) text = text.arg(name);
    Report(m, c, text);
}

} // namespace kv
