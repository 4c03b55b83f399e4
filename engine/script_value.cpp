/*
 * Converts script values to and from the host's own types: numbers, characters, enumerations,
 * sets, texts, objects and pointers, and ordinals in raw memory. The numeric converters sort a
 * value by kind into plain integers, rounded numbers, texts and kinds with a fixed answer, and
 * leave what remains to the variant's own cast. Numbers with a fraction round halves to even, and
 * texts pass through ParseScriptFloat, which reads the leading number and gives 0 when there is
 * none. Boolean, object and pointer conversions build on the integer ones. The only state kept is
 * a table of constants, built on first use.
 */
#include "platform/rtl/names.h"
#include "engine/script_value.h"

#include "engine/engine_errors.h"
#include "platform/rtl/numbers.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace kv {

namespace {


bool IsTextKind(TVarType t) {
    return t == varOleStr || t == varString || t == varUString;
}

// Kinds 2, 3, 10, 17, 18 and 19: the ones read by the platform's own integer
// conversion.
bool IsPlainIntegerKind(TVarType t) {
    switch (t) {
    case varSmallint:
    case varInteger:
    case varError:
    case varByte:
    case varWord:
    case varLongWord: return true;
    default: return false;
    }
}

bool IsRoundedKind(TVarType t) {
    // Single, Double, Currency and Date are the consecutive kinds 4 to 7, which is what makes a
    // range test enough.
    return t >= varSingle && t <= varDate;
}

// Kinds that read as 0 (interfaces, Null) or as 1 / 0 (Boolean), never raising.
bool IsFixedKind(TVarType t) {
    return t == varDispatch || t == varUnknown || t == varNull || t == varBoolean;
}
std::int32_t FixedValue(const TScriptValue& v) {
    // Only a Boolean that is true gives 1. An interface gives 0, not its address.
    return v.VType() == varBoolean && v.RawBool() ? 1 : 0;
}

// The value of kinds 4 to 7 rounded to a 64-bit integer, halves to even.
std::int64_t Rounded(const TScriptValue& v) {
    switch (v.VType()) {
    case varSingle: return RoundHalfEven(v.RawSingle());
    // A currency is an integer scaled by 10000, so 2.5 is held as 25000 and rounds to 2 without
    // passing through a floating-point number.
    case varCurrency: return RoundCurrencyHalfEven(v.RawInt64());
    default: return RoundHalfEven(v.RawDouble());
    }
}

std::uint64_t RoundedUnsigned(const TScriptValue& v) {
    switch (v.VType()) {
    case varSingle: return RoundHalfEvenUnsigned(v.RawSingle());
    case varCurrency: {
        std::int64_t r = RoundCurrencyHalfEven(v.RawInt64());
        // The sign is tested after rounding: -0.4 has become 0 and passes, while -0.6 has become
        // -1 and raises.
        if (r < 0) throw ERangeError();
        return static_cast<std::uint64_t>(r);
    }
    default: return RoundHalfEvenUnsigned(v.RawDouble());
    }
}

// A 32-bit result keeps the low 32 bits of the 64-bit one.
std::int32_t Low32(std::int64_t v) {
    // Going through the unsigned type cuts the upper half off without an error: 4294967297 gives
    // 1, and 2147483648 gives -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

double TextNumber(const TScriptValue& v) {
    return ParseScriptFloat(v.AsString());
}

std::int32_t CastToInteger(const TScriptValue& v) {
    return v.CastTo(varInteger).RawInt();
}

[[noreturn]] void RaiseInvalidSetElement(const TScriptValue& element) {
    QString text;
    // Turning the element into text can fail as well. The name of its kind then takes its place,
    // so the caller still gets the error about the set.
    try {
        text = ScriptValueToString(element);
    } catch (const std::exception&) {
        text = Variant::TypeName(element.VType());
    }
    throw EConvertError(QStringLiteral("Invalid set element '%1'").arg(text));
}

// Bit (ordinal mod 32) of a set; an element that names nothing (-1) or is
// negative has no bit, and setting bit 31 for it would add a stray element.
std::int32_t SetBit(std::int32_t ordinal, const TScriptValue& element) {
    if (ordinal < 0) RaiseInvalidSetElement(element);
    // Ordinals above 31 wrap round: 33 gives bit 1, a mask of 2.
    return static_cast<std::int32_t>(1u << (ordinal % 32));
}

} // namespace

// ---------------------------------------------------------------- numbers

std::int32_t ScriptValueToInteger(const TScriptValue& value) {
    const TVarType t = value.VType();
    if (t == varInteger) return value.RawInt();
    // The integers scripts compute are kind 20; one that does not fit is
    // the conversion's to report.
    if (t == varInt64 && value.RawInt64() >= std::numeric_limits<std::int32_t>::min() &&
        value.RawInt64() <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(value.RawInt64());
    if (IsPlainIntegerKind(t)) return value.AsInteger();
    // Rounded numbers and texts that exceed 32 bits wrap here, where a large Int64 goes on to the
    // cast at the end: the text "4294967297" gives 1.
    if (IsRoundedKind(t)) return Low32(Rounded(value));
    if (IsTextKind(t)) return Low32(RoundHalfEven(TextNumber(value)));
    if (IsFixedKind(t)) return FixedValue(value);
    return CastToInteger(value);
}

std::int64_t ScriptValueToInt64(const TScriptValue& value) {
    const TVarType t = value.VType();
    // Pointers and objects travel as this kind, so their address comes back whole and
    // ScriptValueToPointer can rely on it.
    if (t == varInt64) return value.RawInt64();
    // The other common kind (Integer variables), read as it stands.
    if (t == varInteger) return value.RawInt();
    if (IsPlainIntegerKind(t)) return value.AsInt64();
    if (IsRoundedKind(t)) return Rounded(value);
    if (IsTextKind(t)) return RoundHalfEven(TextNumber(value));
    if (IsFixedKind(t)) return FixedValue(value);
    return CastToInteger(value); // UInt64 and the rest: through the 32-bit cast
}

std::uint64_t ScriptValueToUInt64(const TScriptValue& value) {
    const TVarType t = value.VType();
    if (IsPlainIntegerKind(t) || t == varUInt64) return value.AsUInt64();
    // Negative amounts are not wrapped into large unsigned ones: a currency that rounds below zero
    // raises a range error.
    if (IsRoundedKind(t)) return RoundedUnsigned(value);
    if (IsTextKind(t)) return RoundHalfEvenUnsigned(TextNumber(value));
    if (IsFixedKind(t)) return static_cast<std::uint64_t>(FixedValue(value));
    // Int64 values come this way too, since they are not among the plain integer kinds; what
    // happens to a negative one is up to the cast.
    return value.CastTo(varUInt64).RawUInt64();
}

double ScriptValueToFloat(const TScriptValue& value) {
    const TVarType t = value.VType();
    if (t == varDouble) return value.RawDouble();
    if (IsPlainIntegerKind(t) || IsRoundedKind(t)) return value.AsDouble();
    if (IsTextKind(t)) return TextNumber(value);
    if (IsFixedKind(t)) return FixedValue(value);
    return value.CastTo(varDouble).RawDouble();
}

bool ScriptValueToBoolean(const TScriptValue& value) {
    // The value is rounded before the test, so 0.5 is false and 0.6 is true. A text counts by its
    // number: "1" is true, while "True" has no leading number, reads as 0 and is false.
    return ScriptValueToInteger(value) != 0;
}

namespace {

// The code of ScriptValueToChar and ScriptValueToWideChar before masking;
// texts give their first character whole.
std::int64_t CharCode(const TScriptValue& value, bool& isText) {
    const TVarType t = value.VType();
    isText = false;
    if (IsPlainIntegerKind(t)) return value.AsInteger();
    if (IsRoundedKind(t)) return Rounded(value);
    if (IsTextKind(t)) {
        isText = true;
        const QString s = value.AsString();
        // This is the first UTF-16 unit, so a character outside the basic plane gives only the
        // first half of its pair. An empty text gives 0.
        return s.isEmpty() ? 0 : s[0].unicode();
    }
    if (t == varBoolean) return value.RawBool() ? 1 : 0;
    // Other kinds, Null among them, give code 0 and do not raise.
    return 0;
}

} // namespace

char16_t ScriptValueToChar(const TScriptValue& value) {
    bool isText;
    const std::int64_t code = CharCode(value, isText);
    // Only numbers are cut to one byte: 321 becomes 65, the letter A, while a text that starts
    // with the character of code 321 keeps it.
    return static_cast<char16_t>(isText ? code : code & 0xFF);
}

char16_t ScriptValueToWideChar(const TScriptValue& value) {
    bool isText;
    // A number beyond 16 bits keeps its low part, so 65601 gives 65, the letter A.
    return static_cast<char16_t>(CharCode(value, isText) & 0xFFFF);
}

// ---------------------------------------------------------------- ordinals and sets

std::int32_t ScriptValueToEnum(const TScriptValue& value, const TEnumTypeInfo* type) {
    const TVarType t = value.VType();
    if (IsPlainIntegerKind(t)) return value.AsInteger();
    if (IsRoundedKind(t)) return Low32(Rounded(value));
    // A text is looked up as an element name and is not read as a number. Without a type there is
    // nothing to look it up in, and the -1 is a value that SetBit refuses.
    if (IsTextKind(t)) return type ? type->OrdinalOf(value.AsString()) : -1;
    if (IsFixedKind(t)) return FixedValue(value);
    return CastToInteger(value);
}

std::int32_t ScriptValueToSet(const TScriptValue& value, const TSetTypeInfo* type) {
    const TEnumTypeInfo* elementType = type ? type->ElementType : nullptr;
    // A list of elements becomes a mask by setting one bit for each: the elements 1 and 3 give 2 +
    // 8 = 10. Repeated elements change nothing, and an empty array gives 0.
    if (value.IsArray() && value.ArrayDimCount() == 1) {
        std::int32_t mask = 0;
        for (const TScriptValue& element : value.ArrayItems()) {
            // With a set type, text elements are names of its enumeration; without one they are
            // read as numbers.
            const std::int32_t ordinal =
                type ? ScriptValueToEnum(element, elementType) : ScriptValueToInteger(element);
            mask |= SetBit(ordinal, element);
        }
        return mask;
    }
    // A text beside a set type names one element.
    if (type && IsTextKind(value.VType())) return SetBit(ScriptValueToEnum(value, elementType), value);
    // Anything else is the mask itself; a text without a set type is -1.
    return ScriptValueToEnum(value, elementType);
}

TScriptValue SetToScriptValue(std::int64_t mask, const TSetTypeInfo* type) {
    // The set's size in bytes limits the ordinals, so a set of one byte yields 0 to 7 at the most,
    // and the loop stops at 32 whatever the size. A mask of 10 gives the array 1, 3, and a mask of
    // 0 an empty one.
    const int bits = type ? type->Size * 8 : 32;
    std::vector<TScriptValue> elements;
    for (int ordinal = 0; ordinal < std::min(bits, 32); ++ordinal)
        if (mask & (std::int64_t{1} << ordinal)) elements.push_back(TScriptValue(ordinal));
    return TScriptValue::ArrayOf(elements);
}

// ---------------------------------------------------------------- texts and kinds

QString ScriptValueToString(const TScriptValue& value) {
    const TScriptValue& v = value.Deref();
    if (v.VType() == varUString) return v.RawString();
    // Null reads as an empty text here, before the variant's own conversion is asked.
    if (v.IsNull()) return QString();
    return v.AsString();
}

std::int64_t ScriptValueAsInt64(const TScriptValue& value) {
    return value.AsInt64();
}

bool ScriptValueIsString(const TScriptValue& value) {
    return IsTextKind(value.Deref().VType());
}

bool ScriptValueIsOrdinal(const TScriptValue& value) { return value.Deref().IsOrdinalKind(); }

// ---------------------------------------------------------------- objects and pointers

TObject* ScriptValueToObject(const TScriptValue& value, TClass expected) {
    const std::int64_t address = ScriptValueToInt64(value);
    if (address == 0) return nullptr;
    // The address may be any number a script has computed, so nothing is called on it until
    // LiveObject has returned an object for it. Zero was answered above with nullptr, without a
    // class check, and a null `expected` accepts every class.
    TObject* object = LiveObject(address);
    if (!object) RaiseRuntimeError(QStringLiteral("Invalid object reference"));
    if (expected && !object->InheritsFrom(expected))
        RaiseRuntimeError(
            QStringLiteral("Object of class %1 is not a %2").arg(object->ClassName(), expected->ClassName()));
    return object;
}

void* ScriptValueToPointer(const TScriptValue& value) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(ScriptValueToInt64(value)));
}

TScriptValue ObjectToScriptValue(const TObject* object) {
    // Only the address is stored: the value does not own the object or keep it alive, which is why
    // ScriptValueToObject looks it up again.
    return PointerToScriptValue(object);
}

TScriptValue PointerToScriptValue(const void* pointer) {
    return Variant::FromInt64(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pointer)));
}

TScriptValue ScriptValueReference(TScriptValue* value) {
    return Variant::Reference(value);
}

// ---------------------------------------------------------------- arrays and lengths

int ScriptArrayLowBound(const TScriptValue& value) {
    return value.ArrayLowBound(1);
}

int ScriptArrayHighBound(const TScriptValue& value) {
    return value.ArrayHighBound(1);
}

int ScriptValueLength(const TScriptValue& value) {
    const TScriptValue& v = value.Deref();
    // Both bounds are part of the array, so 3 to 7 gives 5, and a high bound one below the low
    // bound gives 0. A value that is no array gives the length of its text, 3 for the number 125.
    if (v.IsArray()) return v.ArrayHighBound(1) - v.ArrayLowBound(1) + 1;
    return static_cast<int>(ScriptValueToString(v).size());
}

// ---------------------------------------------------------------- description

namespace {

const char* KindLabel(TVarType kind) {
    switch (kind) {
    case varSmallint: return "Smallint:";
    case varInteger: return "Integer:";
    case varSingle: return "Single:";
    case varDouble: return "Double:";
    case varCurrency: return "Currency:";
    case varDate: return "Date:";
    case varOleStr: return "OleStr:";
    case varDispatch: return "Dispatch:";
    case varError: return "Error:";
    case varBoolean: return "Boolean:";
    case varVariant: return "Variant:";
    case varUnknown: return "Unknown:";
    case varByte: return "Byte:";
    case varWord: return "Word:";
    case varLongWord: return "Longword:";
    case varString: return "String:";
    case varUString: return "UnicodeString:";
    case varArray: return "Array:";
    case varByRef: return "ByRef:";
    // Kinds not listed, Int64 among them, have no label and are described by their text alone: an
    // Integer shows as "Integer:42", an Int64 as "42".
    default: return nullptr;
    }
}

} // namespace

QString ScriptValueDescription(const TScriptValue& value) {
    const TVarType kind = value.VType();
    if (kind == varEmpty) return QStringLiteral("Empty");
    if (kind == varNull) return QStringLiteral("Null");
    try {
        const char* label = KindLabel(kind);
        QString text = ScriptValueToString(value);
        return label ? QLatin1String(label) + text : text;
    } catch (...) {
        // The listing of a run-time error must not fail on a value it
        // cannot show.
        return QStringLiteral("(unknown)");
    }
}

// ---------------------------------------------------------------- open arrays

TScriptValue VarRecToScriptValue(const TVarRec& rec) {
    switch (rec.VType) {
    // The record carries its ordinals in a 64-bit field; the casts here and below keep as many low
    // bits as the kind has.
    case vtInteger: return Variant(static_cast<std::int32_t>(rec.VInt64));
    case vtBoolean: return Variant(rec.VInt64 != 0);
    case vtChar: return Variant(QString(QChar(static_cast<char16_t>(rec.VInt64 & 0xFF))));
    case vtExtended: return Variant(rec.VExtended);
    case vtString: return Variant(rec.VUnicodeString);
    case vtObject: return ObjectToScriptValue(static_cast<const TObject*>(rec.VPointer));
    case vtWideChar: return Variant(QString(QChar(static_cast<char16_t>(rec.VInt64 & 0xFFFF))));
    case vtAnsiString: return Variant::FromAnsiString(rec.VAnsiString);
    case vtCurrency: return Variant::FromCurrencyScaled(rec.VInt64);
    // The variant is copied, so the result does not depend on the record afterwards; a null
    // pointer gives a default Variant.
    case vtVariant: return rec.VVariant ? *rec.VVariant : Variant();
    case vtInt64: return Variant::FromInt64(rec.VInt64);
    case vtUnicodeString: return Variant(rec.VUnicodeString);
    default:
        RaiseScripterFatal(
            QStringLiteral("Unsupported parameter type in array of const: %1").arg(int(rec.VType)));
    }
}

// ---------------------------------------------------------------- number reading

double ParseScriptFloat(const QString& text) {
    // Only the first comma is a decimal point; the point is the separator
    // whatever the locale, and reading stops quietly at the first character
    // that does not fit.
    const qsizetype comma = text.indexOf(u',');
    // The text is read through this view, in which the first comma is a point: "1,5" reads as 1.5.
    // In "1.234,5" that comma becomes a second point, where reading stops, so the result is 1.234.
    // The index must lie within the text.
    auto at = [&](qsizetype i) -> char16_t { return i == comma ? u'.' : text[i].unicode(); };
    auto isDigit = [&](qsizetype i) { return i < text.size() && at(i) >= u'0' && at(i) <= u'9'; };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && at(i) <= u' ') ++i;
    QByteArray buf;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        if (at(i) == u'-') buf += '-';
        ++i;
    }
    // A number has to begin with a digit after its sign, so ".5", "-" and an empty text all give
    // 0.
    if (!isDigit(i)) return 0;
    while (isDigit(i)) buf += static_cast<char>(at(i++));
    // The point is taken only with a digit behind it, so "3." is read as 3.
    if (i < n && at(i) == u'.' && isDigit(i + 1)) {
        buf += '.';
        ++i;
        while (isDigit(i)) buf += static_cast<char>(at(i++));
    }
    if (i < n && (at(i) == u'e' || at(i) == u'E')) {
        qsizetype j = i + 1;
        const bool sign = j < n && (at(j) == u'+' || at(j) == u'-');
        // The exponent is looked at ahead through j and copied only if it has a digit. "2e" and
        // "2e+" therefore read as 2, and "2e-3" is taken whole.
        if (isDigit(sign ? j + 1 : j)) {
            buf += 'e';
            if (sign) buf += static_cast<char>(at(j++));
            while (isDigit(j)) buf += static_cast<char>(at(j++));
        }
    }
    return ReadDecimalAscii(buf.constData(), buf.constData() + buf.size());
}

// ---------------------------------------------------------------- ordinals in memory

void WriteOrdinal(void* address, std::int64_t value, int sizeCode) {
    // Code 1 writes one byte, 2 writes two and any other code four, so the target must have that
    // much room. Upper bits are dropped: 300 with code 1 stores 44. Copying bytes avoids any
    // demand on the alignment of the address.
    switch (sizeCode) {
    case 1: {
        const std::uint8_t b = static_cast<std::uint8_t>(value);
        std::memcpy(address, &b, 1);
        break;
    }
    case 2: {
        const std::uint16_t w = static_cast<std::uint16_t>(value);
        std::memcpy(address, &w, 2);
        break;
    }
    default: {
        const std::uint32_t d = static_cast<std::uint32_t>(value);
        std::memcpy(address, &d, 4);
    }
    }
}

std::int64_t ReadOrdinal(const void* address, int sizeCode) {
    // The bytes are read as unsigned, so the sign is not restored: -1 written with code 1 comes
    // back as 255. The size code must be the one used for writing.
    switch (sizeCode) {
    case 1: {
        std::uint8_t b;
        std::memcpy(&b, address, 1);
        return b;
    }
    case 2: {
        std::uint16_t w;
        std::memcpy(&w, address, 2);
        return w;
    }
    default: {
        std::uint32_t d;
        std::memcpy(&d, address, 4);
        return d;
    }
    }
}

std::int32_t SetToInteger(const void* setValue, int size) {
    // A set smaller than four bytes is read only as far as it goes.
    std::uint32_t bits = 0;
    // The bytes not copied stay 0 from the initialisation above, and a size below 0 copies
    // nothing. On a little-endian machine the first byte holds the elements 0 to 7, so element n
    // is bit n of the result.
    std::memcpy(&bits, setValue, static_cast<std::size_t>(std::clamp(size, 0, 4)));
    return static_cast<std::int32_t>(bits);
}

// ---------------------------------------------------------------- process-wide constants

namespace {

struct TScriptConstants {
    // The position in this list is the index given to ScriptConstant: 0 is true, 1 false, 2 Null,
    // 3 a default Variant and 4 a zero byte. Reordering it changes what existing indexes mean.
    TScriptValue Values[kScriptConstantCount] = {Variant(true), Variant(false), Variant::Null(), Variant(),
                                                 Variant::FromByte(0)};
    TScriptValue NullValue = Variant::Null();
};

const TScriptConstants& Constants() {
    // Built on the first call, so it is ready even for code that runs during the start-up of other
    // static objects, and handed out by reference for the life of the process.
    static const TScriptConstants constants;
    return constants;
}

} // namespace

const TScriptValue& ScriptConstant(int index) {
    // The unsigned comparison catches both ends at once, because a negative index turns into a
    // very large number.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kScriptConstantCount))
        RaiseInternalError(QStringLiteral("Invalid constant index %1").arg(index));
    return Constants().Values[index];
}

const TScriptValue& ScriptNullValue() {
    return Constants().NullValue;
}

} // namespace kv
