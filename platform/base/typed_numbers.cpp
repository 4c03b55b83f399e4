/*
 * Turns typed text into a double and a double back into text, both by the separators in
 * FormatSettings(). The reader copies the digits into a plain ASCII number with "." as its mark
 * and has that converted, so no locale takes part in the conversion. The writer starts from the
 * shortest exact decimal text and puts the user's separators in. The refusal message lists the
 * same marks the reader accepts, so the two must change together.
 */
#include "platform/base/typed_numbers.h"

#include "platform/base/localization.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace kv {

namespace {

// QChar::isDigit would also accept digits of other scripts, which the cast to char in the reader
// cannot carry.
bool IsAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

const TTypedNumber kNotANumber{TTypedNumber::NotANumber, 0};

} // namespace

TTypedNumber ReadTypedNumber(const QString& AText, const QString& AExtraDecimalMarks) {
    const TFormatSettings& fs = FormatSettings();
    const QString text = AText.trimmed();
    if (text.isEmpty()) return {TTypedNumber::Empty, 0};
    const QString marks = QString(fs.DecimalSeparator) + AExtraDecimalMarks;
    // A separator that may also be the decimal mark groups nothing: "12,5"
    // is twelve and a half there, never a hundred and twenty-five.
    const QChar group = marks.contains(fs.ThousandSeparator) ? QChar() : fs.ThousandSeparator;

    QByteArray ascii;
    int i = 0;
    if (text[0] == u'-') {
        ascii += '-';
        i = 1;
    }
    QByteArray whole, fraction;
    bool inFraction = false;
    bool grouped = false;
    // Digits since the last thousands separator, or since the start while there is none.
    int sinceGroup = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Digits are tested before marks, so a digit among AExtraDecimalMarks never acts as a
        // decimal mark.
        if (IsAsciiDigit(c)) {
            (inFraction ? fraction : whole) += char(c.unicode());
            if (!inFraction) ++sinceGroup;
        } else if (marks.contains(c)) {
            // The group in front of the mark must be full: with "." grouping and "," as mark,
            // "1.234,5" becomes 1234.5 but "1.23,5" is refused.
            if (inFraction || (grouped && sinceGroup != 3)) return kNotANumber;
            inFraction = true;
        } else if (!group.isNull() && c == group) {
            // 1 to 3 digits before the first separator, then groups of 3.
            if (inFraction || sinceGroup == 0 || sinceGroup > 3 || (grouped && sinceGroup != 3))
                return kNotANumber;
            grouped = true;
            sinceGroup = 0;
        } else {
            return kNotANumber;
        }
    }
    // Without a decimal mark the last group is still unchecked here: "12,5" with "," grouping ends
    // with sinceGroup 1 and is refused.
    if (grouped && !inFraction && sinceGroup != 3) return kNotANumber;
    if (whole.isEmpty() && fraction.isEmpty()) return kNotANumber;
    // ",5" is read as 0.5 and "5," as 5; a mark or a minus alone was refused above.
    ascii += whole.isEmpty() ? QByteArray("0") : whole;
    if (!fraction.isEmpty()) ascii += '.' + fraction;
    const double value = ReadDecimalAscii(ascii.constData(), ascii.constData() + ascii.size());
    if (!std::isfinite(value)) return kNotANumber;
    return {TTypedNumber::Number, value};
}

QString TypedNumberCharacters(const QString& AScreenCharacters) {
    QString characters = AScreenCharacters;
    for (const QChar c : {FormatSettings().DecimalSeparator, FormatSettings().ThousandSeparator})
        if (!c.isNull() && !characters.contains(c)) characters += c;
    return characters;
}

QString TypedNumberText(double AValue, int AMinDecimals, bool AGrouped) {
    const TFormatSettings& fs = FormatSettings();
    // The shortest text that reads back as the same double.
    const QString plain = QString::number(std::fabs(AValue), 'f', QLocale::FloatingPointShortest);
    const int point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    while (fraction.size() < AMinDecimals) fraction += u'0';
    // Working from the right keeps the smaller positions valid: 1234567 gets separators at 4 and
    // then at 1, giving 1,234,567.
    if (AGrouped)
        for (int at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, fs.ThousandSeparator);
    QString out = AValue < 0 ? QStringLiteral("-") + whole : whole;
    if (!fraction.isEmpty()) out += fs.DecimalSeparator + fraction;
    return out;
}

QString NotANumberMessage(const QString& AText, const QString& AWhere, const QString& AExtraDecimalMarks) {
    QStringList marks{QString(FormatSettings().DecimalSeparator)};
    // Digits are left out because the reader never takes them as marks, and a mark equal to the
    // user's separator is named once.
    for (const QChar c : AExtraDecimalMarks)
        if (!IsAsciiDigit(c) && !marks.contains(QString(c))) marks << QString(c);
    for (QString& mark : marks) mark = QLatin1Char('"') + mark + QLatin1Char('"');
    const QString text = LocalizeText(QStringLiteral("\"%1\" is not a number; decimals are written with %2.|"
                                                     "\"%1\" bir sayı değil; ondalıklar %2 ile yazılır."))
                             .arg(AText.trimmed(), marks.join(LocalizeText(QStringLiteral(" or | veya "))));
    return AWhere.isEmpty() ? text : AWhere + QStringLiteral(": ") + text;
}

} // namespace kv
