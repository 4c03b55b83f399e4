#include "platform/rtl/form_text.h"

#include "platform/rtl/names.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kv {

TFormTextValue TFormTextValue::Integer(std::int64_t value) {
    TFormTextValue v;
    v.Kind = fvInteger;
    v.Text = QString::number(value);
    return v;
}

// The rounding happens here, not at printing: 1.5 is stored as "1.500000000000000000", and digits
// beyond the 18th decimal are gone from then on.
TFormTextValue TFormTextValue::Float(double value) {
    TFormTextValue v;
    v.Kind = fvFloat;
    v.Text = FormTextFloat(value);
    return v;
}

TFormTextValue TFormTextValue::String(const QString& text) {
    TFormTextValue v;
    v.Kind = fvString;
    v.Text = text;
    return v;
}

TFormTextValue TFormTextValue::Ident(const QString& name) {
    TFormTextValue v;
    v.Kind = fvIdent;
    v.Text = name;
    return v;
}

TFormTextValue TFormTextValue::Set(const QStringList& elements) {
    TFormTextValue v;
    v.Kind = fvSet;
    v.Elements = elements;
    return v;
}

TFormTextValue TFormTextValue::List(std::vector<TFormTextValue> items) {
    TFormTextValue v;
    v.Kind = fvList;
    v.Items = std::move(items);
    return v;
}

TFormTextValue TFormTextValue::Binary(const QByteArray& bytes) {
    TFormTextValue v;
    v.Kind = fvBinary;
    v.Bytes = bytes;
    return v;
}

TFormTextValue TFormTextValue::CollectionOf(std::vector<TFormTextItem> items) {
    TFormTextValue v;
    v.Kind = fvCollection;
    v.Collection = std::move(items);
    return v;
}

bool TFormTextValue::IsIdent(QStringView name) const {
    return Kind == fvIdent && SameName(Text, name);
}

bool TFormTextValue::ToInt64(std::int64_t& value) const {
    if (Kind == fvInteger) return FormTextToInt64(Text, value);
    return false;
}

// An integer token goes through FormTextToInt64 first because it may be hexadecimal: "$FF" gives
// 255.0. Integers beyond 2^53 can lose their low digits in the cast to double.
bool TFormTextValue::ToDouble(double& value) const {
    if (Kind == fvFloat) return FormTextToDouble(Text, value);
    if (Kind == fvInteger) {
        std::int64_t i = 0;
        if (!FormTextToInt64(Text, i)) return false;
        value = static_cast<double>(i);
        return true;
    }
    return false;
}

// Compares notation, not meaning: "$FF" and "255" differ, "True" and "true" differ although
// IsIdent matches both, and two sets with the same elements in another order differ.
bool operator==(const TFormTextValue& a, const TFormTextValue& b) {
    return a.Kind == b.Kind && a.Text == b.Text && a.Elements == b.Elements && a.Items == b.Items &&
           a.Collection == b.Collection && a.Bytes == b.Bytes;
}

// Searches from the back so that a later assignment of the same property wins over an earlier one.
// The pointer leads into Properties and is valid until that vector changes.
const TFormTextProperty* TFormTextObject::FindProperty(QStringView name) const {
    for (auto it = Properties.rbegin(); it != Properties.rend(); ++it)
        if (SameName(it->Name, name)) return &*it;
    return nullptr;
}

const TFormTextObject* TFormTextObject::FindChild(QStringView name) const {
    for (const TFormTextObject& child : Children)
        if (SameName(child.Name, name)) return &child;
    return nullptr;
}

bool operator==(const TFormTextObject& a, const TFormTextObject& b) {
    return a.Kind == b.Kind && a.Name == b.Name && a.ClassName == b.ClassName && a.Index == b.Index &&
           a.Properties == b.Properties && a.Children == b.Children;
}

// ------------------------------------------------------------ numbers

namespace {

// Adds one unit at the last digit of a decimal digit string; true when the
// carry ran out of the front (999 -> 000 with a new leading 1).
bool IncrementDigits(std::string& digits) {
    // Works from the last digit while nines turn to zeros: "0199" becomes "0200" and the loop
    // stops at the 1 with false.
    for (int i = static_cast<int>(digits.size()) - 1; i >= 0; --i) {
        if (digits[static_cast<std::size_t>(i)] == '9') {
            digits[static_cast<std::size_t>(i)] = '0';
        } else {
            ++digits[static_cast<std::size_t>(i)];
            return false;
        }
    }
    return true;
}

} // namespace

QString FormTextFloat(double value) {
    constexpr int kPrecision = 16;
    constexpr int kDecimals = 18;
    if (!std::isfinite(value))
        return value != value ? QStringLiteral("NAN")
                              : (value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    // 16 significant digits, as the platform rounds before formatting.
    char buf[40];
    // The e-notation puts one digit before the point, so kPrecision - 1 decimals make 16
    // significant digits. 1234.5 gives "1.234500000000000e+03"; the loop below keeps just the
    // digits, so it does not matter which decimal separator the C locale writes.
    std::snprintf(buf, sizeof buf, "%.*e", kPrecision - 1, value);
    const bool negative = buf[0] == '-';
    const char* p = buf + (negative ? 1 : 0);
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    bool allZero = digits.find_first_not_of('0') == std::string::npos;
    if (!allZero && exponent >= kPrecision) {
        // Too large for the fixed notation: the platform falls back to the
        // exponent form.
        while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
        // For 1.5e20 the trimmed digits are "15", giving "1.5E+20"; 1e16 leaves one digit and no
        // point, "1E+16". The exponent is at least 16 here, so the sign after E is fixed.
        QString mantissa = QString::fromLatin1(digits.substr(0, 1).c_str());
        if (digits.size() > 1) mantissa += u'.' + QString::fromLatin1(digits.substr(1).c_str());
        return (negative ? QStringLiteral("-") : QString()) + mantissa + QStringLiteral("E+") +
               QString::number(exponent);
    }
    // Place the decimal point: value = 0.digits * 10^(exponent + 1).
    int point = allZero ? 1 : exponent + 1;
    if (allZero) digits = "0";
    std::string intPart, fracPart;
    if (point <= 0) {
        intPart = "0";
        // Below 1 the zeros after the point come from the exponent: 0.05 has exponent -2, so point
        // is -1 and one zero goes before the digits "5000...".
        fracPart = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else {
        if (static_cast<int>(digits.size()) < point)
            digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
        intPart = digits.substr(0, static_cast<std::size_t>(point));
        fracPart = digits.substr(static_cast<std::size_t>(point));
    }
    // Small values can have more than 18 decimals after the zeros are put in front. The 19th
    // decimal decides the rounding and must be read before resize cuts it off.
    if (static_cast<int>(fracPart.size()) > kDecimals) {
        const bool roundUp = fracPart[kDecimals] >= '5';
        fracPart.resize(kDecimals);
        if (roundUp && IncrementDigits(fracPart) && IncrementDigits(intPart))
            intPart.insert(intPart.begin(), '1');
    }
    fracPart.append(static_cast<std::size_t>(kDecimals) - fracPart.size(), '0');
    // Tested after the rounding, so -1E-20, whose 18 decimals are all zero, is written without a
    // minus sign, as is negative zero.
    const bool zero = intPart.find_first_not_of('0') == std::string::npos &&
                      fracPart.find_first_not_of('0') == std::string::npos;
    QString result = QString::fromLatin1((intPart + '.' + fracPart).c_str());
    return negative && !zero ? u'-' + result : result;
}

bool FormTextToInt64(const QString& token, std::int64_t& value) {
    if (token.isEmpty()) return false;
    bool ok = false;
    if (token.startsWith(u'$')) {
        const qulonglong u = token.mid(1).toULongLong(&ok, 16);
        // Sixteen hexadecimal digits fill 64 bits, and the bits are taken over as they are:
        // "$FFFFFFFFFFFFFFFF" gives -1. Use value only when the result is true; a failed call may
        // leave it unchanged or overwrite it.
        if (!ok || token.size() > 17) return false;
        value = static_cast<std::int64_t>(u);
        return true;
    }
    if (token.startsWith(QStringLiteral("-$"))) {
        const qulonglong u = token.mid(2).toULongLong(&ok, 16);
        // The magnitude must fit the positive range before it is negated, so "-$7FFFFFFFFFFFFFFF"
        // is the lowest value this form accepts.
        if (!ok || u > static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max())) return false;
        value = -static_cast<std::int64_t>(u);
        return true;
    }
    value = token.toLongLong(&ok, 10);
    return ok;
}

bool FormTextToDouble(const QString& token, double& value) {
    QString t = token;
    if (!t.isEmpty()) {
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "2.5S" and "2.5s" both
        // become "2.5". A token that is nothing but a suffix ends up empty and is refused.
        const char16_t last = t.back().unicode() | 0x20;
        if (last == u'c' || last == u'd' || last == u's' || last == u'f') t.chop(1);
    }
    if (t.isEmpty()) return false;
    bool ok = false;
    value = t.toDouble(&ok); // QString::toDouble is locale-independent
    return ok;
}

} // namespace kv
