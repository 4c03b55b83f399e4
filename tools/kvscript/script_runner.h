#pragma once
// Runs one script file through a product scripter: the language is told
// from the text, the main routine's result is the output.

#include <QString>

namespace kv {

struct TScriptRunResult {
    bool Ok = false;
    QString Output; // the result as text
    QString Error;  // the error report: unit, row, column and message
};

TScriptRunResult RunScriptText(const QString& text, const QString& unitName);
TScriptRunResult RunScriptFile(const QString& path);

} // namespace kv
