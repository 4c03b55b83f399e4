// The Base Language grammar: its text, and what the parser accepts with it
// (keywords, reserved words, separators and the traps the notation sets).

#include "base_language_support.h"

#include "languages/base/nxo_pascal_grammar.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::CompileErrorOf;

namespace {

TEST(BaseLanguageGrammar, TextIsExactAndRulesKeepTheirNumbers) {
    // Handlers are attached by line number: one character less or one line
    // moved breaks the language.
    const QString text = QString::fromUtf16(kNXOPascalGrammar);
    EXPECT_EQ(text.size(), 3462);
    EXPECT_EQ(text.count(QLatin1String("\r\n")), 73);
    EXPECT_TRUE(text.endsWith(QLatin1String("\r\n")));
    EXPECT_EQ(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex(),
              QByteArray("473de6c68e6ddb5e773aa09b72af39ed944f1277807550bde0bc09dca977f695"));

    TsxNXOPascalScript unit;
    const TNoTerminals& rules = unit.Parser()->NoTerminals();
    ASSERT_EQ(rules.Count(), 73);
    const struct {
        int Rule;
        const char* Name;
    } named[] = {{0, "program"},     {23, "statement"}, {35, "assign"},      {43, "repeat"},
                 {48, "expression"}, {52, "id"},        {66, "case_branch"}, {72, "arraydecl"}};
    for (const auto& n : named) EXPECT_EQ(rules.Items(n.Rule)->IdS(), QLatin1String(n.Name)) << n.Rule;
    // Assignments and uses lists are scanned last to first.
    for (int i = 0; i < rules.Count(); ++i)
        EXPECT_EQ(rules.Items(i)->ReverseScanning(), i == 4 || i == 5 || i == 35) << i;
}

TEST(BaseLanguageGrammar, AcceptanceTable) {
    struct Row {
        const char* Source;
        const char* Error; // "" when the unit compiles
    } rows[] = {
        // Keywords in any letter case.
        {"BEGIN end", ""},
        {"Begin Result := 1 END.", ""},
        {"program Demo; begin end.", ""},
        // A unit of routines only; a unit of bare statements.
        {"procedure P; begin end;", ""},
        {"Result := 1; Result := Result + 1", ""},
        // "then" needs no separator, "if" (marked "~") does.
        {"begin if True thenResult := 5 end", ""},
        {"begin ifTrue then Result := 5 end", "Syntax error.\r\nSource position: 1,18"},
        // Semicolons are optional separators and may repeat; "; else" is taken.
        {"begin Result := 1;;; Result := 2 end", ""},
        {"begin if True then Result := 1; else Result := 2 end", ""},
        {"var x; begin x := 1 Result := x end", ""},
        // Blanks after opening brackets and around separators are accepted.
        {"function F(a, b); begin Result := a - b end;\r\nbegin Result := F( 5 , 2 ) end", ""},
        {"procedure P( a ; var b ); begin end;\r\nbegin end", ""},
        {"var a; begin a := [ 1 , 2 ]; Result := a[ 1 ] + ( a[0] ) end", ""},
        // Braces are program text, not comments.
        {"{$FORM TMain, Main.dfm}\r\nbegin end", "Syntax error.\r\nSource position: 1,1"},
        {"begin { Result := 1 } end", "Syntax error.\r\nSource position: 1,7"},
        // The three comment forms; a comment inside a keyword is skipped.
        {"begin (* a *) /* b */ Result := 1 // c\r\nend", ""},
        {"be(*x*)gin end", ""},
        // Right after a name a comment belongs to the text of the name's node.
        {"var x; begin x(*note*) := 1; Result := x end", ""},
        {"begin Result := 5(*five*) + $F(*fifteen*) + 1.5(*and a half*) end", ""},
        // Numbers: fraction and exponent, no bare point.
        {"begin Result := 1.5e-3 + 2E2 end", ""},
        {"begin Result := 1. end", "Syntax error.\r\nSource position: 1,19"},
        // A call statement takes "." with no blank around it; values do.
        {"var o; begin Result := o . x end", ""},
        {"var o; begin o . x end", "Syntax error.\r\nSource position: 1,20"},
        // A section of variables takes every name that follows it as one more
        // variable: the statement needs a block.
        {"var a; a := 1", "Syntax error.\r\nSource position: 1,11"},
        // An identifier that begins with "else" right after an if statement
        // is its else part: "elsewhere := 2" reads "else where := 2".
        {"var elsewhere; begin if False then Result := 1;\r\nelsewhere := 2 end",
         "Unknown identifier or variable is not declared: 'where'.\r\nSource position: 2,10"},
        // "repeat" needs no separator: inside a repeat loop, a statement that
        // begins with a name starting with "repeat" is read as a repeat loop
        // of its own that takes the "until", and the loop around it has
        // none left. In a block of its own the statement is an assignment.
        {"var repeatCount; begin repeat repeatCount := 1; Result := 2 until True end",
         "Syntax error.\r\nSource position: 1,74"},
        {"var repeatCount; begin repeat begin repeatCount := 1 end until True end", ""},
        {"var repeatCount; begin repeatCount := 1; repeatCount := repeatCount + 1 end", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CompileErrorOf(QString::fromUtf8(r.Source)), QString::fromUtf8(r.Error))
            << r.Source << " gives "
            << CompileErrorOf(QString::fromUtf8(r.Source))
                   .replace(QLatin1String("\r\n"), QLatin1String(" / "))
                   .toStdString();
}

TEST(BaseLanguageGrammar, ReservedWordsAreRefusedAsNamesButNotAsMembers) {
    const char* reserved[] = {
        "begin",  "end",   "var",  "try",       "except",   "finally", "do", "if",   "then",  "while",  "for",
        "repeat", "until", "case", "with",      "not",      "and",     "or", "xor",  "div",   "mod",    "shl",
        "shr",    "is",    "as",   "procedure", "function", "program", "to", "step", "const", "forward"};
    for (const char* word : reserved) {
        const QString w = QString::fromLatin1(word);
        EXPECT_TRUE(CompileErrorOf(QStringLiteral("var %1; begin end").arg(w.toUpper()))
                        .startsWith(QLatin1String("Syntax error")))
            << word;
        EXPECT_TRUE(CompileErrorOf(QStringLiteral("var my%1; begin my%1 := 1 end").arg(w)).isEmpty()) << word;
    }
    for (const char* word :
         {"else", "of", "downto", "uses", "imports", "external", "name", "array", "True", "exit"})
        EXPECT_EQ(CompileErrorOf(QStringLiteral("var %1; begin end").arg(QLatin1String(word))), QString())
            << word;
    // After "." a member may be named like a reserved word.
    EXPECT_FALSE(CompileErrorOf(QStringLiteral("var o; begin Result := o.end end"))
                     .startsWith(QLatin1String("Syntax")));
}

} // namespace

namespace {

// What a compile leaves: the instruction list, or the error with its place.
QString CompileOutcome(const QString& source, bool memo) {
    kv::test::TBaseScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->Parser()->SetMatchMemo(memo);
    unit->SetSourceText(source);
    try {
        s.Compile();
    } catch (const Exception& e) {
        return e.Message();
    }
    return kv::test::Listing(unit) + QStringLiteral("\nclass ") + unit->ScriptInfo()->ScriptClassName;
}

} // namespace

TEST(BaseLanguageGrammar, MatchMemoLeavesTheCodeAndErrorsAsWithout) {
    // The matcher reuses what it remembered of statements, expressions and
    // repetitions; a compile must not be able to tell.
    QStringList sources;
    sources << QStringLiteral("var repeatCount, s;\r\n"
                              "function F(a, b): Integer; begin Result := a * b end;\r\n"
                              "begin\r\n"
                              "  repeatCount := 0; (* first *)\r\n"
                              "  repeatCount := repeatCount + F(1, 2); // second\r\n"
                              "  repeatCount := repeatCount + F(repeatCount, 3) (*{$CLASS TLater}*);\r\n"
                              "  for s := 1 to 3 do repeatCount := repeatCount + s;\r\n"
                              "  repeat repeatCount := repeatCount - 1 until repeatCount < 5;\r\n"
                              "  case repeatCount of 1, 2: s := 1; 3: s := 2 else s := 3 end;\r\n"
                              "  if repeatCount > 1 then s := 4 else if repeatCount > 0 then s := 5;\r\n"
                              "  Result := repeatCount\r\n"
                              "end.");
    // Without the memo these cost twice as much with every statement more.
    QString many = QStringLiteral("var repeatX;\r\nbegin\r\n");
    for (int i = 0; i < 9; ++i)
        many += QStringLiteral("  repeatX := repeatX + %1; /* %2 */\r\n")
                    .arg(i)
                    .arg(i % 3 ? "" : "{$CLASS TMany}");
    sources << many + QStringLiteral("end.");
    // Broken copies: a character taken out here and there.
    const QString text = sources[0];
    for (int k = 1; k < 30; ++k) {
        QString broken = text;
        broken.remove(int(std::int64_t(k) * 7919 % text.size()), 1);
        sources << broken;
    }
    for (const QString& source : sources)
        EXPECT_EQ(CompileOutcome(source, true), CompileOutcome(source, false)) << source.toStdString();
}
