/*
 * Carries out arithmetic, negation, complement and comparison on Variant values, following
 * references before looking at kinds. Binary operations enter through Binary, which settles common
 * pairs of equal kinds at once and hands the rest to Arith; there Null and text joining are
 * decided first, then both operands are read into TNum and computed as date, float, currency or
 * integer. Comparisons take the same shape through VarCompareValue and Compare, with Ordered
 * adding the rule for Null. The fast paths must give the same kind and value as the general path
 * they skip. Nothing is kept between calls, and failures leave as exceptions.
 */
#include "platform/rtl/variant_ops.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/numbers.h"

#include <cmath>
#include <limits>

namespace kv {

namespace {

using Int128 = __int128;

// The limits are held as 128-bit signed values so that one comparison type covers both the lowest
// Int64 and the highest UInt64. Mixing the 64-bit types directly would convert negative values to
// large unsigned ones.
constexpr Int128 kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr Int128 kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr Int128 kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr Int128 kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr Int128 kUInt64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kCurrencyScale = 10000;

enum class TArithOp { Add, Sub, Mul, Div };

// How an operand takes part in arithmetic once its kind has been read.
enum class TNumClass { Int, Float, Curr, Date };

struct TNum {
    TNumClass Class = TNumClass::Int;
    bool Wide = false;     // a 64-bit operand: an integer result is at least Int64
    bool Unsigned = false; // a UInt64 operand: an integer result may be UInt64
    Int128 I = 0;          // Int: the value; Curr: the value times 10000
    double D = 0;          // Float, Date

    // Currency is scaled back here, so 15000 gives 1.5. Integers beyond 2^53 may be rounded, which
    // is why comparisons use AsLongDouble instead.
    double AsDouble() const {
        switch (Class) {
        case TNumClass::Int: return static_cast<double>(I);
        case TNumClass::Curr: return static_cast<double>(I) / kCurrencyScale;
        default: return D;
        }
    }
    // Exact for every integer and double; currency only loses its last bits.
    long double AsLongDouble() const {
        switch (Class) {
        case TNumClass::Int: return static_cast<long double>(I);
        case TNumClass::Curr: return static_cast<long double>(I) / kCurrencyScale;
        default: return D;
        }
    }
};

TNum IntNum(Int128 v, bool wide, bool isUnsigned = false) {
    TNum n;
    n.I = v;
    n.Wide = wide;
    n.Unsigned = isUnsigned;
    return n;
}

TNum FloatNum(double v, TNumClass c = TNumClass::Float) {
    TNum n;
    n.Class = c;
    n.D = v;
    return n;
}

bool IsText(TVarType t) {
    return t == varUString || t == varOleStr || t == varString;
}
bool IsInterface(TVarType t) {
    return t == varDispatch || t == varUnknown;
}
bool Fits32(Int128 v) {
    return v >= kInt32Min && v <= kInt32Max;
}

// The value must be of a text kind, since the raw accessors read the payload as a text body
// without checking. Through the const reference the const RawString is chosen, so reading does not
// give the value a body of its own.
QString TextOf(const Variant& v) {
    return v.VType() == varString ? QString::fromLatin1(v.RawAnsiString()) : v.RawString();
}

[[noreturn]] void RaiseInvalidOp() {
    throw EVariantInvalidOpError();
}

// A text as a number: an integer text counts as a 32-bit operand when its
// value fits, otherwise as a 64-bit one; next a float text; next, beside a
// date, a date text. Anything else is the cast error.
TNum ReadText(const Variant& v, bool beside_date) {
    const QString s = TextOf(v);
    std::int64_t i;
    if (TryStrToInt64(s, i)) return IntNum(i, !Fits32(i));
    double d;
    if (TryStrToFloat(s, d)) return FloatNum(d);
    if (beside_date && TryStrToDateTime(s, d)) return FloatNum(d, TNumClass::Date);
    RaiseVariantTypeCast(v.VType(), beside_date ? varDate : varDouble);
}

// Reads a dereferenced operand that is neither Null nor taking part in a
// text operation.
TNum ReadNumber(const Variant& v, bool beside_date) {
    switch (v.VType()) {
    case varEmpty: return IntNum(0, false);
    // True counts as -1, the value with all bits set, so True + 1 is 0.
    case varBoolean: return IntNum(v.RawBool() ? -1 : 0, false);
    case varSmallint:
    case varInteger:
    case varShortInt: return IntNum(v.RawInt(), false);
    // The cast to unsigned keeps the upper half of the LongWord range positive: 4294967295 lies in
    // the payload as the bits of -1 and would be read as -1 without it. These operands are not
    // wide, so the difference of two LongWords can be an Integer again.
    case varByte:
    case varWord:
    case varLongWord: return IntNum(static_cast<std::uint32_t>(v.RawInt()), false);
    case varInt64: return IntNum(v.RawInt64(), true);
    case varUInt64: return IntNum(v.RawUInt64(), true, true);
    case varSingle: return FloatNum(v.RawSingle());
    case varDouble: return FloatNum(v.RawDouble());
    case varDate: return FloatNum(v.RawDouble(), TNumClass::Date);
    case varCurrency: {
        TNum n = IntNum(v.RawInt64(), true);
        n.Class = TNumClass::Curr;
        return n;
    }
    case varUString:
    case varOleStr:
    case varString: return ReadText(v, beside_date);
    default:
        // Array kinds carry a flag bit and so match no case above. They raise the invalid
        // operation error, while other unreadable kinds, such as interfaces, raise the cast error.
        if (v.IsArray()) RaiseInvalidOp();
        RaiseVariantTypeCast(v.VType(), varDouble);
    }
}

// An integer result: Integer when every operand was 32 bits or narrower and
// the value fits, then Int64, then UInt64 when an operand was one, then a
// double.
Variant IntResult(Int128 r, bool wide, bool isUnsigned) {
    // With narrow operands 2147483647 + 1 misses this test and becomes an Int64. A wide operand
    // skips it even for small results, so Int64 1 + Integer 1 is Int64 2.
    if (!wide && Fits32(r)) return Variant(static_cast<std::int32_t>(r));
    if (r >= kInt64Min && r <= kInt64Max) return Variant::FromInt64(static_cast<std::int64_t>(r));
    // Reached only above the Int64 range, so UInt64 5 + 5 has already left as Int64 10. The
    // highest UInt64 plus 1 fails here too and ends as a double.
    if (isUnsigned && r >= 0 && r <= kUInt64Max) return Variant::FromUInt64(static_cast<std::uint64_t>(r));
    return Variant(static_cast<double>(r));
}

// Floating-point errors are decided here, not by hardware traps: an invalid
// result (NaN from ordered operands) and an overflow to infinity raise;
// underflow and lost precision pass silently.
double CheckFloat(double r, double a, double b) {
    // The operands are tested as well, so a NaN or an infinity that was passed in travels on:
    // infinity minus infinity raises EInvalidOp, but infinity plus 1 stays infinity.
    if (std::isnan(r) && !std::isnan(a) && !std::isnan(b)) throw EInvalidOp();
    if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) throw EOverflow();
    return r;
}

[[noreturn]] void RaiseZeroDivide() {
    throw EZeroDivide();
}

double FloatArith(TArithOp op, double a, double b) {
    switch (op) {
    case TArithOp::Add: return CheckFloat(a + b, a, b);
    case TArithOp::Sub: return CheckFloat(a - b, a, b);
    case TArithOp::Mul: return CheckFloat(a * b, a, b);
    case TArithOp::Div:
        // Zero divisors are sorted out before dividing: 0 / 0 is an invalid operation and 5 / 0 a
        // zero divide. An infinite dividend falls through and gives an infinity, and a NaN
        // dividend stays NaN.
        if (b == 0 && !std::isnan(a)) {
            if (a == 0) throw EInvalidOp();
            if (std::isfinite(a)) RaiseZeroDivide();
        }
        return CheckFloat(a / b, a, b);
    }
    return 0;
}

// n / d rounded to the nearest integer, halves to the even neighbour.
Int128 DivRoundHalfEven(Int128 n, Int128 d) {
    Int128 q = n / d;
    Int128 r = n % d;
    Int128 twice = (r < 0 ? -r : r) * 2;
    Int128 ad = d < 0 ? -d : d;
    // The quotient was cut towards zero, so rounding moves it one step away from zero. 25 / 10
    // leaves 2 with an exact half and stays 2; 35 / 10 leaves 3, which is odd, and becomes 4. The
    // step's sign comes from n and d because q may be 0, as in -7 / 10, which becomes -1.
    if (twice > ad || (twice == ad && (q & 1) != 0)) q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

Variant CurrencyResult(Int128 scaled) {
    // The limit applies to the scaled value, so amounts beyond about 922337203685477.58 raise
    // instead of wrapping in the cast below.
    if (scaled < kInt64Min || scaled > kInt64Max) throw EOverflow();
    return Variant::FromCurrencyScaled(static_cast<std::int64_t>(scaled));
}

// Currency with currency or an integer: exact arithmetic on the scaled values.
Variant CurrencyArith(TArithOp op, const TNum& x, const TNum& y) {
    // An integer operand is brought to the currency scale first, so 2 becomes 20000 and both sides
    // count in the same unit. Callers must have ruled out Float and Date, whose value is not in I.
    const Int128 a = x.Class == TNumClass::Curr ? x.I : x.I * kCurrencyScale;
    const Int128 b = y.Class == TNumClass::Curr ? y.I : y.I * kCurrencyScale;
    switch (op) {
    case TArithOp::Add: return CurrencyResult(a + b);
    case TArithOp::Sub: return CurrencyResult(a - b);
    case TArithOp::Mul: {
        Int128 p;
        // Two currency values cannot overflow 128 bits, but a large integer scaled by 10000 times
        // a large currency value can, so the product is checked before it is rounded.
        if (__builtin_mul_overflow(a, b, &p)) throw EOverflow();
        // The product carries the scale twice and one is divided out: 1.5 * 2 is 15000 * 20000 =
        // 300000000, then 30000, which is 3.
        return CurrencyResult(DivRoundHalfEven(p, kCurrencyScale));
    }
    case TArithOp::Div:
        if (b == 0) {
            if (a == 0) throw EInvalidOp();
            RaiseZeroDivide();
        }
        // Dividing would cancel the scale, so the dividend is scaled once more: 1 / 3 is 100000000
        // / 30000, rounded to 3333, which is 0.3333.
        return CurrencyResult(DivRoundHalfEven(a * kCurrencyScale, b));
    }
    return Variant();
}

Variant IntArith(TArithOp op, const TNum& x, const TNum& y) {
    const bool wide = x.Wide || y.Wide;
    const bool isUnsigned = x.Unsigned || y.Unsigned;
    switch (op) {
    case TArithOp::Add: return IntResult(x.I + y.I, wide, isUnsigned);
    case TArithOp::Sub: return IntResult(x.I - y.I, wide, isUnsigned);
    case TArithOp::Mul: {
        Int128 p;
        // Sums and differences of 64-bit values fit in 128 bits, but the product of two UInt64
        // values can pass 2^127. Such a product is computed as a double.
        if (__builtin_mul_overflow(x.I, y.I, &p))
            return Variant(static_cast<double>(x.I) * static_cast<double>(y.I));
        return IntResult(p, wide, isUnsigned);
    }
    // Division gives a double even when it comes out whole: 6 / 3 is the Double 2. A zero divisor
    // raises in FloatArith.
    case TArithOp::Div: return Variant(FloatArith(op, x.AsDouble(), y.AsDouble()));
    }
    return Variant();
}

Variant Concatenate(const Variant& a, const Variant& b) {
    // Empty adds nothing, so the other operand is returned with its own text kind. Two texts keep
    // their kind only when both are 8-bit or both are OLE strings; other pairs become a UString.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    if (a.VType() == varString && b.VType() == varString)
        return Variant::FromAnsiString(a.RawAnsiString() + b.RawAnsiString());
    if (a.VType() == varOleStr && b.VType() == varOleStr)
        return Variant::FromOleStr(a.RawString() + b.RawString());
    return Variant(TextOf(a) + TextOf(b));
}

// The general case, on dereferenced operands.
Variant Arith(TArithOp op, const Variant& a, const Variant& b) {
    // Null is settled before any operand is read, so Null with an unreadable text, an array or a
    // zero divisor gives Null and raises nothing.
    if (a.IsNull() || b.IsNull()) return Variant::Null();
    const TVarType ka = a.VType(), kb = b.VType();
    // Plus joins only when both sides are text, or one is text and the other Empty: "1" + "2" is
    // "12", but "1" + 2 goes on to the numbers and is 3. The other operators read texts as
    // numbers, so "1" - "2" is -1.
    if (op == TArithOp::Add && (IsText(ka) || IsText(kb)) && (IsText(ka) || ka == varEmpty) &&
        (IsText(kb) || kb == varEmpty))
        return Concatenate(a, b);

    const bool beside_date = ka == varDate || kb == varDate;
    const TNum x = ReadNumber(a, beside_date);
    const TNum y = ReadNumber(b, beside_date);

    if (x.Class == TNumClass::Date || y.Class == TNumClass::Date) {
        const double r = FloatArith(op, x.AsDouble(), y.AsDouble());
        // Date and number: a date; date minus date: a span of days.
        const bool both = x.Class == TNumClass::Date && y.Class == TNumClass::Date;
        // A date times or divided by something is a plain double, like the span between two dates.
        if (op == TArithOp::Add || (op == TArithOp::Sub && !both)) return Variant::FromDateTime(r);
        return Variant(r);
    }
    if (x.Class == TNumClass::Float || y.Class == TNumClass::Float)
        return Variant(FloatArith(op, x.AsDouble(), y.AsDouble()));
    if (x.Class == TNumClass::Curr || y.Class == TNumClass::Curr) return CurrencyArith(op, x, y);
    return IntArith(op, x, y);
}

// Fast paths for the kinds scripts use most, then the general case.
Variant Binary(TArithOp op, const Variant& a0, const Variant& b0) {
    const Variant& a = a0.Deref();
    const Variant& b = b0.Deref();
    const TVarType ka = a.VType(), kb = b.VType();
    // Sums and products of two 32-bit values fit in 64 bits, so r is exact before its range is
    // tested. Division is left out because it must give a double.
    if (ka == varInteger && kb == varInteger && op != TArithOp::Div) {
        const std::int64_t x = a.RawInt(), y = b.RawInt();
        const std::int64_t r = op == TArithOp::Add ? x + y : op == TArithOp::Sub ? x - y : x * y;
        if (r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<std::int32_t>(r));
        return Variant::FromInt64(r);
    }
    if (ka == varDouble && kb == varDouble) return Variant(FloatArith(op, a.RawDouble(), b.RawDouble()));
    if (ka == varInt64 && kb == varInt64 && op != TArithOp::Div) {
        std::int64_t r;
        const std::int64_t x = a.RawInt64(), y = b.RawInt64();
        const bool overflow = op == TArithOp::Add   ? __builtin_add_overflow(x, y, &r)
                              : op == TArithOp::Sub ? __builtin_sub_overflow(x, y, &r)
                                                    : __builtin_mul_overflow(x, y, &r);
        // On overflow r holds a wrapped value and is not used. Arith repeats the operation in 128
        // bits, and with no UInt64 operand the result becomes a double.
        if (!overflow) return Variant::FromInt64(r);
    }
    if (ka == varUString && kb == varUString && op == TArithOp::Add)
        return Variant(a.RawString() + b.RawString());
    return Arith(op, a, b);
}

// ---------------------------------------------------------------- comparison

template <class T> TVariantRelationship Order(const T& x, const T& y) {
    if (x < y) return TVariantRelationship::vrLessThan;
    if (y < x) return TVariantRelationship::vrGreaterThan;
    if (x == y) return TVariantRelationship::vrEqual;
    // Because of this answer a NaN makes VarEquals and all four ordering functions return false.
    return TVariantRelationship::vrNotEqual; // NaN
}

TVariantRelationship OrderTexts(const QString& x, const QString& y) {
    // Code-unit order, case-sensitive.
    const int c = QString::compare(x, y, Qt::CaseSensitive);
    return c < 0   ? TVariantRelationship::vrLessThan
           : c > 0 ? TVariantRelationship::vrGreaterThan
                   : TVariantRelationship::vrEqual;
}

bool BooleanOf(const Variant& v) {
    if (v.VType() == varBoolean) return v.RawBool();
    if (v.IsEmpty()) return false;
    return v.AsBoolean();
}

TVariantRelationship Compare(const Variant& a, const Variant& b) {
    const TVarType ka = a.VType(), kb = b.VType();
    // Null is compared before arrays and interfaces are examined, so Null against an array is
    // unequal instead of an error.
    if (ka == varNull || kb == varNull)
        return ka == kb ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
    if (ka == varEmpty && kb == varEmpty) return TVariantRelationship::vrEqual;
    // Beside a text Empty counts as the empty text and equals "". Beside a number it is read as 0
    // further down, so it equals 0 as well.
    if ((IsText(ka) || ka == varEmpty) && (IsText(kb) || kb == varEmpty))
        return OrderTexts(ka == varEmpty ? QString() : TextOf(a), kb == varEmpty ? QString() : TextOf(b));
    if (a.IsArray() || b.IsArray()) RaiseInvalidOp();
    if (IsInterface(ka) || IsInterface(kb)) {
        // Interfaces are only ever equal or not: to each other by identity,
        // to Empty when nil.
        const IInterface* x = IsInterface(ka) ? a.RawInterface() : nullptr;
        const IInterface* y = IsInterface(kb) ? b.RawInterface() : nullptr;
        // An interface beside any other kind, a number or text for example, raises; Empty stands
        // for a null pointer here.
        if ((IsInterface(ka) || ka == varEmpty) && (IsInterface(kb) || kb == varEmpty))
            return x == y ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
        RaiseInvalidOp();
    }
    if (ka == varBoolean || kb == varBoolean) {
        const TVarType other = ka == varBoolean ? kb : ka;
        // Among these kinds True is 1 and orders above False. Beside a number the code falls
        // through to ReadNumber, where True is -1: it equals -1, not 1, and is less than 0.
        if (other == varBoolean || other == varEmpty || IsText(other))
            return Order(static_cast<int>(BooleanOf(a)), static_cast<int>(BooleanOf(b)));
    }
    const bool beside_date = ka == varDate || kb == varDate;
    const TNum x = ReadNumber(a, beside_date);
    const TNum y = ReadNumber(b, beside_date);
    if (x.Class == TNumClass::Int && y.Class == TNumClass::Int) return Order(x.I, y.I);
    const bool exact = (x.Class == TNumClass::Int || x.Class == TNumClass::Curr) &&
                       (y.Class == TNumClass::Int || y.Class == TNumClass::Curr);
    if (exact) {
        // Integer and currency meet on the scaled values without rounding: 2 against 2.5 is 20000
        // against 25000.
        const Int128 sx = x.Class == TNumClass::Curr ? x.I : x.I * kCurrencyScale;
        const Int128 sy = y.Class == TNumClass::Curr ? y.I : y.I * kCurrencyScale;
        return Order(sx, sy);
    }
    // As doubles, the integer 9007199254740993 and the float 9007199254740992 would look equal. A
    // long double with a 64-bit mantissa keeps them apart.
    return Order(x.AsLongDouble(), y.AsLongDouble());
}

// Ordering comparisons with Null are false, Null against Null included.
bool Ordered(const Variant& a0, const Variant& b0, bool less, bool equal) {
    const Variant& a = a0.Deref();
    const Variant& b = b0.Deref();
    // This test is needed because VarCompareValue calls two Nulls equal, which would make
    // less-or-equal true for them. VarEquals has no such test and does report Null equal to Null.
    if (a.IsNull() || b.IsNull()) return false;
    const TVariantRelationship r = VarCompareValue(a, b);
    return (equal && r == TVariantRelationship::vrEqual) ||
           (less ? r == TVariantRelationship::vrLessThan : r == TVariantRelationship::vrGreaterThan);
}

} // namespace

Variant VarAdd(const Variant& a, const Variant& b) {
    return Binary(TArithOp::Add, a, b);
}
Variant VarSub(const Variant& a, const Variant& b) {
    return Binary(TArithOp::Sub, a, b);
}
Variant VarMul(const Variant& a, const Variant& b) {
    return Binary(TArithOp::Mul, a, b);
}
Variant VarDivide(const Variant& a, const Variant& b) {
    return Binary(TArithOp::Div, a, b);
}

Variant VarNeg(const Variant& a0) {
    const Variant& a = a0.Deref();
    switch (a.VType()) {
    case varNull: return a;
    case varInteger:
        // The lowest Integer has no 32-bit negative, and negating it as an int would be undefined.
        // It goes on to the general path and becomes Int64 2147483648.
        if (a.RawInt() != INT32_MIN) return Variant(-a.RawInt());
        break;
    case varDouble: return Variant(-a.RawDouble());
    case varSingle: return Variant(-a.RawSingle());
    case varDate: return Variant::FromDateTime(-a.RawDouble());
    case varCurrency: return CurrencyResult(-Int128(a.RawInt64()));
    default: break;
    }
    // Currency and dates have returned above, so only Int and Float classes arrive here. Empty
    // gives 0, True gives 1, and the text "2.5" gives the Double -2.5.
    const TNum x = ReadNumber(a, false);
    if (x.Class == TNumClass::Float) return Variant(-x.D);
    return IntResult(-x.I, x.Wide, x.Unsigned);
}

Variant VarNot(const Variant& a0) {
    const Variant& a = a0.Deref();
    switch (a.VType()) {
    case varNull: return a;
    case varEmpty: return Variant(true); // Empty reads as False
    case varBoolean: return Variant(!a.RawBool());
    case varInteger: return Variant(~a.RawInt());
    case varInt64: return Variant::FromInt64(~a.RawInt64());
    case varUInt64: return Variant::FromUInt64(~a.RawUInt64());
    case varSmallint:
    case varShortInt:
    case varByte:
    case varWord:
    // The complement is taken on the widened number, not within the operand's own width: Byte 5
    // gives Integer -6, and LongWord 4294967295 gives Int64 -4294967296.
    case varLongWord: return IntResult(~ReadNumber(a, false).I, false, false);
    case varSingle: return IntResult(~Int128(RoundHalfEven(a.RawSingle())), false, false);
    case varDouble:
    case varDate: return IntResult(~Int128(RoundHalfEven(a.RawDouble())), false, false);
    case varCurrency: return IntResult(~Int128(RoundCurrencyHalfEven(a.RawInt64())), false, false);
    case varUString:
    case varOleStr:
    case varString: {
        // Numeric texts are negated bit by bit, the texts True and False
        // logically.
        const QString s = TextOf(a);
        std::int64_t i;
        // Numbers are tried before the logical reading, so the text "5" gives -6. A text that is
        // no number is left to AsBoolean, which raises if it cannot convert it.
        if (TryStrToInt64(s, i)) return IntResult(~Int128(i), false, false);
        double d;
        if (TryStrToFloat(s, d)) return IntResult(~Int128(RoundHalfEven(d)), false, false);
        return Variant(!a.AsBoolean());
    }
    default:
        if (a.IsArray()) RaiseInvalidOp();
        RaiseVariantTypeCast(a.VType(), varBoolean);
    }
}

TVariantRelationship VarCompareValue(const Variant& a0, const Variant& b0) {
    const Variant& a = a0.Deref();
    const Variant& b = b0.Deref();
    const TVarType ka = a.VType(), kb = b.VType();
    // Equal kinds are ordered directly, with the results Compare would give; two UString values
    // also skip the extra QString handles that TextOf would create.
    if (ka == varInteger && kb == varInteger) return Order(a.RawInt(), b.RawInt());
    if (ka == varDouble && kb == varDouble) return Order(a.RawDouble(), b.RawDouble());
    if (ka == varUString && kb == varUString) return OrderTexts(a.RawString(), b.RawString());
    return Compare(a, b);
}

bool VarEquals(const Variant& a, const Variant& b) {
    return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}
bool VarLess(const Variant& a, const Variant& b) {
    return Ordered(a, b, true, false);
}
bool VarLessEqual(const Variant& a, const Variant& b) {
    return Ordered(a, b, true, true);
}
bool VarGreater(const Variant& a, const Variant& b) {
    return Ordered(a, b, false, false);
}
bool VarGreaterEqual(const Variant& a, const Variant& b) {
    return Ordered(a, b, false, true);
}

} // namespace kv
