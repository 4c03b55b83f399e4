#include "platform/rtl/numbers.h"

#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv;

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
        {1e15, "1E15", "1000000000000000.00", "1,000,000,000,000,000.00", "1.000E+15"},
        {123456789012345678.0, "1.23456789012346E17", "123456789012345680.00", "123,456,789,012,345,680.00",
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

TEST(Numbers, TextToFloat) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {
        {"1.5e3", true, 1500},       {"+2.5", true, 2.5},     {" 3 ", true, 3},
        {"0.1", true, 0.1},          {"-.5", true, -0.5},     {"1e400", true, inf},
        {"-1e400", true, -inf},      {"1e-400", true, 0},     {"0.000001e-318", true, 0},
        {"123e306", true, 1.23e308}, {"1234e306", true, inf}, {"4.9e-324", true, 4.9e-324},
        {"1.5x", false, 0},          {"1e", false, 0},        {"", false, 0},
        {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        double v = -42;
        EXPECT_EQ(TryStrToFloat(QString::fromLatin1(c.Text), v, TFormatSettings::Invariant()), c.Ok);
        if (c.Ok) {
            EXPECT_EQ(v, c.Value);
        }
    }
}

TEST(Numbers, CheckedRounding) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    EXPECT_THROW(RoundHalfEven(std::nan("")), ERangeError);
    EXPECT_THROW(RoundHalfEven(9223372036854775808.0), ERangeError);
    EXPECT_EQ(RoundHalfEvenUnsigned(1e19), 10000000000000000000ull);
    EXPECT_THROW(RoundHalfEvenUnsigned(-1), ERangeError);
    EXPECT_EQ(RoundHalfEvenUnsigned(-0.4), 0u);
    const std::pair<std::int64_t, std::int64_t> currency[] = {
        {25000, 2}, {35000, 4}, {-25000, -2}, {-35000, -4}, {25001, 3}, {-15000, -2}, {4999, 0}};
    for (auto [scaled, rounded] : currency) EXPECT_EQ(RoundCurrencyHalfEven(scaled), rounded) << scaled;
}
