#pragma once
// Telling a unit's language and kind from nothing but its source text.

#include <QString>
#include <cstdint>

namespace kv {

enum TScriptLanguage : std::uint8_t { slNXOPascal = 0, slPascal = 1, slBasic = 2, slNXObject = 3 };

// A line that is only "BEGIN", and a later first "END;" line (case and
// blanks aside).
bool HasBeginEndLines(const QString& text);
// The same with "{" and "}".
bool HasBraceLines(const QString& text);
// slPascal or slNXObject.
TScriptLanguage DetectScriptLanguage(const QString& text);
// "F" for a form unit, "C" for a class unit, "N" otherwise.
QString GetUnitKind(const QString& text);
// The language's name in error reports.
QString ScriptLanguageCaption(TScriptLanguage language);

} // namespace kv
