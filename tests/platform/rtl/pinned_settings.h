#pragma once
// Format settings that the text, number and date tables run under, so that
// no result depends on the machine's locale or clock.

#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"

namespace kv::test {

// United States English.
inline TFormatSettings EnglishSettings() {
    TFormatSettings s;
    s.DecimalSeparator = u'.';
    s.ThousandSeparator = u',';
    s.DateSeparator = u'/';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("m/d/yyyy");
    s.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.ShortTimeFormat = QStringLiteral("h:nn AMPM");
    s.LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
    s.CurrencyString = QStringLiteral("$");
    s.CurrencyFormat = 0;
    s.NegCurrFormat = 0;
    return s;
}

// Turkish: decimal comma, day first, the currency after the amount.
inline TFormatSettings TurkishSettings() {
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    s.DateSeparator = u'.';
    s.TimeSeparator = u':';
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.LongDateFormat = QStringLiteral("d mmmm yyyy dddd");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.TimeAMString = QStringLiteral("\u00D6\u00D6");
    s.TimePMString = QStringLiteral("\u00D6S");
    s.CurrencyString = QStringLiteral("TL");
    s.CurrencyFormat = 3;
    s.NegCurrFormat = 8;
    s.ShortMonthNames = {"Oca", "\u015Eub", "Mar", "Nis", "May", "Haz",
                         "Tem", "A\u011Fu", "Eyl", "Eki", "Kas", "Ara"};
    s.LongMonthNames = {"Ocak",   "\u015Eubat",   "Mart",       "Nisan", "May\u0131s", "Haziran",
                        "Temmuz", "A\u011Fustos", "Eyl\u00FCl", "Ekim",  "Kas\u0131m", "Aral\u0131k"};
    s.ShortDayNames = {"Paz", "Pzt", "Sal", "\u00C7ar", "Per", "Cum", "Cmt"};
    s.LongDayNames = {"Pazar",         "Pazartesi", "Sal\u0131", "\u00C7ar\u015Famba",
                      "Per\u015Fembe", "Cuma",      "Cumartesi"};
    return s;
}

// Installs a fixed clock, 2025-06-15 10:30, for the lifetime of the object.
class TFixedClock {
public:
    TFixedClock() : FPrevious(SetNowFunction(&Fixed)) {}
    ~TFixedClock() { SetNowFunction(FPrevious); }
    TFixedClock(const TFixedClock&) = delete;
    TFixedClock& operator=(const TFixedClock&) = delete;
    static TDateTime Fixed() { return EncodeDate(2025, 6, 15) + EncodeTime(10, 30, 0, 0); }

private:
    TNowFunction FPrevious;
};

} // namespace kv::test
