#include "languages/language_detection.h"

#include <algorithm>

namespace kv {

namespace {

QString AsciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return out;
}

// Whether some line, upper-cased and without its tabs and blanks, is `open`
// while the first such line that is `close` is not the text's first line
// (lines end at CR LF, LF or CR; a final break adds no line). One pass that
// keeps no line: a text may have millions of them.
bool HasBlockLines(const QString& text, QLatin1StringView open, QLatin1StringView close) {
    const qsizetype longest = std::max(open.size(), close.size());
    QString line;
    bool tooLong = false;
    bool sawOpen = false;
    qsizetype index = 0;
    qsizetype firstClose = -1;
    auto endLine = [&] {
        if (!tooLong) {
            if (line == open) sawOpen = true;
            if (firstClose < 0 && line == close) firstClose = index;
        }
        line.clear();
        tooLong = false;
        ++index;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            endLine();
            if (firstClose == 0 || (sawOpen && firstClose > 0)) return firstClose > 0;
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        } else if (c != u'\t' && c != u' ' && !tooLong) {
            if (line.size() == longest)
                tooLong = true;
            else
                line += (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
        }
    }
    if (!line.isEmpty() || tooLong || (n > 0 && text[n - 1] != u'\r' && text[n - 1] != u'\n')) endLine();
    return sawOpen && firstClose >= 1;
}

} // namespace

bool HasBeginEndLines(const QString& text) {
    return HasBlockLines(text, QLatin1StringView("BEGIN"), QLatin1StringView("END;"));
}

bool HasBraceLines(const QString& text) {
    return HasBlockLines(text, QLatin1StringView("{"), QLatin1StringView("}"));
}

TScriptLanguage DetectScriptLanguage(const QString& text) {
    if (HasBeginEndLines(text)) return slPascal;
    if (HasBraceLines(text)) return slNXObject;
    return slPascal;
}

QString GetUnitKind(const QString& text) {
    const QString upper = AsciiUpper(text);
    QString kind = QStringLiteral("N");
    if (upper.contains(QLatin1String("{$FORM"))) kind = QStringLiteral("F");
    if (upper.contains(QLatin1String("{$CLASS"))) kind = QStringLiteral("C");
    return kind;
}

QString ScriptLanguageCaption(TScriptLanguage language) {
    return language == slNXObject ? QStringLiteral("NXObject Language") : QStringLiteral("Base Language");
}

} // namespace kv
