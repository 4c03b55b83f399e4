/*
 * Runs printf-like format strings through Format and compares the text or the raised message with
 * fixed expectations. Two tables drive most of it: one pairs a format and its arguments with the
 * result, the other with the EConvertError text. The remaining tests cover locale settings, calls
 * with braced lists and arguments passed as TVarRec instead of Variant. Where separators or
 * currency matter, settings are passed explicitly, so results don't depend on the machine's
 * locale.
 */
#include "platform/rtl/format.h"

#include "pinned_settings.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
QString U(const char16_t* s) { return QString::fromUtf16(s); }
const TFormatSettings kSettings = TFormatSettings::Invariant();

} // namespace

// An explicit index also moves the position for later directives: in "%1:s %0:s %s" the last one
// follows index 0 and takes argument 1, giving "b a b". A star takes its number from the arguments
// first, so "%*d" with 4, 7 prints 7 in width 4. The integer width of the argument decides the
// digits of a negative hex value: -1 gives 8 digits as int and 16 as Int64. Scaled currency counts
// ten-thousandths, so 12345 is 1.2345 and prints as 1.23.
TEST(Format, DirectivesTable) {
    struct Case {
        const char* format;
        std::vector<Variant> args;
        const char* expected;
    } cases[] = {
        {"%d-%s", {5, "x"}, "5-x"},
        {"100%%", {}, "100%"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"%.3d", {-5}, "-005"},
        {"%D", {7}, "7"},
        {"%d", {Variant::FromInt64(-9000000000LL)}, "-9000000000"},
        {"%d", {Variant::FromUInt64(18446744073709551615ULL)}, "18446744073709551615"},
        {"%d", {Variant::FromSmallint(-3)}, "-3"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"$%X", {-1}, "$FFFFFFFF"},
        {"$%X", {Variant::FromInt64(-1)}, "$FFFFFFFFFFFFFFFF"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
        {"%.*f", {1, 2.26}, "2.3"},
        {"%f", {1.5}, "1.50"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.0f", {-0.4}, "0"},
        {"%.2f", {Variant::FromCurrencyScaled(12345)}, "1.23"},
        {"%.1f", {2.5f}, "2.5"},
        {"%e", {1.5}, "1.50000000000000E+000"},
        {"%.3e", {-12345.678}, "-1.23E+004"},
        {"%g", {0.5}, "0.5"},
        {"%g", {1e20}, "1E020"},
        {"%.3g", {1234.5}, "1.23E003"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {999.5}, "1,000"},
        {"%m", {12.5}, "$12.50"},
        {"%.2s|%5s|%-3s|", {"abcdef", "ab", "x"}, "ab|   ab|x  |"},
        {"%s", {Variant::FromAnsiString("abc")}, "abc"},
        // Floats round halves away from zero on their 15-digit form.
        {"%.0f", {2.5}, "3"},
        {"%.2f", {2.675}, "2.68"},
        {"%.1n", {-0.05}, "-0.1"},
        {"%8.3f|%-9.2e|%.1e", {3.14159, 2.5, 2.5}, "   3.142|2.5E+000 |3E+000"},
        {"%.2f", {1e20}, "1E20"}, // more integer digits than the precision
        {"%m", {-12.5}, "-$12.50"},
        {"%.3m", {Variant::FromCurrencyScaled(-123456)}, "-$12.346"},
        {"%e", {Variant::FromCurrencyScaled(15000)}, "1.50000000000000E+000"},
        {"%g", {Variant::FromDateTime(1.5)}, "1.5"},
    };
    // The format string is added to a failure's output, since the rows carry no other label.
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.format, c.args, kSettings), QString::fromUtf8(c.expected)) << c.format;
    }
}

// Two messages are told apart: a directive that is unknown, cut off or given the wrong type is
// "invalid or incompatible", while running past the argument list is "No argument". Conversion
// between types is refused even where it looks harmless: an int is rejected for %s and %f.
TEST(Format, ErrorsTable) {
    struct Case {
        const char* format;
        std::vector<Variant> args;
        const char* message;
    } cases[] = {
        {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {true}, "Format '%s' invalid or incompatible with argument"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"%x", {1.5}, "Format '%x' invalid or incompatible with argument"},
        {"%d", {Variant::Null()}, "Format '%d' invalid or incompatible with argument"},
        {"%*d", {"4", 1}, "Format '%*d' invalid or incompatible with argument"},
        {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        {"abc %", {1}, "Format 'abc %' invalid or incompatible with argument"},
        {"%d %d", {1}, "No argument for format '%d %d'"},
        {"%2:d", {1, 2}, "No argument for format '%2:d'"},
        // The message quotes the first 31 characters of the format.
        {"%d and a long tail that is cut off here", {"x"},
         "Format '%d and a long tail that is cut ' invalid or incompatible with argument"},
    };
    for (const Case& c : cases) {
        // Only EConvertError is caught, so another exception type ends the whole test instead of
        // passing as a row.
        try {
            Format(c.format, c.args, kSettings);
            ADD_FAILURE() << c.format << " did not raise";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.message)) << c.format;
        }
    }
}

TEST(Format, FloatsFollowTheSettings) {
    const TFormatSettings turkish = kv::test::TurkishSettings();
    // 0.25 rounds away from zero to 0,3, and the currency text follows the amount, with the minus
    // sign in front of the number.
    EXPECT_EQ(Format("%n|%.1f|%m|%m", {1234.5, 0.25, 1234.5, -2.0}, turkish),
              QString::fromUtf8("1.234,50|0,3|1.234,50 TL|-2,00 TL"));
}

TEST(Format, BracedArgumentLists) {
    // These calls leave out the settings, so the formats avoid directives that print separators or
    // currency. The empty braces check that a call without arguments still resolves to an
    // overload.
    EXPECT_EQ(Format("%d-%s", {5, "x"}), QString("5-x"));
    EXPECT_EQ(Format("none", {}), QString("none"));
}

TEST(Format, OpenArrayArguments) {
    // Passed by address below, so it has to outlive args.
    Variant v(12);
    const std::vector<TVarRec> args = {TVarRec::Char('A'), TVarRec(&v), TVarRec(std::int64_t(-2)), TVarRec(2.5),
                                       TVarRec::WideChar(u'\u00E9')};
    EXPECT_EQ(Format("%s %d %d %.1f %s", args, kSettings), U(u"A 12 -2 2.5 \u00E9"));
    // The record's type is chosen first and its pointer field filled by hand. The address is made
    // up and must only be printed, not followed; it comes out zero-padded to 16 hex digits.
    TVarRec pointer = TVarRec::OfType(vtPointer);
    pointer.VPointer = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(Format("%p", std::vector<TVarRec>{pointer}, kSettings), "0000000000001234");
    EXPECT_THROW(Format("%s", std::vector<TVarRec>{TVarRec(true)}, kSettings), EConvertError);
}
