#pragma once
// Floating-point values to text, as the platform writes them.
//
// A double carries 15 significant decimal digits here (the platform's
// extended type is the double): every conversion first takes the value's
// 15-digit decimal form and then rounds that form to the digits asked for,
// halves away from zero. So FormatFloat('0.00', 1.005) is "1.01" and
// FloatToStrF(2.5, ffFixed, 15, 0) is "3", where C's printf would give
// "1.00" and "2". Currency values are exact (scaled by 10000, up to 19
// digits). NaN and the infinities write as "NAN", "INF" and "-INF".

#include "platform/rtl/format_settings.h"

#include <QString>
#include <cstdint>

namespace kv {

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// ffGeneral with 15 significant digits: fixed notation unless the value has
// more than 15 integer digits or is below 0.00001, then "1.5E20", "1E-6".
QString FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
// FloatToStr of a single-precision value (7 significant digits).
QString SingleToStr(float value, const TFormatSettings& fs = FormatSettings());

// Precision is the number of significant digits (at most 15); Digits is, by
// format, the least number of exponent digits (ffGeneral, ffExponent; 0..4)
// or the number of decimals (ffFixed, ffNumber, ffCurrency; 0..18).
// ffFixed, ffNumber and ffCurrency fall back to the general form when the
// value has more integer digits than Precision.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs = FormatSettings());

// Currency from its scaled form (value times 10000): the general form,
// every digit kept ("1.2345", "-922337203685477.5808").
QString CurrToStr(std::int64_t scaled, const TFormatSettings& fs = FormatSettings());
// FloatToStrF of a currency value, with up to 19 significant digits.
QString CurrToStrF(std::int64_t scaled, TFloatFormat format, int digits,
                   const TFormatSettings& fs = FormatSettings(), int precision = 19);

// The platform's picture formatting. Up to three sections separated by ";"
// (positive, negative, zero; an empty one falls back to the first), each a
// picture of "0" (digit or zero), "#" (digit or nothing), "." (the decimal
// separator's place), "," (group thousands), "E+" "E-" "e+" "e-" (scientific,
// the zeros after it giving the least exponent digits) and literal text in
// single or double quotes; other characters are copied. A value that rounds
// to zero takes the zero section when there is one and never shows a minus
// sign. An empty picture, or more than 18 integer digits without "E", gives
// FloatToStr's form.
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs = FormatSettings());

} // namespace kv
