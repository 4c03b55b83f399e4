/*
 * Pins down date and time values, which are doubles: whole days counted from 30 December 1899,
 * with the time of day as a fraction. The tests go from encoding and decoding through month
 * arithmetic and the clock to writing and reading texts. Most are tables of input and expected
 * result, run under English, Turkish or ISO-like settings. Results are compared exactly, without a
 * tolerance, and the tests that need the current date fix the clock first.
 */
#include "platform/rtl/date_time.h"

#include "platform/rtl/exceptions.h"

#include "pinned_settings.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;
using kv::test::EnglishSettings;
using kv::test::TFixedClock;
using kv::test::TurkishSettings;

namespace {
const TFormatSettings kEnglish = EnglishSettings();
const TFormatSettings kTurkish = TurkishSettings();
const TFormatSettings kIso; // yyyy-mm-dd, "-", ":" and "."

// Valid with a time of day only from the epoch on, since it adds the fraction. For 29 December
// 1899 at 6:00 it would give -1 + 0.25 = -0.75, which is 18:00 on the 30th; such values are
// written out as -1.25 instead.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, m, d) + EncodeTime(h, n, s, ms);
}

struct ReadCase {
    const char* Text;
    // Held by reference, so the settings must outlive the table; local ones such as window0 and
    // sql are declared ahead of it.
    const TFormatSettings& Settings;
    double Expected; // NAN: the text does not read
};

// Takes the reading function as a pointer, so dates, times and both together share one check. NAN
// equals nothing, not even itself, and has to be recognised with isnan. When a text is refused, v
// is not looked at.
void ExpectReads(bool (*tryRead)(const QString&, TDateTime&, const TFormatSettings&), const ReadCase& c) {
    TDateTime v = -1;
    const bool ok = tryRead(QString::fromUtf8(c.Text), v, c.Settings);
    EXPECT_EQ(ok, !std::isnan(c.Expected)) << c.Text;
    if (ok) {
        EXPECT_EQ(v, c.Expected) << c.Text;
    }
}

// A call that does not throw yields "(no error)", so a missing exception shows up as an ordinary
// mismatch of texts.
template <class F> QString MessageOf(F f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no error)");
}
} // namespace

TEST(DateTime, CodecPinsTheEpochLeapDaysAndLimits) {
    struct Case {
        int Year, Month, Day;
        double Value;
        int DayOfWeek; // 1 = Sunday
    } cases[] = {
        {1899, 12, 30, 0, 7}, // the epoch, a Saturday
        {1899, 12, 31, 1, 1},       {1899, 12, 29, -1, 6},   {1900, 1, 1, 2, 2},
        {1900, 2, 28, 60, 4},                                                         // 1900 has no leap day
        {1900, 3, 1, 61, 5},        {2000, 1, 1, 36526, 7},  {2000, 2, 29, 36585, 3}, // 2000 has one
        {2024, 1, 1, 45292, 2},     {2024, 2, 29, 45351, 5}, {1, 1, 1, -693593, 2},   // the first day
        {9999, 12, 31, 2958465, 6},                                                   // the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Value);
        // The time of day counts away from zero.
        const double evening = c.Value < 0 ? c.Value - 0.75 : c.Value + 0.75;
        int y, m, d;
        // For 29 December 1899 the value is -1.75, whose whole part is still -1. Adding the time
        // would have given -0.25, which belongs to the 30th.
        DecodeDate(evening, y, m, d);
        EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{c.Year, c.Month, c.Day}));
        EXPECT_EQ(DayOfWeek(c.Value), c.DayOfWeek);
        EXPECT_EQ(DayOfWeek(evening), c.DayOfWeek);
    }
    // Every day of the range decodes to the date that encodes back to it.
    int mismatches = 0;
    // Covers 3,652,059 days. Counting the mismatches keeps a general fault down to one failure
    // instead of one for every day.
    for (int v = -693593; v <= 2958465; ++v) {
        int y, m, d;
        DecodeDate(v, y, m, d);
        TDateTime back = 0;
        if (!TryEncodeDate(y, m, d, back) || back != v) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // Years divisible by 100 are leap years only if 400 divides them too: 1900 and 100 are not,
    // 2000 and 400 are.
    for (auto [year, leap] : {std::pair{1900, false},
                              {2000, true},
                              {2024, true},
                              {2023, false},
                              {4, true},
                              {100, false},
                              {400, true}}) {
        EXPECT_EQ(IsLeapYear(year), leap) << year;
    }
}

TEST(DateTime, EncodingRefusesImpossibleParts) {
    // Each row breaks a single limit by the smallest step, such as 29 February in 1900, so a bound
    // that is off by one shows up.
    const int dates[][3] = {{0, 1, 1},     {10000, 1, 1}, {1900, 2, 29}, {2023, 2, 29},
                            {2024, 13, 1}, {2024, 0, 1},  {2024, 4, 31}, {2024, 1, 0}};
    for (const auto& d : dates)
        EXPECT_EQ(MessageOf([&] { EncodeDate(d[0], d[1], d[2]); }), "Invalid argument to date encode")
            << d[0];
    const int times[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
    for (const auto& t : times)
        EXPECT_EQ(MessageOf([&] { EncodeTime(t[0], t[1], t[2], t[3]); }), "Invalid argument to time encode");
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    // A day has 86,400,000 milliseconds, and the last of them starts at 86,399,999. The expected
    // value is the same quotient, so the two doubles can be compared exactly.
    EXPECT_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / 86400000.0);
}

TEST(DateTime, DecodingRoundsToTheMillisecond) {
    // 0.99999999999 is less than a thousandth of a millisecond short of midnight, so rounding
    // carries into the next day and the date must move as well. -0.5 is noon on the epoch day,
    // just as 0.5 is. A value before the first day gives zeros in all parts and no error.
    struct Case {
        double Value;
        TDateParts Parts;
    } cases[] = {
        {0.75, {1899, 12, 30, 18, 0, 0, 0}},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}}, // before the epoch the time counts away from zero
        {-0.5, {1899, 12, 30, 12, 0, 0, 0}},
        {0.99999999999, {1899, 12, 31, 0, 0, 0, 0}},
        {At(2024, 2, 5, 14, 7, 9, 45), {2024, 2, 5, 14, 7, 9, 45}},
        {-693594, {0, 0, 0, 0, 0, 0, 0}}, // before the first day
    };
    for (const Case& c : cases) {
        const TDateParts p = DecodeDateTime(c.Value);
        EXPECT_EQ((std::vector<int>{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond}),
                  (std::vector<int>{c.Parts.Year, c.Parts.Month, c.Parts.Day, c.Parts.Hour, c.Parts.Minute,
                                    c.Parts.Second, c.Parts.MilliSecond}))
            << c.Value;
    }
    int h, n, s, ms;
    DecodeTime(At(2024, 2, 5, 14, 7, 9, 45), h, n, s, ms);
    EXPECT_EQ((std::vector<int>{h, n, s, ms}), (std::vector<int>{14, 7, 9, 45}));
    // What is no usable number of days at all throws, unlike the day before the first, which only
    // decodes to zeros.
    EXPECT_THROW(DecodeDateTime(std::nan("")), EInvalidOp);
    EXPECT_THROW(DecodeDateTime(1e300), EInvalidOp);
}

TEST(DateTime, IncMonthCutsTheDayToTheMonth) {
    // The last row crosses the epoch. -1.25 is 29 December 1899 at 6:00, and a month later the day
    // number is 30, so the quarter is now added: 30.25. Simply adding 31 days would give 29.75,
    // which is 28 January at 18:00.
    struct Case {
        TDateTime From;
        int Months;
        TDateTime Expected;
    } cases[] = {
        {At(2024, 1, 31), 1, At(2024, 2, 29)},
        {At(2023, 1, 31), 1, At(2023, 2, 28)},
        {At(2024, 3, 31), -1, At(2024, 2, 29)},
        {At(2024, 1, 15), 12, At(2025, 1, 15)},
        {At(2024, 1, 15), -13, At(2022, 12, 15)},
        {At(2024, 5, 31, 12), 1, At(2024, 6, 30, 12)}, // the time of day stays
        {At(2024, 5, 31), 0, At(2024, 5, 31)},
        {-1.25, 1, EncodeDate(1900, 1, 29) + 0.25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncMonth(c.From, c.Months), c.Expected) << c.From << " " << c.Months;
    // Without a count the step is one month.
    EXPECT_EQ(IncMonth(At(2024, 1, 31)), At(2024, 2, 29));
    EXPECT_EQ(MessageOf([] { IncMonth(At(9999, 12, 1), 1); }), "Invalid argument to date encode");
}

TEST(DateTime, ClockIsReplaceable) {
    // Never used by name: declaring it is what fixes the time, so it has to stand before the first
    // call that asks for it.
    const TFixedClock clock;
    EXPECT_EQ(Now(), At(2025, 6, 15, 10, 30));
    EXPECT_EQ(Date(), At(2025, 6, 15));
    EXPECT_EQ(Time(), EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(CurrentYear(), 2025);
}

TEST(DateTime, FormatDateTimeTable) {
    const TDateTime v = At(2024, 2, 5, 14, 7, 9, 45); // a Monday afternoon
    // An am/pm marker turns the hour to the 12-hour clock although it comes after the hour, so 14
    // is written as 2 in "h a/p" and the hour cannot be settled without looking ahead. "ampm"
    // takes its text from the settings, while the spelled-out markers are written as they stand in
    // the format. An empty format means the same as "c". A quote that is never closed runs to the
    // end, and letters that are no specifier are copied.
    struct Case {
        const char* Format;
        const TFormatSettings& Settings;
        const char* Expected;
    } cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", kEnglish, "2024-02-05 14:07:09.045"},
        {"YYYY-MM-DD", kEnglish, "2024-02-05"}, // specifiers ignore case
        {"d/m/yy", kEnglish, "5/2/24"},
        {"d/m/yy", kTurkish, "5.2.24"}, // "/" is the settings' date separator
        {"hh:nn", kIso, "14:07"},
        {"dd.mm.yyyy hh:mm:ss", kEnglish, "05.02.2024 14:07:09"}, // "mm" after an hour is the minute
        {"mm hh", kEnglish, "02 14"},
        {"hh mm", kEnglish, "14 07"},
        {"h:m:s", kEnglish, "14:7:9"},
        {"hh:nn:s", kEnglish, "14:07:9"},
        {"yy yyy y", kEnglish, "24 2024 24"},
        {"m mm mmm mmmm", kEnglish, "2 02 Feb February"},
        {"ddd dddd", kEnglish, "Mon Monday"},
        {"dddd d mmmm", kTurkish, "Pazartesi 5 \u015Eubat"},
        {"z zz zzz", kEnglish, "45 45 045"},
        {"h:nn am/pm", kEnglish, "2:07 pm"},
        {"h:nn AM/PM", kEnglish, "2:07 PM"},
        {"h:nn Am/Pm", kEnglish, "2:07 Pm"}, // written in the case given
        {"h a/p", kEnglish, "2 p"},
        {"h A/P", kEnglish, "2 P"},
        {"h ampm", kEnglish, "2 PM"},
        {"hh:nn ampm", kTurkish, "02:07 \u00D6S"},
        {"hh 'h' nn", kEnglish, "14 h 07"},
        {"\"at\" hh", kEnglish, "at 14"},
        {"yyyy-mm-dd\"T\"hh:nn", kEnglish, "2024-02-05T14:07"},
        {"'unclosed", kEnglish, "unclosed"},
        {"x#! q", kEnglish, "x#! q"},
        {"c", kEnglish, "2/5/2024 2:07:09 PM"},
        {"", kEnglish, "2/5/2024 2:07:09 PM"},
        {"c", kTurkish, "05.02.2024 14:07:09"},
        {"ddddd", kEnglish, "2/5/2024"},
        {"dddddd", kEnglish, "Monday, February 5, 2024"},
        {"dddddd", kTurkish, "5 \u015Eubat 2024 Pazartesi"},
        {"t", kEnglish, "2:07 PM"},
        {"tt", kEnglish, "2:07:09 PM"},
    };
    // Both texts go through UTF-8 because the Turkish rows contain letters outside ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), v, c.Settings), QString::fromUtf8(c.Expected))
            << c.Format;

    // The 12-hour clock has no hour 0: midnight and noon are both written as 12, and only the
    // marker tells them apart.
    EXPECT_EQ(FormatDateTime("h am/pm", At(2024, 2, 5), kEnglish), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", At(2024, 2, 5, 12), kEnglish), "12 pm");
    EXPECT_EQ(FormatDateTime("yyyy yy", At(5, 1, 1), kEnglish), "0005 05");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25, kEnglish), "1899-12-29 06:00");
    // A format that names itself is written two levels deep at most.
    TFormatSettings looping = kEnglish;
    // "c" writes the short date, a space and the long time, so here it calls itself. The innermost
    // one leaves its date and time empty and writes just its space; the two around it then each
    // add " 14", which makes "  14 14".
    looping.ShortDateFormat = QStringLiteral("c");
    looping.LongTimeFormat = QStringLiteral("hh");
    EXPECT_EQ(FormatDateTime("c", v, looping), "  14 14");
}

TEST(DateTime, DateAndTimeTexts) {
    const TDateTime midnight = At(2024, 2, 5);
    const TDateTime afternoon = At(2024, 2, 5, 14, 7, 9);
    EXPECT_EQ(DateTimeToStr(midnight, kEnglish), "2/5/2024"); // no time at midnight
    EXPECT_EQ(DateTimeToStr(afternoon, kEnglish), "2/5/2024 2:07:09 PM");
    EXPECT_EQ(DateTimeToStr(afternoon, kTurkish), "05.02.2024 14:07:09");
    EXPECT_EQ(DateToStr(afternoon, kTurkish), "05.02.2024");
    EXPECT_EQ(TimeToStr(afternoon, kEnglish), "2:07:09 PM");
    // Only the combined text drops a time of midnight; asked for the time alone, the zeros are
    // written.
    EXPECT_EQ(TimeToStr(midnight, kTurkish), "00:00:00");
}

TEST(DateTime, StrToDateFollowsTheSettings) {
    const TFixedClock clock; // 2025: two-digit years fall in 1975..2074
    TFormatSettings window0 = kTurkish;
    // With the window at 0 the year 99 reads as 2099, where the unchanged Turkish settings give
    // 1999.
    window0.TwoDigitYearCenturyWindow = 0;
    // The settings decide the order of the parts: 05.02.2024 in Turkish and 2/5/2024 in English
    // are both 5 February. A two-digit year is placed in the hundred years from 1975, so 24 gives
    // 2024, but 80 gives 1980 because 2080 lies past the end. The number of digits counts and not
    // the value, as 0024 is the year 24.
    const ReadCase cases[] = {
        {"2024-05-01", kIso, At(2024, 5, 1)},
        {"2024-5-1", kIso, At(2024, 5, 1)},
        {" 2024 - 05 - 01 ", kIso, At(2024, 5, 1)},
        {"2024-05-01-", kIso, At(2024, 5, 1)}, // a closing separator
        {"24-05-01", kIso, At(2024, 5, 1)},
        {"80-05-01", kIso, At(1980, 5, 1)},
        {"0024-05-01", kIso, At(24, 5, 1)}, // four digits are the year as written
        {"05-01", kIso, At(2025, 5, 1)},    // no year: this year
        {"2024/05/01", kIso, NAN},
        {"2024-02-30", kIso, NAN},
        {"2024-05-01x", kIso, NAN},
        {"12345-01-01", kIso, NAN},
        {"2024", kIso, NAN},
        {"", kIso, NAN},
        {"05.02.2024", kTurkish, At(2024, 2, 5)}, // day first
        {"5.2.24", kTurkish, At(2024, 2, 5)},
        {"31.12.99", kTurkish, At(1999, 12, 31)},
        {"5.2", kTurkish, At(2025, 2, 5)},
        {"5.2.99", window0, At(2099, 2, 5)},    // window 0: this century
        {"2/5/2024", kEnglish, At(2024, 2, 5)}, // month first
        {"2/5", kEnglish, At(2025, 2, 5)},
        {"05.02.2024", kEnglish, NAN},
    };
    for (const ReadCase& c : cases) ExpectReads(&TryStrToDate, c);
    EXPECT_EQ(MessageOf([] { StrToDate("x", kIso); }), "'x' is not a valid date");
}

TEST(DateTime, StrToTimeFollowsTheSettings) {
    // With a marker the hour must lie in 1..12: PM adds twelve except to 12 itself, and 12 AM is
    // 0, so "13 PM" and "0 AM" are refused. Digits after the seconds are a decimal fraction and
    // not a count of milliseconds: .5 is 500. Further digits are cut and not rounded, as .2509
    // stays 250. A point is accepted only there, so "14.07" does not read.
    const ReadCase cases[] = {
        {"14:07:09", kEnglish, EncodeTime(14, 7, 9, 0)},
        {"1:2:3", kEnglish, EncodeTime(1, 2, 3, 0)},
        {"14", kEnglish, EncodeTime(14, 0, 0, 0)}, // an hour alone
        {"2:07 PM", kEnglish, EncodeTime(14, 7, 0, 0)},
        {"2:07pm", kEnglish, EncodeTime(14, 7, 0, 0)},
        {"PM 2:07", kEnglish, EncodeTime(14, 7, 0, 0)},
        {"12:00 AM", kEnglish, 0},
        {"12:30 PM", kEnglish, EncodeTime(12, 30, 0, 0)},
        {"14:07:09.250", kEnglish, EncodeTime(14, 7, 9, 250)},
        {"14:07:09.5", kEnglish, EncodeTime(14, 7, 9, 500)}, // a fraction of a second
        {"14:07:09.2509", kEnglish, EncodeTime(14, 7, 9, 250)},
        {"14:07:09,250", kTurkish, EncodeTime(14, 7, 9, 250)},
        {"14:07:09.250", kTurkish, EncodeTime(14, 7, 9, 250)}, // ISO texts use "." whatever the locale
        {"02:07 \u00D6S", kTurkish, EncodeTime(14, 7, 0, 0)},
        {"13 PM", kEnglish, NAN},
        {"0 AM", kEnglish, NAN},
        {"14:", kEnglish, NAN},
        {"25:00", kEnglish, NAN},
        {"14:60", kEnglish, NAN},
        {"14:07:09.", kEnglish, NAN},
        {"14.07", kEnglish, NAN},
    };
    for (const ReadCase& c : cases) ExpectReads(&TryStrToTime, c);
    EXPECT_EQ(MessageOf([] { StrToTime("x", kEnglish); }), "'x' is not a valid time");
}

TEST(DateTime, StrToDateTimeWithAChangedRecord) {
    // A copy of the process's settings with ISO dates, as the utility library makes it.
    TFormatSettings sql = kTurkish;
    // The order of the parts and the separator are settings of their own, so both have to change
    // for dates with dashes to read. The time settings stay Turkish.
    sql.ShortDateFormat = QStringLiteral("YYYY-MM-DD");
    sql.LongDateFormat = QStringLiteral("YYYY-MM-DD HH:NN:SS.ZZZ");
    sql.DateSeparator = u'-';
    // A time alone lands on day 0, so its value is just the fraction. Before the epoch reading has
    // to subtract the time: 29 December 1899 at 6:00 is -1 - 0.25 = -1.25. Date and time must be
    // parted by a space; a "T" between them or a "Z" at the end is refused.
    const ReadCase cases[] = {
        {"2024-05-01", sql, At(2024, 5, 1)},
        {"2024-05-01 13:45:10.250", sql, At(2024, 5, 1, 13, 45, 10, 250)},
        {"2024-01-05 10:20:30.000", sql, At(2024, 1, 5, 10, 20, 30)},
        {"13:45", sql, EncodeTime(13, 45, 0, 0)}, // a time alone
        {"1899-12-29 06:00", sql, -1.25},
        {"2024-05-01 13:45:10Z", sql, NAN},
        {"2024-05-01 x", sql, NAN},
        {"2024-05-01T13:45", sql, NAN},
        {"", sql, NAN},
    };
    for (const ReadCase& c : cases) ExpectReads(&TryStrToDateTime, c);
    EXPECT_EQ(MessageOf([&] { StrToDateTime("", sql); }), "'' is not a valid date and time");
    // What DateTimeToStr writes reads back.
    const TDateTime v = At(2024, 2, 5, 14, 7, 9);
    // Holds exactly because v has whole seconds; the texts written here carry no milliseconds.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(v, kTurkish), kTurkish), v);
    EXPECT_EQ(StrToDateTime(DateTimeToStr(v, kEnglish), kEnglish), v);
}
