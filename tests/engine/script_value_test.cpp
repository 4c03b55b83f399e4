/*
 * Pins down how a script value, held in a Variant, is read as another kind, described as text,
 * measured, or turned into an object or pointer and back. Most tests are tables: a row holds an
 * input and the expected result, and a loop runs the function under test over the rows. The large
 * conversion table goes through wrappers that turn results back into Variants, so one comparison
 * serves integers, floats, sets and characters alike.
 */
#include "engine/script_value.h"

#include "engine/engine_errors.h"
#include "platform/rtl/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace kv;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const TEnumTypeInfo kAlign{"TAlign", {"alNone", "alTop", "alBottom"}, 0};
// An element takes the bit given by its place in the enumeration, so alTop is 2, alBottom is 4 and
// both together are 6.
const TSetTypeInfo kAligns{"TAligns", &kAlign, 1};

using Conversion = std::function<Variant(const Variant&)>;

// Each conversion with its result wrapped in a value of the result's kind.
const Conversion ToInteger = [](const Variant& v) { return Variant(ScriptValueToInteger(v)); };
// FromInt64 keeps the result's kind varInt64, which the expected value must match. An unsigned
// input takes a narrower path: 3000000000 as UInt64 raises a range error, while the same number as
// a double converts.
const Conversion ToInt64 = [](const Variant& v) { return Variant::FromInt64(ScriptValueToInt64(v)); };
const Conversion ToUInt64 = [](const Variant& v) { return Variant::FromUInt64(ScriptValueToUInt64(v)); };
// Text is read by its numeric start, so abc gives 0 and 1,2,3 gives 1.2. Text too large for a
// double gives infinity here, where the integer conversion raises a range error.
const Conversion ToFloat = [](const Variant& v) { return Variant(ScriptValueToFloat(v)); };
// The value is first rounded to an integer, halves to even, then compared with 0: 0.5 becomes 0
// and is false, 1,5 becomes 2 and is true. The text True has no leading number, reads as 0 and so
// is false, unlike the Boolean True.
const Conversion ToBoolean = [](const Variant& v) { return Variant(ScriptValueToBoolean(v)); };
// The character is compared as a number. A numeric value keeps its low 8 bits, so 321 gives 321 -
// 256 = 65, but the first character of a text keeps all 16, so 0x263A survives. An Int64 of 65
// gives 0, not 65.
const Conversion ToChar = [](const Variant& v) { return Variant(int(ScriptValueToChar(v))); };
const Conversion ToWideChar = [](const Variant& v) { return Variant(int(ScriptValueToWideChar(v))); };
// A text is looked up by name, ignoring letter case, and gives -1 when the type has no such
// element, without raising. A number is taken as the ordinal after rounding, so 1.5 gives 2.
const Conversion ToEnum = [](const Variant& v) { return Variant(ScriptValueToEnum(v, &kAlign)); };
const Conversion ToEnumUntyped = [](const Variant& v) { return Variant(ScriptValueToEnum(v, nullptr)); };
// Builds a mask from names, numbers or a mix: {1, alNone} sets bits 1 and 0, giving 3. A plain
// number is the finished mask, so 5 stays 5. Unlike the enumeration case, an unknown name raises
// EConvertError.
const Conversion ToSet = [](const Variant& v) { return Variant(ScriptValueToSet(v, &kAligns)); };
// Ordinals still work without a set type. Bit positions wrap at 32, so {0, 2, 33} sets bits 0, 2
// and 1 and gives 1 + 4 + 2 = 7. A negative ordinal is refused.
const Conversion ToSetUntyped = [](const Variant& v) { return Variant(ScriptValueToSet(v, nullptr)); };

// Kinds must match before values are compared, so an integer 2 does not pass for a double 2.0. The
// listed kinds compare raw values exactly, with no tolerance, and NaN would not equal itself;
// other kinds, varInteger among them, compare as text.
bool SameValue(const Variant& x, const Variant& y) {
    if (x.VType() != y.VType()) return false;
    switch (x.VType()) {
    case varDouble: return x.RawDouble() == y.RawDouble();
    case varUInt64: return x.RawUInt64() == y.RawUInt64();
    case varInt64: return x.RawInt64() == y.RawInt64();
    case varBoolean: return x.RawBool() == y.RawBool();
    default: return x.AsString() == y.AsString();
    }
}

struct ConversionCase {
    const char* Name;
    const Conversion& Convert;
    Variant Value;
    Variant Expected;       // when no error is expected
    TClass Error = nullptr; // the exception class expected instead
    const char* Message = nullptr;
};

Variant Ansi(const char* s) {
    return Variant::FromAnsiString(QByteArray(s));
}

struct TestInterface : IInterface {};

} // namespace

TEST(ScriptValue, ConversionTable) {
    static Variant slot = 2.5;
    // Fills the Expected column in rows that expect an exception; the loop does not read Expected
    // when Error is set.
    const Variant none;
    const Variant ref = Variant::Reference(&slot);
    const Variant intf = Variant::FromInterface(new TestInterface, varDispatch);
    const TClass range = ERangeError::StaticClass();
    const TClass convert = EConvertError::StaticClass();
    const TClass cast = EVariantTypeCastError::StaticClass();
    // Some figures worked out: 3e9 as Integer fits 64 bits and is then cut to 32, 3000000000 -
    // 4294967296 = -1294967296, whereas 1e19 is beyond Int64 and raises. Integer inputs are
    // checked instead of cut, so a longword of 3000000000 raises. Currency is scaled by 10000, so
    // 25000 is 2.5 and rounds to the even 2.
    const ConversionCase cases[] = {
        // integers: halves to even, texts read as numbers, fixed rows
        {"2.5", ToInteger, 2.5, 2},
        {"3.5", ToInteger, 3.5, 4},
        {"-2.5", ToInteger, -2.5, -2},
        {"text 7,6", ToInteger, "7,6", 8},
        {"text 12abc", ToInteger, "12abc", 12},
        {"text abc", ToInteger, "abc", 0},
        {"8-bit text", ToInteger, Ansi(" 42"), 42},
        {"Null", ToInteger, Variant::Null(), 0},
        {"Empty", ToInteger, Variant(), 0},
        {"True is 1", ToInteger, true, 1},
        {"interface", ToInteger, intf, 0},
        {"error code", ToInteger, Variant::FromError(7), 7},
        {"shortint through the cast", ToInteger, Variant::FromShortInt(-3), -3},
        {"currency rounds", ToInteger, Variant::FromCurrencyScaled(25000), 2},
        {"reference follows through the cast", ToInteger, ref, 2},
        {"longword above Integer", ToInteger, Variant::FromLongWord(3000000000u), none, range},
        {"Int64 beyond Integer", ToInteger, Variant::FromInt64(1ll << 40), none, range},
        {"UInt64 in range", ToInteger, Variant::FromUInt64(7), 7},
        {"double keeps the low 32 bits", ToInteger, 3e9, -1294967296},
        {"NaN", ToInteger, kNaN, none, range},
        {"infinity", ToInteger, kInf, none, range},
        {"beyond Int64", ToInteger, 1e19, none, range},
        {"text beyond Int64", ToInteger, "1e30", none, range},
        {"text beyond double", ToInteger, "1e999", none, range},
        {"array", ToInteger, Variant::ArrayOf({1}), none, cast},
        // 64-bit integers
        {"double to Int64", ToInt64, 3e9, Variant::FromInt64(3000000000LL)},
        {"text to Int64", ToInt64, " 9e15", Variant::FromInt64(9000000000000000LL)},
        {"Int64 stays", ToInt64, Variant::FromInt64(1ll << 40), Variant::FromInt64(1ll << 40)},
        {"UInt64 goes through Integer", ToInt64, Variant::FromUInt64(3000000000u), none, range},
        {"True to Int64", ToInt64, true, Variant::FromInt64(1)},
        {"NaN to Int64", ToInt64, kNaN, none, range},
        {"-infinity to Int64", ToInt64, -kInf, none, range},
        {"1e19 to Int64", ToInt64, 1e19, none, range},
        // unsigned 64-bit
        {"1e19 to UInt64", ToUInt64, 1e19, Variant::FromUInt64(10000000000000000000ull)},
        {"text to UInt64", ToUInt64, "2.5", Variant::FromUInt64(2)},
        {"UInt64 max", ToUInt64, Variant::FromUInt64(~0ull), Variant::FromUInt64(~0ull)},
        {"int to UInt64", ToUInt64, 5, Variant::FromUInt64(5)},
        {"Empty to UInt64", ToUInt64, Variant(), Variant::FromUInt64(0)},
        {"negative double to UInt64", ToUInt64, -1.0, none, range},
        {"negative Int64 to UInt64", ToUInt64, Variant::FromInt64(-1), none, range},
        {"negative int to UInt64", ToUInt64, -1, none, range},
        {"infinity to UInt64", ToUInt64, kInf, none, range},
        {"2^64 to UInt64", ToUInt64, 18446744073709551616.0, none, range},
        // floats
        {"text -1.5e2", ToFloat, " -1.5e2", -150.0},
        {"text 3,25", ToFloat, "3,25", 3.25},
        {"text 1,2,3", ToFloat, "1,2,3", 1.2},
        {"text abc", ToFloat, "abc", 0.0},
        {"currency", ToFloat, Variant::FromCurrencyScaled(15000), 1.5},
        {"date", ToFloat, Variant::FromDateTime(45000.25), 45000.25},
        {"Int64", ToFloat, Variant::FromInt64(1ll << 53), 9007199254740992.0},
        {"True", ToFloat, true, 1.0},
        {"Null", ToFloat, Variant::Null(), 0.0},
        {"Empty", ToFloat, Variant(), 0.0},
        {"text beyond double", ToFloat, "1e999", kInf},
        // Booleans: the integer reading against 0
        {"text True", ToBoolean, "True", false},
        {"text 2", ToBoolean, "2", true},
        {"0.4", ToBoolean, 0.4, false},
        {"text 0.5", ToBoolean, "0.5", false},
        {"text 1,5", ToBoolean, "1,5", true},
        {"Null", ToBoolean, Variant::Null(), false},
        {"True", ToBoolean, true, true},
        // characters
        {"321 to Char", ToChar, 321, 65},
        {"321 to WideChar", ToWideChar, 321, 321},
        {"70000 to WideChar", ToWideChar, 70000, 70000 - 65536},
        {"65.5 to Char", ToChar, 65.5, 66},
        {"empty text to Char", ToChar, "", 0},
        {"empty text to WideChar", ToWideChar, "", 0},
        {"Null to Char", ToChar, Variant::Null(), 0},
        {"Null to WideChar", ToWideChar, Variant::Null(), 0},
        {"text to Char keeps 16 bits", ToChar, QString(QChar(0x263A)), 0x263A},
        {"text to WideChar", ToWideChar, "Ab", 65},
        {"True to Char", ToChar, true, 1},
        {"False to Char", ToChar, false, 0},
        {"Int64 to Char", ToChar, Variant::FromInt64(65), 0},
        {"longword above Integer to Char", ToChar, Variant::FromLongWord(3000000000u), none, range},
        // enumerations
        {"element name", ToEnum, "alTop", 1},
        {"other letter case", ToEnum, "ALBOTTOM", 2},
        {"unknown name", ToEnum, "alLeft", -1},
        {"empty text", ToEnum, "", -1},
        {"no type", ToEnumUntyped, "alTop", -1},
        {"number", ToEnum, 2, 2},
        {"rounded", ToEnum, 1.5, 2},
        {"True", ToEnum, true, 1},
        // sets
        {"array without set type", ToSetUntyped, Variant::ArrayOf({0, 2, 33}), 7},
        {"number is the mask", ToSetUntyped, 5, 5},
        {"text without set type", ToSetUntyped, "alTop", -1},
        {"array of names", ToSet, Variant::ArrayOf({"alTop", "ALBOTTOM"}), 6},
        {"array of names and numbers", ToSet, Variant::ArrayOf({1, "alNone"}), 3},
        {"empty array", ToSet, Variant::ArrayOf({}), 0},
        {"bit 31", ToSetUntyped, Variant::ArrayOf({31}), std::numeric_limits<std::int32_t>::min()},
        {"text names one element", ToSet, "alBottom", 4},
        {"number with set type", ToSet, 5, 5},
        {"unknown name in array", ToSet, Variant::ArrayOf({"alTop", "alLeft"}), none, convert,
         "Invalid set element 'alLeft'"},
        {"negative ordinal", ToSetUntyped, Variant::ArrayOf({-1}), none, convert, "Invalid set element '-1'"},
        {"unknown name as text", ToSet, "alLeft", none, convert, "Invalid set element 'alLeft'"},
        {"empty text with set type", ToSet, "", none, convert},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            Variant r = c.Convert(c.Value);
            if (c.Error)
                ADD_FAILURE() << "no exception, got " << r.AsString().toStdString();
            else
                EXPECT_TRUE(SameValue(r, c.Expected)) << "got " << r.AsString().toStdString() << ", expected "
                                                      << c.Expected.AsString().toStdString();
        } catch (const Exception& e) {
            // Error is null in rows that expect a value, so an exception there is reported and the
            // row abandoned before the code below dereferences it. The loop then goes on to the
            // next row.
            if (!c.Error) {
                ADD_FAILURE() << "raised " << e.ClassName().toStdString() << ": "
                              << e.Message().toStdString();
                continue;
            }
            EXPECT_EQ(e.ClassName().toStdString(), c.Error->ClassName().toStdString());
            if (c.Message) {
                EXPECT_EQ(e.Message().toStdString(), c.Message);
            }
        }
    }
}

TEST(ScriptValue, TextsKindsAndLengths) {
    Variant text = "abcd";
    Variant ref = ScriptValueReference(&text);
    // Taking a reference to a reference gives a reference to the final target: RefTarget is &text,
    // not &ref, so a reader has one step to follow.
    Variant refToRef = ScriptValueReference(&ref);
    EXPECT_EQ(refToRef.VType(), 0x400C);
    EXPECT_EQ(refToRef.RefTarget(), &text);
    EXPECT_EQ(ScriptValueToString(refToRef), "abcd");
    EXPECT_EQ(ScriptValueToString(Variant::Null()), "");
    EXPECT_EQ(ScriptValueToString(Variant()), "");
    EXPECT_EQ(ScriptValueToString(true), "True");
    EXPECT_TRUE(ScriptValueIsString(ref));
    EXPECT_TRUE(ScriptValueIsString(Ansi("x")));
    EXPECT_FALSE(ScriptValueIsString(5));

    Variant five = 5;
    EXPECT_TRUE(ScriptValueIsOrdinal(ScriptValueReference(&five)));
    for (const Variant& v :
         {Variant(true), Variant::FromShortInt(1), Variant::FromUInt64(1), Variant::FromSmallint(1)})
        EXPECT_TRUE(ScriptValueIsOrdinal(v)) << v.VType();
    // Converting to an integer does not make a kind ordinal: an error code reads as its number in
    // the table above, yet is rejected here along with currency, floats and numeric text.
    for (const Variant& v :
         {Variant(1.0), Variant::FromCurrencyScaled(1), Variant("1"), Variant::FromError(1)})
        EXPECT_FALSE(ScriptValueIsOrdinal(v)) << v.VType();

    // The plain reading keeps the platform's rules: True is -1, Null refuses.
    EXPECT_EQ(ScriptValueAsInt64(true), -1);
    EXPECT_EQ(ScriptValueAsInt64("12"), 12);
    // ScriptValueToInteger differs on both points: it reads True as 1 and Null as 0.
    EXPECT_THROW(ScriptValueAsInt64(Variant::Null()), EVariantTypeCastError);

    const Variant array = Variant::CreateArray({{1, 3}});
    EXPECT_EQ(ScriptArrayLowBound(array), 1);
    EXPECT_EQ(ScriptArrayHighBound(array), 3);
    EXPECT_EQ(ScriptValueLength(array), 3);
    EXPECT_EQ(ScriptValueLength(text), 4);
    EXPECT_EQ(ScriptValueLength(Variant::Null()), 0);
    // A value that is not an array is measured by its text: 12345 has five digits, and Null, read
    // as empty text, has length 0.
    EXPECT_EQ(ScriptValueLength(12345), 5);
    EXPECT_THROW(ScriptArrayLowBound(5), EVariantNotAnArrayError);
    EXPECT_THROW(ScriptArrayHighBound(text), EVariantNotAnArrayError);
}

namespace {
class TScriptValueThing : public TObject {
    KV_OBJECT(TScriptValueThing, TObject)
};
} // namespace

// An object travels as its address in an Int64. Reading it back checks that the address belongs to
// a live object and, when a class is given, that the object is of that class or a descendant. Zero
// is the null object and raises nothing.
TEST(ScriptValue, ObjectsAreCheckedAgainstLiveObjects) {
    TScriptValueThing thing;
    const Variant v = ObjectToScriptValue(&thing);
    EXPECT_EQ(v.VType(), varInt64);
    EXPECT_EQ(ScriptValueToObject(v), &thing);
    EXPECT_EQ(ScriptValueToObject(v, TObject::StaticClass()), &thing);
    EXPECT_EQ(ScriptValueToObject(v, TScriptValueThing::StaticClass()), &thing);
    EXPECT_EQ(ScriptValueToObject(Variant::FromInt64(0)), nullptr);
    EXPECT_EQ(ScriptValueToObject(ObjectToScriptValue(nullptr)), nullptr);

    auto expectRuntimeError = [](const Variant& value, TClass expected, const char* message) {
        try {
            ScriptValueToObject(value, expected);
            ADD_FAILURE() << "accepted " << message;
        } catch (const EsxRuntimeError& e) {
            EXPECT_EQ(e.Message().toStdString(), message);
        }
    };
    TObject plain;
    expectRuntimeError(ObjectToScriptValue(&plain), TScriptValueThing::StaticClass(),
                       "Object of class TObject is not a TScriptValueThing");
    expectRuntimeError(Variant::FromInt64(12345), nullptr, "Invalid object reference");
    auto freed = std::make_unique<TScriptValueThing>();
    // The address is taken while the object lives. After the reset the Variant still holds the
    // same number, and reading it has to raise just as it does for the arbitrary 12345.
    const Variant stale = ObjectToScriptValue(freed.get());
    freed.reset();
    expectRuntimeError(stale, nullptr, "Invalid object reference");

    // Plain pointers share the Int64 form but skip the live-object check, so the address of an int
    // comes back unchanged.
    int x = 0;
    EXPECT_EQ(ScriptValueToPointer(PointerToScriptValue(&x)), &x);
    EXPECT_EQ(PointerToScriptValue(&x).VType(), varInt64);
}

// Int64, UInt64 and ShortInt values, and a reference to an integer, appear as the bare number,
// while an Integer, Smallint or Double carries its kind name before a colon. Interfaces and arrays
// fall to (unknown).
TEST(ScriptValue, DescriptionTexts) {
    Variant five = 5;
    const std::pair<Variant, const char*> cases[] = {
        {5, "Integer:5"},
        {Variant::FromInt64(5), "5"},
        {Variant::FromUInt64(5), "5"},
        {Variant::FromShortInt(-3), "-3"},
        {Variant(), "Empty"},
        {Variant::Null(), "Null"},
        {Variant::FromSmallint(-3), "Smallint:-3"},
        {0.5f, "Single:0.5"},
        {1.5, "Double:1.5"},
        {Variant::FromCurrencyScaled(25000), "Currency:2.5"},
        {Variant::FromDateTime(EncodeDate(2024, 1, 2)), "Date:2024-01-02"},
        {Variant::FromOleStr("ab"), "OleStr:ab"},
        {Variant::FromError(10), "Error:10"},
        {true, "Boolean:True"},
        {Variant::FromByte(7), "Byte:7"},
        {Variant::FromWord(8), "Word:8"},
        {Variant::FromLongWord(4000000000u), "Longword:4000000000"},
        {Ansi("ab"), "String:ab"},
        {"ab", "UnicodeString:ab"},
        {Variant::Reference(&five), "5"},
        {Variant::FromInterface(new TestInterface, varDispatch), "(unknown)"},
        {Variant::FromInterface(new TestInterface), "(unknown)"},
        {Variant::ArrayOf({1, 2}), "(unknown)"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ScriptValueDescription(value).toStdString(), text);
}

TEST(ScriptValue, OpenArrayElements) {
    Variant caller = "kept";
    TObject object;
    // Text is null for the object row, whose number is an address that can differ between runs;
    // that object is checked after the loop. The other texts are compared as UTF-8, so the
    // character 0x263A takes three bytes.
    struct Case {
        TVarRec Rec;
        TVarType Kind;
        const char* Text;
    } cases[] = {
        {TVarRec(7), varInteger, "7"},
        {TVarRec(true), varBoolean, "True"},
        {TVarRec::Char('A'), varUString, "A"},
        {TVarRec(2.5), varDouble, "2.5"},
        {[] {
             TVarRec r = TVarRec::OfType(vtString);
             r.VUnicodeString = "short";
             return r;
         }(),
         varUString, "short"},
        {TVarRec(&object), varInt64, nullptr},
        {TVarRec::WideChar(0x263A), varUString, "\xE2\x98\xBA"},
        {TVarRec(QByteArray("ansi")), varString, "ansi"},
        {TVarRec::Currency(12500), varCurrency, "1.25"},
        {TVarRec(&caller), varUString, "kept"},
        {TVarRec(std::int64_t(1) << 40), varInt64, "1099511627776"},
        {TVarRec("wide"), varUString, "wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rec.VType);
        const Variant v = VarRecToScriptValue(c.Rec);
        EXPECT_EQ(v.VType(), c.Kind);
        if (c.Text) {
            EXPECT_EQ(v.AsString().toStdString(), c.Text);
        }
    }
    EXPECT_EQ(ScriptValueToObject(VarRecToScriptValue(TVarRec(&object))), &object);

    for (TVarRecType type : {vtPointer, vtPChar, vtClass, vtPWideChar, vtInterface, vtWideString}) {
        try {
            VarRecToScriptValue(TVarRec::OfType(type));
            ADD_FAILURE() << "accepted type " << type;
        } catch (const EsxScripterFatal& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Unsupported parameter type in array of const: %1").arg(int(type)));
        }
    }
}

// The parser takes the longest numeric start and ignores the rest, without raising. A comma or a
// point may be the decimal mark, but just once, so 1,234.5 is 1.234. A digit must come before the
// mark, a sign must touch its digits, and an exponent without digits is dropped: 1e+ gives 1. Too
// large a number becomes infinity, too small a one 0.
TEST(ScriptValue, ParseScriptFloat) {
    const std::pair<const char*, double> cases[] = {
        {"", 0},        {"abc", 0},         {" -1.5e2", -150}, {"3,25", 3.25},
        {"1,2,3", 1.2}, {"1,234.5", 1.234}, {"12abc", 12},     {"+7", 7},
        {"1e", 1},      {"1e+", 1},         {"2.5E-1x", 0.25}, {".5", 0},
        {"-", 0},       {"1.", 1},          {"1.x", 1},        {"\t 4", 4},
        {"- 4", 0},     {"1e400", kInf},    {"-1e400", -kInf}, {"1e-400", 0},
        {"0012", 12},   {"1.5.3", 1.5},     {"7,", 7},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseScriptFloat(QString::fromLatin1(text)), value) << text;
}

// Codes 1 and 2 use that many bytes; the other codes tried, 0, 3 and 4, use four. The write keeps
// the low bytes and the read is unsigned: 70000 in two bytes is 70000 - 65536 = 4464, 263 in one
// is 7, and -1 in four comes back as 4294967295.
TEST(ScriptValue, OrdinalsInMemory) {
    struct Case {
        int SizeCode;
        std::int64_t Written;
        int Bytes;
        std::int64_t ReadBack;
    } cases[] = {
        {2, 70000, 2, 4464},      {1, 255, 1, 255},     {1, 263, 1, 7},
        {4, -1, 4, 4294967295LL}, {3, 70000, 4, 70000}, {0, -2, 4, 4294967294LL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SizeCode);
        unsigned char buf[8];
        // The buffer is longer than the largest ordinal, so the byte after it exists and keeps
        // 0xAA unless the write runs over.
        std::memset(buf, 0xAA, sizeof buf);
        WriteOrdinal(buf, c.Written, c.SizeCode);
        EXPECT_EQ(ReadOrdinal(buf, c.SizeCode), c.ReadBack);
        EXPECT_EQ(buf[c.Bytes], 0xAA) << "wrote past the ordinal";
    }
    // The first byte is the lowest: 0x05 + 0x01 * 256, with 0x80 in the top byte setting the sign
    // bit, so the result is negative.
    const unsigned char four[4] = {0x05, 0x01, 0, 0x80};
    EXPECT_EQ(SetToInteger(four, 4), std::int32_t(0x80000105u));
    const unsigned char one[1] = {0x81};
    EXPECT_EQ(SetToInteger(one, 1), 0x81); // reads no further than the set
}

TEST(ScriptValue, ConstantTable) {
    // The position is what counts: 0 True, 1 False, 2 Null, 3 Empty, 4 a byte of 0. A raised count
    // would add Empty entries at the end of this array.
    const Variant expected[kScriptConstantCount] = {true, false, Variant::Null(), Variant(),
                                                    Variant::FromByte(0)};
    for (int i = 0; i < kScriptConstantCount; ++i) {
        EXPECT_EQ(ScriptConstant(i).VType(), expected[i].VType()) << i;
        EXPECT_TRUE(SameValue(ScriptConstant(i), expected[i])) << i;
    }
    EXPECT_TRUE(ScriptNullValue().IsNull());
    EXPECT_THROW(ScriptConstant(kScriptConstantCount), EsxInternalError);
    EXPECT_THROW(ScriptConstant(-1), EsxInternalError);
}
