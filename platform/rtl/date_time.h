#pragma once
// Date-time values as the platform keeps them: a double counting days since
// 1899-12-30, the fraction being the time of day.

#include "platform/rtl/format_settings.h"

#include <QString>
#include <cstdint>

namespace kv {

using TDateTime = double;

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);                  // EConvertError when invalid
TDateTime EncodeTime(int hour, int minute, int second, int ms);      // EConvertError when invalid
TDateParts DecodeDateTime(TDateTime value);
int DayOfWeek(TDateTime value); // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

TDateTime Now();
TDateTime Date();
TDateTime Time();

// FormatDateTime with the platform's specifiers (c d dd ddd dddd ddddd
// dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / :
// and quoted texts).
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs = FormatSettings());
QString DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
QString TimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());

// Reads a date, a time, or a date followed by a time, in the order of the
// settings' short date format.
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs = FormatSettings());

} // namespace kv
