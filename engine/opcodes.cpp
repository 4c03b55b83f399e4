// The handlers of the machine's opcodes.
//
// Binary operators read a (below the top) and b (the top), both
// dereferenced, write the result into a's slot and pop one. Numbers and
// texts take fast paths here; everything else goes through the variant
// operators of the run-time layer.

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/machine_ops.h"
#include "engine/script.h"
#include "engine/scripter.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/variant_ops.h"

#include <cmath>
#include <limits>

namespace kv {

using M = TsxVirtualMachine;
using C = TSimplifiedCode;
using V = TScriptValue;

namespace {

// ---------------------------------------------------------------- helpers

inline bool IsInt(const V& v) { return v.VType() == varInt64 || v.VType() == varInteger; }
inline std::int64_t IntOf(const V& v) { return v.VType() == varInt64 ? v.RawInt64() : v.RawInt(); }

[[gnu::always_inline]] inline void SetIntResult(V& slot, std::int64_t r, bool bothNarrow) {
    if (bothNarrow && r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max())
        slot.SetInteger(static_cast<std::int32_t>(r));
    else
        slot.SetInt64(r);
}

// The two operands of a binary operator.
struct Operands {
    V& slotA;
    const V& a;
    const V& b;
};

inline bool VariantTrue(const V& value) {
    const V& v = value.Deref();
    if (v.VType() == varBoolean) return v.RawBool();
    return v.AsBoolean();
}

bool Equal(const V& a, const V& b) {
    if (IsInt(a) && IsInt(b)) return IntOf(a) == IntOf(b);
    if (a.VType() == varDouble && b.VType() == varDouble) return a.RawDouble() == b.RawDouble();
    if (a.VType() == varUString && b.VType() == varUString) return a.RawString() == b.RawString();
    if (a.VType() == varBoolean && b.VType() == varBoolean) return a.RawBool() == b.RawBool();
    return VarEquals(a, b);
}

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
#define TOP (m.FStackTop)
#define SLOT(i) (m.Slot(i))
#define LOCAL(n) (m.Slot(m.FStackBase + (n)))
#define GLOBAL(n) (m.Slot(n))

struct TsxMachineOps::Handlers {

// The two operands of a binary operator, dereferenced, and the slot the
// result goes to.
[[gnu::always_inline]] static inline Operands Binary(M& m) {
    if (m.FStackTop < 2) M::StackUnderflow();
    V& slotA = m.FProcStack[m.FStackTop - 2];
    const V& b = m.FProcStack[m.FStackTop - 1].Deref();
    return {slotA, slotA.Deref(), b};
}

// The position text of a record, appended to messages that carry it.
static QString PositionOf(M& m, C& c) { return m.Script() ? m.Script()->SourcePositionText(&c) : QString(); }

// Reports "template + position" with the name put in, through the machine.
[[noreturn]] static void ReportWithPosition(M& m, C& c, const QString& messageTemplate, const QString& name) {
    QString text = messageTemplate + PositionOf(m, c);
    if (text.contains(QLatin1String("%1"))) text = text.arg(name);
    m.RuntimeError(text);
    throw EsxRuntimeError(text);
}

static inline void PopN(M& m, int n) {
    if (n < 0 || m.FStackTop < n) M::StackUnderflow();
    m.FStackTop -= n;
}

// ---------------------------------------------------------------- stack and constants

static void opPrepare(M& m, C& c) {
    const int n = c.vInteger;
    if (n < 0 || m.FStackTop + n > M::kStackSize) M::StackOverflow();
    for (int i = 0; i < n; ++i) m.FProcStack[m.FStackTop + i].SetNull();
    m.FStackTop += n;
    m.FPrepareInstruction = &c;
}

static void opGlobalPrepare(M& m, C& c) {
    const int n = c.vInteger;
    if (n < 0 || m.FStackTop + n > M::kStackSize) M::StackOverflow();
    m.FStackTop += n;
}

static void opPushInteger(M& m, C& c) {
    if (c.vByte) m.Push().SetUInt64(c.valueUInt64);
    else m.Push().SetInt64(c.valueInt64);
}

static void opPushDouble(M& m, C& c) { m.Push().SetDouble(c.vDouble); }

static void opPushString(M& m, C& c) { m.Push().SetString(c.vString); }

static void opPushConst(M& m, C& c) {
    if (c.vByte >= kScriptConstantCount) throw EsxRuntimeError(QStringLiteral("Invalid constant number %1").arg(c.vByte));
    m.Push() = ScriptConstant(c.vByte);
}

static void opPushOutput(M& m, C& c) {
    const V& out = SLOT(m.FOutputBase + c.vInteger);
    V copy = out; // the slot may be the one being pushed into
    m.Push() = std::move(copy);
}

static void opDuplicate(M& m, C&) {
    if (TOP < 1) M::StackUnderflow();
    V copy = m.FProcStack[TOP - 1];
    m.Push() = std::move(copy);
}

static void opDuplicate2(M& m, C&) {
    if (TOP < 2) M::StackUnderflow();
    V a = m.FProcStack[TOP - 2];
    V b = m.FProcStack[TOP - 1];
    m.Push() = std::move(a);
    m.Push() = std::move(b);
}

static void opDrop(M& m, C& c) { PopN(m, c.vInteger); }

static void opSwap2(M& m, C&) {
    if (TOP < 2) M::StackUnderflow();
    m.FProcStack[TOP - 1].Swap(m.FProcStack[TOP - 2]);
}

static void opArrayOf(M& m, C& c) {
    const int count = c.vInteger;
    if (count < 0 || count > TOP) M::StackUnderflow();
    std::vector<V> items(m.FProcStack + TOP - count, m.FProcStack + TOP);
    m.FStackTop -= count;
    m.Push() = V::ArrayOf(items);
}

static void opInitArray(M& m, C&) {
    if (TOP < 1) M::StackUnderflow();
    const std::int64_t n = RoundHalfEven(m.FProcStack[TOP - 1].Deref().AsDouble());
    // A size of -1 gives an empty array; anything smaller is an error, and
    // so is a size no script could fill.
    if (n < -1) throw EsxRuntimeError(QStringLiteral("Invalid array size %1").arg(n));
    if (n >= (1 << 24)) throw EsxRuntimeError(QStringLiteral("Array too large (%1 elements)").arg(n + 1));
    V array = V::CreateArray({{0, static_cast<int>(n)}}, varVariant);
    m.Push() = std::move(array);
}

static void opSaveStackValue(M& m, C& c) {
    const int count = c.vInteger;
    if (count < 0 || count > TOP) M::StackUnderflow();
    if (m.FTempStackTop + count > M::kTempStackSize)
        throw EsxRuntimeError(QStringLiteral("Temporary stack overflow"));
    for (int i = 0; i < count; ++i) m.FTempStack[m.FTempStackTop++] = m.FProcStack[--m.FStackTop];
}

static void opLoadStackValue(M& m, C& c) {
    const int count = c.vInteger;
    if (count < 0 || count > m.FTempStackTop) throw EsxRuntimeError(QStringLiteral("Temporary stack underflow"));
    for (int i = 0; i < count; ++i) {
        V& src = m.FTempStack[--m.FTempStackTop];
        m.Push() = std::move(src);
    }
}

// ---------------------------------------------------------------- variables

// Pushes a copy of a value; the source is a variable slot below the top,
// so the slot pushed into is never the source.
[[gnu::always_inline]] static inline void PushCopy(M& m, const V& source) {
    V& dst = m.Push();
    dst = source;
}

static void opPushVar(M& m, C& c) { PushCopy(m, LOCAL(c.vInteger).Deref()); }

static void opPushGlobalVar(M& m, C& c) { PushCopy(m, GLOBAL(c.vInteger).Deref()); }

static void opPushVarByRef(M& m, C& c) {
    V ref = ScriptValueReference(&LOCAL(c.vInteger));
    m.Push() = ref;
}

static void opPushGlobalVarByRef(M& m, C& c) {
    V ref = ScriptValueReference(&GLOBAL(c.vInteger));
    m.Push() = ref;
}

static void opStoreVar(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V& dst = LOCAL(c.vInteger);
    dst = m.FProcStack[--m.FStackTop];
}

static void opStoreGlobalVar(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V& dst = GLOBAL(c.vInteger);
    dst = m.FProcStack[--m.FStackTop];
}

// Stores through a reference held in the slot, or into the slot itself.
static inline V& RefTarget(V& slot) { return slot.IsRef() ? slot.Deref() : slot; }

static void opStoreVarRef(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    V& dst = RefTarget(LOCAL(c.vInteger));
    V value = m.FProcStack[--m.FStackTop].Deref();
    dst = std::move(value);
}

static void opStoreInput(M& m, C& c) {
    V value = SLOT(m.FInputBase + m.FInputOffset).Deref();
    LOCAL(c.vInteger) = std::move(value);
    ++m.FInputOffset;
}

static void opStoreVarInteger(M& m, C& c) {
    V& dst = LOCAL(c.vInteger);
    if (c.vByte) dst.SetUInt64(c.valueUInt64);
    else dst.SetInt64(c.valueInt64);
}
static void opStoreVarRefInteger(M& m, C& c) {
    V& dst = RefTarget(LOCAL(c.vInteger));
    if (c.vByte) dst.SetUInt64(c.valueUInt64);
    else dst.SetInt64(c.valueInt64);
}
static void opStoreVarDouble(M& m, C& c) { LOCAL(c.vInteger).SetDouble(c.vDouble); }
static void opStoreVarRefDouble(M& m, C& c) { RefTarget(LOCAL(c.vInteger)).SetDouble(c.vDouble); }
static void opStoreVarString(M& m, C& c) { LOCAL(c.vInteger).SetString(c.FPackedText); }
static void opStoreVarRefString(M& m, C& c) { RefTarget(LOCAL(c.vInteger)).SetString(c.FPackedText); }

static const V& ConstantOf(const C& c) {
    if (c.vByte >= kScriptConstantCount) throw EsxRuntimeError(QStringLiteral("Invalid constant number %1").arg(c.vByte));
    return ScriptConstant(c.vByte);
}
static void opStoreVarConst(M& m, C& c) { LOCAL(c.vInteger) = ConstantOf(c); }
static void opStoreVarRefConst(M& m, C& c) { RefTarget(LOCAL(c.vInteger)) = ConstantOf(c); }

static void opCopyVar(M& m, C& c) {
    V value = LOCAL(c.vInteger).Deref();
    LOCAL(c.vInteger2) = std::move(value);
}
static void opCopyVarRef(M& m, C& c) {
    V value = LOCAL(c.vInteger).Deref();
    RefTarget(LOCAL(c.vInteger2)) = std::move(value);
}
static void opCopyGlobalVar(M& m, C& c) {
    V value = GLOBAL(c.vInteger).Deref();
    GLOBAL(c.vInteger2) = std::move(value);
}

// Indexed forms: the index values lie above the value (stores) or alone (reads).
static void opPushIdxVar(M& m, C& c) {
    const int n = c.vByte;
    PopN(m, n);
    V element = TsxMachineOps::GetArrayElement(m, LOCAL(c.vInteger).Deref(), 1, n, TOP);
    m.Push() = std::move(element);
}
static void opPushGlobalIdxVar(M& m, C& c) {
    const int n = c.vByte;
    PopN(m, n);
    V element = TsxMachineOps::GetArrayElement(m, GLOBAL(c.vInteger).Deref(), 1, n, TOP);
    m.Push() = std::move(element);
}
static void opStoreIdxVar(M& m, C& c) {
    const int n = c.vByte;
    PopN(m, n + 1);
    V value = m.FProcStack[TOP].Deref();
    TsxMachineOps::SetArrayElement(m, LOCAL(c.vInteger).Deref(), 1, n, TOP, value);
}
static void opStoreGlobalIdxVar(M& m, C& c) {
    const int n = c.vByte;
    PopN(m, n + 1);
    V value = m.FProcStack[TOP].Deref();
    TsxMachineOps::SetArrayElement(m, GLOBAL(c.vInteger).Deref(), 1, n, TOP, value);
}

// ---------------------------------------------------------------- comparisons

template <class IntCmp, class DblCmp, class StrCmp>
static inline void Compare(M& m, IntCmp intCmp, DblCmp dblCmp, StrCmp strCmp, bool (*general)(const V&, const V&)) {
    Operands o = Binary(m);
    bool r;
    if (IsInt(o.a) && IsInt(o.b)) r = intCmp(IntOf(o.a), IntOf(o.b));
    else if (o.a.VType() == varDouble && o.b.VType() == varDouble) r = dblCmp(o.a.RawDouble(), o.b.RawDouble());
    else if (o.a.VType() == varUString && o.b.VType() == varUString) r = strCmp(QString::compare(o.a.RawString(), o.b.RawString(), Qt::CaseSensitive));
    else r = general(o.a, o.b);
    o.slotA.SetBoolean(r);
    --m.FStackTop;
}

static bool GeneralNE(const V& a, const V& b) { return !Equal(a, b); }
static bool GeneralEQ(const V& a, const V& b) { return Equal(a, b); }

static void opOperEqual(M& m, C&) {
    Compare(m, [](auto x, auto y) { return x == y; }, [](double x, double y) { return x == y; },
            [](int r) { return r == 0; }, GeneralEQ);
}
static void opOperNE(M& m, C&) {
    Compare(m, [](auto x, auto y) { return x != y; }, [](double x, double y) { return !(x == y); },
            [](int r) { return r != 0; }, GeneralNE);
}
static void opOperGreater(M& m, C&) {
    Compare(m, [](auto x, auto y) { return x > y; }, [](double x, double y) { return x > y; },
            [](int r) { return r > 0; }, VarGreater);
}
static void opOperGE(M& m, C&) {
    Compare(m, [](auto x, auto y) { return x >= y; }, [](double x, double y) { return x >= y; },
            [](int r) { return r >= 0; }, VarGreaterEqual);
}
static void opOperLess(M& m, C&) {
    Compare(m, [](auto x, auto y) { return x < y; }, [](double x, double y) { return x < y; },
            [](int r) { return r < 0; }, VarLess);
}
static void opOperLE(M& m, C&) {
    Compare(m, [](auto x, auto y) { return x <= y; }, [](double x, double y) { return x <= y; },
            [](int r) { return r <= 0; }, VarLessEqual);
}

// ---------------------------------------------------------------- arithmetic

static inline bool BothNarrow(const V& a, const V& b) { return a.VType() == varInteger && b.VType() == varInteger; }

// Integer and double operands take the fast path; an integer overflow, a
// result that is not finite and every other kind go to the variant operator.
template <class IntOp, class DblOp>
static inline void Arithmetic(M& m, IntOp intOp, DblOp dblOp, V (*general)(const V&, const V&)) {
    Operands o = Binary(m);
    if (IsInt(o.a) && IsInt(o.b)) {
        std::int64_t r;
        if (!intOp(IntOf(o.a), IntOf(o.b), &r)) {
            SetIntResult(o.slotA, r, BothNarrow(o.a, o.b));
            --m.FStackTop;
            return;
        }
    } else if (o.a.VType() == varDouble && o.b.VType() == varDouble) {
        const double r = dblOp(o.a.RawDouble(), o.b.RawDouble());
        if (std::isfinite(r)) {
            o.slotA.SetDouble(r);
            --m.FStackTop;
            return;
        }
    } else if (general == VarAdd && o.a.VType() == varUString && o.b.VType() == varUString) {
        QString r = o.a.RawString() + o.b.RawString();
        o.slotA.SetString(r);
        --m.FStackTop;
        return;
    }
    V r = general(o.a, o.b);
    o.slotA = std::move(r);
    --m.FStackTop;
}

static void opOperAdd(M& m, C&) {
    Arithmetic(m, [](std::int64_t x, std::int64_t y, std::int64_t* r) { return __builtin_add_overflow(x, y, r); },
               [](double x, double y) { return x + y; }, VarAdd);
}

static void opOperSub(M& m, C&) {
    Arithmetic(m, [](std::int64_t x, std::int64_t y, std::int64_t* r) { return __builtin_sub_overflow(x, y, r); },
               [](double x, double y) { return x - y; }, VarSub);
}

static void opOperMul(M& m, C&) {
    Arithmetic(m, [](std::int64_t x, std::int64_t y, std::int64_t* r) { return __builtin_mul_overflow(x, y, r); },
               [](double x, double y) { return x * y; }, VarMul);
}

static void opOperSlash(M& m, C&) {
    Operands o = Binary(m);
    const bool numeric = (IsInt(o.a) || o.a.VType() == varDouble) && (IsInt(o.b) || o.b.VType() == varDouble);
    if (numeric) {
        const double x = IsInt(o.a) ? static_cast<double>(IntOf(o.a)) : o.a.RawDouble();
        const double y = IsInt(o.b) ? static_cast<double>(IntOf(o.b)) : o.b.RawDouble();
        if (y != 0) {
            const double r = x / y;
            if (std::isfinite(r)) {
                o.slotA.SetDouble(r);
                --m.FStackTop;
                return;
            }
        }
    }
    V r = VarDivide(o.a, o.b);
    o.slotA = std::move(r);
    --m.FStackTop;
}

static void opOperConcat(M& m, C&) {
    Operands o = Binary(m);
    QString r = (o.a.VType() == varUString ? o.a.RawString() : ScriptValueToString(o.a)) +
                (o.b.VType() == varUString ? o.b.RawString() : ScriptValueToString(o.b));
    o.slotA.SetString(r);
    --m.FStackTop;
}

template <class Op> static inline void IntegerOperator(M& m, Op op) {
    Operands o = Binary(m);
    const std::int64_t x = IntegerOperand(o.a);
    const std::int64_t y = IntegerOperand(o.b);
    const std::int64_t r = op(x, y);
    SetWordResult(o.slotA, r);
    --m.FStackTop;
}

static void opOperOr(M& m, C&) { IntegerOperator(m, [](std::int64_t x, std::int64_t y) { return x | y; }); }
static void opOperXor(M& m, C&) { IntegerOperator(m, [](std::int64_t x, std::int64_t y) { return x ^ y; }); }
static void opOperAnd(M& m, C&) { IntegerOperator(m, [](std::int64_t x, std::int64_t y) { return x & y; }); }

static void opOperDiv(M& m, C&) {
    IntegerOperator(m, [](std::int64_t x, std::int64_t y) {
        if (y == 0) throw EDivByZero();
        if (x == std::numeric_limits<std::int64_t>::min() && y == -1) throw EIntOverflow();
        return x / y;
    });
}

static void opOperMod(M& m, C&) {
    IntegerOperator(m, [](std::int64_t x, std::int64_t y) -> std::int64_t {
        if (y == 0) throw EDivByZero();
        if (y == -1) return 0;
        return x % y;
    });
}

// Shifts keep the platform's 32-bit results: the 64-bit value shifted, then
// its low 32 bits.
static void opOperShl(M& m, C&) {
    Operands o = Binary(m);
    const std::uint64_t x = static_cast<std::uint64_t>(IntegerOperand(o.a));
    const int y = static_cast<int>(IntegerOperand(o.b) & 63);
    o.slotA.SetInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(x << y)));
    --m.FStackTop;
}

static void opOperShr(M& m, C&) {
    Operands o = Binary(m);
    const std::uint64_t x = static_cast<std::uint64_t>(IntegerOperand(o.a));
    const int y = static_cast<int>(IntegerOperand(o.b) & 63);
    o.slotA.SetInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(x >> y)));
    --m.FStackTop;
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

static void opOperExp(M& m, C&) {
    Operands o = Binary(m);
    const double r = Power(o.a.AsDouble(), o.b.AsDouble());
    o.slotA.SetDouble(r);
    --m.FStackTop;
}

static void opOperNeg(M& m, C&) {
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
}

static void opOperNot(M& m, C&) {
    if (TOP < 1) M::StackUnderflow();
    V& slot = m.FProcStack[TOP - 1];
    const V& a = slot.Deref();
    bool r;
    if (a.VType() == varBoolean) r = !a.RawBool();
    else if (IsInt(a)) r = IntOf(a) == 0;
    else r = RoundHalfEven(a.AsDouble()) == 0;
    slot.SetBoolean(r);
}

// ---------------------------------------------------------------- jumps and tests

static void opJump(M& m, C& c) { m.FNextInstruction = static_cast<C*>(c.vPointer); }

static void opJumpIfFalse(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    const bool b = VariantTrue(m.FProcStack[TOP - 1]);
    --m.FStackTop;
    if (!b) m.FNextInstruction = static_cast<C*>(c.vPointer);
}

static void opJumpIfTrue(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    const bool b = VariantTrue(m.FProcStack[TOP - 1]);
    --m.FStackTop;
    if (b) m.FNextInstruction = static_cast<C*>(c.vPointer);
}

static void opTestIfFalse(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    if (!VariantTrue(m.FProcStack[TOP - 1])) m.FNextInstruction = static_cast<C*>(c.vPointer);
}

static void opTestIfTrue(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    if (VariantTrue(m.FProcStack[TOP - 1])) m.FNextInstruction = static_cast<C*>(c.vPointer);
}

static inline void TestJump(M& m, C& c, bool equal) {
    if (equal == (c.vByte != 0)) m.FNextInstruction = static_cast<C*>(c.vPointer);
}

static void opVarTest(M& m, C& c) {
    if (TOP < 1) M::StackUnderflow();
    const bool e = Equal(LOCAL(c.vInteger2).Deref(), m.FProcStack[TOP - 1].Deref());
    --m.FStackTop;
    TestJump(m, c, e);
}

static void opVarTestInteger(M& m, C& c) {
    const V& v = LOCAL(c.vInteger2).Deref();
    const bool e = IsInt(v) ? IntOf(v) == c.vInteger3 : Equal(v, V(c.vInteger3));
    TestJump(m, c, e);
}

static void opVarTestDouble(M& m, C& c) {
    const V& v = LOCAL(c.vInteger1).Deref();
    const bool e = v.VType() == varDouble ? v.RawDouble() == c.vDouble : Equal(v, V(c.vDouble));
    TestJump(m, c, e);
}

static void opVarTestString(M& m, C& c) {
    const V& v = LOCAL(c.vInteger2).Deref();
    const bool e = v.VType() == varUString ? v.RawString() == c.FPackedText : Equal(v, V(c.FPackedText));
    TestJump(m, c, e);
}

static void opVarTestVar(M& m, C& c) {
    const bool e = Equal(LOCAL(c.vInteger2).Deref(), LOCAL(c.vInteger3).Deref());
    TestJump(m, c, e);
}

// ---------------------------------------------------------------- calls

static void opCall(M& m, C& c) {
    C* target = static_cast<C*>(c.vPointer);
    if (!target || target->OpCode != inPrepare)
        throw EsxRuntimeError(QStringLiteral("Invalid subroutine call. Entry point should be a \"Prepare\" instruction"));
    const int argc = c.vByte;
    if (argc > TOP) M::StackUnderflow();
    m.FCurrentInstruction = target;
    m.FOutputBase = TOP + target->vInteger;
    m.RunInstructions(argc);
    PopN(m, argc);
}

static void opRet(M& m, C&) { m.FNextInstruction = nullptr; }

static void opExecFun(M& m, C&) {
    m.RuntimeError(QStringLiteral("Use methods instead of obsolete user functions"));
    throw EsxRuntimeError(QStringLiteral("Use methods instead of obsolete user functions"));
}

// Takes the object of a host call from the stack.
static void TakeObject(M& m, C& c) {
    if (c.vPointer) {
        // A default instance bound from the registry, not a number a
        // script produced.
        m.FCurrentObject = static_cast<TObject*>(c.vPointer);
        return;
    }
    PopN(m, 1);
    m.FCurrentOleObject = m.FProcStack[TOP];
    const V& v = m.FProcStack[TOP].Deref();
    // Automation objects are not numbers; everything else must be nil or a
    // live object.
    if (v.VType() == varDispatch || v.VType() == varUnknown) m.FCurrentObject = nullptr;
    else m.FCurrentObject = ScriptValueToObject(v);
}

static inline void CallHost(M& m, C& c) {
    if (!c.vProc.Assigned()) throw EsxRuntimeError(QStringLiteral("Method '%1' was not defined").arg(c.vString));
    c.vProc(m);
}

static void opCallProc(M& m, C& c) {
    m.FCurrentOutputArgIndex = m.FOutputBase = TOP;
    PopN(m, c.vInteger1);
    m.FCurrentArrayIndexBase = TOP;
    if (c.vByte == 255) {
        TakeObject(m, c);
        PopN(m, 1);
        m.FCurrentInputArgBase = TOP;
    } else {
        PopN(m, c.vByte);
        m.FCurrentInputArgBase = TOP;
        TakeObject(m, c);
    }
    m.FCurrentClass = nullptr;
    CallHost(m, c);
}

static void opCallClassProc(M& m, C& c) {
    m.FCurrentOutputArgIndex = m.FOutputBase = TOP;
    PopN(m, c.vInteger1);
    m.FCurrentArrayIndexBase = TOP;
    m.FCurrentObject = nullptr;
    m.FCurrentOleObject.Clear();
    m.FCurrentOleObject.SetNull();
    m.FCurrentClass = static_cast<TsxClass*>(c.vPointer);
    PopN(m, c.vByte);
    m.FCurrentInputArgBase = TOP;
    CallHost(m, c);
}

static void opBreakPoint(M& m, C& c) {
    if (c.vProc.Assigned()) c.vProc(m);
}

static void opAbort(M&, C&) { throw EAbort(); }

static void opWithObject(M& m, C& c) {
    TObject* obj = ScriptValueToObject(LOCAL(c.vInteger).Deref());
    if (!obj) throw EsxRuntimeError(QStringLiteral("Object of with statement is nil"));
    if (c.Next) c.Next->vPointer = obj;
}

// Class values are the registry's class entries, held as their identity.
static void opPushClass(M& m, C& c) {
    if (!c.vPointer && m.Scripter()) c.vPointer = m.Scripter()->ClassByName(c.vString);
    if (!c.vPointer) {
        ReportWithPosition(m, c, QStringLiteral("Invalid class reference '%1'"), c.vString);
    }
    m.Push().SetInt64(reinterpret_cast<std::intptr_t>(c.vPointer));
}

static void opCastClass(M& m, C& c) {
    if (!c.vPointer && m.Scripter()) c.vPointer = m.Scripter()->ClassByName(c.vString);
    auto* cls = static_cast<TsxClass*>(c.vPointer);
    if (!cls) ReportWithPosition(m, c, QStringLiteral("Invalid type cast. Class '%1' is not valid"), c.vString);
    if (TOP < 1) M::StackUnderflow();
    TObject* obj = ScriptValueToObject(m.FProcStack[TOP - 1].Deref());
    if (!obj) ReportWithPosition(m, c, QStringLiteral("Invalid object to type cast (nil)"), QString());
    if (!cls->ClassRef() || !obj->InheritsFrom(cls->ClassRef()))
        ReportWithPosition(m, c, QStringLiteral("Object is not of expected class '%1'"), c.vString);
}

static void opOperIs(M& m, C&) {
    Operands o = Binary(m);
    TObject* obj = ScriptValueToObject(o.a);
    TsxClass* cls = TsxMachineOps::ClassOfValue(m, o.b);
    const bool r = obj && cls && cls->ClassRef() && obj->InheritsFrom(cls->ClassRef());
    o.slotA.SetBoolean(r);
    --m.FStackTop;
}

// ---------------------------------------------------------------- protected blocks

// A protected part or handler block runs while the current record lies in
// its range of indices: it ends when it reaches the next block, when the
// routine ends (exit, halt) and when a jump leaves it (break, continue),
// which then goes on at its target once the block has been left.
struct BlockRange {
    int First, Limit; // [First, Limit)
};
static BlockRange RangeOf(M& m, C* first, C* limit) {
    const int end = m.InstructionCount();
    return {first ? first->FIndex : end, limit ? limit->FIndex : end};
}

static void opTryFinally(M& m, C& c) {
    C* finallyStart = static_cast<C*>(c.vPointer);
    C* blockEnd = static_cast<C*>(c.vPointer2);
    const BlockRange protectedPart{c.FIndex + 1, RangeOf(m, finallyStart, blockEnd).First};
    const BlockRange finallyBlock = RangeOf(m, finallyStart, blockEnd);
    const int savedTop = TOP;
    m.FCurrentInstruction = m.FNextInstruction;
    m.FStopInstruction = finallyStart;
    auto runFinally = [&]() {
        m.FNextInstruction = finallyStart;
        m.FCurrentInstruction = finallyStart;
        m.FStopInstruction = blockEnd;
        TsxMachineOps::RunBlock(m, finallyBlock.First, finallyBlock.Limit);
        m.FStopInstruction = nullptr;
    };
    try {
        TsxMachineOps::RunBlock(m, protectedPart.First, protectedPart.Limit);
        m.FStopInstruction = nullptr;
    } catch (const Exception& error) {
        C* failing = m.FCurrentInstruction;
        m.FStopInstruction = nullptr;
        m.RecordLastError(error);
        m.FStackTop = savedTop;
        runFinally();
        // The error goes on from the record that raised it.
        m.FCurrentInstruction = failing;
        throw;
    }
    m.ClearLastError();
    C* left = m.FCurrentInstruction; // the finally block, none, or a jump's target
    runFinally();
    C* afterFinally = m.FCurrentInstruction;
    if (!left || !afterFinally) m.FNextInstruction = nullptr;
    else if (afterFinally != blockEnd) m.FNextInstruction = afterFinally; // the finally block jumped out
    else m.FNextInstruction = left == finallyStart ? blockEnd : left;
}

static void opTryExcept(M& m, C& c) {
    C* exceptStart = static_cast<C*>(c.vPointer);
    C* blockEnd = static_cast<C*>(c.vPointer2);
    const BlockRange exceptBlock = RangeOf(m, exceptStart, blockEnd);
    const BlockRange protectedPart{c.FIndex + 1, exceptBlock.First};
    const int savedTop = TOP;
    ++m.FInTryExcept;
    m.FCurrentInstruction = m.FNextInstruction;
    m.FStopInstruction = exceptStart;
    auto handle = [&](const Exception& error) {
        --m.FInTryExcept;
        m.RecordLastError(error);
        m.FStackTop = savedTop;
        m.FNextInstruction = exceptStart;
        m.FCurrentInstruction = exceptStart;
        m.FStopInstruction = blockEnd;
        TsxMachineOps::RunBlock(m, exceptBlock.First, exceptBlock.Limit);
        m.FStopInstruction = nullptr;
        m.FNextInstruction = m.FCurrentInstruction;
    };
    while (C* cur = m.FCurrentInstruction) {
        if (cur->FIndex < protectedPart.First || cur->FIndex >= protectedPart.Limit) break;
        try {
            m.FNextInstruction = cur->Next;
            cur->Compute(m, *cur);
            if (m.FStepChecks) m.RunOneStep();
            m.FCurrentInstruction = m.FNextInstruction;
        } catch (const Exception& error) {
            handle(error);
            return;
        } catch (const std::bad_alloc&) {
            handle(EOutOfMemory());
            return;
        }
    }
    m.FStopInstruction = nullptr;
    --m.FInTryExcept;
    C* left = m.FCurrentInstruction;
    m.FNextInstruction = !left ? nullptr : (left == exceptStart ? blockEnd : left);
}

};

namespace {

// ---------------------------------------------------------------- the table

using H = TsxMachineOps::Handlers;

const TComputeProc kHandlers[kInstructionCount] = {
    H::opPrepare, H::opPushInteger, H::opPushDouble, H::opPushString, H::opPushConst, H::opPushOutput, H::opPushClass,
    H::opDuplicate, H::opDuplicate2, H::opDrop, H::opSwap2, H::opOperNE, H::opOperGE, H::opOperLE, H::opOperEqual,
    H::opOperGreater, H::opOperLess, H::opOperAdd, H::opOperConcat, H::opOperSub, H::opOperOr, H::opOperXor, H::opOperMul,
    H::opOperSlash, H::opOperDiv, H::opOperMod, H::opOperAnd, H::opOperShl, H::opOperShr, H::opOperExp, H::opOperIs,
    H::opOperNeg, H::opOperNot, H::opJumpIfFalse, H::opJumpIfTrue, H::opJump, H::opStoreVar, H::opStoreVarRef,
    H::opStoreIdxVar, H::opStoreIdxVar, H::opStoreVarInteger, H::opStoreVarRefInteger, H::opStoreVarDouble,
    H::opStoreVarRefDouble, H::opStoreVarString, H::opStoreVarRefString, H::opStoreVarConst, H::opStoreVarRefConst,
    H::opCopyVar, H::opCopyVarRef, H::opStoreInput, H::opPushVar, H::opPushIdxVar, H::opPushVarByRef, H::opVarTest,
    H::opVarTestInteger, H::opVarTestDouble, H::opVarTestString, H::opVarTestVar, H::opStoreGlobalVar,
    H::opStoreGlobalIdxVar, H::opPushGlobalVar, H::opPushGlobalIdxVar, H::opPushGlobalVarByRef, H::opCall, H::opRet,
    H::opExecFun, H::opCallProc, H::opTryFinally, H::opTryExcept, H::opCallClassProc, H::opBreakPoint, H::opAbort,
    H::opArrayOf, H::opCastClass, H::opWithObject, H::opGlobalPrepare, H::opTestIfFalse, H::opTestIfTrue,
    H::opSaveStackValue, H::opLoadStackValue, H::opInitArray, H::opCopyGlobalVar,
};

void opInvalid(M&, C& c) { throw EsxRuntimeError(QStringLiteral("Invalid opcode %1").arg(static_cast<int>(c.OpCode))); }

} // namespace

#undef TOP
#undef SLOT
#undef LOCAL
#undef GLOBAL

TComputeProc TsxMachineOps::Handler(int opcode) {
    if (opcode < 0 || opcode >= kInstructionCount) return opInvalid;
    return kHandlers[opcode];
}

void TsxMachineOps::RunBlock(M& m, int first, int limit) {
    while (C* cur = m.FCurrentInstruction) {
        if (cur->FIndex < first || cur->FIndex >= limit) break;
        m.FNextInstruction = cur->Next;
        cur->Compute(m, *cur);
        if (m.FStepChecks) m.RunOneStep();
        m.FCurrentInstruction = m.FNextInstruction;
    }
}


} // namespace kv
