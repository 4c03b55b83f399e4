/*
 * Holds the process-wide format settings and fills them from Qt's default locale. FormatSettings
 * hands out one shared object by reference, so a load changes what all its users see. Patterns are
 * translated from Qt's letters before they are stored, and the date and time separators are then
 * picked out of the stored patterns, so that step has to come last.
 */
#include "platform/rtl/format_settings.h"

#include <QLocale>

namespace kv {

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

namespace {
// Converts a Qt date/time pattern to the platform's letters (minutes are "n").
QString FromQtPattern(const QString& qt) {
    // One pass over the characters keeps the two meanings of "m" apart: "M" becomes "m" and is not
    // seen again, while "m" becomes "n". "dd.MM.yyyy HH:mm" gives "dd.mm.yyyy hh:nn".
    QString out;
    bool quoted = false;
    for (int i = 0; i < qt.size(); ++i) {
        QChar c = qt[i];
        if (c == u'\'') {
            quoted = !quoted;
            out += u'"';
            continue;
        }
        // Quoted words are copied as they are, or their letters would be taken for date parts.
        if (quoted) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
        case u'M': out += u'm'; break;
        case u'm': out += u'n'; break;
        case u'H': out += u'h'; break;
        case u'A':
        case u'a': out += QStringLiteral("ampm"); break;
        default: out += c;
        }
    }
    return out;
}
} // namespace

void LoadFormatSettingsFromLocale() {
    QLocale locale;
    TFormatSettings& s = FormatSettings();
    // Qt gives the separators as texts, but the settings hold one character, so the first is used.
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0);
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QChar(u',') : locale.groupSeparator().at(0);
    s.ShortDateFormat = FromQtPattern(locale.dateFormat(QLocale::ShortFormat));
    s.LongDateFormat = FromQtPattern(locale.dateFormat(QLocale::LongFormat));
    s.ShortTimeFormat = FromQtPattern(locale.timeFormat(QLocale::ShortFormat));
    s.LongTimeFormat = FromQtPattern(locale.timeFormat(QLocale::LongFormat));
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    s.CurrencyString = locale.currencySymbol();
    for (int m = 1; m <= 12; ++m) {
        // Assigns to existing entries, so the list must already hold twelve.
        s.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        // Qt counts Monday as 1 to Sunday as 7, while the lists start with Sunday at 0.
        int qtDay = d == 0 ? 7 : d;
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    // The separators are the first characters between the letters of the formats.
    auto separatorOf = [](const QString& format, QChar& separator) {
        for (QChar c : format)
            if (!c.isLetter() && c != u'"' && c != u' ') {
                separator = c;
                return;
            }
    };
    // A format without such a character leaves the earlier separator in place.
    separatorOf(s.ShortDateFormat, s.DateSeparator);
    separatorOf(s.LongTimeFormat, s.TimeSeparator);
}

} // namespace kv
