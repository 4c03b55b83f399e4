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

QString IntToHex(std::int64_t value, int digits) {
    QString s = QString::number(static_cast<std::uint64_t>(value), 16).toUpper();
    if (s.size() < digits) s.prepend(QString(digits - s.size(), u'0'));
    return s;
}

namespace {

// Number texts are made and read with <charconv>: the C library's printf and
// strtod follow LC_NUMERIC, which the GUI sets from the user's locale, and a
// comma there would corrupt every number.
QString CharsOf(double value, std::chars_format format, int precision) {
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, format, precision);
    return QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
}

// Decimal digits and exponent of a finite, non-zero value rounded to the
// given number of significant digits: value = 0.d1d2d3... * 10^(exponent+1).
struct DecimalDigits {
    QString digits; // without trailing zeros, at least one digit
    int exponent = 0;
    bool negative = false;
};

DecimalDigits Decompose(double value, int precision) {
    DecimalDigits r;
    const QByteArray text = CharsOf(value, std::chars_format::scientific, precision - 1).toLatin1();
    const char* p = text.constData();
    if (*p == '-') {
        r.negative = true;
        ++p;
    }
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9') r.digits += QChar(*p);
        ++p;
    }
    if (*p == 'e') r.exponent = std::atoi(p + 1);
    while (r.digits.size() > 1 && r.digits.endsWith(u'0')) r.digits.chop(1);
    return r;
}

QString SpecialValue(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString GeneralFormat(double value, int precision, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return SpecialValue(value);
    if (value == 0) return QStringLiteral("0");
    DecimalDigits d = Decompose(value, precision);
    QString out;
    if (d.negative) out += u'-';
    const int e = d.exponent;
    if (e < precision && e >= -5) {
        if (e >= 0) {
            QString intPart = d.digits.left(e + 1);
            if (intPart.size() < e + 1) intPart += QString(e + 1 - intPart.size(), u'0');
            out += intPart;
            QString frac = d.digits.mid(e + 1);
            if (!frac.isEmpty()) out += fs.DecimalSeparator + frac;
        } else {
            out += u'0';
            out += fs.DecimalSeparator;
            out += QString(-e - 1, u'0');
            out += d.digits;
        }
    } else {
        out += d.digits[0];
        if (d.digits.size() > 1) out += fs.DecimalSeparator + d.digits.mid(1);
        out += u'E';
        if (e < 0) out += u'-';
        out += QString::number(std::abs(e));
    }
    return out;
}

QString GroupThousands(const QString& intDigits, QChar separator) {
    if (separator.isNull()) return intDigits;
    QString out;
    const int n = intDigits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += intDigits[i];
    }
    return out;
}

// Fixed notation with the given number of decimals, optionally grouped.
QString FixedFormat(double value, int decimals, bool grouped, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return SpecialValue(value);
    decimals = std::clamp(decimals, 0, 18);
    QString s = CharsOf(value, std::chars_format::fixed, decimals);
    bool negative = s.startsWith(u'-');
    if (negative) s.remove(0, 1);
    int dot = s.indexOf(u'.');
    QString intPart = dot < 0 ? s : s.left(dot);
    QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    bool allZero = true;
    for (QChar c : s)
        if (c != u'0' && c != u'.') allZero = false;
    QString out = (negative && !allZero) ? QStringLiteral("-") : QString();
    out += grouped ? GroupThousands(intPart, fs.ThousandSeparator) : intPart;
    if (decimals > 0) out += fs.DecimalSeparator + frac;
    return out;
}

QString ExponentFormat(double value, int precision, int digits, const TFormatSettings& fs) {
    if (!std::isfinite(value)) return SpecialValue(value);
    precision = std::clamp(precision, 1, 18);
    QString s = CharsOf(value, std::chars_format::scientific, precision - 1);
    int epos = s.indexOf(u'e');
    QString mant = s.left(epos);
    mant.replace(u'.', fs.DecimalSeparator);
    int exp = s.mid(epos + 1).toInt();
    QString e = QString::number(std::abs(exp));
    if (e.size() < digits) e.prepend(QString(digits - e.size(), u'0'));
    return mant + u'E' + (exp < 0 ? u'-' : u'+') + e;
}

bool IsBlank(QChar c) { return c.unicode() <= 32; }

} // namespace

QString FloatToStr(double value, const TFormatSettings& fs) { return GeneralFormat(value, 15, fs); }

QString SingleToStr(float value, const TFormatSettings& fs) { return GeneralFormat(value, 7, fs); }

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    switch (format) {
    case TFloatFormat::ffGeneral: {
        precision = std::clamp(precision, 1, 18);
        return GeneralFormat(value, precision, fs);
    }
    case TFloatFormat::ffExponent: return ExponentFormat(value, precision, digits, fs);
    case TFloatFormat::ffFixed: return FixedFormat(value, digits, false, fs);
    case TFloatFormat::ffNumber: return FixedFormat(value, digits, true, fs);
    case TFloatFormat::ffCurrency: {
        QString amount = FixedFormat(std::fabs(value), digits, true, fs);
        if (value >= 0) {
            switch (fs.CurrencyFormat) {
            case 0: return fs.CurrencyString + amount;
            case 1: return amount + fs.CurrencyString;
            case 2: return fs.CurrencyString + u' ' + amount;
            default: return amount + u' ' + fs.CurrencyString;
            }
        }
        return u'-' + fs.CurrencyString + amount;
    }
    }
    return GeneralFormat(value, 15, fs);
}

QString CurrToStr(std::int64_t scaled, const TFormatSettings& fs) {
    bool negative = scaled < 0;
    std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::number(mag / 10000);
    std::uint64_t frac = mag % 10000;
    if (frac) {
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        out += fs.DecimalSeparator + f;
    }
    return out;
}

double ReadDecimalAscii(const char* first, const char* last) {
    double value = 0;
    auto res = std::from_chars(first, last, value);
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
    const long long lead = intDigits > 0 ? intDigits - 1 : -(fractionZeros + 1);
    long long exponent = 0;
    if (p < last) {
        ++p;
        bool expNegative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+')) ++p;
        for (; p < last && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1000000LL);
        if (expNegative) exponent = -exponent;
    }
    const double magnitude = lead + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

bool TryStrToUInt64(const QString& text, std::uint64_t& value) {
    int i = 0;
    const int n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    if (i < n && text[i] == u'+') ++i;
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i >= n) return false;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        int d;
        char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        if (v > (std::numeric_limits<std::uint64_t>::max() - d) / base) return false;
        v = v * base + d;
    }
    value = v;
    return true;
}

bool TryStrToInt64(const QString& text, std::int64_t& value) {
    int i = 0;
    const int n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n || text[i] == u'+' || text[i] == u'-') return false;
    std::uint64_t mag;
    if (!TryStrToUInt64(text.mid(i), mag)) return false;
    bool hex = text[i] == u'$' || (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'));
    if (hex && !negative) {
        // Hexadecimal texts name the bit pattern, as the platform reads them.
        value = static_cast<std::int64_t>(mag);
        return true;
    }
    if (negative) {
        if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) return false;
        value = static_cast<std::int64_t>(0 - mag);
    } else {
        if (mag > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        value = static_cast<std::int64_t>(mag);
    }
    return true;
}

bool TryStrToInt(const QString& text, std::int32_t& value) {
    std::int64_t v;
    if (!TryStrToInt64(text, v)) return false;
    bool hex = text.contains(u'$') || text.contains(u'x') || text.contains(u'X');
    if (hex && v >= 0 && v <= 0xFFFFFFFFLL) {
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        return true;
    }
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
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
    const bool plus = buf == "+";
    int mantDigits = 0;
    while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
        buf += static_cast<char>(text[j++].unicode());
        ++mantDigits;
    }
    if (j < n && text[j] == fs.DecimalSeparator) {
        buf += '.';
        ++j;
        while (j < n && text[j].unicode() >= u'0' && text[j].unicode() <= u'9') {
            buf += static_cast<char>(text[j++].unicode());
            ++mantDigits;
        }
    }
    if (mantDigits == 0) {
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
    // from_chars takes no plus sign; out-of-range texts read as the
    // infinities or zero, as strtod reads them.
    value = ReadDecimalAscii(buf.constData() + (plus ? 1 : 0), buf.constData() + buf.size());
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
    if (r >= kTwo63 || r < -kTwo63) throw ERangeError();
    return static_cast<std::int64_t>(r);
}

std::uint64_t RoundHalfEvenUnsigned(double value) {
    if (!std::isfinite(value)) throw ERangeError();
    double r = std::nearbyint(value);
    if (r < 0 || r >= 2 * kTwo63) throw ERangeError();
    return static_cast<std::uint64_t>(r);
}

std::int64_t RoundCurrencyHalfEven(std::int64_t scaled) {
    std::int64_t q = scaled / 10000, r = scaled % 10000;
    std::int64_t twice = (r < 0 ? -r : r) * 2;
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
