/*
 * Converts between numbers and text and rounds numbers to integers. Integer texts go through
 * ReadIntText, which yields sign, base and magnitude, and the callers then fit these into their
 * own range. Float texts are checked and rewritten as plain ASCII by TryStrToFloat before
 * ReadDecimalAscii parses them. On bad text the Try functions return false, the Def ones return
 * the given default and the plain StrTo ones throw EConvertError. Rounding or truncating a double
 * throws ERangeError when the result does not fit.
 */
#include "platform/rtl/numbers.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kv {

QString IntToStr(std::int64_t value) { return QString::number(value); }
QString UIntToStr(std::uint64_t value) { return QString::number(value); }

namespace {
QString HexDigits(std::uint64_t value, int digits) {
    QString s = QString::number(value, 16).toUpper();
    // digits is a minimum width; a longer number is not cut.
    if (s.size() < digits) s.prepend(QString(digits - s.size(), u'0'));
    return s;
}
} // namespace

QString IntToHex(std::int32_t value, int digits) {
    // The unsigned type of the same width comes first, so that a negative value is not
    // sign-extended: -1 gives FFFFFFFF and not sixteen digits.
    return HexDigits(static_cast<std::uint32_t>(value), digits);
}
QString IntToHex(std::int64_t value, int digits) {
    return HexDigits(static_cast<std::uint64_t>(value), digits);
}

namespace {
bool IsBlank(QChar c) {
    return c.unicode() <= 32;
}
} // namespace

double ReadDecimalAscii(const char* first, const char* last) {
    double value = 0;
    auto res = std::from_chars(first, last, value);
    // Any other outcome ends here; text that does not parse leaves value at 0.
    if (res.ec != std::errc::result_out_of_range) return value;
    // Out of range: the decimal exponent of the leading non-zero digit tells
    // an overflow (infinity) from an underflow (zero).
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    long long intDigits = 0, fractionZeros = 0;
    bool seen = false, fraction = false;
    for (; p < last && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            fraction = true;
        } else if (!fraction) {
            if (seen || *p != '0') {
                seen = true;
                ++intDigits;
            }
        } else if (!seen) {
            if (*p == '0') ++fractionZeros;
            else seen = true;
        }
    }
    // Power of ten of the first non-zero digit: 123 gives 2 and 0.05 gives -2. With the written
    // exponent added, 1e400 ends above zero and becomes infinity, while 0.001e-400 gives -403 and
    // becomes zero.
    const long long lead = intDigits > 0 ? intDigits - 1 : -(fractionZeros + 1);
    long long exponent = 0;
    if (p < last) {
        ++p;
        bool expNegative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+')) ++p;
        // Capped so that a very long exponent cannot overflow the integer.
        for (; p < last && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1000000LL);
        if (expNegative) exponent = -exponent;
    }
    const double magnitude = lead + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

namespace {

// An integer text taken apart: its sign, whether it was hexadecimal, and
// the magnitude of its digits.
struct TIntText {
    bool Negative = false;
    bool Hex = false;
    std::uint64_t Magnitude = 0;
};

// Skips leading blanks but not trailing ones, which reach the digit loop and are refused.
// Hexadecimal is marked by $, x or 0x after an optional sign.
bool ReadIntText(const QString& text, TIntText& r) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        r.Negative = text[i] == u'-';
        ++i;
    }
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        r.Hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        r.Hex = true;
        i += 2;
    }
    if (i >= n) return false;
    const unsigned base = r.Hex ? 16 : 10;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        unsigned d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (r.Hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (r.Hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        // Tests whether v * base + d would pass the maximum without computing it, since it could
        // wrap. After 1844674407370955161 a decimal 5 still fits and a 6 does not.
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / base) return false;
        v = v * base + d;
    }
    r.Magnitude = v;
    return true;
}

// The value of an integer text in a signed range of the given bit width;
// a positive hexadecimal text may use the whole unsigned range (the bit pattern).
bool SignedValue(const TIntText& t, int bits, std::int64_t& value) {
    const std::uint64_t limit = std::uint64_t(1) << (bits - 1); // magnitude of the lowest value
    // For 32 bits the limit is 2147483648, allowed with a minus sign and refused as a decimal
    // without one.
    if (t.Negative) {
        if (t.Magnitude > limit) return false;
        // Subtracting in unsigned arithmetic also works for the lowest value, whose magnitude has
        // no positive signed counterpart.
        value = static_cast<std::int64_t>(0 - t.Magnitude);
        return true;
    }
    if (t.Hex) {
        // The width is tested first because shifting a 64-bit value by 64 is undefined.
        if (bits < 64 && t.Magnitude >= (std::uint64_t(1) << bits)) return false;
        // Going through int32 turns the bit pattern into its signed value: $FFFFFFFF at 32 bits
        // gives -1. Below 64 this branch therefore suits a width of 32 only.
        value = bits == 64 ? static_cast<std::int64_t>(t.Magnitude)
                           : static_cast<std::int64_t>(
                                 static_cast<std::int32_t>(static_cast<std::uint32_t>(t.Magnitude)));
        return true;
    }
    if (t.Magnitude >= limit) return false;
    value = static_cast<std::int64_t>(t.Magnitude);
    return true;
}

} // namespace

bool TryStrToUInt64(const QString& text, std::uint64_t& value) {
    TIntText t;
    // A minus sign is accepted only before zero.
    if (!ReadIntText(text, t) || (t.Negative && t.Magnitude != 0)) return false;
    value = t.Magnitude;
    return true;
}

bool TryStrToInt64(const QString& text, std::int64_t& value) {
    TIntText t;
    return ReadIntText(text, t) && SignedValue(t, 64, value);
}

bool TryStrToInt(const QString& text, std::int32_t& value) {
    TIntText t;
    std::int64_t v;
    if (!ReadIntText(text, t) || !SignedValue(t, 32, v)) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs) {
    int i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    if (i >= n) return false;
    QByteArray buf;
    buf.reserve(n - i);
    int j = i;
    if (text[j] == u'+' || text[j] == u'-') buf += static_cast<char>(text[j++].unicode());
    // Noted now, while buf holds nothing but the sign.
    const bool plus = buf == "+";
    int mantDigits = 0;
    while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
        buf += static_cast<char>(text[j++].unicode());
        ++mantDigits;
    }
    // The separator from fs becomes a point, so where it is a comma, 1,5 is parsed as 1.5. Digits
    // on one side are enough: both 5, and ,5 pass.
    if (j < n && text[j] == fs.DecimalSeparator) {
        buf += '.';
        ++j;
        while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9') {
            buf += static_cast<char>(text[j++].unicode());
            ++mantDigits;
        }
    }
    if (mantDigits == 0) {
        // The names of infinity and NaN count only directly after the optional sign, in any letter
        // case.
        QString rest = text.mid(j, n - j).toUpper();
        if (buf.isEmpty() || buf == "+" || buf == "-") {
            if (rest == QLatin1String("INF") || rest == QLatin1String("INFINITY")) {
                value = buf == "-" ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity();
                return true;
            }
            if (rest == QLatin1String("NAN")) {
                value = std::numeric_limits<double>::quiet_NaN();
                return true;
            }
        }
        return false;
    }
    if (j < n && (text[j] == u'e' || text[j] == u'E')) {
        buf += 'e';
        ++j;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) buf += static_cast<char>(text[j++].unicode());
        int expDigits = 0;
        while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9') {
            buf += static_cast<char>(text[j++].unicode());
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    if (j != n) return false;
    // from_chars takes no plus sign. A number too large for a double is no
    // value of the type; one too small for it is zero.
    const double v = ReadDecimalAscii(buf.constData() + (plus ? 1 : 0), buf.constData() + buf.size());
    if (std::isinf(v)) return false;
    value = v;
    return true;
}

std::int64_t StrToInt64(const QString& text) {
    std::int64_t v;
    if (!TryStrToInt64(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

std::int32_t StrToInt(const QString& text) {
    std::int32_t v;
    if (!TryStrToInt(text, v)) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

std::int32_t StrToIntDef(const QString& text, std::int32_t defaultValue) {
    std::int32_t v;
    return TryStrToInt(text, v) ? v : defaultValue;
}

std::int64_t StrToInt64Def(const QString& text, std::int64_t defaultValue) {
    std::int64_t v;
    return TryStrToInt64(text, v) ? v : defaultValue;
}

double StrToFloatDef(const QString& text, double defaultValue, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(text, v, fs) ? v : defaultValue;
}

double StrToFloat(const QString& text, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

namespace {
// 2^63 as a double: every double below it in magnitude fits in int64.
constexpr double kTwo63 = 9223372036854775808.0;
} // namespace

std::int64_t RoundHalfEven(double value) {
    if (!std::isfinite(value)) throw ERangeError();
    double r = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    // 2^63 is exact as a double whereas the largest int64 is not, so the upper bound is tested
    // with >=. The lowest value, -2^63, fits.
    if (r >= kTwo63 || r < -kTwo63) throw ERangeError();
    return static_cast<std::int64_t>(r);
}

std::uint64_t RoundHalfEvenUnsigned(double value) {
    if (!std::isfinite(value)) throw ERangeError();
    double r = std::nearbyint(value);
    // -0.5 rounds to -0, which is not below zero and gives 0; -0.6 rounds to -1 and throws.
    if (r < 0 || r >= 2 * kTwo63) throw ERangeError();
    return static_cast<std::uint64_t>(r);
}

// Takes a value counted in ten-thousandths and stays in integer arithmetic. 25000 has quotient 2
// and remainder 5000, an exact tie with an even quotient, so the result is 2; 35000 ties at the
// odd 3 and goes to 4.
std::int64_t RoundCurrencyHalfEven(std::int64_t scaled) {
    std::int64_t q = scaled / 10000, r = scaled % 10000;
    std::int64_t twice = (r < 0 ? -r : r) * 2;
    // The step follows the sign of scaled and not of q, since q can be zero: -6000 gives q 0 and
    // becomes -1.
    if (twice > 10000 || (twice == 10000 && (q & 1) != 0)) q += scaled < 0 ? -1 : 1;
    return q;
}

std::int64_t TruncChecked(double value) {
    if (!std::isfinite(value)) throw ERangeError();
    double r = std::trunc(value);
    if (r >= kTwo63 || r < -kTwo63) throw ERangeError();
    return static_cast<std::int64_t>(r);
}

} // namespace kv
