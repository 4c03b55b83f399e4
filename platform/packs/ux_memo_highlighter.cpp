/*
 * Colours an editor document line by line from tables of regular expressions. SetLanguage fills
 * the tables for one language and has the whole document recoloured; QSyntaxHighlighter then calls
 * highlightBlock for each line that needs it. There the single-line rules run in table order, a
 * later match painting over an earlier one, and block comments are laid over the result. The only
 * thing one line passes to the next is its block state, which tells which kind of comment is still
 * open.
 */
#include "platform/packs/ux_memo_highlighter.h"

#include <QStringList>

namespace kv {

namespace {

QTextCharFormat Colour(const QColor& colour, bool bold = false) {
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold) f.setFontWeight(QFont::Bold);
    return f;
}

// The group makes both word boundaries hold for each alternative, so "to" is found in "to 5" but
// not inside "total". The words are joined unescaped and must hold no pattern characters.
QRegularExpression Words(const QStringList& words, bool ignoreCase) {
    return QRegularExpression(QStringLiteral("\\b(?:") + words.join(u'|') + QStringLiteral(")\\b"),
                              ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                         : QRegularExpression::NoPatternOption);
}

const QStringList& PascalKeywords() {
    static const QStringList words{
        "and",   "array",       "begin",      "case",      "const",    "div",      "do",        "downto",
        "else",  "end",         "except",     "finally",   "for",      "function", "if",        "in",
        "is",    "mod",         "nil",        "not",       "of",       "or",       "procedure", "program",
        "raise", "record",      "repeat",     "shl",       "shr",      "then",     "to",        "try",
        "type",  "unit",        "until",      "uses",      "var",      "while",    "with",      "xor",
        "class", "constructor", "destructor", "inherited", "property", "true",     "false",     "exit"};
    return words;
}

const QStringList& ScriptKeywords() {
    static const QStringList words{
        "break",      "case", "catch",  "class",   "const",  "continue", "default", "delete",
        "do",         "else", "false",  "finally", "for",    "function", "if",      "in",
        "instanceof", "let",  "new",    "null",    "return", "switch",   "this",    "throw",
        "true",       "try",  "typeof", "var",     "void",   "while",    "with",    "undefined"};
    return words;
}

} // namespace

// The comment format has to exist before SetLanguage copies it into the line-comment rules. Both
// tables are still empty here, so text stays plain until SetLanguage is called.
TUxMemoHighlighter::TUxMemoHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    FCommentFormat = Colour(QColor(0x00, 0x80, 0x00));
}

void TUxMemoHighlighter::SetLanguage(TUxMemoLanguage language) {
    FLanguage = language;
    FRules.clear();
    FBlockComments.clear();
    const QTextCharFormat keyword = Colour(QColor(0x00, 0x00, 0x80), true);
    const QTextCharFormat text = Colour(QColor(0xA3, 0x15, 0x15));
    const QTextCharFormat number = Colour(QColor(0x09, 0x86, 0x58));
    switch (language) {
    case mlPascal:
        // Keywords go in first so that the string and comment rules, added later, repaint a
        // keyword found inside them.
        FRules.push_back({Words(PascalKeywords(), true), keyword});
        // Takes 12, 3.5 and $FF. In 1..10 no digit follows the first dot, so 1 and 10 are coloured
        // as two numbers.
        FRules.push_back(
            {QRegularExpression(QStringLiteral("\\b\\d+(\\.\\d+)?\\b|\\$[0-9A-Fa-f]+")), number});
        // A doubled quote needs no case of its own: 'it''s' matches as 'it' and then 's', which
        // together cover the literal.
        FRules.push_back({QRegularExpression(QStringLiteral("'[^']*'")), text});
        FRules.push_back({QRegularExpression(QStringLiteral("//[^\\n]*")), FCommentFormat});
        // The position in this table is what the block state stores: an open brace gives state 1,
        // an open (* gives state 2.
        FBlockComments.push_back(
            {QRegularExpression(QStringLiteral("\\{")), QRegularExpression(QStringLiteral("\\}"))});
        FBlockComments.push_back(
            {QRegularExpression(QStringLiteral("\\(\\*")), QRegularExpression(QStringLiteral("\\*\\)"))});
        break;
    case mlJavascript:
    case mlTypeScript:
    case mlCsharp:
        FRules.push_back({Words(ScriptKeywords(), false), keyword});
        FRules.push_back({QRegularExpression(QStringLiteral("\\b\\d+(\\.\\d+)?\\b")), number});
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string.
        FRules.push_back(
            {QRegularExpression(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\"|'(?:[^'\\\\]|\\\\.)*'")), text});
        FRules.push_back({QRegularExpression(QStringLiteral("//[^\\n]*")), FCommentFormat});
        FBlockComments.push_back(
            {QRegularExpression(QStringLiteral("/\\*")), QRegularExpression(QStringLiteral("\\*/"))});
        break;
    default: break;
    }
    // The base class cannot see that the tables changed, so lines already coloured must be done
    // again.
    rehighlight();
}

void TUxMemoHighlighter::highlightBlock(const QString& text) {
    for (const TRule& rule : FRules) {
        auto it = rule.Pattern.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.Format);
        }
    }
    // A block comment may run over lines: the state is the index of the
    // open comment kind plus one.
    setCurrentBlockState(0);
    int start = 0;
    int searchFrom = 0;
    // The first line sees -1 and a line after closed text sees 0; both mean that no comment is
    // open. State 2 gives index 1.
    int open = previousBlockState() > 0 ? previousBlockState() - 1 : -1;
    // The bound includes the end of the text: an empty line inside a comment must pass through
    // once to hand the open state on, or the comment would stop there.
    while (start <= text.size()) {
        if (open < 0) {
            int best = -1;
            QRegularExpressionMatch first;
            for (int k = 0; k < int(FBlockComments.size()); ++k) {
                const auto m = FBlockComments[std::size_t(k)].Start.match(text, start);
                // The kind that starts leftmost wins, so the brace in "(* { *)" is just comment
                // text.
                if (m.hasMatch() && (best < 0 || m.capturedStart() < first.capturedStart())) {
                    best = k;
                    first = m;
                }
            }
            if (best < 0) return;
            open = best;
            start = int(first.capturedStart());
            // The end is sought behind the opener; otherwise the star in "(*)" would both open and
            // close the comment.
            searchFrom = int(first.capturedEnd());
        }
        const auto end = FBlockComments[std::size_t(open)].End.match(text, searchFrom);
        if (!end.hasMatch()) {
            setFormat(start, int(text.size()) - start, FCommentFormat);
            setCurrentBlockState(open + 1);
            return;
        }
        const int stop = int(end.capturedEnd());
        // In "a {b} c" start is 2 and stop is 5, so three characters are coloured and the search
        // goes on at the blank.
        setFormat(start, stop - start, FCommentFormat);
        start = searchFrom = stop;
        open = -1;
    }
}

} // namespace kv
