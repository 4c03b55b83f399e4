#pragma once
// Number and date helpers of the shared utility library. They read the
// process's format settings.

#include "platform/rtl/date_time.h"

#include <QChar>
#include <QString>
#include <cstdint>

namespace kv {

// Default when S is empty or blank; otherwise S (trimmed) as a whole
// number, raising EConvertError when it is none.
std::int32_t StrToIntDefTrim(const QString& S, std::int32_t Default);
// 0 when S is empty or blank (not Default); S as a floating-point number, or
// Default when it does not convert.
double StrToFloatDefault(const QString& S, double Default);
// Value with thousands separators and Digits decimals (10 for a negative
// Digits), 15 significant digits.
QString FormatNumberText(double Value, std::int16_t Digits);
QChar DecimalSeparatorChar();
// "YYYY-MM-DD" or "YYYY-MM-DD HH:NN:SS.ZZZ" as a date-time; an empty or blank
// text gives the zero date (-693594.0, the first day of year 1); other texts
// raise EConvertError.
TDateTime SqlTextToDateTime(const QString& S);

} // namespace kv
