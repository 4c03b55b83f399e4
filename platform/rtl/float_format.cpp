/*
 * Turns doubles, singles and scaled 64-bit currency amounts into text. A value first becomes a
 * TDecimal, so that rounding and layout work on decimal digits and not on binary fractions.
 * Rounded cuts it to the wanted digits, and GeneralText, ExponentText or FixedText lays it out,
 * with CurrencyText adding the currency string. FormatFloat follows a picture string instead:
 * SplitSections divides it, ScanPicture counts its placeholders, and TPictureWriter walks the same
 * text again to fill them. Separators and currency layout come from the settings passed in.
 */
#include "platform/rtl/float_format.h"

#include <QStringView>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace kv {

namespace {

constexpr int kDoubleDigits = 15;
constexpr int kSingleDigits = 7;
// The largest 64-bit magnitude has 19 digits, so a currency amount is not rounded by this limit.
constexpr int kCurrencyDigits = 19;
// Added to any exponent a double can have, this still exceeds every precision used here, so
// Rounded is limited by the precision alone.
constexpr int kNoDecimalLimit = 9999;

// A value as decimal digits: 0.D1 D2 ... Dn times 10^Exponent, without
// leading or trailing zeros; zero has no digits. Texts are made and read
// with <charconv> because printf and strtod follow LC_NUMERIC, which the GUI
// sets from the user's locale.
struct TDecimal {
    // Only the first Count characters are valid, and there is no terminator. 123.45 is stored as
    // "12345" with Exponent 3, and 0.00123 as "123" with Exponent -2. The longest text stored is
    // 41 digits.
    char Digits[48];
    int Count = 0;
    int Exponent = 0;
    bool Negative = false;
    bool Nan = false;
    bool Infinite = false;
};

void StripTrailingZeros(TDecimal& d) {
    while (d.Count > 0 && d.Digits[d.Count - 1] == '0') --d.Count;
    // Gives zero a single form, with Exponent 0, which the layout code relies on.
    if (d.Count == 0) d.Exponent = 0;
}

// Reads the digits and the exponent of to_chars' scientific form "d.ddde+xx".
void ReadScientific(const char* p, const char* last, TDecimal& d) {
    d.Count = 0;
    if (p < last && *p == '-') ++p;
    for (; p < last && *p != 'e'; ++p)
        if (*p != '.' && d.Count < int(sizeof d.Digits)) d.Digits[d.Count++] = *p;
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus sign, so a plus is stepped over.
    std::from_chars(p + 1 + (p + 1 < last && p[1] == '+'), last, exponent);
    // Moves the point from after the first digit to before it: "1.5e+02" becomes 0.15 times 10^3.
    d.Exponent = exponent + 1;
    StripTrailingZeros(d);
}

// Keeps the first keep digits, rounding the rest off with halves away from zero.
void RoundDigits(TDecimal& d, int keep) {
    if (keep >= d.Count) return;
    // The value is below a tenth of the last kept place, so it rounds to zero whatever its digits
    // are. A keep of 0 is different: 0.5 without decimals looks at its first digit and becomes 1.
    if (keep < 0) {
        d.Count = 0;
        d.Exponent = 0;
        return;
    }
    const bool up = d.Digits[keep] >= '5';
    d.Count = keep;
    if (up) {
        // The carry passes over nines, which become zeros and are simply dropped: 1.296 kept to 3
        // digits ends as 1.3. If all are nines, a single 1 remains one place higher, as when 9.96
        // kept to 2 digits becomes 10.
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9') --i;
        if (i < 0) {
            d.Digits[0] = '1';
            d.Count = 1;
            ++d.Exponent;
        } else {
            ++d.Digits[i];
            d.Count = i + 1;
        }
    }
    StripTrailingZeros(d);
}

// The value's decimal form with at most maxDigits significant digits.
TDecimal DecimalOf(double value, int maxDigits) {
    TDecimal d;
    if (std::isnan(value)) {
        d.Nan = true;
        return d;
    }
    // Also set for negative zero, so the layout code has to check Count before it prints a minus.
    d.Negative = std::signbit(value);
    if (std::isinf(value)) {
        d.Infinite = true;
        return d;
    }
    if (value == 0) return d;
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double, so
    // 0.1 gives one digit. The sum 0.1 + 0.2 needs 17, goes on to the longer form below and ends
    // as 0.3.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    ReadScientific(buf, res.ptr, d);
    // The shortest form that reads back as the value is, when it fits, also
    // the value rounded to maxDigits (a normal double is closer to it than
    // half a unit of the 15th digit). Longer ones, and denormals, are rounded
    // from their first 41 digits, which tell a true tie from a near one.
    if (d.Count <= maxDigits && std::isnormal(value)) return d;
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 40);
    ReadScientific(buf, res.ptr, d);
    RoundDigits(d, maxDigits);
    return d;
}

TDecimal DecimalOfCurrency(std::int64_t scaled) {
    TDecimal d;
    d.Negative = scaled < 0;
    // Negating in unsigned arithmetic gives the right magnitude even for the lowest 64-bit value,
    // whose signed negation would overflow.
    const std::uint64_t magnitude =
        d.Negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (magnitude == 0) return d;
    auto res = std::to_chars(d.Digits, d.Digits + sizeof d.Digits, magnitude);
    d.Count = static_cast<int>(res.ptr - d.Digits);
    // The amount is held in ten-thousandths, so the point stands four digits from the right: 12345
    // has five digits, gets Exponent 1 and means 1.2345, while 5 gets Exponent -3 and means
    // 0.0005.
    d.Exponent = d.Count - 4;
    StripTrailingZeros(d);
    return d;
}

// Rounds to precision significant digits and to at most decimals digits
// after the decimal point.
TDecimal Rounded(TDecimal d, int precision, int decimals) {
    if (d.Nan || d.Infinite) return d;
    // The number of digits from the first one down to the last wanted decimal place. 123.456 with
    // 2 decimals gives 3 + 2 = 5, hence 123.46. Taking the smaller of both limits rounds once, as
    // rounding in two steps could give another result. The sum is negative for values far below
    // the last place.
    const long long byDecimals = static_cast<long long>(d.Exponent) + decimals;
    RoundDigits(d, static_cast<int>(std::min<long long>(precision, byDecimals)));
    return d;
}

QString SpecialText(const TDecimal& d) {
    if (d.Nan) return QStringLiteral("NAN");
    return d.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Positions outside the stored digits give zeros. Negative ones are the zeros between the point
// and the first digit: 0.05 has Exponent -1, so positions -1 to 0 give "05". Positions from Count
// on pad at the end.
void AppendDigits(QString& out, const TDecimal& d, int from, int to) {
    for (int i = from; i < to; ++i) out += QChar(i >= 0 && i < d.Count ? d.Digits[i] : '0');
}

void AppendExponent(QString& out, int exponent, bool plusSign, int minDigits) {
    if (exponent < 0)
        out += u'-';
    else if (plusSign)
        out += u'+';
    const QString digits = QString::number(std::abs(exponent));
    if (digits.size() < minDigits) out += QString(minDigits - digits.size(), u'0');
    out += digits;
}

void AppendGrouped(QString& out, const QString& intDigits, QChar separator) {
    const qsizetype n = intDigits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The number of digits still to come decides, so 1234567 gets separators before the 2 and
        // the 5. A null separator turns grouping off.
        if (i > 0 && (n - i) % 3 == 0 && !separator.isNull()) out += separator;
        out += intDigits[i];
    }
}

// d is already rounded to precision digits.
QString GeneralText(const TDecimal& d, int precision, int expDigits, const TFormatSettings& fs) {
    if (d.Nan || d.Infinite) return SpecialText(d);
    if (d.Count == 0) return QStringLiteral("0");
    QString out;
    if (d.Negative) out += u'-';
    // Scientific notation is used when the integer part needs more digits than the precision, or
    // when more than four zeros follow the point. 0.00001 has Exponent -4 and stays fixed, while
    // 0.000001 becomes 1E-6.
    if (d.Exponent > precision || d.Exponent < -4) {
        out += QChar(d.Digits[0]);
        if (d.Count > 1) {
            out += fs.DecimalSeparator;
            AppendDigits(out, d, 1, d.Count);
        }
        out += u'E';
        AppendExponent(out, d.Exponent - 1, false, expDigits);
    } else if (d.Exponent <= 0) {
        out += u'0';
        out += fs.DecimalSeparator;
        out += QString(-d.Exponent, u'0');
        AppendDigits(out, d, 0, d.Count);
    } else {
        // Runs to Exponent and not to Count, which restores stripped zeros: 1200 is stored as "12"
        // with Exponent 4.
        AppendDigits(out, d, 0, d.Exponent);
        if (d.Count > d.Exponent) {
            out += fs.DecimalSeparator;
            AppendDigits(out, d, d.Exponent, d.Count);
        }
    }
    return out;
}

QString ExponentText(const TDecimal& d, int precision, int expDigits, const TFormatSettings& fs) {
    if (d.Nan || d.Infinite) return SpecialText(d);
    QString out;
    if (d.Negative && d.Count > 0) out += u'-';
    out += QChar(d.Count > 0 ? d.Digits[0] : '0');
    // The precision counts the digit before the point too: 1234.5 with precision 3 and two
    // exponent digits gives 1.23E+03. Missing digits are filled with zeros.
    if (precision > 1) {
        out += fs.DecimalSeparator;
        AppendDigits(out, d, 1, precision);
    }
    out += u'E';
    AppendExponent(out, d.Count > 0 ? d.Exponent - 1 : 0, true, expDigits);
    return out;
}

// Fixed notation of source rounded to precision digits and decimals places;
// without its sign, which *negative tells.
QString FixedText(const TDecimal& source, int precision, int decimals, bool grouped,
                  const TFormatSettings& fs, bool& negative) {
    const TDecimal d = Rounded(source, precision, decimals);
    // Decided after rounding, so -0.001 with 2 decimals is shown as 0.00 without a minus.
    negative = d.Negative && d.Count > 0;
    // The integer part has more digits than the precision can vouch for. The general form starts
    // again from the unrounded source, so that the decimals limit plays no part.
    if (d.Exponent > precision) {
        negative = false; // the general form carries its own sign
        return GeneralText(Rounded(source, precision, kNoDecimalLimit), precision, 0, fs);
    }
    QString intDigits;
    if (d.Exponent <= 0)
        intDigits = QStringLiteral("0");
    else
        AppendDigits(intDigits, d, 0, d.Exponent);
    QString out;
    if (grouped)
        AppendGrouped(out, intDigits, fs.ThousandSeparator);
    else
        out = intDigits;
    if (decimals > 0) {
        out += fs.DecimalSeparator;
        // Starting at Exponent covers small values as well: 0.05 with 2 decimals reads positions
        // -1 and 0 and gives "05".
        AppendDigits(out, d, d.Exponent, d.Exponent + decimals);
    }
    return out;
}

// Expects the amount without a sign, since the negative layouts place the minus or the parentheses
// themselves. For "$" and 5.00, layout 0 gives ($5.00) and layout 3 gives $5.00-. Values outside
// the listed cases take the default form.
QString CurrencyText(const QString& amount, bool negative, const TFormatSettings& fs) {
    const QString& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return amount + c;
        case 2: return c + u' ' + amount;
        case 3: return amount + u' ' + c;
        default: return c + amount;
        }
    }
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + c + amount + u')';
    case 2: return c + u'-' + amount;
    case 3: return c + amount + u'-';
    case 4: return u'(' + amount + c + u')';
    case 5: return u'-' + amount + c;
    case 6: return amount + u'-' + c;
    case 7: return amount + c + u'-';
    case 8: return u'-' + amount + u' ' + c;
    case 9: return u'-' + c + u' ' + amount;
    case 10: return amount + u' ' + c + u'-';
    case 11: return c + u' ' + amount + u'-';
    case 12: return c + u' ' + u'-' + amount;
    case 13: return amount + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + amount + u')';
    case 15: return u'(' + amount + u' ' + c + u')';
    default: return u'-' + c + amount;
    }
}

QString DecimalToText(const TDecimal& source, int maxPrecision, TFloatFormat format, int precision,
                      int digits, const TFormatSettings& fs) {
    if (source.Nan || source.Infinite) return SpecialText(source);
    // At least one digit is needed for the layouts, and digits beyond maxPrecision would not be
    // meaningful for the source type.
    precision = std::clamp(precision, 1, maxPrecision);
    switch (format) {
    case TFloatFormat::ffGeneral:
        // In the general and exponent formats, digits is the least number of exponent digits; in
        // the others it is the number of decimals.
        return GeneralText(Rounded(source, precision, kNoDecimalLimit), precision, std::clamp(digits, 0, 4),
                           fs);
    case TFloatFormat::ffExponent:
        return ExponentText(Rounded(source, precision, kNoDecimalLimit), precision, std::clamp(digits, 0, 4),
                            fs);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber: {
        bool negative;
        const QString text = FixedText(source, precision, std::clamp(digits, 0, 18),
                                       format == TFloatFormat::ffNumber, fs, negative);
        return negative ? u'-' + text : text;
    }
    case TFloatFormat::ffCurrency: {
        bool negative;
        const QString amount = FixedText(source, precision, std::clamp(digits, 0, 18), true, fs, negative);
        return CurrencyText(amount, negative, fs);
    }
    }
    return QString();
}

// ---------------------------------------------------------------- pictures

struct TPicture {
    // For "#,##0.00" the fields become 4 integer places, 2 fraction places, FirstIntZero 3,
    // LastFracZero 2 and Thousands set.
    int IntPlaces = 0;     // digit placeholders before the decimal point
    int FracPlaces = 0;    // and after it
    int FirstIntZero = -1; // index of the first "0" among the integer places
    int LastFracZero = 0;  // fraction places up to and including the last "0"
    bool Thousands = false;
    bool Scientific = false;
};

bool IsQuote(QChar c) {
    return c == u'"' || c == u'\'';
}
bool IsExponentAt(QStringView s, qsizetype i) {
    // The sign is required, so the E in "0 EUR" stays literal text.
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// The index after the quoted text that starts at i (an unclosed quote runs to the end).
qsizetype SkipQuoted(QStringView s, qsizetype i) {
    // Only the same quote character closes the text, so the other kind can stand inside it.
    const qsizetype close = s.indexOf(s[i], i + 1);
    return close < 0 ? s.size() : close + 1;
}

// The sections are for positive, negative and zero values, in that order. They are views into
// format, which must outlive them. At least one section is returned, and it may be empty.
int SplitSections(const QString& format, QStringView sections[3]) {
    const QStringView s(format);
    int count = 0;
    qsizetype start = 0, i = 0;
    // Stops after two separators, which leaves the last slot for the remaining text.
    while (i < s.size() && count < 2) {
        if (IsQuote(s[i])) {
            i = SkipQuoted(s, i);
        } else if (s[i] == u';') {
            sections[count++] = s.mid(start, i - start);
            start = ++i;
        } else {
            ++i;
        }
    }
    // A third ";" ends the zero section; anything after it is ignored.
    qsizetype end = s.size();
    for (qsizetype k = start; k < s.size();) {
        if (IsQuote(s[k])) {
            k = SkipQuoted(s, k);
        } else if (s[k] == u';') {
            end = k;
            break;
        } else {
            ++k;
        }
    }
    sections[count++] = s.mid(start, end - start);
    return count;
}

// Must read the syntax just as TPictureWriter::Write does. If the two disagree on what is a
// placeholder, digits land in the wrong places.
TPicture ScanPicture(QStringView s) {
    TPicture p;
    bool point = false;
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s[i];
        if (IsQuote(c)) {
            i = SkipQuoted(s, i);
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!point) {
                if (c == u'0' && p.FirstIntZero < 0) p.FirstIntZero = p.IntPlaces;
                ++p.IntPlaces;
            } else {
                ++p.FracPlaces;
                if (c == u'0') p.LastFracZero = p.FracPlaces;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            // One comma anywhere before the exponent turns on grouping for the whole integer part;
            // its position does not matter.
            p.Thousands = true;
        } else if (IsExponentAt(s, i)) {
            p.Scientific = true;
            break; // what follows is the exponent and literal text
        }
        ++i;
    }
    return p;
}

class TPictureWriter {
public:
    // Splits the digits into integer and fraction text before the picture is walked. Zero leaves
    // both empty, so its zeros come from the placeholders.
    TPictureWriter(const TPicture& picture, const TDecimal& d, const TFormatSettings& fs)
        : FPicture(picture), FSettings(fs) {
        if (picture.Scientific) {
            if (d.Count > 0) {
                // The integer places take the first digits, and the exponent makes up for them.
                // 12345 in "00.00E+0" is rounded to 1235 with Exponent 5, giving 12.35 and
                // exponent 3.
                FExponent = d.Exponent - picture.IntPlaces;
                AppendDigits(FInt, d, 0, picture.IntPlaces);
                AppendDigits(FFrac, d, picture.IntPlaces, d.Count);
            }
        } else if (d.Exponent > 0) {
            AppendDigits(FInt, d, 0, d.Exponent);
            AppendDigits(FFrac, d, d.Exponent, d.Count);
        } else if (d.Count > 0) {
            // Below 1 the integer text stays empty, so "#.##" shows 0.5 without a leading zero.
            // The range starts at a negative or zero position, which supplies the zeros after the
            // point.
            AppendDigits(FFrac, d, d.Exponent, d.Count);
        }
    }

    QString Write(QStringView s) {
        bool point = false, exponentDone = false;
        int intIndex = 0, fracIndex = 0;
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            if (IsQuote(c)) {
                const qsizetype close = s.indexOf(c, i + 1);
                const qsizetype end = close < 0 ? s.size() : close;
                FOut += s.mid(i + 1, end - i - 1);
                i = close < 0 ? s.size() : close + 1;
                continue;
            }
            // After the exponent, placeholder characters are plain text.
            if ((c == u'0' || c == u'#') && !exponentDone) {
                if (!point)
                    IntPlace(intIndex++);
                else
                    FracPlace(++fracIndex);
            } else if (c == u'.' && !exponentDone) {
                if (!point) {
                    point = true;
                    // Without integer placeholders nothing has printed the integer digits yet, so
                    // they go out here: 12.5 in ".00" gives 12.50.
                    if (FPicture.IntPlaces == 0) Digits(0, FInt.size());
                    // The separator is left out when no digit follows it, so 3 in "0.##" gives 3.
                    // Later points in the picture are dropped.
                    if (!FFrac.isEmpty() || FPicture.LastFracZero > 0) FOut += FSettings.DecimalSeparator;
                }
            } else if (c == u',' && !exponentDone) {
                // grouping is a property of the whole picture
            } else if (FPicture.Scientific && !exponentDone && IsExponentAt(s, i)) {
                FOut += c;
                const bool plus = s[i + 1] == u'+';
                i += 2;
                // The zeros after the sign set the least number of exponent digits, up to 4.
                int zeros = 0;
                while (i < s.size() && s[i] == u'0') ++zeros, ++i;
                AppendExponent(FOut, FExponent, plus, std::min(zeros, 4));
                exponentDone = true;
                continue;
            } else {
                FOut += c;
            }
            ++i;
        }
        return FOut;
    }

private:
    // Digits of the integer part from index first to last, each followed by
    // a thousands separator where its place asks for one.
    void Digits(qsizetype first, qsizetype last) {
        for (qsizetype j = first; j < last; ++j) {
            FOut += FInt[j];
            Group(static_cast<int>(FInt.size() - j));
        }
    }
    void Group(int place) {
        // Place 1 is the units, so a separator follows the digits at places 4, 7 and so on. This
        // also holds for padding zeros: 7 in "0,000" gives 0,007.
        if (FPicture.Thousands && place > 1 && (place - 1) % 3 == 0 && !FSettings.ThousandSeparator.isNull())
            FOut += FSettings.ThousandSeparator;
    }
    void IntPlace(int k) {
        const int length = static_cast<int>(FInt.size());
        const int place = FPicture.IntPlaces - k; // 1 is the units
        // The first placeholder takes the digits that have no placeholder.
        if (k == 0 && length > FPicture.IntPlaces) Digits(0, length - FPicture.IntPlaces);
        if (place <= length) {
            Digits(length - place, length - place + 1);
        } else if (FPicture.FirstIntZero >= 0 && k >= FPicture.FirstIntZero) {
            FOut += u'0';
            Group(place);
        }
    }
    void FracPlace(int j) {
        // The index counts from 1. Past the last digit, zeros are printed up to the last "0"
        // placeholder, so 3 in "0.0##" gives 3.0.
        if (j <= FFrac.size())
            FOut += FFrac[j - 1];
        else if (j <= FPicture.LastFracZero)
            FOut += u'0';
    }

    // Both references are borrowed, so the picture and the settings must outlive the writer. Write
    // appends to FOut, so each writer serves for one call.
    const TPicture& FPicture;
    const TFormatSettings& FSettings;
    QString FInt, FFrac, FOut;
    int FExponent = 0;
};

} // namespace

QString FloatToStr(double value, const TFormatSettings& fs) {
    return GeneralText(DecimalOf(value, kDoubleDigits), kDoubleDigits, 0, fs);
}

QString SingleToStr(float value, const TFormatSettings& fs) {
    // The float is widened exactly to a double, and rounding to 7 digits hides its binary tail:
    // 0.1f gives 0.1.
    return GeneralText(DecimalOf(value, kSingleDigits), kSingleDigits, 0, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    return DecimalToText(DecimalOf(value, kDoubleDigits), kDoubleDigits, format, precision, digits, fs);
}

QString CurrToStr(std::int64_t scaled, const TFormatSettings& fs) {
    // Exponent lies between -3 and 15 here, so the text does not switch to scientific notation.
    return GeneralText(DecimalOfCurrency(scaled), kCurrencyDigits, 0, fs);
}

QString CurrToStrF(std::int64_t scaled, TFloatFormat format, int digits, const TFormatSettings& fs,
                   int precision) {
    return DecimalToText(DecimalOfCurrency(scaled), kCurrencyDigits, format, precision, digits, fs);
}

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs) {
    const TDecimal source = DecimalOf(value, kDoubleDigits);
    if (source.Nan || source.Infinite) return SpecialText(source);
    QStringView sections[3];
    const int count = SplitSections(format, sections);
    // A missing or empty section falls back to the first one.
    auto usable = [&](int k) { return k < count && !sections[k].isEmpty(); };
    int chosen = 0;
    if (source.Count == 0)
        chosen = usable(2) ? 2 : 0;
    else if (source.Negative)
        chosen = usable(1) ? 1 : 0;
    if (sections[0].isEmpty() && chosen == 0) return FloatToStr(value, fs);

    TPicture picture = ScanPicture(sections[chosen]);
    // From 10^18 upwards a picture without an exponent is given up for the general form.
    if (!picture.Scientific && source.Exponent > 18) return FloatToStr(value, fs);
    // A scientific picture keeps as many significant digits as it has placeholders; the others
    // round at their last fraction place, within 15 digits.
    TDecimal d = picture.Scientific
                     ? Rounded(source, std::max(1, picture.IntPlaces + picture.FracPlaces), kNoDecimalLimit)
                     : Rounded(source, kDoubleDigits, picture.FracPlaces);
    if (d.Count == 0 && chosen != 2) {
        // Rounded to zero: shown as a zero, never as "-0".
        chosen = usable(2) ? 2 : 0;
        if (sections[chosen].isEmpty()) return QStringLiteral("0");
        // The section may have changed, so its placeholders are counted anew. With
        // "0.00;(0.00);none", -0.001 first picks the negative section, rounds to zero and prints
        // none.
        picture = ScanPicture(sections[chosen]);
    }
    // The minus is added only for the first section, as a negative section shows the sign its own
    // way: -5 gives -5.00 with "0.00" and (5.00) with "0.00;(0.00)".
    const bool minus = chosen == 0 && d.Negative && d.Count > 0;
    const QString text = TPictureWriter(picture, d, fs).Write(sections[chosen]);
    return minus ? u'-' + text : text;
}

} // namespace kv
