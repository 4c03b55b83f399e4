#include "platform/packs/syntax_rules.h"

#include <array>

namespace kv {

namespace {

QStringList Words(const char* text) {
    return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts);
}

QRegularExpression Pattern(const char* expression,
                           QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption) {
    QRegularExpression re(QString::fromLatin1(expression), options);
    re.optimize();
    return re;
}

const std::vector<TSyntaxBlock> kCBlocks{{QStringLiteral("/*"), QStringLiteral("*/"), TSyntaxKind::Comment}};

TSyntaxRules CLike(const char* keywords, const char* quotes = "\"'") {
    TSyntaxRules r;
    r.Keywords = Words(keywords);
    r.LineComments = {QStringLiteral("//")};
    r.Blocks = kCBlocks;
    r.Quotes = QString::fromLatin1(quotes);
    return r;
}

TSyntaxRules Markup() {
    TSyntaxRules r;
    r.Blocks = {{QStringLiteral("<!--"), QStringLiteral("-->"), TSyntaxKind::Comment},
                {QStringLiteral("<![CDATA["), QStringLiteral("]]>"), TSyntaxKind::String}};
    r.Quotes = QStringLiteral("\"'");
    r.Escapes = false;
    r.Patterns = {{Pattern(R"(</?[A-Za-z_][\w:.-]*|/?>|<\?[\w-]*|\?>)"), TSyntaxKind::Markup},
                  {Pattern(R"([A-Za-z_][\w:.-]*(?=\s*=))"), TSyntaxKind::Keyword},
                  {Pattern(R"(&#?\w+;)"), TSyntaxKind::Number}};
    return r;
}

std::array<TSyntaxRules, mlXml + 1> MakeRules() {
    std::array<TSyntaxRules, mlXml + 1> rules;
    rules[mlPlainText].Numbers = false;

    TSyntaxRules& bat = rules[mlBat];
    bat.Keywords = Words("call cd chdir cls copy defined del do echo else endlocal equ errorlevel exist exit "
                         "for geq goto gtr if in leq lss md mkdir move neq not off on pause popd pushd ren "
                         "set setlocal shift start title");
    bat.CaseSensitive = false;
    bat.LineComments = {QStringLiteral("rem"), QStringLiteral("::"), QStringLiteral("@rem")};
    bat.LineCommentFirstOnly = true;
    bat.Quotes = QStringLiteral("\"");
    bat.Escapes = false;
    bat.Patterns = {{Pattern(R"(%~?\w+%?|![\w]+!|^\s*:\w+)"), TSyntaxKind::Markup}};

    rules[mlCpp] =
        CLike("alignas alignof auto bool break case catch char class const constexpr continue "
              "default delete do double else enum explicit extern false float for friend goto if "
              "inline int long mutable namespace new noexcept nullptr operator private protected "
              "public return short signed sizeof static struct switch template this throw true try "
              "typedef typename union unsigned using virtual void volatile while");
    rules[mlCpp].Patterns = {{Pattern(R"(^\s*#\s*\w+)"), TSyntaxKind::Markup}};

    rules[mlCsharp] =
        CLike("abstract as async await base bool break byte case catch char checked class const "
              "continue decimal default delegate do double else enum event explicit extern false "
              "finally fixed float for foreach goto if implicit in int interface internal is lock "
              "long namespace new null object operator out override params private protected "
              "public readonly ref return sbyte sealed short sizeof static string struct switch "
              "this throw true try typeof uint ulong unsafe ushort using var virtual void "
              "volatile while");
    rules[mlCsharp].Patterns = {{Pattern(R"(^\s*#\s*\w+)"), TSyntaxKind::Markup}};

    TSyntaxRules& css = rules[mlCSS];
    css.Blocks = kCBlocks;
    css.Quotes = QStringLiteral("\"'");
    css.Patterns = {{Pattern(R"(-?[A-Za-z][\w-]*(?=\s*:[^:]))"), TSyntaxKind::Keyword},
                    {Pattern(R"([.#][A-Za-z_][\w-]*|@[\w-]+)"), TSyntaxKind::Markup},
                    {Pattern(R"(-?\d+(\.\d+)?(px|em|rem|%|pt|vh|vw|s|ms)?\b)"), TSyntaxKind::Number}};

    rules[mlHtml] = Markup();
    rules[mlXml] = Markup();

    const char* js = "async await break case catch class const continue debugger default delete do else "
                     "export extends false finally for function if import in instanceof let new null of "
                     "return static super switch this throw true try typeof undefined var void while with "
                     "yield";
    rules[mlJavascript] = CLike(js, "\"'`");
    rules[mlTypeScript] = CLike(js, "\"'`");
    rules[mlTypeScript].Keywords += Words("abstract any boolean declare enum implements interface keyof "
                                          "namespace never number private protected public readonly string "
                                          "type unknown");

    TSyntaxRules& json = rules[mlJSON];
    json.Keywords = Words("true false null");
    json.Quotes = QStringLiteral("\"");
    json.Patterns = {{Pattern(R"("(?:[^"\\]|\\.)*"(?=\s*:))"), TSyntaxKind::Keyword}};

    rules[mlKotlin] = CLike("as break class continue do else false for fun if in interface is null object "
                            "package return super this throw true try typealias val var when while by catch "
                            "companion constructor data enum finally import init internal lateinit open "
                            "override private protected public sealed suspend");

    TSyntaxRules& pascal = rules[mlPascal];
    pascal.Keywords = Words("and array as asm begin case class const constructor destructor div do downto "
                            "else end except exit false file finalization finally for function goto if "
                            "implementation in inherited initialization interface is label mod nil not "
                            "object of on or out packed private procedure program property protected public "
                            "published raise record repeat resourcestring set shl shr string then threadvar "
                            "to true try type unit until uses var while with xor");
    pascal.CaseSensitive = false;
    pascal.LineComments = {QStringLiteral("//")};
    pascal.Blocks = {{QStringLiteral("{"), QStringLiteral("}"), TSyntaxKind::Comment},
                     {QStringLiteral("(*"), QStringLiteral("*)"), TSyntaxKind::Comment}};
    pascal.Quotes = QStringLiteral("'");
    pascal.Escapes = false; // '' is a quote inside a string: two strings side by side colour the same
    pascal.Patterns = {{Pattern(R"(#\$?[0-9A-Fa-f]+|\$[0-9A-Fa-f]+)"), TSyntaxKind::Number}};

    TSyntaxRules& python = rules[mlPython];
    python.Keywords = Words("False None True and as assert async await break class continue def del elif "
                            "else except finally for from global if import in is lambda nonlocal not or pass "
                            "raise return try while with yield");
    python.LineComments = {QStringLiteral("#")};
    python.Blocks = {{QStringLiteral("\"\"\""), QStringLiteral("\"\"\""), TSyntaxKind::String},
                     {QStringLiteral("'''"), QStringLiteral("'''"), TSyntaxKind::String}};
    python.Quotes = QStringLiteral("\"'");
    python.Patterns = {{Pattern(R"(@\w+)"), TSyntaxKind::Markup}};

    TSyntaxRules& sql = rules[mlSQL];
    sql.Keywords = Words("add all alter and as asc begin between by case commit create delete desc distinct "
                         "drop else end exists from group having in index inner insert into is join key left "
                         "like limit not null on or order outer primary right rollback select set table then "
                         "top union unique update values view when where");
    sql.CaseSensitive = false;
    sql.LineComments = {QStringLiteral("--")};
    sql.Blocks = kCBlocks;
    sql.Quotes = QStringLiteral("'\"");
    sql.Escapes = false;

    rules[mlSwift] = CLike("as associatedtype break case catch class continue default defer do else enum "
                           "extension fallthrough false fileprivate for func guard if import in init inout "
                           "internal is let nil open operator private protocol public repeat rethrows return "
                           "self static struct subscript super switch throw throws true try typealias var "
                           "where while");
    return rules;
}

bool IsWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool IsWordPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The length of a number at i (digits, a fraction, an exponent, 0x...).
int NumberLength(const QString& line, int i) {
    const int n = int(line.size());
    int j = i;
    if (line[j] == u'0' && j + 1 < n && (line[j + 1] == u'x' || line[j + 1] == u'X')) {
        j += 2;
        while (j < n && (line[j].isDigit() || QStringLiteral("abcdefABCDEF").contains(line[j]))) ++j;
        return j - i;
    }
    while (j < n && line[j].isDigit()) ++j;
    if (j + 1 < n && line[j] == u'.' && line[j + 1].isDigit()) {
        ++j;
        while (j < n && line[j].isDigit()) ++j;
    }
    if (j + 1 < n && (line[j] == u'e' || line[j] == u'E') &&
        (line[j + 1].isDigit() ||
         ((line[j + 1] == u'+' || line[j + 1] == u'-') && j + 2 < n && line[j + 2].isDigit()))) {
        j += 2;
        while (j < n && line[j].isDigit()) ++j;
    }
    return j - i;
}

} // namespace

const TSyntaxRules& SyntaxRules(TUxMemoLanguage language) {
    static const std::array<TSyntaxRules, mlXml + 1> rules = MakeRules();
    return rules[language <= mlXml ? language : mlPlainText];
}

std::vector<TSyntaxSpan> ScanSyntax(const TSyntaxRules& rules, const QString& line, int& state) {
    std::vector<TSyntaxSpan> spans;
    const int n = int(line.size());
    int i = 0;
    // Where the open block closes; the line ends it or it goes on.
    auto closeBlock = [&](int from, const TSyntaxBlock& block) {
        const int end = int(line.indexOf(block.Close, from));
        if (end < 0) return n;
        state = 0;
        return end + int(block.Close.size());
    };
    if (state > 0 && state <= int(rules.Blocks.size())) {
        const TSyntaxBlock& block = rules.Blocks[std::size_t(state - 1)];
        const int end = closeBlock(0, block);
        spans.push_back({0, end, block.Kind});
        i = end;
    } else {
        state = 0;
    }
    const Qt::CaseSensitivity cs = rules.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    bool firstWord = true;
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        bool matched = false;
        for (std::size_t b = 0; b < rules.Blocks.size() && !matched; ++b) {
            const TSyntaxBlock& block = rules.Blocks[b];
            if (!QStringView(line).mid(i).startsWith(block.Open)) continue;
            state = int(b) + 1;
            const int end = closeBlock(i + int(block.Open.size()), block);
            spans.push_back({i, end - i, block.Kind});
            i = end;
            matched = true;
        }
        if (matched) continue;
        for (const QString& mark : rules.LineComments) {
            if (rules.LineCommentFirstOnly && !firstWord) break;
            if (!QStringView(line).mid(i).startsWith(mark, cs)) continue;
            // A word-like mark (REM) must stand alone.
            const int after = i + int(mark.size());
            if (IsWordPart(mark.back()) && after < n && IsWordPart(line[after])) continue;
            spans.push_back({i, n - i, TSyntaxKind::Comment});
            return spans;
        }
        firstWord = false;
        for (const TSyntaxPattern& pattern : rules.Patterns) {
            const QRegularExpressionMatch m = pattern.Expression.match(
                line, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch() || m.capturedLength() == 0) continue;
            spans.push_back({i, int(m.capturedLength()), pattern.Kind});
            i += int(m.capturedLength());
            matched = true;
            break;
        }
        if (matched) continue;
        if (rules.Quotes.contains(c)) {
            int j = i + 1;
            while (j < n && line[j] != c) j += rules.Escapes && line[j] == u'\\' ? 2 : 1;
            j = std::min(n, j + 1);
            spans.push_back({i, j - i, TSyntaxKind::String});
            i = j;
            continue;
        }
        if (rules.Numbers && c.isDigit()) {
            const int len = NumberLength(line, i);
            spans.push_back({i, len, TSyntaxKind::Number});
            i += len;
            continue;
        }
        if (IsWordStart(c)) {
            int j = i + 1;
            while (j < n && IsWordPart(line[j])) ++j;
            const QString word = line.mid(i, j - i);
            if (rules.Keywords.contains(rules.CaseSensitive ? word : word.toLower()))
                spans.push_back({i, j - i, TSyntaxKind::Keyword});
            i = j;
            continue;
        }
        ++i;
    }
    return spans;
}

} // namespace kv
