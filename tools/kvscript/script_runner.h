#pragma once
// Runs one script file through a product scripter: the language is the
// one asked for or told from the text, the main routine's result is the
// output.

#include "languages/language_detection.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace kv {

struct TScriptRunResult {
    bool Ok = false;
    QString Output; // the result as text
    QString Error;  // the error report: unit, row, column and message
};

// Bounds of one run; 0 is no bound. Either bound makes the machine run the
// records one by one under a hook.
struct TScriptRunLimits {
    double TimeoutSeconds = 0;
    std::int64_t MaxInstructions = 0;
};

// The largest script file the runner reads.
constexpr qint64 kMaxScriptFileSize = 16 * 1024 * 1024;

// Without a language the text tells it (Basic cannot be told that way).
TScriptRunResult RunScriptText(const QString& text, const QString& unitName,
                               const TScriptRunLimits& limits = {},
                               std::optional<TScriptLanguage> language = std::nullopt);
// Reads regular files only, up to kMaxScriptFileSize.
TScriptRunResult RunScriptFile(const QString& path, const TScriptRunLimits& limits = {},
                               std::optional<TScriptLanguage> language = std::nullopt);

} // namespace kv
