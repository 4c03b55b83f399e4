/*
 * Converts between calendar fields and a TDateTime, a floating-point count of days from 1899-12-30
 * whose fraction is the time of day. Both directions pass through a whole day number in which
 * 0001-01-01 is 1; SplitValue does the rounding to milliseconds for decoding. The Try functions
 * check ranges and the Encode functions turn their refusal into an exception. Current-time
 * functions all read Now, which a replaceable function can supply.
 */
#include "platform/rtl/date_time.h"

#include "platform/rtl/exceptions.h"

#include <QDateTime>
#include <atomic>
#include <cmath>

namespace kv {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// The day number of 1899-12-30 when 0001-01-01 is day 1.
constexpr std::int64_t kDateDelta = 693594;
constexpr int kCumulativeDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Day number of a valid date, 0001-01-01 being day 1.
std::int64_t DayNumber(int y, int m, int d) {
    const std::int64_t yy = y - 1;
    // Whole years before this one, their leap days, then the days before this month. For
    // 1899-12-30 that is 692770 + 474 - 18 + 4 + 334 + 30 = 693594, which is kDateDelta.
    std::int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + kCumulativeDays[m - 1] + d;
    if (m > 2 && IsLeapYear(y)) ++days;
    return days;
}

// The date of a day number of at least 1.
void CivilFromDayNumber(std::int64_t number, int& y, int& m, int& d) {
    std::int64_t n = number - 1;
    // Peels off cycles of 400, 100, 4 and 1 years from a zero-based day. Day number 146097 shows
    // both corrections: n is 146096, y100 comes out as 4 and is cut to 3, y4 is 24, y1 is again
    // cut from 4 to 3, leaving year 400 and n 365, its 31 December.
    const std::int64_t y400 = n / 146097;
    n %= 146097;
    std::int64_t y100 = n / 36524;
    if (y100 == 4) y100 = 3; // the last day of a 400-year cycle
    n -= y100 * 36524;
    const std::int64_t y4 = n / 1461;
    n %= 1461;
    std::int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3; // the leap day of a 4-year cycle
    n -= y1 * 365;
    y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    m = 1;
    for (int dim = DaysInMonth(y, m); n >= dim; dim = DaysInMonth(y, ++m)) n -= dim;
    d = static_cast<int>(n) + 1;
}

// Splits a value into its day number (0001-01-01 = 1) and the milliseconds
// of its time of day, as the platform's time stamps do.
void SplitValue(TDateTime value, std::int64_t& dayNumber, std::int64_t& ms) {
    const double total = std::nearbyint(value * kMsPerDay); // halves to even, as the platform rounds
    // Written as a negated comparison so that NaN is refused as well; the bound keeps the cast to
    // 64 bits defined.
    if (!(std::fabs(total) < 9.2e18)) throw EInvalidOp();
    const std::int64_t t = static_cast<std::int64_t>(total);
    dayNumber = kDateDelta + t / kMsPerDay; // division truncates: the time counts away from zero
    // For -1.25, t is -108000000: the day is -1 and the time 21600000 ms, so the value means
    // 1899-12-29 06:00.
    ms = (t < 0 ? -t : t) % kMsPerDay;
}

std::atomic<TNowFunction> gNowFunction{nullptr};

TDateTime SystemNow() {
    // Date and time are taken from one reading, so they cannot fall on different sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    TDateTime date = 0, time = 0;
    TryEncodeDate(d.year(), d.month(), d.day(), date);
    TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time);
    return date + time;
}

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    // On failure result is left untouched.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    result = static_cast<double>(DayNumber(year, month, day) - kDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
        return false;
    result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / kMsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int ms) {
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, ms, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

TDateParts DecodeDateTime(TDateTime value) {
    TDateParts p;
    std::int64_t dayNumber, ms;
    SplitValue(value, dayNumber, ms);
    // Values before 0001-01-01 have no calendar date here: the date fields become 0, while the
    // time fields are still filled.
    if (dayNumber > 0) {
        CivilFromDayNumber(dayNumber, p.Year, p.Month, p.Day);
    } else {
        p.Year = p.Month = p.Day = 0;
    }
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.MilliSecond = static_cast<int>(ms % 1000);
    return p;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    const TDateParts p = DecodeDateTime(value);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms) {
    const TDateParts p = DecodeDateTime(value);
    hour = p.Hour;
    minute = p.Minute;
    second = p.Second;
    ms = p.MilliSecond;
}

int DayOfWeek(TDateTime value) {
    std::int64_t dayNumber, ms;
    // The result runs from 1 for Sunday to 7 for Saturday. Value 0 has day number 693594,
    // remainder 6, so 7; the added 7 keeps negative day numbers in range.
    SplitValue(value, dayNumber, ms);
    // Day 1, 0001-01-01, was a Monday.
    return static_cast<int>((dayNumber % 7 + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime value, int numberOfMonths) {
    const TDateParts p = DecodeDateTime(value);
    const std::int64_t months = std::int64_t(p.Year) * 12 + (p.Month - 1) + numberOfMonths;
    // Rounds down for negative totals too, so month stays within 1 to 12 and the year check below
    // sees a proper year: -1 gives year -1, month 12.
    const std::int64_t year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int month = static_cast<int>(months - year * 12) + 1;
    if (year < 1 || year > 9999) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // The day is cut to the length of the target month: 2024-01-31 plus one month becomes
    // 2024-02-29.
    const int day = std::min(p.Day, DaysInMonth(static_cast<int>(year), month));
    const TDateTime date = EncodeDate(static_cast<int>(year), month, day);
    const double time = std::fabs(value - std::trunc(value));
    // The time counts away from zero, so it is subtracted for dates before 1899-12-30. One month
    // after -1.25 is 30.25.
    return date >= 0 ? date + time : date - time;
}

TNowFunction SetNowFunction(TNowFunction now) {
    // Returns the previous function so the caller can put it back; null selects the system clock.
    return gNowFunction.exchange(now);
}

TDateTime Now() {
    const TNowFunction now = gNowFunction.load();
    return now ? now() : SystemNow();
}

TDateTime Date() {
    return std::floor(Now());
}

TDateTime Time() {
    // Read once, so the value and its floor belong to the same instant.
    const TDateTime n = Now();
    return n - std::floor(n);
}

int CurrentYear() {
    return DecodeDateTime(Now()).Year;
}

} // namespace kv
