/*
 * Parses one fixed sentence with a small grammar and then checks what the parser leaves behind:
 * node positions, lookup by rule, scanning order, search by position and text replacement. The
 * fixture loads grammar and input before each of its tests, so those tests start from the same
 * accepted tree and refer to rules by their place in the grammar list. Scanning and rebuilding
 * call handlers attached to rules, not to nodes, so one handler serves every node of its rule. The
 * last two tests build parsers of their own, because they need comment delimiters and a grammar
 * with competing alternatives.
 */
#include "engine/syntax_parser.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// prog covers "a b c  ab": a triple scanned in reverse, an empty rule, a pair.
class ParseTreeTest : public ::testing::Test {
protected:
    // The order of the rules fixes the numbers used below: prog 0, triple 1, a 2, b 3, c 4, empty
    // 5, pair 6. Inserting a rule anywhere but at the end shifts them.
    void SetUp() override {
        P.Comments().Clear();
        P.SetGrammar({QStringLiteral("<prog>:<triple> <empty> <pair>"), QStringLiteral("<triple>R:<a> <b> <c>"),
                      QStringLiteral("<a>:a"), QStringLiteral("<b>:b"), QStringLiteral("<c>:c"),
                      QStringLiteral("<empty>:"), QStringLiteral("<pair>:<a><b>")});
        P.LoadInput(QStringLiteral("a b c  ab"));
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences the
        // root of a failed parse.
        ASSERT_EQ(P.CheckLanguage().Result, srCorrect);
    }
    TNoTerminalNode* Root() { return P.Node(); }
    QString Name(const TNoTerminalNode* n) { return n->NoTerminal()->IdS(); }

    TsxSyntaxParser P;
};

} // namespace

TEST_F(ParseTreeTest, NodesFollowTheAcceptedReferences) {
    TNoTerminalNode* root = Root();
    EXPECT_EQ(root->NoTerminalIndex(), 0);
    EXPECT_EQ(root->OwnerNodes(), nullptr);
    EXPECT_EQ(root->ParentNode(), nullptr);
    EXPECT_EQ(root->InputInitialPos(), 1);
    // Positions are 1-based and inclusive: the letters of the triple stand at 1, 3 and 5, the
    // blanks before the pair at 6 and 7, and the pair at 8 and 9.
    EXPECT_EQ(root->InputFinalPos(), 9);
    ASSERT_EQ(root->Count(), 3);
    TNoTerminalNode* triple = root->Items(0);
    EXPECT_EQ(triple->InputToken(), QStringLiteral("a b c"));
    EXPECT_EQ(triple->ParentNode(), root);
    EXPECT_EQ(triple->OwnerNodes(), &root->Nodes());
    EXPECT_EQ(triple->sxSyntaxParser(), &P);

    // An empty rule covers nothing: final = initial - 1.
    TNoTerminalNode* empty = root->Items(1);
    // The two blanks at 6 and 7 are skipped before the empty rule is placed, so it starts at 8,
    // where the pair starts too.
    EXPECT_EQ(empty->InputInitialPos(), 8);
    EXPECT_EQ(empty->InputFinalPos(), 7);
    EXPECT_EQ(empty->InputToken(), QString());
    EXPECT_EQ(empty->TokenLenght(), 0);

    // Relative positions count from the parent's first character.
    TNoTerminalNode* b = root->Items(2)->Items(1);
    EXPECT_EQ(b->InputInitialPos(), 9);
    // The pair starts at 8, so input position 9 becomes 9 - 8 + 1 = 2.
    EXPECT_EQ(b->InitialPos(), 2);
    EXPECT_EQ(b->FinalPos(), 2);
    EXPECT_EQ(b->InputChar(1), QLatin1Char('b'));
    // The node holds one character; asking for a second gives a null QChar, not the next character
    // of the input.
    EXPECT_EQ(b->InputChar(2), QChar());
    EXPECT_EQ(root->InitialPos(), 1);

    EXPECT_THROW(root->Items(3), EListError);
}

TEST_F(ParseTreeTest, LookupByRuleNameAndNumber) {
    const TNoTerminalNodes& top = Root()->Nodes();
    EXPECT_EQ(top.FindByNoTerminalName(QStringLiteral("PAIR")), top.Items(2));
    EXPECT_EQ(top.FindByNoTerminalName(QStringLiteral("nothere")), nullptr);
    // The rule exists but no child of this list comes from it.
    EXPECT_EQ(top.FindByNoTerminalName(QStringLiteral("a")), nullptr);
    // IndexOf takes a rule number and returns a child index. Rule 6 is the pair, the third child;
    // rule 2 occurs only among the grandchildren, which are not searched.
    EXPECT_EQ(top.IndexOf(6), 2);
    EXPECT_EQ(top.IndexOf(2), -1);
}

TEST_F(ParseTreeTest, ScanVisitsInOrderAndReverseForRRules) {
    QStringList trace;
    for (int i = 0; i < P.NoTerminals().Count(); ++i) {
        if (i == 1) continue; // the triple has no handlers: its children are still scanned
        const QString name = P.NoTerminals()[i]->IdS();
        // The name is captured by value because the handlers outlive the loop pass that made it;
        // the trace is shared by reference.
        P.NoTerminals()[i]->AssignNodeScanningEvents(
            [&, name](TNoTerminalNode*) { trace << QStringLiteral("+%1@%2").arg(name).arg(P.ScanningInputPos()); },
            [&, name](TNoTerminalNode*) { trace << QStringLiteral("-%1@%2").arg(name).arg(P.ScanningInputPos()); });
    }
    EXPECT_TRUE(P.ScanSyntaxTree());
    // The position is the node's first character in the before-handler and its last in the
    // after-handler, which is why the empty node shows 8 and then 7. The R rule delivers c, b, a,
    // while the pair keeps its written order.
    EXPECT_EQ(trace, (QStringList{"+prog@1", "+c@5", "-c@5", "+b@3", "-b@3", "+a@1", "-a@1", "+empty@8", "-empty@7",
                                  "+pair@8", "+a@8", "-a@8", "+b@9", "-b@9", "-pair@9", "-prog@9"}));

    // A before-handler that disables branching skips the children only.
    trace.clear();
    // Only the before-handler of the pair is replaced. The after-handler from the loop above stays
    // and still reports position 9.
    P.NoTerminals()[6]->SetOnBeforeNodeScan([&](TNoTerminalNode*) {
        trace << QStringLiteral("+pair");
        P.SetDisableBranching(true);
    });
    P.NoTerminals()[0]->AssignNodeScanningEvents(nullptr, nullptr);
    P.ScanNode(Root()->Items(2));
    EXPECT_EQ(trace, (QStringList{"+pair", "-pair@9"}));
}

TEST_F(ParseTreeTest, FindNodeByPositionGivesTheDeepest) {
    EXPECT_EQ(Name(P.FindNodeByPosition(1)), QStringLiteral("a"));
    // The root, the triple and its first child all begin at position 1; the innermost of them is
    // returned.
    EXPECT_EQ(P.FindNodeByPosition(1)->ParentNode(), Root()->Items(0));
    EXPECT_EQ(Name(P.FindNodeByPosition(9)), QStringLiteral("b"));
    // Position 6 is a blank between the triple, which ends at 5, and the pair, which begins at 8,
    // so no child covers it.
    EXPECT_EQ(P.FindNodeByPosition(6), Root());
    try {
        P.FindNodeByPosition(10);
        FAIL() << "no error";
    } catch (const EParserError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(u"Tentativa de acessar uma posição inexistente no fonte"));
    }
}

TEST_F(ParseTreeTest, RebuildReplacesTextsAndMovesTheOtherNodes) {
    // Rule 3 has two nodes, one in the triple and one in the pair, and both get the new text. Each
    // grows by two characters, so the input goes from 9 to 13.
    P.NoTerminals()[3]->SetOnNodeStringChange([](TNoTerminalNode*) { return QStringLiteral("BBB"); });
    EXPECT_EQ(P.RebuildFromNodes(), QStringLiteral("a BBB c  aBBB"));
    EXPECT_EQ(P.TempNodes(), nullptr);
    TNoTerminalNode* root = Root();
    EXPECT_EQ(root->InputToken(), QStringLiteral("a BBB c  aBBB"));
    EXPECT_EQ(root->Items(0)->InputToken(), QStringLiteral("a BBB c"));
    EXPECT_EQ(root->Items(0)->Items(2)->InputToken(), QStringLiteral("c"));
    // Only the replacement inside the triple lies before this node: 8 + 2 = 10.
    EXPECT_EQ(root->Items(1)->InputInitialPos(), 10);
    EXPECT_EQ(root->Items(2)->InputToken(), QStringLiteral("aBBB"));
    EXPECT_EQ(root->Items(2)->Items(1)->InputToken(), QStringLiteral("BBB"));

    // Changing a node's text drops its children.
    root->Items(0)->ChangeNodeString(QStringLiteral("x"));
    EXPECT_EQ(root->Items(0)->Count(), 0);
    // The triple shrinks from seven characters to one, and the nodes behind it must move six
    // places to the left to keep their texts.
    EXPECT_EQ(P.Input(), QStringLiteral("x  aBBB"));
    EXPECT_EQ(root->Items(2)->InputToken(), QStringLiteral("aBBB"));
}

TEST_F(ParseTreeTest, TestInputStringComparesInPlace) {
    EXPECT_TRUE(P.TestInputString(1, QStringLiteral("A B"), false));
    EXPECT_FALSE(P.TestInputString(1, QStringLiteral("A B"), true));
    // Only two characters are left from position 8, so a text of three cannot match.
    EXPECT_FALSE(P.TestInputString(8, QStringLiteral("abc"), false));
    EXPECT_TRUE(P.TestInputString(3, QString(), true));
}

TEST(ParseTreeEvents, MatchingEventsAndStrToken) {
    TsxSyntaxParser p;
    p.Comments().Clear();
    p.Comments().Add(QStringLiteral("(*"), QStringLiteral("*)"));
    // On "a ab..." the first alternative takes the x, then meets a where it needs q. The parser
    // goes back and tries the second alternative from the start.
    p.SetGrammar({QStringLiteral("<s>:{<x> q|<x> <w>}"), QStringLiteral("<x>:a"), QStringLiteral("<w>:(@)")});
    QStringList events;
    p.SetOnNewNode([&](TNoTerminalNode* n) { events << QStringLiteral("new %1").arg(n->NoTerminalIndex()); });
    p.SetOnRefuseNode([&](TNoTerminalNode* n) { events << QStringLiteral("refuse %1").arg(n->NoTerminalIndex()); });
    for (int i : {1, 2})
        p.NoTerminals()[i]->SetOnAcceptNode([&, i](TNoTerminalNode*) {
            events << QStringLiteral("accept %1").arg(i);
            return true;
        });
    p.LoadInput(QStringLiteral("a ab(*x*)cd"));
    ASSERT_EQ(p.CheckLanguage().Result, srCorrect);
    // The x of the failed alternative was already accepted before it is refused, so an accept
    // event is not final. The second alternative creates the x anew.
    EXPECT_EQ(events, (QStringList{"new 1", "accept 1", "refuse 1", "new 1", "accept 1", "new 2", "accept 2"}));
    ASSERT_EQ(p.Node()->Count(), 2);
    // Remarks skipped inside a token stay in its text; StrToken stops before them.
    const TNoTerminalNode* w = p.Node()->Items(1);
    EXPECT_EQ(w->InputToken(), QStringLiteral("ab(*x*)cd"));
    EXPECT_EQ(w->StrToken(), QStringLiteral("ab"));
}

TEST(ParseTreeEvents, StrTokenHonoursPriorDelimiters) {
    TsxSyntaxParser p;
    p.Comments().Clear();
    // With a blank as prior delimiter, # opens a remark only after a blank. The first # follows a
    // and belongs to the text; the second ends StrToken, which keeps the blank before it.
    p.Comments().Add(QStringLiteral("#"), QStringLiteral("\r"), QStringLiteral(" "));
    p.SetGrammar({QStringLiteral("<s>:(%)")});
    p.LoadInput(QStringLiteral("a#b #c"));
    ASSERT_EQ(p.CheckLanguage().Result, srCorrect);
    EXPECT_EQ(p.Node()->InputToken(), QStringLiteral("a#b #c"));
    EXPECT_EQ(p.Node()->StrToken(), QStringLiteral("a#b "));
}
