// Source edits of Basic units. The refactor works on the text and on what
// a silent compile records (routines, the main block, used units with
// their positions); a small front end of Basic's shape (uses lines, empty
// SUB blocks, assignments as the main statements, "'" and "#" comments)
// records exactly that, so the fixtures read as Basic and are compared
// whole.

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/scripter.h"
#include "languages/basic/basic_refactor.h"
#include "refactor_fixtures.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TEditRow;

namespace {

// Rules by line number.
enum TShapeRule { brProgram, brUses, brSub, brMain, brAssign, brId };
// The order of the rules must match TShapeRule, because the handlers below are attached by index:
// brSub is 2, so the third rule has to stay <sub>. The right side of an assignment is plain
// digits, so fixtures can use "x = 1" but no expressions.
const char* const kShapeGrammar = "<program>: [(<uses> )][(<sub> )]<main>\n"
                                  "<uses>:uses <id>[( , <id>)]\n"
                                  "<sub>:sub <id> end sub\n"
                                  "<main>:[(<assign> )]\n"
                                  "<assign>:<id> = #[(#)]\n"
                                  "<id>:@[({@|#|_})]";

// Passes TsxBasicRefactor::Create to the base, so Refactor() on this unit yields the Basic
// refactor under test. The rule handlers fill the used units and routines while the source is
// parsed.
class TBasicShapedScript : public TsxScript {
public:
    explicit TBasicShapedScript(TsxCustomScripter* scripter)
        : TsxScript(scripter, &TsxBasicRefactor::Create) {
        // The grammar text comes first, since the rules looked up by index below are the ones it
        // defines.
        FParser->SetGrammarText(QString::fromLatin1(kShapeGrammar));
        TSyntaxComments& comments = FParser->Comments();
        comments.Clear();
        comments.Add(QStringLiteral("'"), QStringLiteral("\r"), QString());
        // With "#" as a comment, lines such as "#FORM TForm1, Unit1.sfm" never reach the grammar.
        // The directive therefore leaves no record from these rules, and the edits that depend on
        // it have to find it in the text.
        comments.Add(QStringLiteral("#"), QStringLiteral("\r"), QStringLiteral(" :\r\n"));
        TNoTerminals& rules = FParser->NoTerminals();
        // The handler reads the child nodes, one per name, so it takes the second slot, as the one
        // for <sub> does; <main> needs just its own node and uses the first.
        rules.Items(brUses)->AssignNodeScanningEvents(nullptr, [this](TNoTerminalNode* n) {
            for (TNoTerminalNode* id : n->Nodes()) {
                TsxUsedUnit* used = UsedUnits().Add();
                used->UnitName = id->StrToken();
                used->DeclSourcePos = id->InputInitialPos();
            }
        });
        rules.Items(brSub)->AssignNodeScanningEvents(
            nullptr, [this](TNoTerminalNode* n) { Declare(n->Nodes().Items(0)->StrToken(), n); });
        rules.Items(brMain)->AssignNodeScanningEvents(
            [this](TNoTerminalNode* n) {
                // The main block is declared like a SUB and then marked as the main routine, so
                // its start position is recorded in the same way.
                ScriptInfo()->SetMainRoutine(Declare(QStringLiteral("___MAIN___"), n));
            },
            nullptr);
    }
    static TsxScript* Create(TsxCustomScripter* scripter) { return new TBasicShapedScript(scripter); }

private:
    // Ties a routine to its place in the source: it emits an inPrepare record, stores the node's
    // start position in vDebugInfo and declares the routine with that record as its entry.
    TsxRoutineInfo* Declare(const QString& name, TNoTerminalNode* node) {
        TSimplifiedCode* c = EmitInstruction(inPrepare);
        c->vDebugInfo = node->InputInitialPos();
        return ScriptInfo()->DeclareRoutine(name, c, false);
    }
};

class TBasicShapedScripter : public TsxCustomScripter {
public:
    TBasicShapedScripter()
        : TsxCustomScripter(nullptr, TScripterSetup{&TBasicShapedScript::Create, false, false}) {}
};

using TFixture = kv::test::TRefactorFixture<TBasicShapedScripter>;

void CheckEdits(std::span<const TEditRow> rows,
                const std::function<void(TsxScript&, const TEditRow&)>& edit) {
    kv::test::CheckEdits<TBasicShapedScripter>(nullptr, rows, edit);
}

// Stands in where registering a host method or property needs a callback; the tests only read the
// declarations and never run it.
void Noop(TsxVirtualMachine&, void*) {}
const TMachineProc kProc{&Noop, nullptr};

} // namespace

// Checks the front end by itself, so that a failure here points to the fixture and not to the
// edits tested below.
TEST(BasicRefactor, TheFixtureFrontEndRecordsWhatTheRefactorReads) {
    TFixture f("uses A, Bee\r\nsub S end sub\r\nx = 1");
    f.Unit->SilentCompile();
    ASSERT_EQ(f.Unit->UsedUnits().Count(), 2);
    // Positions count from 1: in "uses A, Bee" the B has eight characters before it, which gives
    // 9.
    EXPECT_EQ(f.Unit->UsedUnits().Items(1)->DeclSourcePos, 9);
    ASSERT_NE(f.Unit->ScriptInfo()->RoutineByName("S"), nullptr);
    ASSERT_NE(f.Unit->ScriptInfo()->MainRoutine(), nullptr);
}

// The number closing a row is the line of the SUB header, counted from 1: in the first row "SUB
// Button1Click" is the third line, hence 3. The last row also shows that the lookup ignores letter
// case, as "button1click" finds Button1Click.
TEST(BasicRefactor, DeclareEventHandlerFixtures) {
    const TEditRow rows[] = {
        {"before the main statements, apart from the routines", "sub A end sub\r\nx = 1", "Button1Click",
         "sub A end sub\r\n\r\nSUB Button1Click\r\n\r\nEND SUB\r\n\r\nx = 1", 3},
        {"main statements at the top", "x = 1\r\ny = 2", "FormShow",
         "SUB FormShow\r\n\r\nEND SUB\r\n\r\nx = 1\r\ny = 2", 1},
        {"main statements after other text move to a line of their own", "sub A end sub  x = 1", "B",
         "sub A end sub  \r\n\r\nSUB B\r\n\r\nEND SUB\r\n\r\nx = 1", 3},
        {"an existing routine: its row plus one, nothing written",
         "uses A\r\nsub Button1Click end sub\r\nx = 1", "button1click",
         "uses A\r\nsub Button1Click end sub\r\nx = 1", 2},
    };
    CheckEdits(rows, &kv::test::DeclareEventHandlerOf);
}

// The argument is a comma-separated list, and a name that repeats an earlier one in another case
// is dropped: "A, B, a" adds A and B.
TEST(BasicRefactor, AddUsedUnitFixtures) {
    const TEditRow rows[] = {
        {"after the last used name", "uses A\r\nx = 1", "B,C", "uses A, B, C\r\nx = 1"},
        {"a used name in another letter case writes nothing", "uses Math\r\nx = 1", "math",
         "uses Math\r\nx = 1"},
        {"after the directive's line: an empty line, uses and the names", "#CLASS TShape\r\nx = 1", "A, B, a",
         "#CLASS TShape\r\n\r\nuses\r\n  A, B\r\nx = 1"},
        {"after the later of the two directives", "#FORM TForm1, Unit1.sfm\r\n#CLASS TShape\r\nx = 1", "A",
         "#FORM TForm1, Unit1.sfm\r\n#CLASS TShape\r\n\r\nuses\r\n  A\r\nx = 1"},
        {"neither used units nor a directive: the clause opens the text", "x = 1", "A",
         "uses\r\n  A\r\nx = 1"},
    };
    CheckEdits(rows, &kv::test::AddUsedUnitOf);
}

TEST(BasicRefactor, UpdateFormHeaderFixtures) {
    // Each row sets the form TForm1 of the file Unit1.sfm.
    const TEditRow rows[] = {
        {"the directive's line is replaced, the rest kept", "' form unit\r\n#Form TOld, Old.sfm\r\nx = 1", "",
         "' form unit\r\n#FORM TForm1, Unit1.sfm\r\nx = 1"},
        {"without a directive: a first line", "x = 1", "", "#FORM TForm1, Unit1.sfm\r\nx = 1"},
    };
    // The row's argument is ignored because the form and file names are fixed, which is why that
    // column is empty.
    CheckEdits(rows, [](TsxScript& unit, const TEditRow&) {
        unit.Refactor()->UpdateFormHeader("TForm1", "Unit1.sfm");
    });
    TFixture f("x = 1");
    // A line break inside the file name would end the directive's line and turn "x = 2" into a
    // statement of the unit.
    EXPECT_THROW(f.Refactor().UpdateFormHeader("TForm1", "a\rx = 2"), EsxScripterFatal);
    EXPECT_THROW(f.Refactor().AddUsedUnit("A:x"), EsxScripterFatal);
    EXPECT_THROW(f.Refactor().DeclareRoutine(QStringLiteral("A:x")), EsxScripterFatal);
    // The three refused edits must leave the source exactly as it was.
    EXPECT_EQ(f.Text(), "x = 1");
}

TEST(BasicRefactor, DeclarationTexts) {
    TBasicShapedScripter s;
    TsxBasicRefactor refactor(s.CurrentScript());
    TsxRoutineInfo info;
    info.Name = "Name";
    info.DeclareVariable("A", -1, 0, moNone)->TypeDecl = "Integer";
    info.DeclareVariable("B", -1, 1, moNone)->TypeDecl = "Integer";
    info.DeclareVariable("C", -1, 2, moVar)->TypeDecl = "string";
    // The mask has one bit per argument, counted from 0: 4 is bit 2, which marks the third
    // argument, C.
    info.SetByRefArgMask(4);
    info.ArgCount = 3;
    EXPECT_EQ(refactor.BuildRoutineHeader(&info), "SUB Name(A AS Integer, B AS Integer, BYREF C AS string)");
    // The expected spelling differs on purpose: the header writes BYREF, while the bare argument
    // list writes ByRef.
    EXPECT_EQ(refactor.BuildRoutineArgs(&info), "A AS Integer, B AS Integer, ByRef C AS string");
    info.IsFunction = true;
    info.SetResultTypeDecl("Boolean");
    EXPECT_EQ(refactor.BuildRoutineHeader(&info),
              "FUNCTION Name(A AS Integer, B AS Integer, BYREF C AS string) AS Boolean");

    TsxClass* c = s.Classes().Add();
    c->SetName("TFixHost");
    TsxMethod* m = c->AddProc("Name", nullptr, 2, tkNone, kProc);
    // Two parameters are registered but the hint describes just the first. The second gets a name
    // from its index, Param1, and no type; SetVarArgs({1}) counts from 0 too, so ByRef falls on
    // it.
    m->UpdateParameterHints("A: Integer = 5");
    m->SetVarArgs({1});
    EXPECT_EQ(refactor.BuildMethodArgs(m), "A AS Integer = 5, ByRef Param1");
    // Basic declares no host members.
    EXPECT_THROW(refactor.BuildMethodHeader(m), EAbstractError);
    EXPECT_THROW(refactor.BuildPropertyDeclaration(c->AddProp("P", tkVariant, kProc, {})), EAbstractError);
    for (QChar ch : QStringLiteral("\r\n:")) EXPECT_TRUE(refactor.IsSeparatorChar(ch)) << int(ch.unicode());
    // A semicolon does not separate statements in Basic; a colon or a line break does.
    EXPECT_FALSE(refactor.IsSeparatorChar(u';'));
}
