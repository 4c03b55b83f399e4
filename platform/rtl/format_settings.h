#pragma once
// The platform's format settings: separators and date/time formats used by
// the number and date conversions. The process-wide instance is filled from
// the user's locale at start-up (LoadFormatSettingsFromLocale); tests pin
// their own values.

#include <QChar>
#include <QString>
#include <QStringList>

namespace kv {

struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'-';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    // Two-digit years read by StrToDate fall in the hundred years that start
    // this many years before the current one (0: the current century).
    int TwoDigitYearCenturyWindow = 50;
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("$");
    int CurrencyFormat = 0;
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    QStringList ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

    // Settings that read and write numbers with "." and no grouping, as
    // script literals and file formats do.
    static TFormatSettings Invariant() { return TFormatSettings(); }
};

// The process-wide settings used when no settings are passed.
TFormatSettings& FormatSettings();

// Fills the process-wide settings from the user's locale.
void LoadFormatSettingsFromLocale();

} // namespace kv
