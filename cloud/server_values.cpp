/*
 * Formats dates and parses numbers for the cloud database; both parsers first ask IsNoValue
 * whether the text stands for no value.
 */
#include "cloud/server_values.h"

#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

namespace kv {

namespace {

// Blanks around the word do not matter: " null " counts as no value.
bool IsNoValue(const QString& text) {
    const QString trimmed = Trim(text);
    return trimmed.isEmpty() || UpperCase(trimmed) == QLatin1String("NULL");
}

} // namespace

QString FormatServerDateTime(TDateTime ADateTime) {
    // The invariant settings: ":" between the time parts in every locale.
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), ADateTime, TFormatSettings::Invariant());
}

double StrToFloatDefNull(const QString& AText, double ADefault) {
    // With ADefault -1, "NULL" gives 0 and "abc" gives -1.
    if (IsNoValue(AText)) return 0;
    return StrToFloatDef(AText, ADefault);
}

std::int32_t StrToIntDefNull(const QString& AText, std::int32_t ADefault) {
    if (IsNoValue(AText)) return 0;
    return StrToIntDef(AText, ADefault);
}

} // namespace kv
