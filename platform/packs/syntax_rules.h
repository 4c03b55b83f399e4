#pragma once
// What the code editor colours, per language: keywords, comments (to the
// end of the line, or between two marks over several lines), strings,
// numbers and a few language-made patterns (tags, keys, properties).
//
// ScanSyntax splits one line into coloured spans. It scans from left to
// right, so a comment mark inside a string is part of the string and a
// quote inside a comment is part of the comment; state carries an open
// multi-line comment or string from one line to the next (0: none).

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kv {

enum TUxMemoLanguage : std::uint8_t {
    mlPlainText,
    mlBat,
    mlCpp,
    mlCsharp,
    mlCSS,
    mlHtml,
    mlJavascript,
    mlJSON,
    mlKotlin,
    mlPascal,
    mlPython,
    mlSQL,
    mlSwift,
    mlTypeScript,
    mlXml,
};

enum class TSyntaxKind : std::uint8_t { Keyword, Comment, String, Number, Markup };

struct TSyntaxSpan {
    int Start;
    int Length;
    TSyntaxKind Kind;
    bool operator==(const TSyntaxSpan&) const = default;
};

struct TSyntaxBlock {
    QString Open;
    QString Close;
    TSyntaxKind Kind;
};

struct TSyntaxPattern {
    QRegularExpression Expression;
    TSyntaxKind Kind;
};

struct TSyntaxRules {
    QStringList Keywords; // lower-case when not case-sensitive
    bool CaseSensitive = true;
    QStringList LineComments;
    // A line comment mark only counts as the line's first word (batch REM).
    bool LineCommentFirstOnly = false;
    std::vector<TSyntaxBlock> Blocks;
    QString Quotes;
    bool Escapes = true; // a backslash escapes the next character in a string
    bool Numbers = true;
    std::vector<TSyntaxPattern> Patterns;
};

// The rules of a language (plain text has none).
const TSyntaxRules& SyntaxRules(TUxMemoLanguage language);

std::vector<TSyntaxSpan> ScanSyntax(const TSyntaxRules& rules, const QString& line, int& state);

} // namespace kv
