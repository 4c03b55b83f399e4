/*
 * Calls CallDLLFunction against a small C library whose functions compute something from their
 * arguments, so a value passed with the wrong width, sign or kind changes the answer. Most tests
 * build rows of a function name, argument elements, type codes and an expected result, which
 * ExpectRoundTrips sends through Call. Failures go through ErrorOf, which turns the thrown
 * exception into its text for comparison. The library keeps a call counter for as long as it stays
 * loaded, and the tests on loading and on refused calls read it through CallCount. They compare
 * differences between readings, since earlier tests in the same process may have moved the
 * counter.
 */
#include "languages/native_call_bridge.h"

#include "engine/engine_errors.h"
#include "engine/script_info.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;

namespace {

const QString kLibrary = kv::test::BuildPath("KV_NATIVE_TEST_LIBRARY");

// The element holds only the address, so the data behind it must outlive the call. The const_cast
// is there because VPointer is not const; it also lets a caller hand over constant data, which is
// sound only for functions that merely read or return the address.
TVarRec Pointer(const void* p) {
    TVarRec r = TVarRec::OfType(vtPointer);
    r.VPointer = const_cast<void*>(p);
    return r;
}

// Each entry of types is the code for the argument at the same index, and resultType is a code
// from the same numbering. The element's own kind may differ from its code; the bridge then
// converts or refuses it.
TScriptValue Call(const char* function, const std::vector<TVarRec>& args,
                  const std::vector<std::int32_t>& types, int resultType, std::uint8_t convention = ccCDecl) {
    return CallDLLFunction(kLibrary, QLatin1String(function), args, types, resultType, convention);
}

// Reading the counter is itself a counted call: two readings with nothing between them differ by
// exactly one.
std::int32_t CallCount() {
    return Call("kvt_count_calls", {TVarRec(0)}, {0}, 100).AsInteger();
}

// The message of the bridge's error, which is always the base exception
// class itself, never one of the engine's.
QString ErrorOf(const std::function<void()>& call) {
    // Only Exception and its descendants are caught here, so anything else escapes and fails the
    // test. The class name check is an EXPECT, so the message is still returned and compared when
    // it fails.
    try {
        call();
    } catch (const Exception& e) {
        EXPECT_EQ(e.ClassName(), "Exception");
        return e.Message();
    }
    // Returned instead of failing, so a call that wrongly succeeds shows up as a text mismatch in
    // the caller.
    return QStringLiteral("(no error)");
}

struct TRoundTrip {
    const char* Function;
    std::vector<TVarRec> Args;
    std::vector<std::int32_t> Types;
    int ResultType;
    Variant Expected;
    const char* Why;
};

// The type is compared as well as the text because the text alone hides the width: a 32-bit 2 and
// a 64-bit 2 both read "2". Comparing texts lets one loop serve numbers, dates and strings alike.
void ExpectRoundTrips(const std::vector<TRoundTrip>& rows) {
    for (const TRoundTrip& r : rows) {
        // Adds the row's reason to a failure message, as all rows share the same two checks.
        SCOPED_TRACE(r.Why);
        const TScriptValue got = Call(r.Function, r.Args, r.Types, r.ResultType);
        EXPECT_EQ(got.VType(), r.Expected.VType());
        EXPECT_EQ(got.AsString(), r.Expected.AsString());
    }
}

} // namespace

// The inputs are chosen so that a wrong width or sign gives another number. 0x1FA cut to its low
// byte is 250, and 250 + 5 = 255. Doubling 0x80000003 gives 0x100000006, whose low 32 bits are 6,
// which is what result codes 0 and 42 must return.
TEST(NativeCallBridge, IntegersOfEachSizeRoundTrip) {
    ExpectRoundTrips({
        {"kvt_add_int32", {TVarRec(2000000000), TVarRec(-1)}, {0, 100}, 100, Variant(1999999999), "int32"},
        {"kvt_half_uint32",
         {TVarRec(-1)},
         {200},
         300,
         Variant::FromLongWord(2147483647u),
         "all 32 bits arrive unsigned"},
        {"kvt_offset_int8", {TVarRec(-5), TVarRec(100)}, {602, 0}, 0, Variant(95), "int8 keeps its sign"},
        {"kvt_offset_uint8", {TVarRec(0x1FA), TVarRec(5)}, {502, 0}, 0, Variant(255), "only the low byte"},
        {"kvt_offset_int16",
         {TVarRec(-300), TVarRec(1000)},
         {809, 0},
         0,
         Variant(700),
         "int16 keeps its sign"},
        {"kvt_offset_uint16", {TVarRec(65535), TVarRec(1)}, {709, 0}, 0, Variant(65536), "uint16"},
        {"kvt_twice_int64",
         {TVarRec(std::int64_t(5000000000))},
         {16},
         16,
         Variant::FromInt64(10000000000),
         "int64"},
        {"kvt_twice_int64", {TVarRec(1)}, {16}, 16, Variant::FromInt64(2), "a 32-bit element widens"},
        {"kvt_int8_of", {TVarRec(200)}, {0}, 602, Variant::FromShortInt(-56), "int8 result"},
        {"kvt_uint8_of", {TVarRec(200)}, {0}, 502, Variant::FromByte(200), "uint8 result is a number"},
        {"kvt_int16_of", {TVarRec(40000)}, {0}, 809, Variant::FromSmallint(-25536), "int16 result"},
        {"kvt_uint16_of", {TVarRec(40000)}, {0}, 709, Variant::FromWord(40000), "uint16 result"},
        {"kvt_twice_int64",
         {TVarRec(std::int64_t(0x80000003))},
         {16},
         0,
         Variant(6),
         "result code 0 reads 32 bits"},
        {"kvt_twice_int64",
         {TVarRec(std::int64_t(0x80000003))},
         {16},
         42,
         Variant(6),
         "so does an unlisted code"},
    });
}

// On x86-64 Linux six integer and eight floating-point registers carry arguments. Here eight
// integers and nine floats are passed, so the 7, the last 0.5 and the final 100 spill to the stack
// in parameter order.
TEST(NativeCallBridge, ArgumentsBeyondTheRegistersTravelOnTheStack) {
    std::vector<TVarRec> args = {TVarRec(-1), TVarRec(-2), TVarRec(-3), TVarRec(std::int64_t(-4)),
                                 TVarRec(5),  TVarRec(6),  TVarRec(7)};
    // Nine halves make 4.5. The second goes out as a 32-bit float (code 400), the others as
    // doubles; 0.5 is exact in both, so the sum 112.5 can be compared for equality.
    for (int i = 0; i < 9; ++i) args.push_back(TVarRec(0.5));
    args.push_back(TVarRec(100));
    const std::vector<std::int32_t> types = {602, 809, 100, 16,  502, 709, 300, 912, 400,
                                             912, 912, 912, 912, 912, 912, 912, 0};
    EXPECT_EQ(Call("kvt_sum_many", args, types, 912).AsDouble(), -1 - 2 - 3 - 4 + 5 + 6 + 7 + 4.5 + 100);
}

// The element 256 has a zero low byte: truncating it to a byte would pass false, and kvt_not would
// answer true. The fractions used are exact in binary, so comparing their texts involves no
// rounding.
TEST(NativeCallBridge, BooleansCharactersAndFloatsRoundTrip) {
    ExpectRoundTrips({
        {"kvt_not", {TVarRec(true)}, {1}, 1, Variant(false), "Boolean"},
        {"kvt_not", {TVarRec(256)}, {1}, 1, Variant(false), "any non-zero value is true, not its low byte"},
        {"kvt_upper_char", {TVarRec::Char('q')}, {2}, 2, Variant("Q"), "8-bit character, text result"},
        {"kvt_upper_char", {TVarRec("word")}, {2}, 2, Variant("W"), "a text gives its first character"},
        {"kvt_next_wide_char",
         {TVarRec::WideChar(u'\u00E9')},
         {9},
         9,
         Variant(u"\u00EA"),
         "16-bit character"},
        {"kvt_mul_double",
         {TVarRec(1.5), TVarRec(4)},
         {912, 3},
         912,
         Variant(6.0),
         "doubles; an integer element converts"},
        {"kvt_mul_double", {TVarRec(1.5), TVarRec(2.0)}, {1012, 1012}, 3, Variant(3.0), "real and extended"},
        {"kvt_half_float", {TVarRec(2.5)}, {400}, 400, Variant(1.25), "32-bit float"},
        {"kvt_add_days",
         {TVarRec(45000.5), TVarRec(2)},
         {1112, 0},
         1112,
         Variant::FromDateTime(45002.5),
         "date-time"},
        {"kvt_twice_comp", {TVarRec(std::int64_t(-21))}, {1212}, 1212, Variant(-42.0), "comp gives a double"},
    });
}

// The first row feeds a currency to a plain 64-bit function, so the raw scaled number becomes
// visible: 15000 doubled is 30000. In the last row 1.5 and 2 must become 15000 and 20000 before
// the call, which add up to 35000, or 3.5.
TEST(NativeCallBridge, CurrencyTravelsScaledByTenThousand) {
    ExpectRoundTrips({
        {"kvt_twice_int64",
         {TVarRec::Currency(15000)},
         {12},
         16,
         Variant::FromInt64(30000),
         "1.5 reaches the function as 15000"},
        {"kvt_currency_add",
         {TVarRec::Currency(15000), TVarRec::Currency(0)},
         {12, 12},
         12,
         Variant::FromCurrencyScaled(15000),
         "and 15000 comes back as 1.5"},
        {"kvt_currency_add",
         {TVarRec(1.5), TVarRec(2)},
         {12, 12},
         12,
         Variant::FromCurrencyScaled(35000),
         "float and integer elements are scaled"},
    });
}

// The test word has five UTF-16 units but six UTF-8 bytes, so the length tells which encoding
// arrived. For the short string, 128 single bytes leave room for 63 two-byte characters, 128 + 126
// = 254; one more would need 256 bytes, past the limit of 255.
TEST(NativeCallBridge, StringsGoInAsTheirCodeSays) {
    // A lone E9 byte is not valid UTF-8, so a length of 4 shows the bytes went through without
    // being re-encoded.
    TVarRec ansi(QByteArray("abc\xE9"));
    ExpectRoundTrips({
        {"kvt_strlen8",
         {TVarRec(QStringLiteral(u"h\u00E9llo"))},
         {6},
         100,
         Variant(6),
         "single-byte text is UTF-8 here"},
        {"kvt_strlen8", {ansi}, {11}, 100, Variant(4), "an 8-bit string passes its bytes"},
        {"kvt_strlen16", {TVarRec(QStringLiteral(u"h\u00E9llo"))}, {10}, 100, Variant(5), "PWideChar"},
        {"kvt_strlen16", {TVarRec(QStringLiteral(u"h\u00E9llo"))}, {15}, 100, Variant(5), "wide string"},
        {"kvt_strlen16", {TVarRec(QStringLiteral(u"h\u00E9llo"))}, {17}, 100, Variant(5), "string"},
        {"kvt_strlen16", {TVarRec("")}, {17}, 100, Variant(0), "empty text is a valid empty string"},
        {"kvt_strlen8", {Pointer(nullptr)}, {6}, 100, Variant(-1), "a pointer element passes as it stands"},
        {"kvt_short_length",
         {TVarRec(QString(300, u'x'))},
         {4},
         100,
         Variant(255),
         "a short string holds 255"},
        {"kvt_short_length",
         {TVarRec(QString(128, u'x') + QString(100, u'\u00E9'))},
         {4},
         100,
         Variant(254),
         "cut before a character, not inside it"},
        {"kvt_short_upper", {TVarRec("hello")}, {4}, 4, Variant("HELLO"), "short string in and out"},
    });
}

// Both greetings are static data inside the library, so the bridge has to copy the characters and
// must not free them. The 8-bit one is seven bytes of UTF-8 for five characters, so reading it
// byte by byte as characters would give a different text.
TEST(NativeCallBridge, StringsComeBackAsTexts) {
    const QString greeting = QStringLiteral(u"gr\u00FC\u00DFe");
    ExpectRoundTrips({
        {"kvt_greeting8", {}, {}, 6, Variant(greeting), "PAnsiChar"},
        {"kvt_greeting8", {}, {}, 11, Variant(greeting), "AnsiString"},
        {"kvt_greeting16", {}, {}, 10, Variant(greeting), "PWideChar"},
        {"kvt_greeting16", {}, {}, 15, Variant(greeting), "wide string"},
        {"kvt_greeting16", {}, {}, 17, Variant(greeting), "string: the text, not 32 bits of its address"},
        {"kvt_null", {}, {}, 6, Variant(""), "nil is the empty text"},
        {"kvt_null", {}, {}, 17, Variant(""), "for UTF-16 too"},
    });
}

TEST(NativeCallBridge, CalleeWritesThroughPointers) {
    char16_t buffer[8] = {};
    // The capacity counts 16-bit units, not bytes. The function needs at least 4, three letters
    // and the zero, and returns 0 without writing when given less.
    EXPECT_EQ(Call("kvt_fill_utf16", {Pointer(buffer), TVarRec(8)}, {5, 0}, 100).AsInteger(), 3);
    EXPECT_EQ(QString::fromUtf16(buffer), "out");

    // A record by reference, laid out as the library declares it.
    struct {
        std::int32_t Id;
        double Amount;
        char Name[16];
    } record = {1, 2.25, "before"};
    // The C function returns nothing, so whatever result code 0 yields here has no meaning and is
    // dropped. The struct above must keep the field order and types of kvt_record, or the callee
    // would write at the wrong offsets.
    Call("kvt_record_fill", {Pointer(&record), TVarRec(7)}, {5, 0}, 0);
    // Id shows that the integer argument arrived, while Amount, doubled from 2.25, shows that the
    // callee also read the caller's record.
    EXPECT_EQ(record.Id, 7);
    EXPECT_EQ(record.Amount, 4.5);
    EXPECT_STREQ(record.Name, "filled");

    // A text passed by value is the callee's own copy.
    const QString text = QStringLiteral("keep");
    Call("kvt_strlen16", {TVarRec(text)}, {10}, 100);
    EXPECT_EQ(text, "keep");
}

TEST(NativeCallBridge, PointersObjectsAndClassesRoundTrip) {
    const char bytes[] = "abcdef";
    EXPECT_EQ(Call("kvt_pointer_offset", {Pointer(bytes), TVarRec(2)}, {5, 0}, 5).AsInt64(),
              PointerToScriptValue(bytes + 2).AsInt64());

    // The object has to be alive when the result is converted, since the bridge tells a live
    // object's address from any other.
    TObject object;
    TVarRec objectArg(&object);
    const TScriptValue back = Call("kvt_identity", {objectArg}, {7}, 7);
    EXPECT_EQ(ScriptValueToObject(back), &object);

    // An address that is no live object comes back as a plain pointer, which
    // is refused where an object is expected instead of being dereferenced.
    const TScriptValue stray = Call("kvt_identity", {Pointer(bytes)}, {5}, 7);
    EXPECT_EQ(ScriptValueToPointer(stray), static_cast<const void*>(bytes));
    EXPECT_THROW(ScriptValueToObject(stray), EsxRuntimeError);

    TVarRec classArg = TVarRec::OfType(vtClass);
    classArg.VPointer = const_cast<TClassInfo*>(TObject::StaticClass());
    EXPECT_EQ(ScriptValueToPointer(Call("kvt_identity", {classArg}, {8}, 8)),
              static_cast<const void*>(TObject::StaticClass()));
}

// Elements hold the address of a Variant, so the locals must outlive the calls. The text check is
// strict: kvt_variant_text_length compares the byte count stored before the characters with the
// real length and returns -2 if they disagree, so "four" needs a prefix of 8. In the other
// direction, the returned greeting has no such prefix, so its end must be found by the terminating
// zero.
TEST(NativeCallBridge, VariantsTravelAsThePlatformsVariantRecord) {
    Variant integer(42), real(2.5), text(QStringLiteral("four")), empty;
    ExpectRoundTrips({
        {"kvt_variant_kind", {TVarRec(&integer)}, {13}, 100, Variant(3), "kind varInteger"},
        {"kvt_variant_real", {TVarRec(&real)}, {13}, 912, Variant(2.5), "the value after the kind"},
        {"kvt_variant_text_length", {TVarRec(&text)}, {13}, 100, Variant(4), "texts as OLE strings"},
        {"kvt_variant_kind", {TVarRec(&empty)}, {13}, 100, Variant(0), "Empty"},
        {"kvt_variant_of_int", {TVarRec(-7)}, {0}, 13, Variant(-7), "a variant result"},
        {"kvt_variant_of_text",
         {},
         {},
         13,
         Variant::FromOleStr(QStringLiteral(u"gr\u00FC\u00DFe")),
         "a variant text result"},
    });
    Variant array = Variant::ArrayOf({Variant(1)});
    EXPECT_EQ(ErrorOf([&] { Call("kvt_variant_kind", {TVarRec(&array)}, {13}, 100); }),
              "Argument #0 value (vtVariant) not supported");
    // kvt_variant_of_kind copies its argument into the kind field. Code 13 is itself a valid
    // result type, so this refusal can come only after the function has run, when the returned
    // kind is known.
    EXPECT_EQ(ErrorOf([&] { Call("kvt_variant_of_kind", {TVarRec(0x2000)}, {709}, 13); }),
              "Result value (vtVariant) not supported");
}

// The bare 200 among the named conventions shows that an unnamed number is not refused either.
TEST(NativeCallBridge, EveryCallingConventionCallsTheOneCConvention) {
    for (int convention :
         {int(ccStdCall), int(ccRegister), int(ccPascal), int(ccCDecl), int(ccSafeCall), 200})
        EXPECT_EQ(Call("kvt_add_int32", {TVarRec(2), TVarRec(3)}, {0, 0}, 100, std::uint8_t(convention))
                      .AsInteger(),
                  5)
            << convention;
}

TEST(NativeCallBridge, LibrariesStayLoadedAndBareNamesUseTheLoaderPath) {
    // If the library were unloaded after each call, its static counter would start over and both
    // readings would be 1.
    const int first = CallCount();
    EXPECT_EQ(CallCount(), first + 1) << "the library's state survives between calls";

    // A bare name is found by the loader, here a library the process has
    // loaded already.
    EXPECT_EQ(CallDLLFunction("libm.so.6", "cos", {TVarRec(0.0)}, {912}, 912, ccCDecl).AsDouble(), 1.0);

    // Never from the current directory, even when the library lies there.
    QTemporaryDir dir;
    // An ASSERT, because without the file in place the load would fail for the wrong reason and
    // the check below would prove nothing.
    ASSERT_TRUE(QFile::copy(kLibrary, dir.filePath("libkv_native_cwd.so")));
    const QString previous = QDir::currentPath();
    // The current directory belongs to the whole process. ErrorOf swallows the expected exception,
    // so the line that restores it is reached before the result is checked and before the
    // temporary directory is removed.
    QDir::setCurrent(dir.path());
    const QString error =
        ErrorOf([] { CallDLLFunction("libkv_native_cwd.so", "kvt_not", {}, {}, 1, ccCDecl); });
    QDir::setCurrent(previous);
    EXPECT_EQ(error, "Cannot load library libkv_native_cwd.so");
}

TEST(NativeCallBridge, ErrorsHaveTheirTexts) {
    // Names cover the codes 0 to 17 at both ends; the neighbours on either side, 18 and -1, come
    // back as plain decimal numbers.
    EXPECT_EQ(VarTypeCodeName(0), "vtInteger");
    EXPECT_EQ(VarTypeCodeName(14), "vtInterface");
    EXPECT_EQ(VarTypeCodeName(17), "vtUnicodeString");
    EXPECT_EQ(VarTypeCodeName(18), "18");
    EXPECT_EQ(VarTypeCodeName(-1), "-1");

    // The rows hold callables so that each call runs inside ErrorOf. Together they fix which error
    // wins: the library is loaded first, then the function is found, then the counts are compared.
    // A misspelt name with one value and no types therefore reports the name.
    struct {
        std::function<void()> Call;
        QString Expected;
        const char* Why;
    } rows[] = {
        {[] { CallDLLFunction("libkv_no_such_library.so", "f", {}, {}, 0, ccCDecl); },
         "Cannot load library libkv_no_such_library.so", "unknown library"},
        {[] { CallDLLFunction("", "f", {}, {}, 0, ccCDecl); }, "Cannot load library ",
         "an empty name does not name the program itself"},
        {[] { CallDLLFunction(QString("libm.so.6") + QChar(0) + "x", "cos", {}, {}, 0, ccCDecl); },
         QString("Cannot load library libm.so.6") + QChar(0) + "x", "a zero character does not cut the name"},
        {[] { Call("kvt_misspelt", {}, {}, 0); }, "Function kvt_misspelt not found in library " + kLibrary,
         "function name first"},
        {[] { Call("kvt_misspelt", {TVarRec(1)}, {}, 0); },
         "Function kvt_misspelt not found in library " + kLibrary,
         "the function is looked up before the counts are compared"},
        {[] {
             Call("kvt_add_int32", {TVarRec(1), TVarRec(2)}, {0}, 0);
         },
         "2 argument values but 1 types", "counts differ"},
        {[] {
             Call("kvt_add_int32", {TVarRec(1), TVarRec(2)}, {14, 0}, 0);
         },
         "Argument #0 value (vtInterface) not supported", "interfaces are refused"},
        {[] {
             // The first argument is valid, so the index in the message must move on to 1;
             // positions count from zero.
             Call("kvt_add_int32", {TVarRec(1), TVarRec(2)}, {0, 42}, 0);
         },
         "Argument #1 value (42) not supported", "a code outside the table"},
        {[] {
             // The text "1" could be read as a number, but the bridge does not parse texts for an
             // integer code.
             Call("kvt_add_int32", {TVarRec("1"), TVarRec(2)}, {0, 0}, 0);
         },
         "Argument #0 value (vtInteger) not supported", "a text is not passed as an integer"},
        {[] { Call("kvt_strlen8", {TVarRec(1.5)}, {6}, 0); }, "Argument #0 value (vtPChar) not supported",
         "nor a float as a text pointer"},
        {[] { Call("kvt_identity", {TVarRec("x")}, {5}, 0); }, "Argument #0 value (vtPointer) not supported",
         "nor a text as an address"},
        {[] {
             // Scaling by 10000 would give 1e304, while a signed 64-bit integer ends near 9.2e18.
             Call("kvt_currency_add", {TVarRec(1e300), TVarRec(0)}, {12, 12}, 12);
         },
         "Argument #0 value (vtCurrency) not supported", "beyond the currency range"},
        {[] { Call("kvt_identity", {Pointer(nullptr)}, {5}, 14); },
         "Result value (vtInterface) not supported", "an interface result is refused"},
    };
    for (const auto& r : rows) EXPECT_EQ(ErrorOf(r.Call), r.Expected) << r.Why;
}

// All arguments and the result code must be checked before control passes to the library. The
// three calls cover a refused argument code, an element that does not fit its code, and a refused
// result code with a good argument.
TEST(NativeCallBridge, RefusedCallsNeverRun) {
    const int before = CallCount();
    ErrorOf([] { Call("kvt_count_calls", {TVarRec::OfType(vtInterface)}, {14}, 100); });
    ErrorOf([] { Call("kvt_count_calls", {TVarRec("x")}, {0}, 100); });
    ErrorOf([] { Call("kvt_count_calls", {TVarRec(1)}, {0}, 14); });
    // The one added call is this CallCount itself; had any refused call run, the difference would
    // be larger.
    EXPECT_EQ(CallCount(), before + 1);
}
