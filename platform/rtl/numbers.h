#pragma once
// Number to text and text to number, as the platform's routines do them.

#include "platform/rtl/format_settings.h"

#include <QString>
#include <cstdint>

namespace kv {

QString IntToStr(std::int64_t value);
QString UIntToStr(std::uint64_t value);
// Upper-case hexadecimal of the value's two's complement, at least digits wide.
QString IntToHex(std::int64_t value, int digits);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The shortest of fixed and scientific notation with 15 significant digits.
QString FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
// FloatToStr of a single-precision value (7 significant digits).
QString SingleToStr(float value, const TFormatSettings& fs = FormatSettings());
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs = FormatSettings());
// Currency from its scaled form (value times 10000).
QString CurrToStr(std::int64_t scaled, const TFormatSettings& fs = FormatSettings());

// Decimal integers with optional blanks in front, a sign, and the hex forms
// "$FF" and "0xFF".
bool TryStrToInt64(const QString& text, std::int64_t& value);
bool TryStrToInt(const QString& text, std::int32_t& value);
bool TryStrToUInt64(const QString& text, std::uint64_t& value);
// Decimal numbers with the settings' decimal separator and an optional
// exponent; blanks around the number are allowed.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs = FormatSettings());

// Reads a plain decimal number in ASCII (an optional "-", digits, an
// optional point and digits, an optional exponent) whatever the C locale;
// values beyond the double range read as the infinities, tiny ones as zero.
// The text must already have that shape.
double ReadDecimalAscii(const char* first, const char* last);

std::int64_t StrToInt64(const QString& text);     // EConvertError when not a number
std::int32_t StrToInt(const QString& text);
double StrToFloat(const QString& text, const TFormatSettings& fs = FormatSettings());

// Rounds to the nearest integer, halves to the even neighbour. NaN, the
// infinities and values outside the 64-bit range raise ERangeError.
std::int64_t RoundHalfEven(double value);
// The same into the unsigned 64-bit range (negative values raise).
std::uint64_t RoundHalfEvenUnsigned(double value);
// A currency value (scaled by 10000) rounded to an integer, halves to even.
std::int64_t RoundCurrencyHalfEven(std::int64_t scaled);
// Truncates towards zero with the same checks.
std::int64_t TruncChecked(double value);

} // namespace kv
