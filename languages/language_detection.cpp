#include "languages/language_detection.h"

#include <QStringList>

namespace kv {

namespace {

QString AsciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return out;
}

// Upper-cased lines (split at CR LF, LF or CR; a final break adds no line)
// without their tabs and blanks.
QStringList StrippedLines(const QString& text) {
    QStringList lines;
    const QString upper = AsciiUpper(text);
    QString line;
    const int n = upper.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = upper[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            if (c == u'\r' && i + 1 < n && upper[i + 1] == u'\n') ++i;
        } else if (c != u'\t' && c != u' ') {
            line += c;
        }
    }
    if (!line.isEmpty() || (n > 0 && upper[n - 1] != u'\r' && upper[n - 1] != u'\n')) lines << line;
    return lines;
}

bool HasBlockLines(const QString& text, const QString& open, const QString& close) {
    const QStringList lines = StrippedLines(text);
    return lines.contains(open) && lines.indexOf(close) >= 1;
}

} // namespace

bool HasBeginEndLines(const QString& text) {
    return HasBlockLines(text, QStringLiteral("BEGIN"), QStringLiteral("END;"));
}

bool HasBraceLines(const QString& text) { return HasBlockLines(text, QStringLiteral("{"), QStringLiteral("}")); }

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
