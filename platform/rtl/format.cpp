/*
 * Expands a format text by copying its literal runs and replacing each directive with text made
 * from an argument list. Variants and open-array records are both reduced to FormatArg first, so
 * one Formatter serves every overload. The Formatter keeps a single argument cursor, FNext, which
 * an index prefix moves and each "*" or converted value advances; the order in which the parts of
 * a directive are read therefore decides which argument each part gets. Convert makes the bare
 * text, Directive pads it afterwards, and a mismatch leaves by exception, so no partly built text
 * is returned.
 */
#include "platform/rtl/format.h"

#include "platform/rtl/numbers.h"

#include <algorithm>
#include <cstdint>

namespace kv {

namespace {

// One argument reduced to what the directives distinguish.
struct FormatArg {
    // The kind decides which field below holds the value. Boolean and Invalid carry none, because
    // no directive accepts them; they let the error wait until a directive really takes the
    // argument, so an unused argument of such a kind does no harm.
    enum Kind { Int, Int64, UInt64, Float, Currency, Text, Boolean, Pointer, Invalid } kind = Invalid;
    std::int64_t i = 0; // Int, Int64, UInt64 (bit pattern), Currency (scaled)
    double d = 0;
    QString s;
    const void* p = nullptr;
};

FormatArg FromVariant(const Variant& value) {
    const Variant& v = value.Deref();
    FormatArg a;
    switch (v.VType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
        a.kind = FormatArg::Int;
        a.i = v.RawInt();
        break;
    case varInt64:
        a.kind = FormatArg::Int64;
        a.i = v.RawInt64();
        break;
    case varUInt64:
        a.kind = FormatArg::UInt64;
        // Values from 2^63 up turn negative in i; Convert casts them back before printing.
        a.i = static_cast<std::int64_t>(v.RawUInt64());
        break;
    case varSingle:
        a.kind = FormatArg::Float;
        a.d = v.RawSingle();
        break;
    case varDouble:
    case varDate:
        a.kind = FormatArg::Float;
        a.d = v.RawDouble();
        break;
    case varCurrency:
        a.kind = FormatArg::Currency;
        a.i = v.RawInt64();
        break;
    case varOleStr:
    case varUString:
        a.kind = FormatArg::Text;
        a.s = v.RawString();
        break;
    case varString:
        a.kind = FormatArg::Text;
        a.s = QString::fromLatin1(v.RawAnsiString());
        break;
    case varBoolean: a.kind = FormatArg::Boolean; break;
    default: break;
    }
    return a;
}

FormatArg FromVarRec(const TVarRec& r) {
    FormatArg a;
    switch (r.VType) {
    case vtInteger:
        a.kind = FormatArg::Int;
        // Only the low 32 bits count: a record holding 4294967295 becomes -1, which "d" writes as
        // -1 and "u" as 4294967295.
        a.i = static_cast<std::int32_t>(r.VInt64);
        break;
    case vtInt64:
        a.kind = FormatArg::Int64;
        a.i = r.VInt64;
        break;
    case vtExtended:
        a.kind = FormatArg::Float;
        a.d = r.VExtended;
        break;
    case vtCurrency:
        a.kind = FormatArg::Currency;
        a.i = r.VInt64;
        break;
    case vtString:
    case vtWideString:
    case vtUnicodeString:
        a.kind = FormatArg::Text;
        a.s = r.VUnicodeString;
        break;
    case vtAnsiString:
        a.kind = FormatArg::Text;
        a.s = QString::fromLatin1(r.VAnsiString);
        break;
    case vtChar:
        a.kind = FormatArg::Text;
        // The mask undoes sign extension: a char stored as -23 becomes character 233.
        a.s = QString(QChar(static_cast<char16_t>(r.VInt64 & 0xFF)));
        break;
    case vtWideChar:
        a.kind = FormatArg::Text;
        a.s = QString(QChar(static_cast<char16_t>(r.VInt64)));
        break;
    case vtPChar:
        a.kind = FormatArg::Text;
        // A nil pointer counts as an empty text rather than a wrong argument. Any other pointer
        // must lead to zero-terminated characters, since no length comes with it.
        a.s = r.VPointer ? QString::fromLatin1(static_cast<const char*>(r.VPointer)) : QString();
        break;
    case vtPWideChar:
        a.kind = FormatArg::Text;
        a.s = r.VPointer ? QString::fromUtf16(static_cast<const char16_t*>(r.VPointer)) : QString();
        break;
    case vtPointer:
        a.kind = FormatArg::Pointer;
        a.p = r.VPointer;
        break;
    case vtVariant:
        // A nil variant pointer leaves the argument Invalid.
        if (r.VVariant) return FromVariant(*r.VVariant);
        break;
    case vtBoolean: a.kind = FormatArg::Boolean; break;
    default: break;
    }
    return a;
}

[[noreturn]] void FormatError(const char* message, const QString& format) {
    // The message quotes at most the first 31 characters of the format.
    throw EConvertError(QString::fromLatin1(message).arg(format.left(31)));
}

// The precision is a minimum number of digits and never cuts: 255 in base 16 gives FF, and 00FF
// with precision 4. Callers add the sign themselves, so it does not count: -5 under "%.3d" becomes
// -005.
QString Digits(std::uint64_t magnitude, int base, int precision) {
    QString s = QString::number(magnitude, base).toUpper();
    if (precision > s.size()) s.prepend(QString(precision - s.size(), u'0'));
    return s;
}

// Keeps references to the format and settings and a bare pointer to the arguments, so all of them
// must outlive it. Run does not reset FNext, so an object is good for one run.
class Formatter {
public:
    Formatter(const QString& format, const FormatArg* args, std::size_t count, const TFormatSettings& fs)
        : FFormat(format), FArgs(args), FCount(count), FSettings(fs) {}

    QString Run() {
        QString out;
        out.reserve(FFormat.size() + 16);
        const qsizetype n = FFormat.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype start = i;
            while (i < n && FFormat[i] != u'%') ++i;
            out.append(FFormat.constData() + start, i - start);
            if (i >= n) break;
            ++i; // past '%'
            // Checked before Directive, so "%%" takes no argument. "%5%" does reach Directive and
            // fails there as an unknown type, as does a single "%" at the end of the text.
            if (i < n && FFormat[i] == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            Directive(out, i);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const { FormatError("Format '%1' invalid or incompatible with argument", FFormat); }

    const FormatArg& NextArg() {
        if (FNext >= FCount) FormatError("No argument for format '%1'", FFormat);
        return FArgs[FNext++];
    }

    // Digits or '*'; returns false when neither is there.
    bool ReadNumber(qsizetype& i, int& value) {
        const qsizetype n = FFormat.size();
        // The argument behind "*" must be of kind Int; a 64-bit one is refused even when its value
        // is small. Negative values pass here: as a width they add no padding, as a precision they
        // act as if it were left out, and as an index Directive refuses them.
        if (i < n && FFormat[i] == u'*') {
            const FormatArg& a = NextArg();
            if (a.kind != FormatArg::Int) Invalid();
            value = static_cast<int>(a.i);
            ++i;
            return true;
        }
        if (i >= n || FFormat[i] < u'0' || FFormat[i] > u'9') return false;
        std::int64_t v = 0;
        while (i < n && FFormat[i] >= u'0' && FFormat[i] <= u'9') {
            // Clamping at every step keeps a long run of digits from overflowing: 99999999999
            // reads as 2147483647.
            v = std::min<std::int64_t>(v * 10 + (FFormat[i].unicode() - u'0'), INT32_MAX);
            ++i;
        }
        value = static_cast<int>(v);
        return true;
    }

    void Directive(QString& out, qsizetype& i) {
        const qsizetype n = FFormat.size();
        bool leftAlign = false;
        int width = -1, precision = -1, number = 0;
        // The first number can be an index or a width, and only a colon after it tells which.
        // "%1:8.3f" reads 1 as the index, then 8 as the width and 3 as the precision.
        bool haveNumber = ReadNumber(i, number);
        if (haveNumber && i < n && FFormat[i] == u':') {
            if (number < 0) Invalid();
            // Later directives go on from here: in "%1:s %s" the second one takes argument 2,
            // counted from 0. An index past the list is noticed only when NextArg is called.
            FNext = static_cast<std::size_t>(number);
            ++i;
            haveNumber = false;
        }
        // A number without a colon is already the width, so "-" is looked for only when there was
        // none; in "%8-d" the "-" is taken as the type and raises.
        if (haveNumber) {
            width = number;
        } else {
            if (i < n && FFormat[i] == u'-') {
                leftAlign = true;
                ++i;
            }
            if (ReadNumber(i, number)) width = number;
        }
        if (i < n && FFormat[i] == u'.') {
            ++i;
            // A period with no number after it means precision 0, not the default, so "%.s" writes
            // an empty text.
            precision = ReadNumber(i, number) ? number : 0;
        }
        if (i >= n) Invalid();
        const char16_t type = AsciiLowerChar(FFormat[i].unicode());
        ++i;
        // Checked before an argument is taken, so an unknown letter is reported as such even when
        // the arguments have run out.
        if (!IsDirectiveType(type)) Invalid();
        // The value comes after width and precision, so "%*.*f" takes the width, the precision and
        // the number in that order.
        QString text = Convert(type, NextArg(), precision);
        // The width is a minimum: 42 under "%5d" gets three spaces in front, under "%-5d" three
        // behind, and a longer text stays whole.
        if (width > text.size()) {
            QString pad(width - text.size(), u' ');
            text = leftAlign ? text + pad : pad + text;
        }
        out += text;
    }

    static char16_t AsciiLowerChar(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
    static bool IsDirectiveType(char16_t t) {
        switch (t) {
        case u'd': case u'u': case u'x': case u'e': case u'f':
        case u'g': case u'n': case u'm': case u'p': case u's': return true;
        default: return false;
        }
    }

    // Nothing is converted between kinds: an integer under "f" raises, and so does a float under
    // "d".
    QString Convert(char16_t type, const FormatArg& a, int precision) {
        switch (type) {
        case u'd': {
            if (a.kind == FormatArg::UInt64) return Digits(static_cast<std::uint64_t>(a.i), 10, precision);
            if (a.kind != FormatArg::Int && a.kind != FormatArg::Int64) Invalid();
            const bool negative = a.i < 0;
            // Negating as unsigned also works for the lowest 64-bit value, whose magnitude
            // 9223372036854775808 has no signed form.
            const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(a.i) : static_cast<std::uint64_t>(a.i);
            QString s = Digits(mag, 10, precision);
            return negative ? u'-' + s : s;
        }
        case u'u':
        case u'x': {
            const int base = type == u'x' ? 16 : 10;
            // Narrowing to 32 bits keeps the sign extension out: -1 under "x" gives eight F's as
            // Int and sixteen as Int64.
            if (a.kind == FormatArg::Int) return Digits(static_cast<std::uint32_t>(a.i), base, precision);
            if (a.kind == FormatArg::Int64 || a.kind == FormatArg::UInt64)
                return Digits(static_cast<std::uint64_t>(a.i), base, precision);
            Invalid();
        }
        case u'p': {
            if (a.kind != FormatArg::Pointer) Invalid();
            // The precision is ignored; the address is filled with zeros to the full pointer
            // width, 16 digits where pointers have 8 bytes.
            return Digits(reinterpret_cast<std::uintptr_t>(a.p), 16, int(sizeof(void*) * 2));
        }
        case u's': {
            if (a.kind != FormatArg::Text) Invalid();
            // For texts the precision is a maximum: "abcdef" under "%.3s" gives abc.
            return precision >= 0 && precision < a.s.size() ? a.s.left(precision) : a.s;
        }
        default: break;
        }
        // Floating-point directives: e and g take the precision as significant
        // digits (15 when left out) and write at least three exponent digits;
        // f, n and m take it as decimals.
        TFloatFormat format = TFloatFormat::ffCurrency;
        // These are the values for "m"; the branches below replace what differs. The 18 stays for
        // "f", "n" and "m", whose precision sets decimals only.
        int significant = 18, digits = precision < 0 ? FSettings.CurrencyDecimals : precision;
        if (type == u'e' || type == u'g') {
            format = type == u'e' ? TFloatFormat::ffExponent : TFloatFormat::ffGeneral;
            significant = precision < 0 ? 15 : precision;
            digits = 3;
        } else if (type == u'f' || type == u'n') {
            format = type == u'f' ? TFloatFormat::ffFixed : TFloatFormat::ffNumber;
            digits = precision < 0 ? 2 : precision;
        }
        if (a.kind == FormatArg::Float) return FloatToStrF(a.d, format, significant, digits, FSettings);
        // Currency is handed over as its scaled integer, so it does not pass through a double
        // here.
        if (a.kind == FormatArg::Currency) return CurrToStrF(a.i, format, digits, FSettings, significant);
        Invalid();
    }

    const QString& FFormat;
    const FormatArg* FArgs;
    std::size_t FCount;
    const TFormatSettings& FSettings;
    std::size_t FNext = 0;
};

// The vector must stay alive during the call, as the Formatter reads the arguments in place.
QString RunFormat(const QString& format, const std::vector<FormatArg>& args, const TFormatSettings& fs) {
    return Formatter(format, args.data(), args.size(), fs).Run();
}

} // namespace

QString Format(const QString& format, const Variant* args, std::size_t count, const TFormatSettings& fs) {
    std::vector<FormatArg> converted;
    converted.reserve(count);
    for (std::size_t k = 0; k < count; ++k) converted.push_back(FromVariant(args[k]));
    return RunFormat(format, converted, fs);
}

QString Format(const QString& format, std::initializer_list<Variant> args, const TFormatSettings& fs) {
    return Format(format, args.begin(), args.size(), fs);
}

QString Format(const QString& format, const std::vector<Variant>& args, const TFormatSettings& fs) {
    return Format(format, args.data(), args.size(), fs);
}

QString Format(const QString& format, const QList<Variant>& args, const TFormatSettings& fs) {
    return Format(format, args.constData(), static_cast<std::size_t>(args.size()), fs);
}

QString Format(const QString& format, const std::vector<TVarRec>& args, const TFormatSettings& fs) {
    std::vector<FormatArg> converted;
    converted.reserve(args.size());
    for (const TVarRec& r : args) converted.push_back(FromVarRec(r));
    return RunFormat(format, converted, fs);
}

} // namespace kv
