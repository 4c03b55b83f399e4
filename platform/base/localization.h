#pragma once
// Bilingual texts: a user text holds its English wording, "|" and its
// Turkish wording; the half for the user interface language is picked when
// the text is shown.

#include <QString>

namespace kv {

// The language identifier of the user interface: the language part of the
// locale that messages follow ("tr" for "tr_TR.UTF-8"), from LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG as gettext reads them; empty for the C
// locale.
QString GetPlatformLanguage();
// True for exactly "tr", "tu" and "tr-TR" (letter case counts).
bool IsTurkishLocale();
// The half of Text for the current language (split at the first "|"); Text
// itself when it holds no "|".
QString LocalizeText(const QString& Text);
// In Turkish, Text with the names of the business-screen kinds replaced by
// their Turkish words; otherwise Text unchanged.
QString LocalizeTemplateWords(const QString& Text);

// Pins the language identifier that GetPlatformLanguage answers, as tests
// need; a null text returns to the locale.
void SetPlatformLanguageOverride(const QString& languageId);

} // namespace kv
