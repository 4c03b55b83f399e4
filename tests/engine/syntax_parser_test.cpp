/*
 * Runs a grammar-driven parser on small grammars and short inputs, and compares outcome codes,
 * positions, node trees and error messages with exact values. Many tests build a TestParser, which
 * takes the grammar, and then call Parse, which loads a text and checks it; handlers, comment
 * pairs and limits are set between those two steps. Later tests bound the work of a parse, or run
 * one text with an optimisation on and off. For these, TraceParse flattens what a run leaves into
 * strings and ExpectSameParse compares two such records.
 */
#include "engine/syntax_parser.h"

#include "tests/fixtures/pascal_like_grammar.h"
#include "tests/support/case_names.h"

#include <gtest/gtest.h>

#include <functional>
#include <pthread.h>
#include <vector>

using namespace kv;

namespace {

// A parser with no comment pairs, the given grammar and the input as it stands.
struct TestParser {
    TsxSyntaxParser P;
    explicit TestParser(const QStringList& grammar) {
        P.Comments().Clear();
        P.SetGrammar(grammar);
    }
    // Each call replaces the input but keeps the grammar, handlers, comment pairs and target
    // position, so several texts can be run in a row on one parser.
    TParsingResults Parse(const QString& input) {
        P.LoadInput(input);
        return P.CheckLanguage();
    }
};

// Turns the message of an EParserError into a plain value. The marker text stands for "nothing was
// raised", so EXPECT_EQ with a message also fails when no error came, and EXPECT_NE with the
// marker accepts whatever message there is. Exceptions of other types are not caught here.
QString ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EParserError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EParserError>");
}

} // namespace

TEST(SyntaxParserGrammar, RulesByLineWithNamesFlagsAndNumberedReferences) {
    TsxSyntaxParser p;
    // Each line becomes one rule, and its number is its line number counted from 0. The blank
    // second line keeps number 1, which is why <item> is 2 and <Missing> has no number.
    p.SetGrammar({QStringLiteral("<Start>R: [<item>] \"<x>\" <Missing>"), QString(),
                  QStringLiteral("<item>xyz:<START><item>"), QStringLiteral("<item>:dup")});
    TNoTerminals& rules = p.NoTerminals();
    ASSERT_EQ(rules.Count(), 4);
    EXPECT_EQ(rules[0]->IdS(), QStringLiteral("Start"));
    EXPECT_TRUE(rules[0]->ReverseScanning());
    EXPECT_EQ(rules[0]->SyntaxText(), QStringLiteral(" [<item>] \"<x>\" <Missing>"));
    // Quoted text keeps its brackets; an unknown name becomes -1; names ignore case.
    EXPECT_EQ(rules[0]->Syntax(), QStringLiteral(" [<2>] \"<x>\" <-1>"));
    EXPECT_EQ(rules[1]->IdS(), QString());
    EXPECT_EQ(rules[1]->Syntax(), QString());
    // The letters between ">" and ":" are flags. "R" on the first rule turned reverse scanning on,
    // while "xyz" here leaves it off.
    EXPECT_FALSE(rules[2]->ReverseScanning());
    EXPECT_EQ(rules[2]->Syntax(), QStringLiteral("<0><2>"));
    // Two lines define "item", numbers 2 and 3. The lookup gives the first one, and so do the
    // references above, while the duplicate stays in the list under its own number.
    EXPECT_EQ(rules.IndexOfName(QStringLiteral("ITEM")), 2);
    EXPECT_EQ(rules.Items(3)->Index(), 3);
}

// One rule, one input: outcome, stop position and furthest position.
struct ElementCase {
    // Positions count from 1, and InputPos ends one past what was consumed. MaxInputPos stays 0
    // when a match succeeds with no inner attempt to record: "begin" on "BeGiN" gives 0, but
    // "[x]y" on "y" gives 1, the place where the optional x failed.
    const char* Syntax;
    const char* Input;
    TSyntaxResult Result;
    int InputPos;
    int MaxInputPos;
};

class SyntaxParserElements : public ::testing::TestWithParam<ElementCase> {};

// Cases are named after the rule and the input together: many rules are a
// single sign, shared by several inputs.
std::string NameElementCase(const ::testing::TestParamInfo<ElementCase>& info) {
    // GoogleTest wants parameter names that are unique and free of punctuation, so the raw rule
    // and input text cannot serve as a name directly.
    return kv::test::CaseName(std::string(info.param.Syntax) + ' ' + info.param.Input, info.index);
}

TEST_P(SyntaxParserElements, MatchesAsTheNotationSays) {
    const ElementCase& c = GetParam();
    TestParser t({QStringLiteral("<r>:") + QString::fromUtf8(c.Syntax)});
    // Defines the character set that "&3" stands for. It is set for all cases, though only the
    // "&3" rows use it, and it is case-sensitive: "y" matches and "Y" does not.
    t.P.SetCustomLexeme(3, QStringLiteral("xyz"));
    const TParsingResults r = t.Parse(QString::fromUtf8(c.Input));
    EXPECT_EQ(r.Result, c.Result) << c.Syntax << " / " << c.Input;
    EXPECT_EQ(r.InputPos, c.InputPos) << c.Syntax << " / " << c.Input;
    EXPECT_EQ(r.MaxInputPos, c.MaxInputPos) << c.Syntax << " / " << c.Input;
}

// Input left over after a full match gives srOverFlow, and input that ends while the rule still
// needs something gives srIncomplete. So "begins" stops at 6 with the "s" unread, and "beg" stops
// at 4, where "i" was still due. A character that cannot match gives srIncorrect at its own
// position, as "begix" does at 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SyntaxParserElements,
    ::testing::Values(
        // Literal characters ignore ASCII case.
        ElementCase{"begin", "BeGiN", srCorrect, 6, 0}, ElementCase{"begin", "begix", srIncorrect, 5, 5},
        ElementCase{"begin", "beg", srIncomplete, 4, 4}, ElementCase{"begin", "begins", srOverFlow, 6, 6},
        // Word end: a blank is consumed, "(" and ";" are left, a letter fails.
        ElementCase{"begin~", "begin x", srOverFlow, 7, 7}, ElementCase{"begin~", "begin(", srOverFlow, 6, 6},
        ElementCase{"begin~", "begin;", srOverFlow, 6, 6}, ElementCase{"begin~", "beginx", srIncorrect, 6, 6},
        ElementCase{"begin~", "begin", srIncomplete, 6, 6},
        ElementCase{"#", "7", srCorrect, 2, 0}, ElementCase{"#", "a", srIncorrect, 1, 1},
        ElementCase{"@", "_", srCorrect, 2, 0}, ElementCase{"@", "1", srIncorrect, 1, 1},
        ElementCase{"@", "\xC3\xA9", srIncorrect, 1, 1}, ElementCase{"%", "?", srCorrect, 2, 0},
        // String literal: doubled delimiters, open at the end, a wrong opening.
        ElementCase{"$", "'it''s'", srCorrect, 8, 0}, ElementCase{"$", "'a'b", srOverFlow, 4, 4},
        ElementCase{"$", "'open", srIncomplete, 6, 6}, ElementCase{"$", "x", srIncorrect, 1, 1},
        ElementCase{"&3", "y", srCorrect, 2, 0}, ElementCase{"&3", "Y", srIncorrect, 1, 1},
        // An accepted character without a handler fails.
        ElementCase{"&", "y", srIncorrect, 1, 1},
        // Blanks: zero or more; with "\" a line break among them; with "^" none.
        ElementCase{"a b", "a  \t b", srCorrect, 7, 0}, ElementCase{"a b", "ab", srCorrect, 3, 0},
        ElementCase{"a \\b", "a \r\n b", srCorrect, 7, 0}, ElementCase{"a \\b", "a  b", srIncorrect, 1, 1},
        ElementCase{"a ^b", "a \t b", srCorrect, 6, 0}, ElementCase{"a ^b", "a \r\nb", srIncorrect, 1, 1},
        ElementCase{"a ^b", "ab", srIncorrect, 1, 1}, ElementCase{"a \\b", "a", srIncomplete, 2, 2},
        // A trailing backslash is a literal, not a line-break blank.
        ElementCase{"a \\", "a \\", srCorrect, 4, 0},
        // Groups.
        ElementCase{"[x]y", "xy", srCorrect, 3, 2}, ElementCase{"[x]y", "y", srCorrect, 2, 1},
        ElementCase{"[x]y", "z", srIncorrect, 1, 1}, ElementCase{"(x)y", "xxxy", srCorrect, 5, 4},
        ElementCase{"(x)y", "y", srIncorrect, 1, 1}, ElementCase{"{a|b}", "b", srCorrect, 2, 1},
        ElementCase{"{a|b}", "c", srIncorrect, 1, 1}, ElementCase{"x{a|b}", "xc", srIncorrect, 2, 2},
        ElementCase{"x{a|b}", "x", srIncomplete, 2, 2}, ElementCase{"{ab|ac}", "ax", srIncorrect, 2, 2},
        ElementCase{"\"ab\"c", "ABc", srCorrect, 4, 3}, ElementCase{"\"\"x", "x", srCorrect, 2, 1},
        // An empty rule matches without consuming.
        ElementCase{"", "", srCorrect, 1, 0}, ElementCase{"", "x", srOverFlow, 1, 1}),
    NameElementCase);

TEST(SyntaxParserElementsMore, SuggestionsAndReportedFailureOfAlternatives) {
    TestParser t({QStringLiteral("<r>:x{a|b}")});
    TParsingResults r = t.Parse(QStringLiteral("x"));
    // Two different suggestions cancel each other.
    EXPECT_EQ(r.Result, srIncomplete);
    // After "x" the group could go on with "a" or with "b". As neither is certain, the suggestion
    // falls back to the null character.
    EXPECT_EQ(r.Suggestion, QChar());

    TestParser one({QStringLiteral("<r>:begin")});
    r = one.Parse(QStringLiteral("beg"));
    // Only one continuation exists here, so the next literal character after "beg" is offered.
    EXPECT_EQ(r.Suggestion, QLatin1Char('i'));

    // Alternatives failing at different places report the group's start.
    TestParser alt({QStringLiteral("<r>:q{abc|ax}")});
    // The group starts at 2. "abc" fails at 4, where "z" stands for "c", and "ax" fails at 3,
    // where "b" stands for "x". InputPos therefore falls back to 2, while MaxInputPos keeps the
    // furthest failure, 4. In the table, "{ab|ac}" on "ax" fails at 2 in both alternatives, and
    // that common place is reported.
    r = alt.Parse(QStringLiteral("qabz"));
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(r.InputPos, 2);
    EXPECT_EQ(r.MaxInputPos, 4);
}

TEST(SyntaxParserElementsMore, ManyAlternativesAndUnicodeLetters) {
    QString syntax = QStringLiteral("{");
    // Builds "{x0;|x1;|...|x39;|done}", 41 alternatives of which 40 begin with the same letter.
    // The last "|" of the loop is closed off by "done", so no empty alternative arises.
    for (int i = 0; i < 40; ++i) syntax += QStringLiteral("x%1;|").arg(i);
    syntax += QStringLiteral("done}");
    TestParser t({QStringLiteral("<r>:") + syntax});
    EXPECT_EQ(t.Parse(QStringLiteral("x39;")).Result, srCorrect);
    EXPECT_EQ(t.Parse(QStringLiteral("done")).Result, srCorrect);

    TestParser u({QStringLiteral("<r>:@")});
    // With this switch on, "@" takes the letter that the table above shows it refusing by default.
    u.P.SetAllowUnicodeIds(true);
    EXPECT_EQ(u.Parse(QString::fromUtf8("\xC3\xA9")).Result, srCorrect);
}

TEST(SyntaxParserElementsMore, AcceptedCharacterAsksTheCurrentRule) {
    TestParser t({QStringLiteral("<r>:(<d>)"), QStringLiteral("<d>:&")});
    std::vector<int> asked;
    // The handler belongs to rule 1, the rule that contains "&", and not to the rule that repeats
    // it. It gets a 1-based position, hence the "- 1" when it indexes the QString.
    t.P.NoTerminals()[1]->SetOnAcceptCharacter([&](TNoTerminalNode* node, int pos) {
        EXPECT_EQ(node->NoTerminalIndex(), 1);
        asked.push_back(pos);
        return node->sxSyntaxParser()->Input()[pos - 1] != QLatin1Char('!');
    });
    const TParsingResults r = t.Parse(QStringLiteral("ab!"));
    // "a" and "b" are accepted and "!" is refused, which ends the repetition. The rule has matched
    // by then, so the rest counts as left over at position 3 and not as a mismatch.
    EXPECT_EQ(r.Result, srOverFlow);
    EXPECT_EQ(r.InputPos, 3);
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
}

TEST(SyntaxParserResults, FurthestPointAndItsRuleAfterAFailure) {
    // <b> begins at 3, after the blank. Both "yz" and "yw" match the "y" and fail at 4 on "q", so
    // 4 is the furthest point and rule 2 is the one that got there.
    TestParser t({QStringLiteral("<s>:<a> <b>"), QStringLiteral("<a>:x"), QStringLiteral("<b>:{yz|yw}")});
    const TParsingResults r = t.Parse(QStringLiteral("x yq"));
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(r.InputPos, 4);
    EXPECT_EQ(r.MaxInputPos, 4);
    EXPECT_EQ(r.NoTerminalIndex, 2);
    EXPECT_EQ(r.LastResult, srIncorrect);
    // Only nodes of attempts that succeeded stay.
    ASSERT_EQ(t.P.Node()->Count(), 1);
    EXPECT_EQ(t.P.Node()->Items(0)->NoTerminalIndex(), 1);

    // A successful sub-match that leaves input counts as reaching its end.
    const TParsingResults ok = t.Parse(QStringLiteral("x yw"));
    EXPECT_EQ(ok.Result, srCorrect);
    // The parse succeeded, yet these fields still describe the failed attempt at "yz", which broke
    // off at 4 before "yw" matched. They tell how far attempts got and are not a sign of an error.
    EXPECT_EQ(ok.MaxInputPos, 4);
    EXPECT_EQ(ok.NoTerminalIndex, 2);
    EXPECT_EQ(ok.LastResult, srIncorrect);
}

TEST(SyntaxParserResults, RefusedNodeMakesItsRuleTheFailingOne) {
    TestParser t({QStringLiteral("<s>:{<w>|x}"), QStringLiteral("<w>:(@)")});
    // The handler judges the whole token after the rule has matched. "end" is refused and the
    // other alternative "x" does not fit either, so the parse fails with rule 1 named. "ends"
    // differs from the refused token and passes.
    t.P.NoTerminals()[1]->SetOnAcceptNode([](TNoTerminalNode* n) { return n->InputToken() != QLatin1String("end"); });
    const TParsingResults r = t.Parse(QStringLiteral("end"));
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(r.NoTerminalIndex, 1);
    EXPECT_EQ(t.Parse(QStringLiteral("ends")).Result, srCorrect);
}

TEST(SyntaxParserRemarks, CommentsInsideKeywordsAndToTheEnd) {
    TestParser t({QStringLiteral("<r>:begin")});
    t.P.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    t.P.Comments().Add(QStringLiteral("/*"), QStringLiteral("*/"));
    // This pair ends at a carriage return, so a line comment runs to the end of its line.
    t.P.Comments().Add(QStringLiteral("//"), QStringLiteral("\r"));
    // Comments are passed over between the characters of a literal too, so the pieces "be", "gi"
    // and "n" still make up "begin".
    EXPECT_EQ(t.Parse(QStringLiteral("be(*x*)gi/*y*/n")).Result, srCorrect);
    // An unterminated comment swallows the rest.
    const TParsingResults r = t.Parse(QStringLiteral("begin// no line end"));
    EXPECT_EQ(r.Result, srCorrect);
    // The text has 19 characters, so 20 is one past its end: the comment was consumed although its
    // closing sign never came.
    EXPECT_EQ(r.InputPos, 20);
}

TEST(SyntaxParserRemarks, NotSkippedByTheStringLiteralItself) {
    // The comment directly after the string literal is not passed over here. The blank element
    // then matches zero blanks, and ";" meets "(" and fails.
    TestParser blank({QStringLiteral("<r>:$ ;")});
    blank.P.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    EXPECT_EQ(blank.Parse(QStringLiteral("'a'(*c*) ;")).Result, srIncorrect);
    // The same elements, but with the blank and the ";" moved into a rule of their own. The
    // comment is now skipped before that rule's blank has to match.
    TestParser ref({QStringLiteral("<r>:$<b>"), QStringLiteral("<b>: ;")});
    ref.P.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    EXPECT_EQ(ref.Parse(QStringLiteral("'a'(*c*) ;")).Result, srCorrect);
}

TEST(SyntaxParserRemarks, HandlerSeesEveryRemarkAgainAfterBacktracking) {
    TestParser t({QStringLiteral("<r>:{ab|ac}")});
    t.P.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    QStringList events;
    t.P.SetOnExtractRemark([&](TsxSyntaxParser* p, int start, int final) {
        EXPECT_TRUE(p->ProcessingRemarks());
        EXPECT_TRUE(p->Parsing());
        events << QStringLiteral("remark %1-%2").arg(start).arg(final);
    });
    // A remark may be reported, taken back and reported again, so a handler with lasting effects
    // has to undo them here. The include is null because the position lies in the unit's own text.
    t.P.SetOnRefuseRemarks([&](TInclude* inc, int pos) {
        EXPECT_EQ(inc, nullptr);
        events << QStringLiteral("refuse %1").arg(pos);
    });
    EXPECT_EQ(t.Parse(QStringLiteral("a(*x*)c")).Result, srCorrect);
    // "a" is at 1 and the remark covers 2 to 6, both ends included. "ab" passes the remark and
    // fails on "c", the parser goes back to 1 and refuses what it reported after that point, and
    // "ac" then meets the remark a second time.
    EXPECT_EQ(events, (QStringList{"remark 2-6", "refuse 1", "remark 2-6"}));
    EXPECT_FALSE(t.P.ProcessingRemarks());
}

TEST(SyntaxParserRemarks, HandlerCanSkipTextAndMovePositions) {
    TestParser t({QStringLiteral("<r>:ab")});
    t.P.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    t.P.SetOnExtractRemark([](TsxSyntaxParser* p, int start, int) {
        // The start position counts from 1 and mid() from 0. Five characters are enough to tell
        // the three kinds of remark apart.
        const QString text = p->Input().mid(start - 1, 5);
        if (text == QLatin1String("(*ski")) p->SetContinueOnRemarks(true);
        if (text == QLatin1String("(*end")) p->SetContinueOnRemarks(false);
        if (text == QLatin1String("(*jmp")) p->SetCurrentInputPos(p->CurrentInputPos() + 3);
    });
    // The first remark switches skipping on, so "xyz" is passed over until the second remark
    // switches it off. What the rule sees is "ab".
    EXPECT_EQ(t.Parse(QStringLiteral("a(*skip*)xyz(*end*)b")).Result, srCorrect);
    // Here the handler moves the position itself: three more characters take it past "xyz", and
    // "b" comes next.
    EXPECT_EQ(t.Parse(QStringLiteral("a(*jmp*)xyzb")).Result, srCorrect);
}

TEST(SyntaxParserRemarks, RemarkOnlySettersOutsideTheHandlerRaise) {
    // These calls alter the input or the positions of a running match, so they are allowed only
    // while a remark is being handled. No parse runs here, and each call raises an error.
    TsxSyntaxParser p;
    EXPECT_EQ(ErrorOf([&] { p.SetContinueOnRemarks(true); }),
              QStringLiteral("SetContinueOnRemarks should only be called when processing input remarks"));
    EXPECT_EQ(ErrorOf([&] { p.SetCurrentInputPos(1); }),
              QStringLiteral("SetCurrentInputPos should only be called when processing input remarks"));
    EXPECT_EQ(ErrorOf([&] { p.SetCurrentMaxInputPos(1); }),
              QStringLiteral("SetCurrentMaxInputPos should only be called when processing input remarks"));
    // For the last two calls it only matters that an EParserError is raised; its wording is left
    // open.
    EXPECT_NE(ErrorOf([&] { p.SetInput(QStringLiteral("x")); }), QStringLiteral("<no EParserError>"));
    EXPECT_NE(ErrorOf([&] { p.IncludeInput(QStringLiteral("x")); }), QStringLiteral("<no EParserError>"));
}

TEST(SyntaxParserFaults, GrammarFaultsRaiseOnlyWhenReached) {
    struct Case {
        const char* Syntax;
        const char* Message;
    };
    const Case cases[] = {
        {"[]", "Incorrect grammar. Subexpression is empty on 'bad'"},
        {"y\"ab", "Incorrect grammar. Literal string not terminated on 'bad'"},
        {"(y", "Incorrect grammar. Subexpression not terminated on 'bad'"},
        {"<nothere>", "Incorrect grammar. Unknown rule referenced on 'bad'"},
    };
    for (const Case& c : cases) {
        // "x" comes first in the group, so input "x" matches without entering <bad>, and its fault
        // goes unnoticed. Input "y" fails that alternative, enters <bad> and brings the fault out.
        TestParser t({QStringLiteral("<rule>:{x|<bad>}"), QStringLiteral("<bad>:") + QString::fromLatin1(c.Syntax)});
        EXPECT_EQ(t.Parse(QStringLiteral("x")).Result, srCorrect) << c.Syntax;
        EXPECT_EQ(ErrorOf([&] { t.Parse(QStringLiteral("y")); }), QString::fromLatin1(c.Message)) << c.Syntax;
        // The parsing flag must be cleared when an exception ends the parse; otherwise the parser
        // would still count as busy.
        EXPECT_FALSE(t.P.Parsing());
    }
}

TEST(SyntaxParserParsing, ClearIsRefusedDuringAParseAndHandlerErrorsPassThrough) {
    TestParser t({QStringLiteral("<r>:<w>"), QStringLiteral("<w>:x")});
    // The handler runs in the middle of a parse, where Clear is refused with an exception. Nothing
    // in the handler catches it, so it travels through the parse to ErrorOf.
    t.P.NoTerminals()[1]->SetOnAcceptNode([&](TNoTerminalNode*) {
        t.P.Clear();
        return true;
    });
    EXPECT_EQ(ErrorOf([&] { t.Parse(QStringLiteral("x")); }), QStringLiteral("Cannot clear parser when parsing"));
    EXPECT_FALSE(t.P.Parsing());
    // A nested parse is refused the same way and leaves the running one intact.
    t.P.NoTerminals()[1]->SetOnAcceptNode([&](TNoTerminalNode*) {
        // The error is caught inside the handler this time, so the outer parse goes on and the
        // node is accepted.
        EXPECT_EQ(ErrorOf([&] { t.P.CheckLanguage(); }), QStringLiteral("Cannot clear parser when parsing"));
        return true;
    });
    EXPECT_EQ(t.Parse(QStringLiteral("x")).Result, srCorrect);
}

TEST(SyntaxParserParsing, StringsBecomeLinesEndedByCrLf) {
    TsxSyntaxParser p;
    // The line end closing the grammar text does not start a second rule. The blank at the end of
    // the rule matters, because it consumes the CR LF that SetStrings puts after the last line.
    p.SetGrammarText(QStringLiteral("<r>:(@) (@) \r\n"));
    ASSERT_EQ(p.NoTerminals().Count(), 1);
    p.SetStrings({QStringLiteral("ab"), QStringLiteral("cd")});
    EXPECT_EQ(p.Input(), QStringLiteral("ab\r\ncd\r\n"));
    EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
}

TEST(SyntaxParserParsing, TargetPosEndsTheInputEarlyAndSuggests) {
    TestParser t({QStringLiteral("<r>:begin (x)")});
    // Input is read up to and including position 3, so the rule sees "beg" and would go on with
    // "i". The target is set before the text is loaded and survives the loading.
    t.P.SetTargetPos(3);
    TParsingResults r = t.Parse(QStringLiteral("begin xx"));
    EXPECT_EQ(r.Result, srIncomplete);
    EXPECT_EQ(r.Suggestion, QLatin1Char('i'));
    // Beyond the text it ends with the text.
    t.P.SetTargetPos(1000);
    r = t.Parse(QStringLiteral("begin xx"));
    EXPECT_EQ(r.Result, srCorrect);
    EXPECT_EQ(r.InputPos, 9);
}

TEST(SyntaxParserIncludes, IncludedInputIsReadInPlaceOfItsRemark) {
    TestParser t({QStringLiteral("<s>: (<w> )"), QStringLiteral("<w>:@")});
    t.P.Comments().Add(QStringLiteral("{"), QStringLiteral("}"));
    // The blank at the end lets the node for "c" finish while the parser is still in the included
    // text. The second half of the test takes it away and gets an error.
    QString included = QStringLiteral("b c ");
    int asked = 0;
    t.P.SetOnIncludeInput([&](TsxSyntaxParser*, const QString& name, QString& buffer, TObject*& info) {
        EXPECT_EQ(name, QStringLiteral("inc"));
        EXPECT_EQ(info, nullptr);
        ++asked;
        buffer = included;
    });
    // Every remark asks for the same include, whatever it says. The included text holds no remark,
    // so the request comes once per parse.
    t.P.SetOnExtractRemark([](TsxSyntaxParser* p, int, int) { p->IncludeInput(QStringLiteral("inc")); });
    TParsingResults r = t.Parse(QStringLiteral("a {$I inc} d"));
    ASSERT_EQ(r.Result, srCorrect);
    EXPECT_EQ(asked, 1);
    const TNoTerminalNode* root = t.P.Node();
    ASSERT_EQ(root->Count(), 4);
    EXPECT_EQ(root->Items(0)->Include(), nullptr);
    ASSERT_NE(root->Items(1)->Include(), nullptr);
    EXPECT_EQ(root->Items(1)->Include()->Name(), QStringLiteral("inc"));
    EXPECT_EQ(root->Items(1)->InputToken(), QStringLiteral("b"));
    // Positions of a node refer to the input it was read from: "c" is the third character of "b c
    // ", not the third of the unit's text.
    EXPECT_EQ(root->Items(2)->InputInitialPos(), 3);
    EXPECT_EQ(root->Items(2)->InputToken(), QStringLiteral("c"));
    EXPECT_EQ(root->Items(3)->InputToken(), QStringLiteral("d"));
    EXPECT_EQ(t.P.Includes().Count(), 1);

    // A node may not end in another input than the one it began in.
    included = QStringLiteral("b c");
    EXPECT_EQ(ErrorOf([&] { t.Parse(QStringLiteral("a {$I inc} d")); }),
              QStringLiteral("Invalid included input buffer. Each nodes must begin and end on the same input buffer"));
    // The unit's own text is back for the next parse.
    EXPECT_EQ(t.P.Input(), QStringLiteral("a {$I inc} d"));
}

TEST(SyntaxParserIncludes, AnInputIncludingItselfEndsWithAnError) {
    TestParser t({QStringLiteral("<s>:(@)")});
    t.P.Comments().Add(QStringLiteral("{"), QStringLiteral("}"));
    // The supplied text begins with a remark, which asks for the same text again before the "x" is
    // reached. Without a bound this would not end.
    t.P.SetOnIncludeInput([](TsxSyntaxParser*, const QString&, QString& buffer, TObject*&) {
        buffer = QStringLiteral("{again}x");
    });
    t.P.SetOnExtractRemark([](TsxSyntaxParser* p, int, int) { p->IncludeInput(QStringLiteral("self")); });
    EXPECT_TRUE(ErrorOf([&] { t.Parse(QStringLiteral("{start}x")); }).startsWith(QStringLiteral("Included inputs")));
    // The error arises while a remark is being handled, so that flag has to be reset on the way
    // out as well.
    EXPECT_FALSE(t.P.ProcessingRemarks());
}

// --- Bounds of the matcher -------------------------------------------------

TEST(SyntaxParserBounds, DeepNestingEndsAsAFailedParse) {
    TestParser t({QStringLiteral("<e>:{\"(\" <e> \")\"|x}")});
    const int deep = 200000;
    // The brackets are balanced and the text fits the grammar, so the failure comes from the depth
    // bound alone. It is reported as a result with its reason in LimitReached, not as an
    // exception.
    const TParsingResults r = t.Parse(QString(deep, QLatin1Char('(')) + QLatin1Char('x') + QString(deep, QLatin1Char(')')));
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(t.P.LimitReached(), TParseLimit::NestingDepth);
    EXPECT_GT(r.MaxInputPos, 1000);
    // Nodes of the abandoned levels are removed, so no half-built tree is left behind.
    EXPECT_EQ(t.P.Node()->Count(), 0);

    // Nesting well below the limit parses.
    const int fine = 2000;
    EXPECT_EQ(t.Parse(QString(fine, QLatin1Char('(')) + QLatin1Char('x') + QString(fine, QLatin1Char(')'))).Result,
              srCorrect);
    // The reason is reset by the next parse and does not stick to the parser.
    EXPECT_EQ(t.P.LimitReached(), TParseLimit::None);
}

TEST(SyntaxParserBounds, DeepNestingOnASmallThreadStackDoesNotOverflowIt) {
    struct Job {
        TParsingResults R;
        TParseLimit Limit = TParseLimit::None;
        // pthread_create takes a plain function pointer, so this is a static member that gets the
        // job through the void pointer. Results are stored in the job and checked later on the
        // test's own thread.
        static void* Run(void* arg) {
            Job* job = static_cast<Job*>(arg);
            TestParser t({QStringLiteral("<e>:{\"(\" <e> \")\"|x}")});
            job->R = t.Parse(QString(100000, QLatin1Char('(')) + QLatin1Char('x'));
            job->Limit = t.P.LimitReached();
            return nullptr;
        }
    } job;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // The stack is 524288 bytes. The depth bound has to take effect before nested matching uses
    // that up, as a stack overflow would end the whole test program.
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &Job::Run, &job), 0);
    // The job lives in this function's frame and is written by the thread, so the thread must have
    // finished before the results are read or the frame goes away.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(job.R.Result, srIncorrect);
    EXPECT_EQ(job.Limit, TParseLimit::NestingDepth);
}

TEST(SyntaxParserBounds, EffortCapEndsAsAFailedParse) {
    TsxSyntaxParser p;
    fixtures::SetUpPascalLikeParser(p);
    p.SetStrings(fixtures::GeneratePascalLikeProgram(60));
    EXPECT_EQ(p.CheckLanguage().Result, srCorrect);
    // The parse above shows that the program is correct, so a failure after this line is due to
    // the cap. CheckLanguage runs again on the text already loaded.
    p.SetMaxEffort(500);
    const TParsingResults r = p.CheckLanguage();
    EXPECT_EQ(r.Result, srIncorrect);
    EXPECT_EQ(p.LimitReached(), TParseLimit::Effort);
    EXPECT_GT(r.MaxInputPos, 1);
}

TEST(SyntaxParserBounds, RepetitionOfSomethingEmptyStops) {
    // <e> matches without consuming and [x] may be absent, so a round of the repetition can
    // succeed and take nothing. Going on after such a round would loop forever.
    TestParser t({QStringLiteral("<s>:(<e>[x])y"), QStringLiteral("<e>:")});
    const TParsingResults r = t.Parse(QStringLiteral("xxy"));
    EXPECT_EQ(r.Result, srCorrect);
    // Two rounds took an x each, the third took nothing and ended it.
    EXPECT_EQ(t.P.Node()->Count(), 3);
}

TEST(SyntaxParserBounds, KeywordPrefixedStatementsFinishWithTheMemo) {
    TsxSyntaxParser p;
    fixtures::SetUpPascalLikeParser(p);
    p.SetStrings(fixtures::RepeatPrefixedProgram(150));
    const TParsingResults r = p.CheckLanguage();
    EXPECT_EQ(r.Result, srCorrect);
    EXPECT_EQ(p.LimitReached(), TParseLimit::None);
    // The bound on effort is the real point of this test: a correct result alone would not show
    // that repeated work is avoided.
    EXPECT_LT(p.Effort(), 5000000);
    EXPECT_EQ(p.Node()->Items(0)->NoTerminalIndex(), p.NoTerminals().IndexOfName(QStringLiteral("main")));
}

TEST(SyntaxParserBounds, KeywordPrefixedStatementsAreExponentialWithoutTheMemo) {
    TsxSyntaxParser p;
    fixtures::SetUpPascalLikeParser(p);
    p.SetMatchMemo(false);
    std::vector<int> effort;
    for (int n : {9, 10, 11}) {
        p.SetStrings(fixtures::RepeatPrefixedProgram(n));
        ASSERT_EQ(p.CheckLanguage().Result, srCorrect);
        effort.push_back(p.Effort());
    }
    // Integer arithmetic for a factor of 1.8: an effort of 1000 must be followed by more than
    // 1800. Each added statement has to cost that much, so two of them more than triple the
    // effort.
    EXPECT_GT(effort[1], effort[0] * 18 / 10);
    EXPECT_GT(effort[2], effort[1] * 18 / 10);
    // The effort cap ends what would never finish.
    p.SetStrings(fixtures::RepeatPrefixedProgram(60));
    EXPECT_EQ(p.CheckLanguage().Result, srIncorrect);
    EXPECT_EQ(p.LimitReached(), TParseLimit::Effort);
}

namespace {

// Everything a parse leaves that a caller can see, the tree included.
struct ParseTrace {
    TParsingResults R;
    QStringList Tree;
    QStringList LastRemarks;
};

// Two parses of one text that must end alike: results and trees.
void ExpectSameParse(const ParseTrace& a, const ParseTrace& b) {
    EXPECT_EQ(a.R.Result, b.R.Result);
    EXPECT_EQ(a.R.InputPos, b.R.InputPos);
    EXPECT_EQ(a.R.SyntaxPos, b.R.SyntaxPos);
    EXPECT_EQ(a.R.MaxInputPos, b.R.MaxInputPos);
    EXPECT_EQ(a.R.NoTerminalIndex, b.R.NoTerminalIndex);
    EXPECT_EQ(a.R.LastResult, b.R.LastResult);
    EXPECT_EQ(a.R.Suggestion, b.R.Suggestion);
    // LastRemarks is left out on purpose of this comparison; callers check it themselves where it
    // has to agree.
    EXPECT_EQ(a.Tree, b.Tree);
}

// Loads the lines, runs the parse and writes the tree as one string per node, parent before
// children: depth, rule number, first and final position. The remark handler set on the parser is
// replaced for the run and removed afterwards.
ParseTrace TraceParse(TsxSyntaxParser& p, const QStringList& lines) {
    ParseTrace t;
    QStringList delivered;
    p.SetOnExtractRemark([&](TsxSyntaxParser*, int start, int final) {
        const QString key = QStringLiteral("%1-%2").arg(start).arg(final);
        // Backtracking can report a remark several times, and how often depends on the settings
        // compared. Keeping just the last report makes runs comparable: 2-6, 9-12, 2-6 becomes
        // 9-12, 2-6.
        delivered.removeAll(key);
        delivered << key;
    });
    p.SetStrings(lines);
    t.R = p.CheckLanguage();
    // The handler refers to the local list, so it must not stay in the parser after this function
    // returns.
    p.SetOnExtractRemark(nullptr);
    t.LastRemarks = delivered;
    std::vector<std::pair<const TNoTerminalNode*, int>> stack{{p.Node(), 0}};
    while (!stack.empty()) {
        // This copies the pair before pop_back destroys it; a reference would be left dangling.
        auto [n, depth] = stack.back();
        stack.pop_back();
        t.Tree << QStringLiteral("%1 %2 %3..%4").arg(depth).arg(n->NoTerminalIndex()).arg(n->InputInitialPos()).arg(
                      n->InputFinalPos());
        // Children go on the stack last to first, so the first child is taken off next and the
        // list comes out in reading order.
        for (int i = n->Count() - 1; i >= 0; --i) stack.push_back({n->Items(i), depth + 1});
    }
    return t;
}

} // namespace

TEST(SyntaxParserBounds, MemoLeavesResultsTreeAndRemarkOrderAsWithout) {
    TsxSyntaxParser with;
    TsxSyntaxParser without;
    fixtures::SetUpPascalLikeParser(with);
    fixtures::SetUpPascalLikeParser(without);
    without.SetMatchMemo(false);
    // Also rules found context-free on their own, in a parser without accept handlers.
    TsxSyntaxParser plain;
    plain.SetGrammar(fixtures::PascalLikeGrammar());
    plain.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));

    std::vector<QStringList> inputs;
    inputs.push_back(fixtures::RepeatPrefixedProgram(7));
    QStringList program = fixtures::GeneratePascalLikeProgram(70, 7);
    program.insert(3, QStringLiteral("  { a remark } (* another *)"));
    inputs.push_back(program);
    // Broken copies: a character taken out here and there.
    const QString text = program.join(QLatin1Char('\n'));
    for (int k = 1; k < 40; ++k) {
        QString broken = text;
        // Picks places spread over the text but the same in each run. With 1000 characters, k = 1
        // removes the one at 919 and k = 2 the one at 838.
        broken.remove(int(std::int64_t(k) * 7919 % text.size()), 1);
        inputs.push_back(broken.split(QLatin1Char('\n')));
    }
    QStringList repeats = fixtures::RepeatPrefixedProgram(8);
    repeats.insert(4, QStringLiteral("  (* inside *) repeatX := 1"));
    inputs.push_back(repeats);
    repeats.removeLast();
    inputs.push_back(repeats);

    int failed = 0;
    for (const QStringList& lines : inputs) {
        const ParseTrace a = TraceParse(with, lines);
        const ParseTrace b = TraceParse(without, lines);
        // A run cut short by the effort cap could not be compared with one that finished, so the
        // slower parser must get through each input unaided.
        ASSERT_EQ(without.LimitReached(), TParseLimit::None);
        ExpectSameParse(a, b);
        // Remarks are compared for successful parses only; after a failure their order may differ
        // with the memo.
        if (a.R.Result == srCorrect) {
            EXPECT_EQ(a.LastRemarks, b.LastRemarks);
        }
        EXPECT_LE(with.Effort(), without.Effort());
        if (a.R.Result != srCorrect) ++failed;

        plain.SetMatchMemo(true);
        const ParseTrace c = TraceParse(plain, lines);
        plain.SetMatchMemo(false);
        const ParseTrace d = TraceParse(plain, lines);
        EXPECT_EQ(c.R.MaxInputPos, d.R.MaxInputPos);
        EXPECT_EQ(c.R.NoTerminalIndex, d.R.NoTerminalIndex);
        EXPECT_EQ(c.R.LastResult, d.R.LastResult);
        EXPECT_EQ(c.Tree, d.Tree);
    }
    // Guards the test itself: if nearly all inputs parsed, the failure paths would hardly have
    // been compared.
    EXPECT_GT(failed, 10);
}

namespace {

// Parses the lines with the lead filter and without: everything either
// leaves must be the same, the effort spent and the limit reached included.
void ExpectLeadFilterChangesNothing(TsxSyntaxParser& p, const QStringList& lines, const std::string& what) {
    SCOPED_TRACE(what);
    p.SetLeadFilter(false);
    const ParseTrace b = TraceParse(p, lines);
    // Effort and limit describe the latest parse, so they are saved before the second run
    // overwrites them.
    const int effort = p.Effort();
    const TParseLimit limit = p.LimitReached();
    p.SetLeadFilter(true);
    const ParseTrace a = TraceParse(p, lines);
    ExpectSameParse(a, b);
    EXPECT_EQ(a.LastRemarks, b.LastRemarks);
    EXPECT_EQ(p.Effort(), effort);
    EXPECT_EQ(p.LimitReached(), limit);
}

} // namespace

TEST(SyntaxParserLeads, FailingWithoutMatchingLeavesWhatMatchingDid) {
    // Every kind of first element a lead is made of: literals, digits,
    // letters, literal strings, references, several and single alternatives,
    // optionals and blanks before what is required, repetitions; and groups
    // whose failure is the rule's own.
    struct Case {
        QStringList Grammar;
        std::vector<const char*> Inputs;
    };
    const Case cases[] = {
        {{QStringLiteral("<s>:({<kw>|<num>|<group>|<name>|<mark>} )\".\""),
          QStringLiteral("<kw>:{if~|while~|\"do\"~}"), QStringLiteral("<num>:[<sign>](#)[.(#)]"),
          QStringLiteral("<sign>:{-|+}"), QStringLiteral("<group>:{\"(\" (<name> )\")\"}"),
          QStringLiteral("<name>:{@|_}[({@|#|_})]"), QStringLiteral("<mark>: [<sign>]{\"!\"|\"?\"}")},
         {"if 12 x3 .",
          "while -4 (a b ) .",
          "do ?",
          "if # .",
          "x;",
          "12.5.",
          "(a b",
          "(a (*c*)b ) .",
          "-!",
          "-",
          "",
          "if\n12\n;",
          "\xC3\xA9 .",
          "a(*r*) .",
          "a (* r *)b.",
          "?(*x*).",
          "+ +",
          "(*x*)do .",
          "_9 $",
          ".",
          "$ ."}},
        {{QStringLiteral("<u>:{{\"ab\"|b}c}")}, {"x", "ab", "bc", "abc", "a(*r*)"}},
        {{QStringLiteral("<v>:({\"d\"}e)")}, {"x", "de", "dede", "ded", "dex"}},
    };
    for (const Case& c : cases) {
        TsxSyntaxParser p;
        p.SetGrammar(c.Grammar);
        p.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
        for (const char* input : c.Inputs) {
            const QStringList lines = QString::fromUtf8(input).split(QLatin1Char('\n'));
            ExpectLeadFilterChangesNothing(p, lines, input);
            // The bounds are reached where they were.
            for (int effort : {3, 9, 20, 41}) {
                p.SetMaxEffort(effort);
                ExpectLeadFilterChangesNothing(p, lines,
                                               std::string(input) + " effort " + std::to_string(effort));
            }
            p.SetMaxEffort(0);
            for (int depth : {2, 4, 6}) {
                p.SetMaxNestingDepth(depth);
                ExpectLeadFilterChangesNothing(p, lines,
                                               std::string(input) + " depth " + std::to_string(depth));
            }
            // The same parser goes on to the next input, so the small depth must not carry over.
            p.SetMaxNestingDepth(TsxSyntaxParser::kDefaultMaxNestingDepth);
            // A handler told of every node made sees the same nodes.
            QStringList made[2];
            // Nodes are also made for attempts that fail later, and the handler hears of them.
            // Round 0 runs without the filter and round 1 with it, and the lists must agree in
            // order and number.
            for (int k = 0; k < 2; ++k) {
                p.SetLeadFilter(k == 1);
                p.SetOnNewNode([&made, k](TNoTerminalNode* node) {
                    made[k] << QString::number(node->NoTerminalIndex());
                });
                p.SetStrings(lines);
                p.CheckLanguage();
            }
            p.SetOnNewNode(nullptr);
            EXPECT_EQ(made[0], made[1]) << input;
        }
    }
}

TEST(SyntaxParserLeads, AProgramAndItsBrokenCopiesParseAsWithoutTheFilter) {
    TsxSyntaxParser p;
    fixtures::SetUpPascalLikeParser(p);
    QStringList program = fixtures::GeneratePascalLikeProgram(40, 7);
    program.insert(3, QStringLiteral("  { a remark } (* another *)"));
    ExpectLeadFilterChangesNothing(p, program, "whole");
    const QString text = program.join(QLatin1Char('\n'));
    for (int k = 1; k < 30; ++k) {
        QString broken = text;
        broken.remove(int(std::int64_t(k) * 7919 % text.size()), 1);
        ExpectLeadFilterChangesNothing(p, broken.split(QLatin1Char('\n')), "broken " + std::to_string(k));
    }
}

TEST(PosToRowColTest, LineEndsAndPastTheEnd) {
    const QStringList lines{QStringLiteral("ab"), QStringLiteral("c")};
    struct Case {
        int Pos, Row, Col;
    };
    // Offsets count from 0 and each line counts two more for its end, while rows and columns start
    // at 1. "ab" takes 0 and 1, its line end 2 and 3, and "c" is 4. Offsets on a line end give the
    // line's last column, those past the text give the row after the last line, and negative ones
    // the start.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 1, 2}, Case{3, 1, 2}, Case{4, 2, 1}, Case{5, 2, 1},
                          Case{6, 2, 1}, Case{7, 3, 1}, Case{100, 3, 1}, Case{-1, 1, 1}}) {
        int row = 0, col = 0;
        PosToRowCol(lines, c.Pos, row, col);
        EXPECT_EQ(row, c.Row) << c.Pos;
        EXPECT_EQ(col, c.Col) << c.Pos;
    }
}
