/*
 * Checks the conversions between numbers and text in both directions, and the rounding helpers,
 * mostly by tables of input and expected result. Float conversions take their separators from an
 * explicit settings object, so no result depends on the machine's locale. The parsing tests pair
 * the forms that report failure by a flag, by a default value and by an exception, and expect them
 * to agree on what is valid.
 */
#include "platform/rtl/numbers.h"

#include "platform/rtl/exceptions.h"

#include "pinned_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;

// One value is written in four ways: general, fixed and number with 15 digits of precision and 2
// decimals, and exponent with 4 significant digits. So 1234.56 becomes 1.235E+03 in the last form.
// A value that rounds to zero loses its sign in the fixed form, as -0.001 gives 0.00, but keeps it
// in the exponent form.
TEST(Numbers, FloatTexts) {
    const TFormatSettings fs = TFormatSettings::Invariant();
    struct Case {
        double Value;
        const char* General;
        const char* Fixed2;
        const char* Number2;
        const char* Exponent4;
    } cases[] = {
        {1.5, "1.5", "1.50", "1.50", "1.500E+00"},
        {0.1, "0.1", "0.10", "0.10", "1.000E-01"},
        {1234.56, "1234.56", "1234.56", "1,234.56", "1.235E+03"},
        {-1234567.891, "-1234567.891", "-1234567.89", "-1,234,567.89", "-1.235E+06"},
        // More integer digits than the precision: the general form.
        {1e15, "1E15", "1E15", "1E15", "1.000E+15"},
        {123456789012345678.0, "1.23456789012346E17", "1.23456789012346E17", "1.23456789012346E17",
         "1.235E+17"},
        {0.0001, "0.0001", "0.00", "0.00", "1.000E-04"},
        {0.00001, "0.00001", "0.00", "0.00", "1.000E-05"},
        {0.000001, "1E-6", "0.00", "0.00", "1.000E-06"},
        {-0.001, "-0.001", "0.00", "0.00", "-1.000E-03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.General);
        EXPECT_EQ(FloatToStr(c.Value, fs).toStdString(), c.General);
        EXPECT_EQ(FloatToStrF(c.Value, TFloatFormat::ffFixed, 15, 2, fs).toStdString(), c.Fixed2);
        EXPECT_EQ(FloatToStrF(c.Value, TFloatFormat::ffNumber, 15, 2, fs).toStdString(), c.Number2);
        EXPECT_EQ(FloatToStrF(c.Value, TFloatFormat::ffExponent, 4, 2, fs).toStdString(), c.Exponent4);
    }
}

// A value too large for a double is refused, while one too small is accepted as zero. The limit
// applies to the whole number and not to the exponent alone: 123e306 is 1.23e308 and fits,
// 1234e306 is 1.234e309 and does not.
TEST(Numbers, TextToFloat) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {
        {"1.5e3", true, 1500},
        {"+2.5", true, 2.5},
        {" 3 ", true, 3},
        {"0.1", true, 0.1},
        {"-.5", true, -0.5},
        {"1e400", false, 0},
        {"-1e400", false, 0},
        {"1e-400", true, 0},
        {"0.000001e-318", true, 0},
        {"123e306", true, 1.23e308},
        {"1234e306", false, 0},
        {"4.9e-324", true, 4.9e-324},
        {"INF", true, inf},
        {"-inf", true, -inf},
        {"1.5x", false, 0},
        {"1e", false, 0},
        {"", false, 0},
        {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // No row expects -42, so a call that reports success without storing a result is noticed.
        double v = -42;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.Text), v, TFormatSettings::Invariant()), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(v, c.Value);
        }
    }
}

// A tie goes to the even neighbour, so 2.5 gives 2 and -3.5 gives -4.
TEST(Numbers, CheckedRounding) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    EXPECT_THROW(RoundHalfEven(std::nan("")), ERangeError);
    // This is 2 to the power 63, one more than the largest signed 64-bit value.
    EXPECT_THROW(RoundHalfEven(9223372036854775808.0), ERangeError);
    EXPECT_EQ(RoundHalfEvenUnsigned(1e19), 10000000000000000000ull);
    EXPECT_THROW(RoundHalfEvenUnsigned(-1), ERangeError);
    // The range applies to the rounded value: -0.4 becomes 0 and is accepted, where -1 is refused.
    EXPECT_EQ(RoundHalfEvenUnsigned(-0.4), 0u);
    // The first number is an amount in ten-thousandths. 25000 stands for 2.5, a tie that goes to
    // 2, while 25001 is just past the tie and goes to 3.
    const std::pair<std::int64_t, std::int64_t> currency[] = {
        {25000, 2}, {35000, 4}, {-25000, -2}, {-35000, -4}, {25001, 3}, {-15000, -2}, {4999, 0}};
    for (auto [scaled, rounded] : currency) EXPECT_EQ(RoundCurrencyHalfEven(scaled), rounded) << scaled;
}

// Each text is read at both widths, because it may fit only one. A decimal must lie in the signed
// range, but a hexadecimal text may fill all the bits, so $FFFFFFFF is -1 in 32 bits and
// 4294967295 in 64.
TEST(Numbers, IntegerTexts) {
    struct Case {
        const char* Text;
        bool Ok32;
        std::int32_t Value32;
        bool Ok64;
        std::int64_t Value64;
    } cases[] = {
        {"123", true, 123, true, 123},
        {"  42", true, 42, true, 42}, // blanks in front only
        {"42 ", false, 0, false, 0},
        {"+7", true, 7, true, 7},
        {"-2147483648", true, INT32_MIN, true, INT32_MIN},
        {"2147483648", false, 0, true, 2147483648LL},
        {"$FF", true, 255, true, 255},
        {"0x1f", true, 31, true, 31},
        {"x10", true, 16, true, 16},
        {"-$10", true, -16, true, -16},
        {"$FFFFFFFF", true, -1, true, 4294967295LL}, // the bit pattern of the type
        {"$100000000", false, 0, true, 4294967296LL},
        {"$FFFFFFFFFFFFFFFF", false, 0, true, -1},
        {"9223372036854775808", false, 0, false, 0},
        {"-9223372036854775808", false, 0, true, INT64_MIN},
        {"", false, 0, false, 0},
        {"-", false, 0, false, 0},
        {"$", false, 0, false, 0},
        {"0x", false, 0, false, 0},
        {"1e3", false, 0, false, 0},
        {"1.0", false, 0, false, 0},
        {"- 5", false, 0, false, 0},
        {"\xD9\xA1", false, 0, false, 0}, // an Arabic-Indic digit
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        std::int32_t v32 = 99;
        std::int64_t v64 = 99;
        EXPECT_EQ(TryStrToInt(text, v32), c.Ok32) << c.Text;
        EXPECT_EQ(TryStrToInt64(text, v64), c.Ok64) << c.Text;
        if (c.Ok32) {
            EXPECT_EQ(v32, c.Value32) << c.Text;
        }
        if (c.Ok64) {
            EXPECT_EQ(v64, c.Value64) << c.Text;
        }
        // The default must come back exactly when the matching Try function fails; no valid row
        // has the value -5, so the two outcomes cannot be confused.
        EXPECT_EQ(StrToIntDef(text, -5), c.Ok32 ? c.Value32 : -5) << c.Text;
        EXPECT_EQ(StrToInt64Def(text, -5), c.Ok64 ? c.Value64 : -5) << c.Text;
    }
    for (const char* text : {"abc", "2147483648", ""}) {
        try {
            StrToInt(text);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    std::uint64_t u = 0;
    EXPECT_TRUE(TryStrToUInt64("18446744073709551615", u));
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_FALSE(TryStrToUInt64("-1", u));
}

// The second argument of IntToHex is a minimum width: 4 pads FF to 00FF, and a longer result is
// never cut to fit, as -1 with width 2 shows.
TEST(Numbers, IntegersToText) {
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF"); // a 32-bit value: eight digits
    EXPECT_EQ(IntToHex(std::int64_t(-1), 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToHex(0x1234, 0), "1234");
}

TEST(Numbers, FloatTextsFollowTheSettings) {
    const TFormatSettings english = kv::test::EnglishSettings();
    const TFormatSettings turkish = kv::test::TurkishSettings();
    struct Case {
        const char* Text;
        const TFormatSettings& Settings;
        bool Ok;
        double Value;
    } cases[] = {
        {"1.5", english, true, 1.5},      {"1,5", english, false, 0},     {"1,5", turkish, true, 1.5},
        {"1.5", turkish, false, 0},       {"1,234.5", english, false, 0}, // no thousands separators
        {" -2,5e1 ", turkish, true, -25}, {"NaN", turkish, true, NAN},
    };
    for (const Case& c : cases) {
        double v = 0;
        EXPECT_EQ(TryStrToFloat(c.Text, v, c.Settings), c.Ok) << c.Text;
        if (c.Ok) {
            // NaN compares unequal even to itself, so it needs a test of its own.
            EXPECT_TRUE(std::isnan(c.Value) ? std::isnan(v) : v == c.Value) << c.Text;
        }
        // No row has the value 7, so getting 7 back means that the text was refused.
        EXPECT_EQ(StrToFloatDef(c.Text, 7, c.Settings) == 7, !c.Ok) << c.Text;
    }
    try {
        StrToFloat("1.5", turkish);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1.5' is not a valid floating point value");
    }
}
