// FormatDateTime and the texts made with it.

#include "platform/rtl/date_time.h"

#include <QStringView>

namespace kv {

namespace {

// Characters outside a..z pass through unchanged, so a non-ASCII letter in a format cannot turn
// into a specifier.
char16_t UpperAscii(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// The width is a minimum, since rightJustified does not cut: 7 in width 2 is "07", 12 in width 1
// stays "12".
QString Padded(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

bool StartsWithText(QStringView s, qsizetype i, QLatin1String text) {
    return s.mid(i).startsWith(text, Qt::CaseInsensitive);
}

// The index after the quoted text starting at i; an unclosed quote runs to the end.
qsizetype QuotedEnd(QStringView s, qsizetype i) {
    // The search is for the same quote character, so the other kind may stand inside the text.
    const qsizetype close = s.indexOf(s[i], i + 1);
    return close < 0 ? s.size() : close + 1;
}

// An hour is on the twelve-hour clock when an am/pm specifier follows it.
bool TwelveHourAfter(QStringView s, qsizetype i) {
    // Quoted texts are skipped whole, so h 'a/p' stays on the 24-hour clock. Only this format text
    // is searched, not the formats its specifiers stand for.
    while (i < s.size()) {
        if (s[i] == u'"' || s[i] == u'\'') {
            i = QuotedEnd(s, i);
            continue;
        }
        if ((s[i] == u'a' || s[i] == u'A') &&
            (StartsWithText(s, i, QLatin1String("am/pm")) || StartsWithText(s, i, QLatin1String("a/p")) ||
             StartsWithText(s, i, QLatin1String("ampm"))))
            return true;
        ++i;
    }
    return false;
}

// Decodes the value once, then appends to FOut while walking the format. FOut is not cleared, so
// one writer serves one Write, and the settings are held by reference and must outlive it.
class TDateTimeWriter {
public:
    TDateTimeWriter(TDateTime value, const TFormatSettings& fs)
        : FSettings(fs), FParts(DecodeDateTime(value)), FDayOfWeek(DayOfWeek(value)) {}

    QString Write(const QString& format) {
        Append(format.isEmpty() ? QStringView(u"c") : QStringView(format), 0);
        return FOut;
    }

private:
    bool IsMidnight() const {
        return FParts.Hour == 0 && FParts.Minute == 0 && FParts.Second == 0 && FParts.MilliSecond == 0;
    }

    // The formats that a specifier stands for are written one level deep at
    // most, so a format that names itself cannot recurse.
    void Nested(const QString& format, int level) {
        // The caller's format is level 0, a format it names is level 1, and one named there is
        // level 2. A specifier met at level 2 that stands for a format adds nothing, which ends
        // the recursion.
        if (level < 2) Append(format, level + 1);
    }

    void Append(QStringView s, int level) {
        // The last letter specifier seen. Separators and quoted texts leave it alone, which lets
        // "h:m" find the hour. Each nested format starts with its own.
        char16_t lastToken = 0;
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s[i];
            char16_t token = UpperAscii(c.unicode());
            qsizetype count = 1;
            if (token >= u'A' && token <= u'Z') {
                while (i + count < s.size() && UpperAscii(s[i + count].unicode()) == token) ++count;
                // "m" after an hour is the minute, whatever separates them.
                if (token == u'M' && lastToken == u'H') token = u'N';
                // Stored after the rewrite to N, so only the first m after an hour is the minute:
                // in "hh:mm mm" the second mm is the month.
                lastToken = token;
            }
            switch (token) {
            case u'Y': FOut += count <= 2 ? Padded(FParts.Year % 100, 2) : Padded(FParts.Year, 4); break;
            case u'M':
                if (count <= 2)
                    FOut += Padded(FParts.Month, int(count));
                else if (count == 3)
                    FOut += FSettings.ShortMonthNames.value(FParts.Month - 1);
                else
                    FOut += FSettings.LongMonthNames.value(FParts.Month - 1);
                break;
            case u'D':
                if (count <= 2)
                    FOut += Padded(FParts.Day, int(count));
                else if (count == 3)
                    FOut += FSettings.ShortDayNames.value(FDayOfWeek - 1);
                else if (count == 4)
                    FOut += FSettings.LongDayNames.value(FDayOfWeek - 1);
                else if (count == 5)
                    Nested(FSettings.ShortDateFormat, level);
                else
                    Nested(FSettings.LongDateFormat, level);
                break;
            // The twelve-hour clock writes 0 and 12 as 12, and 13 as 1.
            case u'H': {
                int hour = FParts.Hour;
                if (TwelveHourAfter(s, i + count)) {
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                FOut += Padded(hour, count > 1 ? 2 : 1);
                break;
            }
            case u'N': FOut += Padded(FParts.Minute, count > 1 ? 2 : 1); break;
            case u'S': FOut += Padded(FParts.Second, count > 1 ? 2 : 1); break;
            // Seven milliseconds are "7" for z or zz and "007" for zzz.
            case u'Z': FOut += Padded(FParts.MilliSecond, count > 2 ? 3 : 1); break;
            case u'T':
                Nested(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, level);
                break;
            case u'C':
                Nested(FSettings.ShortDateFormat, level);
                // Midnight is judged on the decoded parts, thus after rounding to the millisecond.
                if (!IsMidnight()) {
                    FOut += u' ';
                    Nested(FSettings.LongTimeFormat, level);
                }
                break;
            // The run length counted above does not fit here, as "am/pm" is a run of one. AmPm
            // returns what it consumed, and the loop advances by that.
            case u'A': count = AmPm(s, i); break;
            case u'/': FOut += FSettings.DateSeparator; break;
            case u':': FOut += FSettings.TimeSeparator; break;
            case u'"':
            case u'\'': {
                const qsizetype end = QuotedEnd(s, i);
                // The test end - 1 > i keeps a lone quote at the end of the format from counting
                // as its own closing quote. For a closed 'de' at 0, end is 4 and two characters
                // are copied.
                const bool closed = end <= s.size() && end - 1 > i && s[end - 1] == c;
                FOut += s.mid(i + 1, end - i - 1 - (closed ? 1 : 0));
                count = end - i;
                break;
            }
            // Letters that are no specifier are copied as a whole run, in their original case.
            default: FOut += s.mid(i, count);
            }
            i += count;
        }
    }

    // Writes the am/pm specifier at i, or a plain "a"; returns its length.
    qsizetype AmPm(QStringView s, qsizetype i) {
        const bool pm = FParts.Hour >= 12;
        if (StartsWithText(s, i, QLatin1String("am/pm"))) {
            FOut += s.mid(pm ? i + 3 : i, 2); // in the letter case the format gives
            return 5;
        }
        if (StartsWithText(s, i, QLatin1String("a/p"))) {
            // Index i is the "a" and i + 2 the "p", so the format's own letter is written.
            FOut += s[pm ? i + 2 : i];
            return 3;
        }
        if (StartsWithText(s, i, QLatin1String("ampm"))) {
            FOut += pm ? FSettings.TimePMString : FSettings.TimeAMString;
            return 4;
        }
        FOut += s[i];
        return 1;
    }

    const TFormatSettings& FSettings;
    const TDateParts FParts;
    const int FDayOfWeek;
    QString FOut;
};

} // namespace

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs) {
    return TDateTimeWriter(value, fs).Write(format);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime(QString(), value, fs);
}

QString DateToStr(TDateTime value, const TFormatSettings& fs) {
    // The short format is run as the caller's format here, so an empty one means "c" and brings
    // the time along.
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

QString TimeToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

} // namespace kv
