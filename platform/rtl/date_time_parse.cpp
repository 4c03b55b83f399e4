// StrToDate, StrToTime and StrToDateTime: a scanner over the text that
// reads numbers, separators and AM/PM marks in the settings' terms.

#include "platform/rtl/date_time.h"

#include "platform/rtl/exceptions.h"

#include <QStringView>

namespace kv {

namespace {

enum class TDateOrder { MDY, DMY, YMD };

// The first day, month or year letter of the short date format decides.
TDateOrder DateOrderOf(const QString& shortDateFormat) {
    for (QChar c : shortDateFormat) {
        switch (c.unicode()) {
        case u'y':
        case u'Y': return TDateOrder::YMD;
        case u'm':
        case u'M': return TDateOrder::MDY;
        case u'd':
        case u'D': return TDateOrder::DMY;
        default: break;
        }
    }
    // A format with none of these letters reads as month-day-year.
    return TDateOrder::MDY;
}

// One position, FPos, moves forward through the text. A Date or Time that fails leaves it where
// reading stopped, so another attempt needs a new scanner. The text and settings are references
// and must outlive it.
class TDateScanner {
public:
    TDateScanner(const QString& text, const TFormatSettings& fs) : FText(text), FSettings(fs) {}

    bool AtEnd() {
        SkipBlanks();
        return FPos >= FText.size();
    }

    bool Date(TDateTime& value) {
        int n1, n2, n3, length1, length2, length3;
        if (!Number(n1, length1) || !Char(FSettings.DateSeparator) || !Number(n2, length2)) return false;
        int y, m, d;
        const TDateOrder order = DateOrderOf(FSettings.ShortDateFormat);
        // A second separator promises a third number. "3/4/2024" is March 4 in MDY order and 3
        // April in DMY order; "2024/3/4" in YMD order is March 4.
        if (Char(FSettings.DateSeparator)) {
            if (!Number(n3, length3)) return false;
            const bool yearFirst = order == TDateOrder::YMD;
            y = yearFirst ? n1 : n3;
            m = order == TDateOrder::MDY ? n1 : n2;
            d = order == TDateOrder::MDY ? n2 : order == TDateOrder::DMY ? n1 : n3;
            // The digits typed decide, not the value: "24" is widened, "0024" stays year 24.
            if ((yearFirst ? length1 : length3) <= 2) y = WidenYear(y);
        } else {
            // With two numbers, YMD order reads month then day, as MDY does.
            y = CurrentYear();
            m = order == TDateOrder::DMY ? n2 : n1;
            d = order == TDateOrder::DMY ? n1 : n2;
        }
        Char(FSettings.DateSeparator); // a closing separator is allowed
        return TryEncodeDate(y, m, d, value);
    }

    bool Time(TDateTime& value) {
        int baseHour = AmPm();
        int hour, minute = 0, second = 0, ms = 0, length;
        if (!Number(hour, length)) return false;
        if (Char(FSettings.TimeSeparator)) {
            if (!Number(minute, length)) return false;
            // The fraction is looked for only after seconds, and a separator once read must be
            // followed by digits.
            if (Char(FSettings.TimeSeparator)) {
                if (!Number(second, length)) return false;
                // ISO texts write "." before the fraction whatever the locale.
                if ((Char(FSettings.DecimalSeparator) || Char(u'.')) && !Fraction(ms)) return false;
            }
        }
        // A mark after the time is sought only when none stood before it; a second one stays
        // unread and fails the caller's AtEnd.
        if (baseHour < 0) baseHour = AmPm();
        if (baseHour >= 0) {
            // With a mark the hour must be 1..12: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes
            // 15. Without one, TryEncodeTime checks the range.
            if (hour == 0 || hour > 12) return false;
            hour = hour % 12 + baseHour;
        }
        return TryEncodeTime(hour, minute, second, ms, value);
    }

private:
    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos] == u' ') ++FPos;
    }

    // At most four digits' worth: reading stops once the value passes 999.
    bool Number(int& value, int& length) {
        SkipBlanks();
        const qsizetype start = FPos;
        int n = 0;
        // "12345" yields 1234 and leaves the "5" for the next read. Leading zeros do not use up
        // the limit but do count in the length.
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9' && n < 1000)
            n = n * 10 + (FText[FPos++].unicode() - u'0');
        if (FPos == start) return false;
        value = n;
        length = static_cast<int>(FPos - start);
        return true;
    }

    // The digits after a decimal separator as milliseconds: ".5" is 500.
    bool Fraction(int& ms) {
        // Blanks are not skipped, so the digits must follow the separator directly. Those past the
        // third are dropped, not rounded: ".9999" is 999 and ".05" is 50.
        const qsizetype start = FPos;
        int n = 0, digits = 0;
        for (; FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9'; ++FPos)
            if (digits < 3) {
                n = n * 10 + (FText[FPos].unicode() - u'0');
                ++digits;
            }
        if (FPos == start) return false;
        for (; digits < 3; ++digits) n *= 10;
        ms = n;
        return true;
    }

    // Blanks before the character are consumed even when it does not match, which is harmless to
    // the next read, as that skips them too.
    bool Char(QChar c) {
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    bool Text(const QString& symbol) {
        // An empty symbol would match at any position and report a mark that is not there.
        if (symbol.isEmpty()) return false;
        SkipBlanks();
        if (QStringView(FText).mid(FPos, symbol.size()).compare(symbol, Qt::CaseInsensitive) != 0)
            return false;
        FPos += symbol.size();
        return true;
    }

    // 0 after an AM mark, 12 after a PM mark, -1 without one.
    int AmPm() {
        // The settings' text goes first, so a longer one that begins with "AM" is consumed whole.
        if (Text(FSettings.TimeAMString) || Text(QStringLiteral("AM"))) return 0;
        if (Text(FSettings.TimePMString) || Text(QStringLiteral("PM"))) return 12;
        return -1;
    }

    // In 2024 with a window of 50 the base is 1974: 80 becomes 1980, while 30 becomes 1930, lies
    // before the base and moves to 2030. With a window of 0 years stay in the current century.
    int WidenYear(int year) const {
        const int window = FSettings.TwoDigitYearCenturyWindow;
        const int base = CurrentYear() - window;
        year += base / 100 * 100;
        if (window > 0 && year < base) year += 100;
        return year;
    }

    const QString& FText;
    const TFormatSettings& FSettings;
    qsizetype FPos = 0;
};

using TTryRead = bool (*)(const QString&, TDateTime&, const TFormatSettings&);

TDateTime ReadOrRaise(TTryRead tryRead, const char* what, const QString& text, const TFormatSettings& fs) {
    TDateTime v;
    // Both arguments go in through one arg call, so a "%2" inside the text is not substituted.
    if (!tryRead(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
    return v;
}

// A date or a time alone: nothing may follow it.
bool ReadWhole(const QString& text, TDateTime& value, const TFormatSettings& fs,
               bool (TDateScanner::*part)(TDateTime&)) {
    TDateScanner scan(text, fs);
    // Reading into a local leaves the caller's value untouched on failure, also when a good date
    // has something after it.
    TDateTime v;
    if (!(scan.*part)(v) || !scan.AtEnd()) return false;
    value = v;
    return true;
}

} // namespace

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs) {
    return ReadWhole(text, value, fs, &TDateScanner::Date);
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs) {
    return ReadWhole(text, value, fs, &TDateScanner::Time);
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs) {
    TDateScanner scan(text, fs);
    TDateTime date, time = 0;
    if (scan.Date(date) && (scan.AtEnd() || (scan.Time(time) && scan.AtEnd()))) {
        // Before day 0 the time is subtracted, because the fraction counts away from zero: day -1
        // at 06:00 is -1.25.
        value = date >= 0 ? date + time : date - time;
        return true;
    }
    // Starts again from the first character with a new scanner, so "10:30", which fails as a date,
    // is read as a time.
    return TryStrToTime(text, value, fs);
}

TDateTime StrToDate(const QString& text, const TFormatSettings& fs) {
    return ReadOrRaise(&TryStrToDate, "date", text, fs);
}

TDateTime StrToTime(const QString& text, const TFormatSettings& fs) {
    return ReadOrRaise(&TryStrToTime, "time", text, fs);
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs) {
    return ReadOrRaise(&TryStrToDateTime, "date and time", text, fs);
}

} // namespace kv
