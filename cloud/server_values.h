#pragma once
// Values as the cloud database writes and reads them: its date-time text
// and its numbers, where a blank or "NULL" stands for no value.

#include "platform/rtl/date_time.h"

#include <QString>
#include <cstdint>

namespace kv {

// "yyyy-mm-dd hh:nn:ss" whatever the locale: 2026-03-05 14:07:09.
QString FormatServerDateTime(TDateTime ADateTime);
// 0 for a blank text or "NULL" in any letter case (not ADefault); the text
// with the process's decimal separator; ADefault when it does not convert.
double StrToFloatDefNull(const QString& AText, double ADefault);
// The same for a decimal integer.
std::int32_t StrToIntDefNull(const QString& AText, std::int32_t ADefault);

} // namespace kv
