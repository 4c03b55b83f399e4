#pragma once
// ISO 8601 date-time texts, as JSON carries date-times.

#include "platform/rtl/date_time.h"

#include <QString>

namespace kv {

// "YYYY-MM-DDThh:nn:ss.zzzZ": the value taken as a UTC instant.
QString DateToISO8601(TDateTime value);

// Reads "YYYY-MM-DD", a date and a time ("T" or a blank between them), or a
// time alone ("hh:nn", "hh:nn:ss", with a fraction of any length), followed
// by nothing, "Z" or an offset ("+hh:nn", "+hhnn", "+hh", or "-"). The result
// is the UTC instant: an offset is applied, a text without one is taken as
// UTC. A time alone gives a value on day 0.
bool TryISO8601ToDate(const QString& text, TDateTime& value);

// Date and time parts into one value, the platform's way: before day 0 the
// time counts away from zero.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

} // namespace kv
