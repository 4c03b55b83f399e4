/*
 * Turns shader text of the dialect into GLSL 3.30 and a table of its uniforms and children. The
 * text is cut into tokens, whitespace included, and one pass copies them to the output, renaming
 * types and main and replacing child declarations and reads with generated kvrt_ code. A prelude
 * and an epilogue then wrap the body. The pass follows brackets and top-level declarations but not
 * expressions, so other mistakes are left to the GLSL compiler. The first error ends the work and
 * is reported with its line.
 */
#include "platform/packs/runtime_shader_translator.h"

#include <QHash>
#include <QRegularExpression>

namespace kv {

namespace {

// One piece of the source. Space tokens are kept because the output is the tokens joined again.
// Punct is a single character, so an operator such as += arrives as two tokens.
struct TSkToken {
    enum TKind : std::uint8_t { Space, Ident, Number, Punct } Kind;
    QString Text;
    int Line;
};

bool IsSkIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool IsSkIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Comments become the line breaks they held, so lines keep their numbers.
bool TokenizeSkSource(const QString& s, std::vector<TSkToken>& tokens, QString& error) {
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto breaksIn = [](QStringView text) {
        QString kept = QStringLiteral(" ");
        for (QChar c : text)
            if (c == u'\n') kept += u'\n';
        return kept;
    };
    while (i < n) {
        const QChar c = s[i];
        const int startLine = line;
        qsizetype j = i;
        if (c == u'/' && i + 1 < n && s[i + 1] == u'/') {
            while (j < n && s[j] != u'\n') ++j;
            tokens.push_back({TSkToken::Space, QStringLiteral(" "), startLine});
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            j = s.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0) {
                error = QStringLiteral("line %1: the comment is never closed").arg(startLine);
                return false;
            }
            j += 2;
            const QString kept = breaksIn(QStringView(s).mid(i, j - i));
            line += int(kept.count(u'\n'));
            tokens.push_back({TSkToken::Space, kept, startLine});
        } else if (c.isSpace()) {
            while (j < n && s[j].isSpace()) {
                if (s[j] == u'\n') ++line;
                ++j;
            }
            tokens.push_back({TSkToken::Space, s.mid(i, j - i), startLine});
        } else if (IsSkIdentStart(c)) {
            while (j < n && IsSkIdentPart(s[j])) ++j;
            tokens.push_back({TSkToken::Ident, s.mid(i, j - i), startLine});
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (j < n) {
                const QChar d = s[j];
                // A sign belongs to the number only straight after an e: 1e-3 is one token, while
                // 1-3 is three. Hexadecimal is exempt, because in 0xe+1 the e is a digit and the
                // plus an operator.
                const bool exponentSign = (d == u'+' || d == u'-') && j > i && (s[j - 1] == u'e' || s[j - 1] == u'E') &&
                                          !s.mid(i, 2).startsWith(QStringLiteral("0x"), Qt::CaseInsensitive);
                if (!(d.isLetterOrNumber() || d == u'.' || exponentSign)) break;
                ++j;
            }
            tokens.push_back({TSkToken::Number, s.mid(i, j - i), startLine});
        } else if (c == u'#') {
            error = QStringLiteral("line %1: preprocessor directives are not supported").arg(startLine);
            return false;
        } else {
            j = i + 1;
            tokens.push_back({TSkToken::Punct, QString(c), startLine});
        }
        i = j;
    }
    return true;
}

// The dialect's type names that GLSL spells otherwise.
const QHash<QString, QString>& SkGlslTypeNames() {
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> m;
        m.insert(QStringLiteral("half"), QStringLiteral("float"));
        for (int n = 2; n <= 4; ++n) {
            const QString d = QString::number(n);
            m.insert(QStringLiteral("half") + d, QStringLiteral("vec") + d);
            m.insert(QStringLiteral("float") + d, QStringLiteral("vec") + d);
            m.insert(QStringLiteral("int") + d, QStringLiteral("ivec") + d);
            m.insert(QStringLiteral("bool") + d, QStringLiteral("bvec") + d);
            for (int r = 2; r <= 4; ++r) {
                const QString shape = d + u'x' + QString::number(r);
                // Both spellings count columns first, so half2x3 becomes mat2x3. Square shapes
                // take the short name: float3x3 becomes mat3.
                const QString mat = QStringLiteral("mat") + (n == r ? d : shape);
                m.insert(QStringLiteral("half") + shape, mat);
                m.insert(QStringLiteral("float") + shape, mat);
            }
        }
        return m;
    }();
    return names;
}

// Kind, components and matrix columns of a uniform's type (in either
// spelling); false for types a uniform cannot have.
bool SkUniformShape(const QString& type, TSkUniformInfo& info) {
    static const QRegularExpression shape(
        QStringLiteral("^(half|float|int|vec|ivec|mat)([2-4])?(?:x([2-4]))?$"));
    const auto m = shape.match(type);
    if (!m.hasMatch()) return false;
    const QString base = m.captured(1);
    const int n = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    const int r = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const bool isMat = base == u"mat" || r > 0;
    // The pattern also lets through a bare vec and shapes such as int2x2, which name no type;
    // these two tests refuse them before info is touched.
    if ((base == u"vec" || base == u"ivec" || base == u"mat") && m.captured(2).isEmpty()) return false;
    if (r > 0 && base != u"half" && base != u"float" && base != u"mat") return false;
    info.Kind = base == u"int" || base == u"ivec" ? TSkUniformKind::Int : TSkUniformKind::Float;
    if (isMat) {
        // Without a second number the matrix is square: mat3 has 3 columns and 9 components, while
        // float2x3 has 2 columns of 3 rows, so 6.
        const int rows = r > 0 ? r : n;
        info.MatrixColumns = n;
        info.Components = n * rows;
    } else {
        info.MatrixColumns = 0;
        info.Components = n;
    }
    return true;
}

// Expands one child into a sampler, a flag and a reading function, all on one line so that the
// expansion adds no line breaks. The point is floored to a texel and clamped: in a texture 4 wide,
// x = 5.5 gives 5 and then 3, and x = -0.5 gives -1 and then 0. With the flag false the sampler is
// not read.
QString SkChildDeclaration(const QString& name) {
    return QStringLiteral("uniform sampler2D %1; uniform bool kvrt_bound_%1; "
                          "vec4 kvrt_eval_%1(vec2 p) { if (!kvrt_bound_%1) return vec4(0.0); "
                          "ivec2 s = textureSize(%1, 0); "
                          "return texelFetch(%1, clamp(ivec2(floor(p)), ivec2(0), s - ivec2(1)), 0); }")
        .arg(name);
}

constexpr const char* kSkPrelude =
    "#version 330 core\n"
    "float saturate(float v) { return clamp(v, 0.0, 1.0); }\n"
    "vec2 saturate(vec2 v) { return clamp(v, 0.0, 1.0); }\n"
    "vec3 saturate(vec3 v) { return clamp(v, 0.0, 1.0); }\n"
    "vec4 saturate(vec4 v) { return clamp(v, 0.0, 1.0); }\n"
    "vec4 unpremul(vec4 c) { return vec4(c.rgb / max(c.a, 0.0001), c.a); }\n"
    "uniform vec2 kvrt_origin;\n"
    "#line 1\n";

// gl_FragCoord lies at pixel centres, so with an origin of (10, 20) the first pixel calls
// kvrt_main with (10.5, 20.5).
constexpr const char* kSkEpilogue =
    "\nout vec4 kvrt_color;\n"
    "void main() { kvrt_color = vec4(kvrt_main(gl_FragCoord.xy + kvrt_origin)); }\n";

// Rewrites one token list in a single pass. Names and bracket counts build up in its fields, so
// one object serves one Run.
class TSkTranslator {
public:
    explicit TSkTranslator(std::vector<TSkToken> tokens) : FTokens(std::move(tokens)) {}

    // Children are known only from their declaration onwards, so a child must be declared before
    // the code that reads it.
    bool Run(TSkShaderTranslation& out) {
        QString body;
        for (std::size_t i = 0; i < FTokens.size(); ++i) {
            const TSkToken& t = FTokens[i];
            if (t.Kind == TSkToken::Punct) {
                if (!Brace(t)) return Fail(out);
                body += t.Text;
                continue;
            }
            if (t.Kind != TSkToken::Ident) {
                body += t.Text;
                continue;
            }
            // The generated code uses names with both prefixes, so a source name such as kvrt_main
            // would clash with it.
            if (t.Text.startsWith(QStringLiteral("kvrt_")) || t.Text.startsWith(QStringLiteral("gl_")))
                return Fail(out, t.Line, QStringLiteral("'%1' is a reserved name").arg(t.Text));
            // Inside parentheses "in" is a parameter qualifier, as in f(in float x), and passes;
            // at the top level it would declare a shader input.
            if (t.Text == u"layout" || (t.Text == u"in" && FDepth == 0 && FParens == 0))
                return Fail(out, t.Line, QStringLiteral("'%1' qualifiers are not supported").arg(t.Text));
            if (t.Text == u"uniform" && FDepth == 0) {
                std::size_t end = i;
                QString replaced;
                if (!Uniform(i, end, replaced, out)) return false;
                // Ordinary uniforms leave replaced empty: they are already in the table, and the
                // loop goes on to copy the declaration token by token, with its types mapped.
                if (!replaced.isEmpty()) {
                    body += replaced;
                    // The declaration's own line breaks stay.
                    for (std::size_t k = i; k <= end; ++k)
                        if (FTokens[k].Kind == TSkToken::Space) body += QString(FTokens[k].Text.count(u'\n'), u'\n');
                    i = end;
                    continue;
                }
                body += t.Text;
                continue;
            }
            // From its declaration on, a child's name is accepted only in its own eval call or in
            // sample() below; even a local variable of that name is refused.
            if (FChildren.contains(t.Text)) {
                // X.eval(
                const std::size_t dot = Next(i), eval = Next(dot), open = Next(eval);
                if (Is(dot, u".") && IsIdent(eval, u"eval") && Is(open, u"(")) {
                    body += QStringLiteral("kvrt_eval_") + t.Text + u'(';
                    // The jump to open skips the bracket's normal turn in the loop, so it is
                    // counted here; otherwise its closing bracket would be reported as unexpected.
                    if (!Brace(FTokens[open])) return Fail(out);
                    i = open;
                    continue;
                }
                return Fail(out, t.Line,
                            QStringLiteral("the child shader '%1' is read only with %1.eval(coords)").arg(t.Text));
            }
            // sample(child, p) becomes kvrt_eval_child(p), dropping the child and the comma. When
            // the first argument is no child, sample falls through as an ordinary name.
            if (t.Text == u"sample") {
                const std::size_t open = Next(i), child = Next(open), comma = Next(child);
                if (Is(open, u"(") && child < FTokens.size() && FChildren.contains(FTokens[child].Text)) {
                    if (!Is(comma, u","))
                        return Fail(out, t.Line, QStringLiteral("sample() needs the coordinates to read at"));
                    body += QStringLiteral("kvrt_eval_") + FTokens[child].Text + u'(';
                    if (!Brace(FTokens[open])) return Fail(out);
                    i = comma;
                    continue;
                }
            }
            // The return type is already in body by now and the parameters follow as ordinary
            // tokens, so only the name changes. The epilogue supplies the GLSL main that calls it.
            if (t.Text == u"main" && FDepth == 0 && FParens == 0) {
                if (!Main(i, out)) return false;
                body += QStringLiteral("kvrt_main");
                continue;
            }
            const auto mapped = SkGlslTypeNames().constFind(t.Text);
            body += mapped != SkGlslTypeNames().constEnd() ? *mapped : t.Text;
        }
        // With several brackets open, the one opened last is reported.
        if (!FOpen.empty())
            return Fail(out, FOpen.back(), QStringLiteral("'%1' is never closed").arg(FOpenChars.back()));
        if (!FHasMain) return Fail(out, 1, QStringLiteral("there is no 'half4 main(float2 coords)'"));
        out.Ok = true;
        out.Glsl = QString::fromLatin1(kSkPrelude) + body + QString::fromLatin1(kSkEpilogue);
        return true;
    }

private:
    // Called without a line, it passes on the FError that Brace has set. The tables are emptied so
    // that a failed translation shows no half-filled lists.
    bool Fail(TSkShaderTranslation& out, int line = 0, const QString& message = {}) {
        if (line > 0) FError = QStringLiteral("line %1: %2").arg(line).arg(message);
        out.Ok = false;
        out.Error = FError;
        out.Uniforms.clear();
        out.Children.clear();
        return false;
    }

    // Index of the next token that is not space. Past the end it gives the token count or more,
    // for which Is and IsIdent return false, so calls can be chained without checks.
    std::size_t Next(std::size_t i) const {
        do ++i;
        while (i < FTokens.size() && FTokens[i].Kind == TSkToken::Space);
        return i;
    }
    std::size_t Previous(std::size_t i) const {
        while (i > 0) {
            --i;
            if (FTokens[i].Kind != TSkToken::Space) return i;
        }
        return FTokens.size();
    }
    bool Is(std::size_t i, QStringView text) const {
        return i < FTokens.size() && FTokens[i].Kind == TSkToken::Punct && FTokens[i].Text == text;
    }
    bool IsIdent(std::size_t i, QStringView text = {}) const {
        return i < FTokens.size() && FTokens[i].Kind == TSkToken::Ident && (text.isEmpty() || FTokens[i].Text == text);
    }
    int LineAt(std::size_t i) const {
        return i < FTokens.size() ? FTokens[i].Line : (FTokens.empty() ? 1 : FTokens.back().Line);
    }

    // Keeps the two stacks and the two counters in step. Round and square brackets share FParens,
    // while braces use FDepth. A closing bracket must match the last one opened: ([)] fails at the
    // closing round one. Other punctuation changes nothing.
    bool Brace(const TSkToken& t) {
        const QChar c = t.Text[0];
        if (c == u'{' || c == u'(' || c == u'[') {
            FOpen.push_back(t.Line);
            FOpenChars.push_back(c);
            (c == u'{' ? FDepth : FParens)++;
        } else if (c == u'}' || c == u')' || c == u']') {
            const QChar want = c == u'}' ? u'{' : c == u')' ? u'(' : u'[';
            if (FOpenChars.empty() || FOpenChars.back() != want) {
                FError = QStringLiteral("line %1: unexpected '%2'").arg(t.Line).arg(c);
                return false;
            }
            FOpen.pop_back();
            FOpenChars.pop_back();
            (c == u'}' ? FDepth : FParens)--;
        }
        return true;
    }

    // A top-level "uniform" declaration starting at i: the uniforms go to
    // the table; a child's declaration is replaced (replaced, through end).
    bool Uniform(std::size_t i, std::size_t& end, QString& replaced, TSkShaderTranslation& out) {
        const std::size_t type = Next(i);
        if (!IsIdent(type)) return Fail(out, LineAt(type), QStringLiteral("a type must follow 'uniform'"));
        const QString typeName = FTokens[type].Text;
        if (typeName == u"shader") {
            std::size_t at = type;
            QString text;
            for (;;) {
                const std::size_t name = Next(at);
                if (!IsIdent(name)) return Fail(out, LineAt(name), QStringLiteral("a child shader needs a name"));
                const QString child = FTokens[name].Text;
                // Children and uniforms share one set of names, as both end up as GLSL globals.
                if (FChildren.contains(child) || FUniformNames.contains(child))
                    return Fail(out, LineAt(name), QStringLiteral("'%1' is declared twice").arg(child));
                FChildren.append(child);
                out.Children.append(child);
                text += SkChildDeclaration(child);
                at = Next(name);
                if (Is(at, u";")) break;
                if (!Is(at, u","))
                    return Fail(out, LineAt(at), QStringLiteral("';' expected after the child '%1'").arg(child));
            }
            end = at;
            replaced = text;
            return true;
        }
        TSkUniformInfo shape;
        if (!SkUniformShape(typeName, shape))
            return Fail(out, LineAt(type), QStringLiteral("a uniform cannot be of type '%1'").arg(typeName));
        std::size_t at = type;
        for (;;) {
            const std::size_t name = Next(at);
            if (!IsIdent(name)) return Fail(out, LineAt(name), QStringLiteral("a uniform needs a name"));
            // Each name in a list starts from the plain shape, so in "uniform float gain[4],
            // bias;" the length stays with gain.
            TSkUniformInfo info = shape;
            info.Name = FTokens[name].Text;
            info.TypeName = typeName;
            if (FChildren.contains(info.Name) || FUniformNames.contains(info.Name))
                return Fail(out, LineAt(name), QStringLiteral("'%1' is declared twice").arg(info.Name));
            at = Next(name);
            if (Is(at, u"[")) {
                const std::size_t count = Next(at), close = Next(count);
                bool ok = false;
                // Only a plain decimal literal passes; a constant's name or a number too large for
                // int leaves ok false.
                const int n = count < FTokens.size() ? FTokens[count].Text.toInt(&ok) : 0;
                if (!ok || n <= 0 || !Is(close, u"]"))
                    return Fail(out, LineAt(count),
                                QStringLiteral("the array '%1' needs a positive length").arg(info.Name));
                info.ArrayCount = n;
                at = Next(close);
            }
            FUniformNames.append(info.Name);
            out.Uniforms.push_back(info);
            if (Is(at, u";")) break;
            if (!Is(at, u","))
                return Fail(out, LineAt(at), QStringLiteral("';' expected after the uniform '%1'").arg(info.Name));
        }
        end = at;
        return true;
    }

    // "half4 main(float2 coords)", or its prototype.
    bool Main(std::size_t i, TSkShaderTranslation& out) {
        static const QStringList results = {QStringLiteral("half4"), QStringLiteral("float4"), QStringLiteral("vec4")};
        static const QStringList coords = {QStringLiteral("float2"), QStringLiteral("half2"), QStringLiteral("vec2")};
        // Looks at the tokens around the name without consuming them. FTokens still holds the
        // source spelling, so the dialect's names are listed beside GLSL's. An unnamed parameter
        // or a qualifier such as const is refused.
        const std::size_t result = Previous(i);
        const std::size_t open = Next(i), type = Next(open), name = Next(type), close = Next(name);
        const bool ok = result < FTokens.size() && results.contains(FTokens[result].Text) && Is(open, u"(") &&
                        IsIdent(type) && coords.contains(FTokens[type].Text) && IsIdent(name) && Is(close, u")");
        if (!ok) return Fail(out, FTokens[i].Line, QStringLiteral("main must be 'half4 main(float2 coords)'"));
        // A prototype is not followed by a brace and does not count, so a text with only a
        // prototype fails at the end of Run.
        if (Is(Next(close), u"{")) FHasMain = true;
        return true;
    }

    std::vector<TSkToken> FTokens;
    QStringList FChildren;
    QStringList FUniformNames;
    std::vector<int> FOpen; // lines of the brackets still open
    std::vector<QChar> FOpenChars;
    int FDepth = 0;
    int FParens = 0;
    bool FHasMain = false;
    QString FError;
};

} // namespace

TSkShaderTranslation TranslateRuntimeShader(const QString& source) {
    TSkShaderTranslation out;
    std::vector<TSkToken> tokens;
    if (!TokenizeSkSource(source, tokens, out.Error)) return out;
    // The returned flag is not needed, since out carries both Ok and Error.
    TSkTranslator(std::move(tokens)).Run(out);
    return out;
}

QString ReadableShaderLog(const QString& log) {
    static const QRegularExpression position(QStringLiteral("(^|\\n)\\d+:(\\d+)\\(\\d+\\):\\s*"));
    QString readable = log.trimmed();
    readable.replace(position, QStringLiteral("\\1line \\2: "));
    return readable;
}

} // namespace kv
