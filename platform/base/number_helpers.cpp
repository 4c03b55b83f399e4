/*
 * Converts between user text and numbers or dates, answering blank input first and leaving the
 * rest to the rtl conversion routines. Apart from the whole-number conversion, the functions work
 * from FormatSettings.
 */
#include "platform/base/number_helpers.h"

#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

namespace kv {

std::int32_t StrToIntDefTrim(const QString& S, std::int32_t Default) {
    const QString text = Trim(S);
    if (text.isEmpty()) return Default;
    return StrToInt(text);
}

double StrToFloatDefault(const QString& S, double Default) {
    if (Trim(S).isEmpty()) return 0;
    double value = 0;
    return TryStrToFloat(S, value, FormatSettings()) ? value : Default;
}

QString FormatNumberText(double Value, std::int16_t Digits) {
    return FloatToStrF(Value, TFloatFormat::ffNumber, 15, Digits < 0 ? 10 : Digits, FormatSettings());
}

QChar DecimalSeparatorChar() {
    return FormatSettings().DecimalSeparator;
}

TDateTime SqlTextToDateTime(const QString& S) {
    if (Trim(S).isEmpty()) return -693594.0;
    // A copy, so the SQL patterns set below do not reach the process's settings that the other
    // helpers read.
    TFormatSettings fs = FormatSettings();
    fs.ShortDateFormat = QStringLiteral("YYYY-MM-DD");
    fs.LongDateFormat = QStringLiteral("YYYY-MM-DD HH:NN:SS.ZZZ");
    fs.DateSeparator = u'-';
    // SQL writes its times with ":" whatever the user's locale separates
    // them with.
    fs.TimeSeparator = u':';
    return StrToDateTime(S, fs);
}

} // namespace kv
