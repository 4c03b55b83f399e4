#pragma once
// Integers to text and texts to numbers, as the platform's routines do them;
// floating-point values to text are in float_format.h.

#include "platform/rtl/float_format.h"
#include "platform/rtl/format_settings.h"

#include <QString>
#include <cstdint>

namespace kv {

QString IntToStr(std::int64_t value);
QString UIntToStr(std::uint64_t value);
// Upper-case hexadecimal of the value's two's complement, at least digits
// wide: a 32-bit value gives at most 8 digits, a 64-bit one at most 16.
QString IntToHex(std::int32_t value, int digits);
QString IntToHex(std::int64_t value, int digits);

// Decimal integers with optional blanks in front and a sign, or hexadecimal
// ones after "$", "0x" or "x" (which name the bit pattern: "$FFFFFFFF" is -1
// as a 32-bit value). Nothing may follow the digits.
bool TryStrToInt64(const QString& text, std::int64_t& value);
bool TryStrToInt(const QString& text, std::int32_t& value);
bool TryStrToUInt64(const QString& text, std::uint64_t& value);
// Decimal numbers with the settings' decimal separator (no thousands
// separators) and an optional exponent, blanks around them allowed, and the
// texts INF, -INF and NAN. A number beyond the double range does not convert;
// one too small for it reads as zero.
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs = FormatSettings());

// Reads a plain decimal number in ASCII (an optional "-", digits, an
// optional point and digits, an optional exponent) whatever the C locale;
// values beyond the double range read as the infinities, tiny ones as zero.
// The text must already have that shape.
double ReadDecimalAscii(const char* first, const char* last);

// EConvertError "'%s' is not a valid integer value" when the text is no
// integer of the type's range.
std::int64_t StrToInt64(const QString& text);
std::int32_t StrToInt(const QString& text);
std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue);
std::int64_t StrToInt64Def(const QString& text, std::int64_t defaultValue);
// EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& text, const TFormatSettings& fs = FormatSettings());
double StrToFloatDef(const QString& text, double defaultValue, const TFormatSettings& fs = FormatSettings());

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
