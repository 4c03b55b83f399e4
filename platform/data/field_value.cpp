/*
 * Orders and converts field values by first settling on a value class for both sides. Values of
 * one class go straight to CompareStoredValues; for two classes, CompareMixedValues has
 * ToStoredValue convert one side, or treats both as doubles when they are numeric. The two
 * comparisons call each other for the Variant class, which ends because CompareStoredValues hands
 * on only values whose classes it has found to be concrete. Nulls are ordered by
 * CompareStoredValues but refused by CompareMixedValues.
 */
#include "platform/data/field_value.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/iso8601.h"
#include "platform/rtl/numbers.h"

namespace kv {

namespace {

bool IsNullValue(const Variant& v) {
    return v.IsNull() || v.IsEmpty();
}

template <class T> int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

double NumberOf(const Variant& v) {
    if (v.VType() == varDouble || v.VType() == varDate) return v.RawDouble();
    return v.AsDouble();
}

// The invariant format goes first, so "1.5" does not depend on the process's settings; "1,5" then
// converts where the decimal separator is a comma.
bool TextToNumber(const QString& text, double& value) {
    return TryStrToFloat(text, value, TFormatSettings::Invariant()) || TryStrToFloat(text, value);
}

} // namespace

bool IsNumberClass(TValueClass cls) {
    return cls == TValueClass::Integer || cls == TValueClass::LargeInt || cls == TValueClass::Float ||
           cls == TValueClass::Currency;
}

// The specific types are tested before the general ordinal and float kinds, so that a Boolean, a
// date or a currency keeps its own class. A byte string counts as Bytes, not Text.
TValueClass ValueClassOfVariant(const Variant& value) {
    const Variant& v = value.Deref();
    switch (v.VType()) {
    case varBoolean: return TValueClass::Boolean;
    case varDate: return TValueClass::DateTime;
    case varString: return TValueClass::Bytes;
    case varOleStr:
    case varUString: return TValueClass::Text;
    case varInt64:
    case varUInt64: return TValueClass::LargeInt;
    case varCurrency: return TValueClass::Currency;
    default: break;
    }
    if (v.IsOrdinalKind()) return TValueClass::Integer;
    if (v.IsFloatKind()) return TValueClass::Float;
    return TValueClass::Variant;
}

int CompareStoredValues(TValueClass cls, const Variant& a, const Variant& b, bool caseInsensitive) {
    const bool aNull = IsNullValue(a), bNull = IsNullValue(b);
    // A null gives false here and false orders below true, so Null sorts first and two nulls are
    // equal.
    if (aNull || bNull) return Order(!aNull, !bNull);
    switch (cls) {
    case TValueClass::Text:
        return a.IsUString() && b.IsUString()
                   ? a.RawString().compare(b.RawString(),
                                           caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive)
                   : a.AsString().compare(b.AsString(),
                                          caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    case TValueClass::Integer:
    case TValueClass::LargeInt:
        // 64-bit integers compare exactly, where doubles would merge neighbours above 2^53. A
        // double can appear when a text was converted: 2 against "2.5" must compare as 2.0 and
        // 2.5, giving -1.
        if (a.VType() != varDouble && b.VType() != varDouble) return Order(a.AsInt64(), b.AsInt64());
        return Order(NumberOf(a), NumberOf(b));
    case TValueClass::Currency:
        if (a.VType() == varCurrency && b.VType() == varCurrency) return Order(a.RawInt64(), b.RawInt64());
        return Order(NumberOf(a), NumberOf(b));
    case TValueClass::Float:
    case TValueClass::DateTime: return Order(NumberOf(a), NumberOf(b));
    case TValueClass::Boolean: return Order(a.AsBoolean(), b.AsBoolean());
    case TValueClass::Bytes: return Order(a.AsAnsiString(), b.AsAnsiString());
    case TValueClass::Variant: break;
    }
    const TValueClass ac = ValueClassOfVariant(a), bc = ValueClassOfVariant(b);
    int order = 0;
    // 10 against the text "9" compares as numbers and gives 1; 10 against "abc" does not convert
    // and falls through to the comparison as texts, so a sort still gets an order.
    if (ac != TValueClass::Variant && bc != TValueClass::Variant &&
        CompareMixedValues(ac, a, bc, b, caseInsensitive, order))
        return order;
    return a.AsString().compare(b.AsString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// On false, stored is left as it was. A null converts to Null whatever the class and counts as
// success.
bool ToStoredValue(TValueClass cls, const Variant& given, Variant& stored) {
    const Variant& v = given.Deref();
    if (IsNullValue(v)) {
        stored = Variant::Null();
        return true;
    }
    const TValueClass from = ValueClassOfVariant(v);
    switch (cls) {
    case TValueClass::Text: stored = Variant(v.AsString()); return true;
    case TValueClass::Integer:
    case TValueClass::LargeInt:
    case TValueClass::Float:
    case TValueClass::Currency: {
        if (IsNumberClass(from) || from == TValueClass::DateTime) {
            // The result follows the source, not the class: whole numbers become 64-bit integers
            // even for Float, and other numbers become doubles even for Integer.
            // CompareStoredValues accepts either form.
            stored = from == TValueClass::Integer || from == TValueClass::LargeInt
                         ? Variant::FromInt64(v.AsInt64())
                         : Variant(NumberOf(v));
            return true;
        }
        if (from == TValueClass::Boolean) return false;
        double d = 0;
        if (!TextToNumber(v.AsString(), d)) return false;
        stored = Variant(d);
        return true;
    }
    case TValueClass::Boolean: {
        if (from == TValueClass::Boolean) {
            stored = v;
            return true;
        }
        if (IsNumberClass(from)) {
            stored = Variant(NumberOf(v) != 0);
            return true;
        }
        const QString s = v.AsString();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            stored = Variant(true);
        else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            stored = Variant(false);
        else
            return false;
        return true;
    }
    case TValueClass::DateTime: {
        if (IsNumberClass(from) || from == TValueClass::DateTime) {
            // A number is taken as days since 1899-12-30, so 1.5 is noon on 1899-12-31.
            stored = Variant::FromDateTime(NumberOf(v));
            return true;
        }
        if (from == TValueClass::Boolean) return false;
        TDateTime d = 0;
        const QString s = v.AsString();
        // ISO 8601 goes first, so "2024-05-06" does not depend on the process's order of day and
        // month.
        if (!TryISO8601ToDate(s, d) && !TryStrToDateTime(s, d)) return false;
        stored = Variant::FromDateTime(d);
        return true;
    }
    case TValueClass::Bytes:
        stored = from == TValueClass::Bytes ? v : Variant::FromAnsiString(v.AsString().toLatin1());
        return true;
    case TValueClass::Variant: stored = v; return true;
    }
    return false;
}

bool CompareMixedValues(TValueClass aClass, const Variant& a, TValueClass bClass, const Variant& b,
                        bool caseInsensitive, int& order) {
    // A null on either side gives no order, so a filter comparison with it is false whatever the
    // operator, <> included.
    if (IsNullValue(a) || IsNullValue(b)) return false;
    if (aClass == TValueClass::Variant) aClass = ValueClassOfVariant(a);
    if (bClass == TValueClass::Variant) bClass = ValueClassOfVariant(b);
    const bool aNumeric = IsNumberClass(aClass) || aClass == TValueClass::DateTime;
    const bool bNumeric = IsNumberClass(bClass) || bClass == TValueClass::DateTime;
    if (aClass == bClass || (aNumeric && bNumeric)) {
        // Two different numeric classes meet as doubles: Integer 2 against Currency 2.5 gives -1.
        order = CompareStoredValues(aNumeric && bNumeric && aClass != bClass ? TValueClass::Float : aClass, a,
                                    b, caseInsensitive);
        return true;
    }
    // Different classes: the text side (or else the right side) takes the
    // other side's class.
    if (aClass == TValueClass::Text) {
        Variant converted;
        if (!ToStoredValue(bClass, a, converted)) return false;
        // The converted value stays on the left, so the sign of order still reads as a against b.
        order = CompareStoredValues(bClass, converted, b, caseInsensitive);
        return true;
    }
    Variant converted;
    if (!ToStoredValue(aClass, b, converted)) return false;
    order = CompareStoredValues(aClass, a, converted, caseInsensitive);
    return true;
}

} // namespace kv
