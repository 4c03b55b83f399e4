/*
 * Checks the text forms of doubles, singles and 64-bit currency values against tables of literal
 * results. Every call is handed its settings explicitly, from pinned English and Turkish ones, so
 * the locale of the machine has no influence. The tables for doubles share one rule: the value is
 * first reduced to a limited number of significant decimal digits, and ties are then rounded away
 * from zero on that decimal form, not on the binary value.
 */
#include "platform/rtl/float_format.h"

#include "pinned_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;
using kv::test::EnglishSettings;
using kv::test::TurkishSettings;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
// Shared by all tests and therefore constant. A test that needs another layout changes its own
// copy.
const TFormatSettings kEnglish = EnglishSettings();
const TFormatSettings kTurkish = TurkishSettings();
} // namespace

// With 15 significant digits, 0.1 + 0.2, which is 0.30000000000000004 in binary, shows as 0.3. In
// 1234567890123.125 the 13 integer digits leave room for two decimals, so .125 becomes .13.
// Negative zero loses its sign.
TEST(FloatFormat, FloatToStrTable) {
    struct Case {
        double Value;
        const char* English;
        const char* Turkish;
    } cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {-1.5, "-1.5", "-1,5"},
        {0.1 + 0.2, "0.3", "0,3"}, // 15 digits hide the binary noise
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {2.0 / 3, "0.666666666666667", "0,666666666666667"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"}, // 16 integer digits: scientific
        {0.00001, "0.00001", "0,00001"},
        {0.000001, "1E-6", "1E-6"},
        {1234567890123.125, "1234567890123.13", "1234567890123,13"}, // a tie at the 16th digit rounds up
        {1.7976931348623157e308, "1.79769313486232E308", "1,79769313486232E308"},
        {5e-324, "4.94065645841247E-324", "4,94065645841247E-324"},
        {std::nan(""), "NAN", "NAN"},
        {kInf, "INF", "INF"},
        {-kInf, "-INF", "-INF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStr(c.Value, kEnglish).toStdString(), c.English) << c.English;
        EXPECT_EQ(FloatToStr(c.Value, kTurkish).toStdString(), c.Turkish) << c.English;
    }
    // A single gets seven digits. Widened to double, 0.1f is 0.100000001490116, and 15 digits
    // would show that noise; 16777216 becomes 1.677722E7, its last digit rounded up.
    EXPECT_EQ(SingleToStr(0.1f, kEnglish), "0.1");
    EXPECT_EQ(SingleToStr(16777216.0f, kEnglish), "1.677722E7"); // 8 integer digits: scientific
}

// Precision cuts the value before Digits places the decimals: 1234.5678 with four digits is 1235,
// then printed as 1235.00. The double nearest to 1.005 lies slightly below it, but its 15-digit
// form is 1.005 again, so two decimals give 1.01. A carry can move the exponent: 9.99 with two
// digits becomes 1.0E+1.
TEST(FloatFormat, FloatToStrFTable) {
    using F = TFloatFormat;
    // Digits depends on the format: decimals for fixed, number and currency, the least number of
    // exponent digits for exponent and general.
    struct Case {
        double Value;
        F Format;
        int Precision, Digits;
        const char* Expected;
    } cases[] = {
        // Fixed: halves round away from zero, on the 15-digit decimal form.
        {1.5, F::ffFixed, 15, 0, "2"},
        {2.5, F::ffFixed, 15, 0, "3"},
        {-2.5, F::ffFixed, 15, 0, "-3"},
        {0.125, F::ffFixed, 15, 2, "0.13"},
        {1.005, F::ffFixed, 15, 2, "1.01"},
        {2.675, F::ffFixed, 15, 2, "2.68"},
        {1.5, F::ffFixed, 15, 2, "1.50"},
        {1234.5678, F::ffFixed, 4, 2, "1235.00"}, // four significant digits, then zeros
        {-0.001, F::ffFixed, 15, 2, "0.00"},      // rounded to zero: no sign
        {0.5, F::ffFixed, 15, 0, "1"},
        {1e15, F::ffFixed, 15, 2, "1E15"}, // more integer digits than the precision
        {123456789012345678.0, F::ffFixed, 15, 2, "1.23456789012346E17"},
        {1.5, F::ffFixed, 15, 30, "1.500000000000000000"}, // at most 18 decimals
        // Number: fixed with thousands.
        {1234567.891, F::ffNumber, 15, 2, "1,234,567.89"},
        {-999.5, F::ffNumber, 15, 0, "-1,000"},
        {123.0, F::ffNumber, 15, 0, "123"},
        // Exponent: Precision digits of mantissa, at least Digits exponent digits, always a sign.
        {1.5, F::ffExponent, 4, 2, "1.500E+00"},
        {0, F::ffExponent, 3, 2, "0.00E+00"},
        {-12345.678, F::ffExponent, 3, 4, "-1.23E+0004"},
        {0.00012, F::ffExponent, 2, 0, "1.2E-4"},
        {9.99, F::ffExponent, 2, 1, "1.0E+1"},
        {1.5, F::ffExponent, 1, 3, "2E+000"},
        // General: Precision significant digits, Digits least exponent digits.
        {1234.5, F::ffGeneral, 3, 0, "1.23E3"},
        {1234.5, F::ffGeneral, 4, 0, "1235"},
        {0.5, F::ffGeneral, 1, 0, "0.5"},
        {1e20, F::ffGeneral, 15, 3, "1E020"},
        {0.1, F::ffGeneral, 18, 0, "0.1"}, // precision is capped at the double's 15 digits
        // Currency with the English settings: "$1" and "($1)".
        {1234.5, F::ffCurrency, 15, 2, "$1,234.50"},
        {-1234.5, F::ffCurrency, 15, 2, "($1,234.50)"},
        {-0.001, F::ffCurrency, 15, 2, "$0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, kEnglish).toStdString(), c.Expected)
            << c.Expected;
    EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 2, kTurkish), "1.234,50");
    // NaN has no digits to lay out, so the format, precision and decimals have no effect.
    EXPECT_EQ(FloatToStrF(std::nan(""), TFloatFormat::ffFixed, 15, 2, kEnglish), "NAN");
}

TEST(FloatFormat, CurrencyPlacesFollowTheSettings) {
    TFormatSettings s = EnglishSettings();
    // The index is the value of CurrencyFormat: symbol before, after, before with a space, after
    // with a space.
    const char* positive[] = {"$1.50", "1.50$", "$ 1.50", "1.50 $"};
    for (int f = 0; f < 4; ++f) {
        s.CurrencyFormat = f;
        EXPECT_EQ(FloatToStrF(1.5, TFloatFormat::ffCurrency, 15, 2, s).toStdString(), positive[f]) << f;
    }
    // The index is the value of NegCurrFormat, so the order of the strings matters. Value 0 gives
    // parentheses, and 8 gives the number, a space and the symbol behind a leading minus.
    const char* negative[] = {"($1.50)", "-$1.50",  "$-1.50",   "$1.50-",  "(1.50$)", "-1.50$",
                              "1.50-$",  "1.50$-",  "-1.50 $",  "-$ 1.50", "1.50 $-", "$ 1.50-",
                              "$ -1.50", "1.50- $", "($ 1.50)", "(1.50 $)"};
    for (int f = 0; f < 16; ++f) {
        s.NegCurrFormat = f;
        EXPECT_EQ(FloatToStrF(-1.5, TFloatFormat::ffCurrency, 15, 2, s).toStdString(), negative[f]) << f;
    }
    // The same shape as entry 8 above, with Turkish separators and symbol.
    EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, kTurkish), "-1.234,50 TL");
}

// A currency value is an integer count of ten-thousandths, so 12345 means 1.2345.
TEST(FloatFormat, CurrencyValuesKeepEveryDigit) {
    EXPECT_EQ(CurrToStr(12345, kEnglish), "1.2345");
    EXPECT_EQ(CurrToStr(10000, kEnglish), "1");
    EXPECT_EQ(CurrToStr(0, kEnglish), "0");
    // The extreme values have 19 digits, more than a double can hold, so a detour through double
    // would show in the last places. The magnitude of INT64_MIN does not even fit a positive
    // 64-bit integer.
    EXPECT_EQ(CurrToStr(INT64_MIN, kEnglish), "-922337203685477.5808");
    EXPECT_EQ(CurrToStr(-5, kTurkish), "-0,0005");
    EXPECT_EQ(CurrToStrF(12345, TFloatFormat::ffFixed, 2, kEnglish), "1.23");
    // 25000 is 2.5, and the half again rounds away from zero.
    EXPECT_EQ(CurrToStrF(25000, TFloatFormat::ffFixed, 0, kEnglish), "3");
    EXPECT_EQ(CurrToStrF(INT64_MAX, TFloatFormat::ffNumber, 4, kEnglish), "922,337,203,685,477.5807");
}

// Digits fill the placeholders from the decimal point outwards, and what is left over goes to the
// first one: 12345 in "00-00" gives 123-45. In a scientific picture the integer placeholders set
// the exponent, so 1234 in "00.0E+0" is 12.3E+2. The section is chosen after rounding: -0.001 with
// two decimals is zero and takes the third section, or the first one when there is no third.
TEST(FloatFormat, FormatFloatTable) {
    struct Case {
        const char* Format;
        double Value;
        const char* Expected;
    } cases[] = {
        // Ties round away from zero, on the 15-digit form of the value.
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0.0", 0.25, "0.3"},
        {"0.00", 0.125, "0.13"},
        {"0.00", 1.005, "1.01"},
        {"0.00", 1e-10, "0.00"},
        // Placeholders.
        {"0000", 12, "0012"},
        {"#", 0, ""},
        {"#.##", 0.5, ".5"},
        {"0.##", 1, "1"},
        {"0.##", 1.5, "1.5"},
        {"0.#0", 1, "1.00"},
        {"00-00", 12345, "123-45"}, // extra digits go to the first placeholder
        {".00", 12.5, "12.50"},
        // Thousands.
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", 0, "0"},
        {"#,##0", 5, "5"},
        {"0,000", 5, "0,005"},
        {"#,##0.###", 1234.5678, "1,234.568"},
        {",0", 1234567, "1,234,567"},
        // Scientific.
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.0E-0", 0.00123, "1.2E-3"},
        {"0.0E-0", 1234, "1.2E3"},
        {"00.0E+0", 1234, "12.3E+2"},
        {"0.0e+00", -5, "-5.0e+00"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0E+0000", 1e100, "1E+0100"},
        // Literal text.
        {"$#,##0.00", -5, "-$5.00"},
        {"\"Total: \"0", 7, "Total: 7"},
        {"'x'0", 3, "x3"},
        {"0 \"kg\"", 2.4, "2 kg"},
        {"0 \"unclosed", 2, "2 unclosed"},
        // Sections: positive; negative; zero.
        {"0.00;(0.00);\"zero\"", -1.5, "(1.50)"},
        {"0.00;(0.00);\"zero\"", 0, "zero"},
        {"0.00;(0.00);\"zero\"", -0.001, "zero"}, // rounds to zero
        {"0.00;(0.00);\"zero\"", 2, "2.00"},
        {"0.00;(0.00)", -0.001, "0.00"},
        {"0;;\"z\"", -3, "-3"}, // an empty section falls back to the first
        {"0.0", -0.04, "0.0"},
        {"\";\"0;x", 1, ";1"}, // a quoted ";" separates nothing
        // The general form: empty picture, or more than 18 integer digits.
        {"", 1.5, "1.5"},
        {";0", 3, "3"},
        {"0", 1e20, "1E20"},
        {"0", 1e18, "1E18"},
        {"0", 1e17, "100000000000000000"},
        {"0.00", std::nan(""), "NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.Format), c.Value, kEnglish).toStdString(), c.Expected)
            << c.Format;
    // In a picture "," and "." are fixed symbols for thousands and decimals. The characters
    // written come from the settings, so Turkish output swaps them.
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, kTurkish), "1.234,50");
    EXPECT_EQ(FormatFloat("0.0E+0", 1234, kTurkish), "1,2E+3");
}
