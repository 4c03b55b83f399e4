#pragma once
// Date-time values as the platform keeps them: a double counting days since
// 1899-12-30 (day 0), the fraction being the time of day. Before day 0 the
// fraction counts away from zero, so -1.25 is 1899-12-29 06:00. Dates run
// from 0001-01-01 (-693593) to 9999-12-31 (2958465); 2000-01-01 is 36526.

#include "platform/rtl/format_settings.h"

#include <QString>
#include <cstdint>

namespace kv {

using TDateTime = double;

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int year);            // Gregorian rule, also before 1582
int DaysInMonth(int year, int month); // 0 for a month outside 1..12

// Years 1..9999 and the days of the month; hours 0..23, minutes and seconds
// 0..59, milliseconds 0..999. EncodeDate and EncodeTime raise EConvertError
// "Invalid argument to date encode" / "Invalid argument to time encode".
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int ms);

// The value is rounded to the millisecond first, so 0.9999999999 is the
// next day's midnight. A date before 0001-01-01 decodes as year, month and
// day 0; NaN, the infinities and values beyond any date raise EInvalidOp.
TDateParts DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& ms);
int DayOfWeek(TDateTime value); // 1 = Sunday .. 7 = Saturday

// The date moved by a number of months, the day cut to the length of the
// target month (2024-01-31 plus one month is 2024-02-29); the time of day is
// kept. A result outside years 1..9999 raises EConvertError.
TDateTime IncMonth(TDateTime value, int numberOfMonths = 1);

// The local clock. Tests install a fixed one: SetNowFunction returns the
// previous function, and nullptr restores the system clock.
using TNowFunction = TDateTime (*)();
TNowFunction SetNowFunction(TNowFunction now);
TDateTime Now();
TDateTime Date(); // today at midnight
TDateTime Time(); // the time of day
int CurrentYear();

// FormatDateTime with the platform's specifiers, letters in either case:
// c (short date, then the long time unless it is midnight), d dd (day),
// ddd dddd (day names), ddddd dddddd (short and long date), m mm (month, or
// the minute when it follows an hour specifier, separators between them
// allowed), mmm mmmm (month names), yy yyyy, h hh, n nn, s ss, z zzz, t tt
// (short and long time), am/pm and a/p (written in the case they are given),
// ampm (the settings' texts), "/" and ":" (the settings' separators), and
// texts in single or double quotes. An empty format is "c".
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs = FormatSettings());
QString DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
QString TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());

// Dates are two or three numbers joined by the settings' date separator, in
// the order of the short date format (its first d, m or y letter decides:
// day-month-year, month-day-year or year-month-day); without a year the
// current one is taken, and a year of one or two digits falls in the
// hundred years that TwoDigitYearCenturyWindow places around now. Times are
// an hour, optionally minutes, seconds and a fraction of a second (after
// the decimal separator or "."), joined by the time separator, with an
// optional AM/PM mark before or after. A date and time are a date, blanks,
// then a time; StrToDateTime also takes a time alone. Blanks around the
// parts are allowed; nothing else may follow.
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
// EConvertError "'%s' is not a valid date" / "... valid time" / "... valid date and time".
TDateTime StrToDate(const QString& text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToTime(const QString& text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs = FormatSettings());

} // namespace kv
