/*
 * Writes TDateTime values as ISO 8601 texts and reads them back as UTC. Reading moves one TScanner
 * through date, time and zone in turn, and each reader starts where the previous one stopped. The
 * parts are then joined into a count of milliseconds, shifted by the offset and split again into
 * day and time.
 */
#include "platform/rtl/iso8601.h"

#include <cmath>

namespace kv {

namespace {

// Fills from the right and drops digits beyond the width: 7 in width 2 gives 07.
void AppendDigits(char16_t*& out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    }
    out += width;
}

// A reader over the text that takes fixed-width digit groups.
struct TScanner {
    const QString& FText;
    qsizetype FPos = 0;

    bool AtEnd() const { return FPos >= FText.size(); }
    // Past the end this is the null character, which matches no digit or sign, so Take and Digits
    // need no length check.
    QChar Peek() const { return AtEnd() ? QChar() : FText[FPos]; }
    bool Take(char16_t c) {
        if (Peek() != c) return false;
        ++FPos;
        return true;
    }
    // A failure leaves the position and value partly advanced; callers give up instead of trying
    // another reading.
    bool Digits(int width, int& value) {
        value = 0;
        for (int i = 0; i < width; ++i) {
            const QChar c = Peek();
            if (c < u'0' || c > u'9') return false;
            value = value * 10 + (c.unicode() - u'0');
            ++FPos;
        }
        return true;
    }
};

// hh:nn[:ss[.f...]] into milliseconds of the day.
bool ReadTime(TScanner& s, double& ms) {
    int hour, minute, second = 0;
    if (!s.Digits(2, hour) || !s.Take(u':') || !s.Digits(2, minute)) return false;
    double fraction = 0;
    if (s.Take(u':')) {
        if (!s.Digits(2, second)) return false;
        if (s.Take(u'.') || s.Take(u',')) {
            double scale = 0.1;
            const qsizetype start = s.FPos;
            while (!s.AtEnd() && s.Peek() >= u'0' && s.Peek() <= u'9') {
                fraction += (s.Peek().unicode() - u'0') * scale;
                scale /= 10;
                ++s.FPos;
            }
            if (s.FPos == start) return false;
        }
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    // Rounding can reach a full second: .9996 gives 1000 ms, which simply carries into the sum.
    ms = (hour * 3600.0 + minute * 60.0 + second) * 1000.0 + std::round(fraction * 1000.0);
    return true;
}

// Z or an offset; the minutes east of UTC.
bool ReadZone(TScanner& s, int& offsetMinutes) {
    offsetMinutes = 0;
    // A text without a zone is taken as UTC. Success requires that nothing follows the zone, which
    // is how trailing characters are refused.
    if (s.AtEnd()) return true;
    if (s.Take(u'Z') || s.Take(u'z')) return s.AtEnd();
    int sign = 1;
    if (s.Take(u'-'))
        sign = -1;
    else if (!s.Take(u'+'))
        return false;
    int hours, minutes = 0;
    if (!s.Digits(2, hours)) return false;
    if (!s.AtEnd()) {
        // The colon is optional: "+05:30" and "+0530" both give 330, and "+05" gives 300.
        s.Take(u':');
        if (!s.Digits(2, minutes)) return false;
    }
    if (hours > 23 || minutes > 59) return false;
    offsetMinutes = sign * (hours * 60 + minutes);
    return s.AtEnd();
}

} // namespace

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    // Before day 0 the time still counts as a magnitude away from zero: day -1 at 06:00 is -1.25,
    // not -0.75.
    return date < 0 ? date - time : date + time;
}

QString DateToISO8601(TDateTime value) {
    const TDateParts p = DecodeDateTime(value);
    // Exactly the 24 characters written below, with no terminator. "Z" is added without any shift,
    // so the value must already be in UTC.
    char16_t buf[24];
    char16_t* out = buf;
    AppendDigits(out, p.Year, 4);
    *out++ = u'-';
    AppendDigits(out, p.Month, 2);
    *out++ = u'-';
    AppendDigits(out, p.Day, 2);
    *out++ = u'T';
    AppendDigits(out, p.Hour, 2);
    *out++ = u':';
    AppendDigits(out, p.Minute, 2);
    *out++ = u':';
    AppendDigits(out, p.Second, 2);
    *out++ = u'.';
    AppendDigits(out, p.MilliSecond, 3);
    *out++ = u'Z';
    return QString(reinterpret_cast<const QChar*>(buf), out - buf);
}

bool TryISO8601ToDate(const QString& text, TDateTime& value) {
    TScanner s{text};
    double timeMs = 0;
    TDateTime date = 0;
    bool hasDate = false;
    // A time alone has its colon third.
    if (text.size() >= 3 && text[2] == u':') {
        if (!ReadTime(s, timeMs)) return false;
    } else {
        int year, month, day;
        if (!s.Digits(4, year) || !s.Take(u'-') || !s.Digits(2, month) || !s.Take(u'-') || !s.Digits(2, day))
            return false;
        if (!TryEncodeDate(year, month, day, date)) return false;
        hasDate = true;
        // The time may be missing; a zone can then follow the date directly.
        if (s.Take(u'T') || s.Take(u't') || s.Take(u' ')) {
            if (!ReadTime(s, timeMs)) return false;
        }
    }
    int offset = 0;
    if (!ReadZone(s, offset)) return false;
    // The instant in milliseconds since day 0, then back to the platform's form.
    const double dayMs = 86400000.0;
    double instant = (hasDate ? date : 0) * dayMs + timeMs - offset * 60000.0;
    // Rounding down keeps the rest from being negative. "01:00+02:00" lies one hour before day 0,
    // so it becomes day -1 at 23:00.
    const double days = std::floor(instant / dayMs);
    const double rest = (instant - days * dayMs) / dayMs;
    value = ComposeDateTime(days, rest);
    return true;
}

} // namespace kv
