/*
 * Pins how text becomes numbers and dates, and how numbers become text, under two sets of
 * separators. The fixture saves the process-wide format settings, switches to invariant ones
 * before a test and puts the saved set back afterwards. Some tests change those shared settings
 * halfway through, so the checks before and after that call can expect different results from the
 * same helper.
 */
#include "platform/base/number_helpers.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// English settings, and a Turkish-style set with the separators swapped.
class NumberHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        FSaved = FormatSettings();
        FormatSettings() = TFormatSettings::Invariant();
    }
    void TearDown() override { FormatSettings() = FSaved; }
    // Changes the global settings in place, so it affects the rest of the calling test until
    // TearDown undoes it.
    static void UseCommaDecimals() {
        FormatSettings().DecimalSeparator = u',';
        FormatSettings().ThousandSeparator = u'.';
        FormatSettings().TimeSeparator = u'.';
        FormatSettings().ShortDateFormat = QStringLiteral("dd.mm.yyyy");
        FormatSettings().DateSeparator = u'.';
    }

private:
    TFormatSettings FSaved;
};

} // namespace

// Blanks around the text are ignored, so a text of blanks counts as empty and gives the default.
// Other text that is not a whole number raises instead of falling back to it.
TEST_F(NumberHelpers, StrToIntDefTrim) {
    EXPECT_EQ(StrToIntDefTrim("", 5), 5);
    EXPECT_EQ(StrToIntDefTrim(" \t ", 5), 5);
    EXPECT_EQ(StrToIntDefTrim(" 42 ", 5), 42);
    EXPECT_EQ(StrToIntDefTrim("-7", 5), -7);
    EXPECT_THROW(StrToIntDefTrim("4x", 5), EConvertError);
    EXPECT_THROW(StrToIntDefTrim("1.5", 5), EConvertError);
}

TEST_F(NumberHelpers, StrToFloatDefault) {
    EXPECT_EQ(StrToFloatDefault("", 5), 0); // blank is 0, not the default
    EXPECT_EQ(StrToFloatDefault("   ", 5), 0);
    EXPECT_EQ(StrToFloatDefault("abc", 5), 5);
    EXPECT_EQ(StrToFloatDefault("1234.5", 5), 1234.5);
    EXPECT_EQ(StrToFloatDefault("1,234.5", 5), 5); // thousands separators do not convert
    UseCommaDecimals();
    EXPECT_EQ(StrToFloatDefault("1234,5", 5), 1234.5);
    // The point is now the thousands separator, so the text that converted before the switch falls
    // back to 5.
    EXPECT_EQ(StrToFloatDefault("1234.5", 5), 5);
}

TEST_F(NumberHelpers, FormatNumberTextAndDecimalSeparator) {
    struct Case {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {1234.5, 2, "1,234.50"},  {1234567.891, 0, "1,234,568"}, {-1234.5, 1, "-1,234.5"}, {0.5, 3, "0.500"},
        {999.995, 2, "1,000.00"}, {1.5, -1, "1.5000000000"}, // negative digits: 10 decimals
        {-0.001, 2, "0.00"},
    };
    // In the table, -0.001 rounds to zero at two digits and must lose its minus sign.
    for (const Case& c : cases) EXPECT_EQ(FormatNumberText(c.value, c.digits), c.expected) << c.value;
    EXPECT_EQ(DecimalSeparatorChar(), u'.');
    UseCommaDecimals();
    EXPECT_EQ(FormatNumberText(1234.5, 2), "1.234,50");
    EXPECT_EQ(DecimalSeparatorChar(), u',');
}

TEST_F(NumberHelpers, SqlTextToDateTime) {
    // A blank text gives this fixed value, while text that is not a date raises.
    EXPECT_EQ(SqlTextToDateTime(""), -693594.0);
    EXPECT_EQ(SqlTextToDateTime("  "), -693594.0);
    EXPECT_EQ(SqlTextToDateTime("2024-05-01"), EncodeDate(2024, 5, 1));
    const TDateTime expected = EncodeDate(2024, 5, 1) + EncodeTime(13, 45, 10, 250);
    EXPECT_DOUBLE_EQ(SqlTextToDateTime("2024-05-01 13:45:10.250"), expected);
    EXPECT_THROW(SqlTextToDateTime("01/05/2024 x"), EConvertError);
    EXPECT_THROW(SqlTextToDateTime("2024-13-01"), EConvertError);
    // The user's own separators do not matter to SQL texts.
    UseCommaDecimals();
    EXPECT_EQ(SqlTextToDateTime("2024-05-01"), EncodeDate(2024, 5, 1));
    EXPECT_DOUBLE_EQ(SqlTextToDateTime("2024-05-01 13:45:10.250"), expected);
}
