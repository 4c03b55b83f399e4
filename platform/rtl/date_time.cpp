#include "platform/rtl/date_time.h"

#include "platform/rtl/exceptions.h"

#include <QDateTime>
#include <cmath>

namespace kv {

namespace {
constexpr std::int64_t kMsPerDay = 86400000;

// Days from 0001-01-01 to 1899-12-30.
constexpr int kDateDelta = 693594;

std::int64_t DaysFromCivil(int y, int m, int d) {
    // Days since 0001-01-01 (day 0), proleptic Gregorian.
    int yy = y - 1;
    static const int cum[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    std::int64_t days = std::int64_t(yy) * 365 + yy / 4 - yy / 100 + yy / 400 + cum[m - 1] + d - 1;
    if (m > 2 && IsLeapYear(y)) ++days;
    return days;
}

// Splits a value into whole days and milliseconds of the day, as the
// platform does: negative values count the time part away from zero.
void SplitValue(TDateTime value, std::int64_t& days, std::int64_t& ms) {
    double totalMs = std::round(std::fabs(value) * kMsPerDay);
    std::int64_t t = static_cast<std::int64_t>(totalMs);
    days = t / kMsPerDay;
    ms = t % kMsPerDay;
    if (value < 0) days = -days;
}

void CivilFromDays(std::int64_t n, int& y, int& m, int& d) {
    // n: days since 0001-01-01.
    std::int64_t y400 = n / 146097;
    n %= 146097;
    std::int64_t y100 = n / 36524;
    if (y100 == 4) y100 = 3;
    n -= y100 * 36524;
    std::int64_t y4 = n / 1461;
    n %= 1461;
    std::int64_t y1 = n / 365;
    if (y1 == 4) y1 = 3;
    n -= y1 * 365;
    y = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    m = 1;
    while (true) {
        int dim = DaysInMonth(y, m);
        if (n < dim) break;
        n -= dim;
        ++m;
    }
    d = static_cast<int>(n) + 1;
}

QString Pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }
} // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    result = static_cast<double>(DaysFromCivil(year, month, day) - kDateDelta);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int ms, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || ms < 0 || ms > 999)
        return false;
    result = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + ms) / kMsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int ms) {
    TDateTime r;
    if (!TryEncodeTime(hour, minute, second, ms, r))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

TDateParts DecodeDateTime(TDateTime value) {
    TDateParts p;
    if (!std::isfinite(value)) return p;
    std::int64_t days, ms;
    SplitValue(value, days, ms);
    CivilFromDays(days + kDateDelta, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.MilliSecond = static_cast<int>(ms % 1000);
    return p;
}

int DayOfWeek(TDateTime value) {
    std::int64_t days, ms;
    SplitValue(value, days, ms);
    // 1899-12-30 was a Saturday.
    std::int64_t d = ((days + 6) % 7 + 7) % 7; // 0 = Sunday
    return static_cast<int>(d) + 1;
}

TDateTime Now() {
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    TDateTime date = 0, time = 0;
    TryEncodeDate(d.year(), d.month(), d.day(), date);
    TryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), time);
    return date + time;
}

TDateTime Date() { return std::floor(Now()); }
TDateTime Time() {
    TDateTime n = Now();
    return n - std::floor(n);
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs) {
    const TDateParts p = DecodeDateTime(value);
    QString out;
    const int n = format.size();
    bool lastWasHour = false;
    for (int i = 0; i < n;) {
        QChar c = format[i];
        char16_t u = c.toUpper().unicode();
        auto run = [&](char16_t letter) {
            int k = i;
            while (k < n && format[k].toUpper().unicode() == letter) ++k;
            return k - i;
        };
        if (c == u'"' || c == u'\'') {
            int close = format.indexOf(c, i + 1);
            if (close < 0) close = n;
            out += format.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        switch (u) {
        case u'C':
            out += FormatDateTime(fs.ShortDateFormat, value, fs);
            if (value - std::floor(value) != 0) out += u' ' + FormatDateTime(fs.LongTimeFormat, value, fs);
            ++i;
            break;
        case u'Y': {
            int k = run(u'Y');
            out += k <= 2 ? Pad(p.Year % 100, 2) : Pad(p.Year, 4);
            i += k;
            break;
        }
        case u'M': {
            int k = run(u'M');
            // "m" right after an hour means minutes.
            if (lastWasHour && k <= 2) out += k == 1 ? QString::number(p.Minute) : Pad(p.Minute, 2);
            else if (k == 1) out += QString::number(p.Month);
            else if (k == 2) out += Pad(p.Month, 2);
            else if (k == 3) out += fs.ShortMonthNames.value(p.Month - 1);
            else out += fs.LongMonthNames.value(p.Month - 1);
            i += k;
            lastWasHour = false;
            continue;
        }
        case u'D': {
            int k = run(u'D');
            int dow = DayOfWeek(value) - 1;
            if (k == 1) out += QString::number(p.Day);
            else if (k == 2) out += Pad(p.Day, 2);
            else if (k == 3) out += fs.ShortDayNames.value(dow);
            else if (k == 4) out += fs.LongDayNames.value(dow);
            else if (k == 5) out += FormatDateTime(fs.ShortDateFormat, value, fs);
            else out += FormatDateTime(fs.LongDateFormat, value, fs);
            i += k;
            break;
        }
        case u'H': {
            int k = run(u'H');
            int hour = p.Hour;
            // Twelve-hour clock when the format holds an am/pm specifier.
            QString upper = format.toUpper();
            if (upper.contains(QLatin1String("AM/PM")) || upper.contains(QLatin1String("A/P")) ||
                upper.contains(QLatin1String("AMPM"))) {
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            out += k == 1 ? QString::number(hour) : Pad(hour, 2);
            i += k;
            lastWasHour = true;
            continue;
        }
        case u'N': {
            int k = run(u'N');
            out += k == 1 ? QString::number(p.Minute) : Pad(p.Minute, 2);
            i += k;
            break;
        }
        case u'S': {
            int k = run(u'S');
            out += k == 1 ? QString::number(p.Second) : Pad(p.Second, 2);
            i += k;
            break;
        }
        case u'Z': {
            int k = run(u'Z');
            out += k >= 3 ? Pad(p.MilliSecond, 3) : QString::number(p.MilliSecond);
            i += k;
            break;
        }
        case u'T': {
            int k = run(u'T');
            out += FormatDateTime(k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs);
            i += k;
            break;
        }
        case u'A': {
            QString rest = format.mid(i);
            if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                QString s = p.Hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                out += rest[0].isUpper() ? s.toUpper() : s;
                i += 5;
            } else if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                QString s = p.Hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
                out += rest[0].isUpper() ? s.toUpper() : s;
                i += 3;
            } else if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                out += p.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case u'/': out += fs.DateSeparator; ++i; break;
        case u':': out += fs.TimeSeparator; ++i; break;
        default: out += c; ++i;
        }
        lastWasHour = false;
    }
    return out;
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
    QString s = FormatDateTime(fs.ShortDateFormat, value, fs);
    if (value - std::trunc(value) != 0) s += u' ' + FormatDateTime(fs.LongTimeFormat, value, fs);
    return s;
}

QString DateToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, value, fs); }
QString TimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime(fs.LongTimeFormat, value, fs); }

namespace {
// Reads up to three numbers separated by anything that is not a digit.
int ReadNumbers(const QString& text, int numbers[3]) {
    int count = 0, i = 0, n = text.size();
    while (i < n && count < 3) {
        while (i < n && !text[i].isDigit()) {
            if (!text[i].isSpace() && !text[i].isPunct() && text[i] != u'/') return -1;
            ++i;
        }
        if (i >= n) break;
        int v = 0, digits = 0;
        while (i < n && text[i].isDigit()) {
            v = v * 10 + text[i].digitValue();
            ++i;
            if (++digits > 9) return -1;
        }
        numbers[count++] = v;
    }
    while (i < n) {
        if (!text[i].isSpace()) return -1;
        ++i;
    }
    return count;
}
} // namespace

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs) {
    int nums[3] = {0, 0, 0};
    int count = ReadNumbers(text.trimmed(), nums);
    if (count < 2) return false;
    // Order of day, month and year from the short date format.
    QString order;
    for (QChar c : fs.ShortDateFormat.toUpper())
        if ((c == u'D' || c == u'M' || c == u'Y') && !order.contains(c)) order += c;
    if (order.size() != 3) order = QStringLiteral("YMD");
    int y = 0, m = 0, d = 0;
    if (count == 2) {
        QDate today = QDate::currentDate();
        y = today.year();
        int k = 0;
        for (QChar c : order) {
            if (c == u'Y') continue;
            (c == u'M' ? m : d) = nums[k++];
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            if (order[k] == u'Y') y = nums[k];
            else if (order[k] == u'M') m = nums[k];
            else d = nums[k];
        }
        if (y < 100) y += y < 50 ? 2000 : 1900;
    }
    return TryEncodeDate(y, m, d, value);
}

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs) {
    QString t = text.trimmed();
    bool pm = false, am = false;
    if (t.endsWith(fs.TimePMString, Qt::CaseInsensitive) || t.endsWith(QLatin1String("pm"), Qt::CaseInsensitive)) {
        pm = true;
        t.chop(2);
    } else if (t.endsWith(fs.TimeAMString, Qt::CaseInsensitive) ||
               t.endsWith(QLatin1String("am"), Qt::CaseInsensitive)) {
        am = true;
        t.chop(2);
    }
    QStringList parts = t.trimmed().split(fs.TimeSeparator);
    if (parts.size() < 2 || parts.size() > 3) return false;
    int h, m, s = 0, ms = 0;
    bool ok1, ok2, ok3 = true;
    h = parts[0].trimmed().toInt(&ok1);
    m = parts[1].trimmed().toInt(&ok2);
    if (parts.size() == 3) {
        QString sec = parts[2].trimmed();
        int dot = sec.indexOf(fs.DecimalSeparator);
        if (dot < 0) dot = sec.indexOf(u'.');
        if (dot >= 0) {
            ms = sec.mid(dot + 1).left(3).leftJustified(3, u'0').toInt(&ok3);
            sec = sec.left(dot);
        }
        bool ok4;
        s = sec.toInt(&ok4);
        ok3 = ok3 && ok4;
    }
    if (!ok1 || !ok2 || !ok3) return false;
    if (pm && h < 12) h += 12;
    if (am && h == 12) h = 0;
    return TryEncodeTime(h, m, s, ms, value);
}

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    TDateTime d, tm;
    if (TryStrToDate(t, d, fs)) {
        value = d;
        return true;
    }
    if (TryStrToTime(t, tm, fs)) {
        value = tm;
        return true;
    }
    int space = t.indexOf(u' ');
    if (space < 0) space = t.indexOf(u'T');
    if (space > 0 && TryStrToDate(t.left(space), d, fs) && TryStrToTime(t.mid(space + 1), tm, fs)) {
        value = d + tm;
        return true;
    }
    return false;
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDateTime(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return v;
}

} // namespace kv
