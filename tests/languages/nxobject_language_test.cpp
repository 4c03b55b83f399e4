// The NXObject language: the Base Language's compiler on a brace-syntax
// grammar. Pairs of units, one in each language, must compile to the same
// instructions; the table of texts the grammar refuses and accepts shows
// where the syntax differs.

#include "base_language_support.h"
#include "languages/base/nxo_pascal_grammar.h"
#include "languages/nxo/nxo_grammar.h"
#include "languages/nxo/nxo_script.h"
#include "languages/product_scripter.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::Listing;

namespace {

class TNXObjectScripter : public TsxCustomScripter {
public:
    TNXObjectScripter() : TsxCustomScripter(nullptr, TScripterSetup{&TsxNXOScript::Create, true, true}) {}
};

// The instruction list, or the compile error.
template <class Scripter> QString CompileOutcome(const QString& source) {
    Scripter s;
    s.CurrentScript()->SetSourceText(source);
    try {
        s.Compile();
    } catch (const Exception& e) {
        return e.Message();
    }
    return Listing(s.CurrentScript());
}

TEST(NXObjectLanguage, GrammarHasTheBaseLanguagesRules) {
    const QString grammar = QString::fromUtf16(kNXObjectGrammar);
    const QStringList lines = grammar.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), kNXObjectRuleCount + 1); // CR LF after the last rule too
    EXPECT_TRUE(lines.back().isEmpty());
    const QStringList base = QString::fromUtf16(kNXOPascalGrammar).split(QStringLiteral("\r\n"));
    QList<int> differing;
    for (int i = 0; i < kNXObjectRuleCount; ++i) {
        // Same rule names in the same order.
        EXPECT_EQ(lines[i].section(u'>', 0, 0), base[i].section(u'>', 0, 0)) << i;
        if (lines[i] != base[i]) differing << i;
    }
    EXPECT_EQ(differing, (QList<int>{2, 11, 24, 35, 37, 38, 39, 41, 45, 46, 48, 49, 59, 64}));
}

TEST(NXObjectLanguage, PairsCompileToTheSameInstructions) {
    struct Pair {
        const char* Base;
        const char* NXObject;
    } pairs[] = {
        {"var a, b;\r\nbegin\r\n  a := 1;\r\n  b := a + 2 * 3;\r\n  Result := b\r\nend.",
         "var a, b;\r\n{\r\n  a = 1;\r\n  b = a + 2 * 3;\r\n  Result = b\r\n}"},
        {"var a;\r\nbegin a := 1; if (a = 1) and (a <> 2) or not (a >= 3) then a := 2 else a := 3 end.",
         "var a;\r\n{ a = 1; if ((a == 1) && (a <> 2) || not (a >= 3)) a = 2 else a = 3 }"},
        {"var i, s;\r\nbegin s := 0; for i := 1 to 10 do s := s + i; for i := 10 downto 1 do s := s - i end.",
         "var i, s;\r\n{ s = 0; for (i = 1 to 10) s = s + i; for (i = 10 downto 1) s = s - i }"},
        {"var i, s;\r\nbegin for i := 0 to 9 step 3 do begin s := i end end.",
         "var i, s;\r\n{ for i = 0 to 9 step 3 { s = i } }"},
        {"var i;\r\nbegin i := 0; while i < 5 do i := i + 1; repeat i := i - 1 until i = 0 end.",
         "var i;\r\n{ i = 0; while (i < 5) i = i + 1; repeat i = i - 1 until i == 0 }"},
        {"var x, r;\r\nbegin x := 2; case x of 1: r := 10; 2, 3: r := 20 else r := 0 end end.",
         "var x, r;\r\n{ x = 2; case x of { 1: r = 10; 2, 3: r = 20 else r = 0 } }"},
        {"var r;\r\nbegin try r := 1 div 0 except r := 2 end; try r := 3 finally r := 4 end end.",
         "var r;\r\n{ try r = 1 div 0 except r = 2 }; try r = 3 finally r = 4 } }"},
        {"procedure P(var a; b); begin a := b end;\r\n"
         "function F(x: Integer): Integer; begin Result := x * x end;\r\n"
         "var v;\r\nbegin P(v, F(3)); Result := v end.",
         "void P(var a; b) { a = b }\r\n"
         "function F(x: Integer): Integer { Result = x * x }\r\n"
         "var v;\r\n{ P(v, F(3)); Result = v }"},
        {"const K = 5;\r\nvar s: string;\r\nbegin s := 'it''s' + #13#$0A + 'x'; Result := [K, $FF, 1.5e2, "
         "-K] end.",
         "const K = 5;\r\nvar s: string;\r\n{ s = 'it''s' + #13#$0A + 'x'; Result = [K, $FF, 1.5e2, -K] }"},
        {"var a;\r\nbegin a := 7 div 2 mod 3 xor 1 shl 2 shr 1; a := 2 ^ 3 end.",
         "var a;\r\n{ a = 7 div 2 mod 3 xor 1 shl 2 shr 1; a = 2 ^ 3 }"},
    };
    for (const Pair& p : pairs) {
        const QString base = CompileOutcome<kv::test::TBaseScripter>(QString::fromUtf8(p.Base));
        const QString nxo = CompileOutcome<TNXObjectScripter>(QString::fromUtf8(p.NXObject));
        EXPECT_FALSE(base.contains(QStringLiteral("error"))) << p.Base << "\n" << base.toStdString();
        EXPECT_EQ(nxo, base) << p.NXObject;
    }
}

TEST(NXObjectLanguage, WhatTheGrammarRefusesAndAccepts) {
    struct Row {
        const char* Source;
        bool Compiles;
    } rows[] = {
        // Base Language keywords are names here; "then" and "do" stay reserved.
        {"var begin, end;\r\n{ begin = 1; end = begin + 1; Result = end }", true},
        {"void procedure { }\r\nvoid or { }\r\n{ procedure; or }", true},
        {"var then;\r\n{ then = 1 }", false},
        {"VoId P { }\r\n{ P }", true},
        // "=" compares nothing; "==" does.
        {"var a;\r\n{ a = 1 = 1 }", false},
        {"var a;\r\n{ a = 1 == 1 }", true},
        // "{" needs a word end after it.
        {"var a;\r\n{a = 1 }", false},
        {"var a;\r\n{\ta = 1 }", true},
        // Two parenthesised operands need a pair around the whole condition.
        {"var a;\r\n{ a = 1; if (a == 1) && (a == 1) a = 2 }", false},
        {"var a;\r\n{ a = 1; if ((a == 1) && (a == 1)) a = 2 }", true},
        {"var a;\r\n{ a = 1; if a == 1 a = 2 }", true},
        // for: "to" with or without parentheses, "downto" only with them.
        {"var i;\r\n{ for i = 1 to 2 i = i }", true},
        {"var i;\r\n{ for i = 2 downto 1 i = i }", false},
        // while needs its parentheses.
        {"var i;\r\n{ while i < 2 i = i + 1 }", false},
        // The main block ends the text; a try closes with "}".
        {"var a;\r\n{ a = 1 }.", false},
        {"var a;\r\n{ try a = 1 finally a = 2 end }", false},
        // ";" after a block that stands alone is refused, after a statement's
        // closing brace accepted.
        {"var a;\r\n{ { a = 1 }; }", false},
        {"var a;\r\n{ if (a == 1) { a = 2 }; a = 3 }", true},
        {"var a;\r\n{ try a = 1 except a = 2 }; a = 3 }", true},
        // Comments in their three forms; braces are program text.
        {"var a; (* x { *) /* y } */ // z {\r\n{ a = 1 }", true},
        {"var a;\r\n{ a = 1 { a = 2 } }", true},
        {"var a;\r\n{ a = 1 { a = } }", false},
    };
    for (const Row& r : rows) {
        const QString outcome = CompileOutcome<TNXObjectScripter>(QString::fromUtf8(r.Source));
        const bool compiled = !outcome.contains(QStringLiteral("Source position"));
        EXPECT_EQ(compiled, r.Compiles) << r.Source << "\n" << outcome.toStdString();
    }
}

TEST(NXObjectLanguage, RunsAndReportsAsNXObject) {
    TNXObjectScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("function Sq(x: Integer): Integer { Result = x * x; }\r\n"
                                                    "void Acc(var total; v) { total = total + v }\r\n"
                                                    "var i, total;\r\n"
                                                    "{\r\n"
                                                    "  total = 0;\r\n"
                                                    "  for (i = 1 to 10) Acc(total, Sq(i));\r\n"
                                                    "  if (total == 385) { total = 1; } else total = -1;\r\n"
                                                    "  Result = total;\r\n"
                                                    "}"));
    EXPECT_EQ(s.Execute().AsInt64(), 1);
    // The directive handler is the Base Language's.
    s.CurrentScript()->SetSourceText(QStringLiteral("(*{$CLASS TThing}*)\r\n{ }"));
    s.Compile();
    EXPECT_EQ(s.CurrentScript()->ScriptInfo()->ScriptClassName, QStringLiteral("TThing"));
    // A watch is evaluated by a unit the NXObject grammar accepts.
    auto* unit = static_cast<TsxNXOScript*>(s.CurrentScript());
    s.CurrentScript()->SetSourceText(unit->WatchScriptText(QStringLiteral("_w_"), QStringLiteral("2 * 21")));
    EXPECT_NO_THROW(s.Compile());
    EXPECT_TRUE(s.Execute().IsNull()); // the watch's value is in its variable, not in Result
}

TEST(NXObjectLanguage, ProductScripterMakesAndMixesUnits) {
    NXOScripter s(nullptr, slNXObject);
    ASSERT_NE(dynamic_cast<TsxNXOScript*>(s.CurrentScript()), nullptr);
    TsxScript* base = s.AddScript(slPascal);
    base->SetUnitName(QStringLiteral("BaseLib"));
    base->SetSourceText(QStringLiteral(
        "var Shared;\r\nfunction Twice(x): Integer;\r\nbegin\r\n  Result := x * 2\r\nend;\r\n"));
    TsxScript* main = s.CurrentScript();
    main->SetSourceText(QStringLiteral("uses BaseLib;\r\n{ Shared = 4; Result = Twice(Shared) + 1 }"));
    EXPECT_EQ(s.Execute().AsInt64(), 9);
}

} // namespace
