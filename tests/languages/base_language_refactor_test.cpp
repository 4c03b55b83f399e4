// Source edits of Base Language units: declaring event handlers, adding
// used units, rewriting the form directive, the declaration texts of host
// members and routines, and the names an edit refuses. Fixtures are
// compared whole, before and after.

#include "base_language_support.h"
#include "refactor_fixtures.h"

#include "engine/event_broker.h"
#include "languages/base/nxo_pascal_refactor.h"
#include "platform/rtl/reflection_builder.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TBaseScripter;
using kv::test::TEditRow;

namespace {

// A host component with a single event, which gives the binding test something to attach a script
// routine to.
class TFixRefactorButton : public TComponent {
    KV_OBJECT(TFixRefactorButton, TComponent)
public:
    explicit TFixRefactorButton(TComponent* owner = nullptr) : TComponent(owner) {}
    TNotifyEvent FOnClick;
};
KV_REFLECT(TFixRefactorButton) {
    // The name given here is the one the event broker is asked for, not the field's name.
    c.Event("OnClick", &TFixRefactorButton::FOnClick);
}

using TFixture = kv::test::TRefactorFixture<TBaseScripter>;

// Fixes the scripter type for the shared runner, so that each table below passes only its rows and
// the edit to apply.
void CheckEdits(std::span<const TEditRow> rows,
                const std::function<void(TsxScript&, const TEditRow&)>& edit) {
    kv::test::CheckEdits<TBaseScripter>(nullptr, rows, edit);
}

// The body of host members that are declared but not called: the declaration texts are built from
// names, counts and types alone.
void Noop(TsxVirtualMachine&, void*) {}
const TMachineProc kProc{&Noop, nullptr};

} // namespace

// The dynamic_cast yields null for any other refactor class. DeclarationTexts relies on this
// result when it uses a static_cast on the same kind of object.
TEST(BaseLanguageRefactor, UnitsGetTheBaseLanguageRefactor) {
    TBaseScripter s;
    EXPECT_NE(dynamic_cast<TsxNXOPascalRefactor*>(s.CurrentScript()->Refactor()), nullptr);
    EXPECT_TRUE(s.CurrentScript()->Refactor()->IsSeparatorChar(u';'));
    EXPECT_FALSE(s.CurrentScript()->Refactor()->IsSeparatorChar(u'\r'));
}

// The number that ends each row is the routine header's row, counted from zero, plus two. In the
// first case the header is at index 2, which gives 4, the empty line inside the new body. For a
// routine that already exists the same sum is used whatever stands there: in the Button1Click case
// 0 + 2 is its "end;" line.
TEST(BaseLanguageRefactor, DeclareEventHandlerFixtures) {
    const TEditRow rows[] = {
        {"before the main block, apart from the declarations", "var x;\r\nbegin\r\n  x := 1;\r\nend.",
         "Button1Click",
         "var x;\r\n\r\nprocedure Button1Click;\r\nbegin\r\n\r\nend;\r\n\r\nbegin\r\n  x := 1;\r\nend.", 4},
        {"a main block at the top gets no empty line above", "begin\r\nend.", "FormShow",
         "procedure FormShow;\r\nbegin\r\n\r\nend;\r\n\r\nbegin\r\nend.", 2},
        {"an empty line above is kept as it is", "procedure A;\r\nbegin\r\nend;\r\n\r\nbegin\r\nend.", "B",
         "procedure A;\r\nbegin\r\nend;\r\n\r\nprocedure B;\r\nbegin\r\n\r\nend;\r\n\r\nbegin\r\nend.", 6},
        {"a main block after other text moves to a line of its own", "var x; begin x := 1; end.", "P",
         "var x; \r\n\r\nprocedure P;\r\nbegin\r\n\r\nend;\r\n\r\nbegin x := 1; end.", 4},
        {"and also when no blank stands before it", "var x;begin x := 1; end.", "P",
         "var x;\r\n\r\nprocedure P;\r\nbegin\r\n\r\nend;\r\n\r\nbegin x := 1; end.", 4},
        {"an existing routine, in any letter case, is left alone",
         "procedure Button1Click;\r\nbegin\r\nend;\r\nbegin\r\nend.", "BUTTON1CLICK",
         "procedure Button1Click;\r\nbegin\r\nend;\r\nbegin\r\nend.", 2},
        {"an existing routine further down: its row plus two",
         "var a;\r\n\r\nfunction F: Integer;\r\nbegin\r\nend;\r\nbegin\r\nend.", "f",
         "var a;\r\n\r\nfunction F: Integer;\r\nbegin\r\nend;\r\nbegin\r\nend.", 4},
    };
    CheckEdits(rows, [](TsxScript& unit, const TEditRow& r) {
        kv::test::DeclareEventHandlerOf(unit, r);
        // What was written compiles, and the routine is there.
        unit.Compile();
        // The lookup has to ignore case, because the rows for existing routines ask for
        // BUTTON1CLICK and f while the text has Button1Click and F.
        EXPECT_NE(unit.ScriptInfo()->RoutineByName(QString::fromLatin1(r.argument)), nullptr) << r.why;
    });
}

// The third value of DeclareVariable is the argument's position, and ArgCount is set by hand to
// match. moVar becomes the word var in the header, moNone adds nothing. The returned 2 follows the
// rule of the event handlers: header at index 0, plus two.
TEST(BaseLanguageRefactor, DeclaredRoutineWithArguments) {
    TFixture f("begin\r\nend.");
    TsxRoutineInfo info;
    info.Name = "Handler";
    info.DeclareVariable("Sender", -1, 0, moNone)->TypeDecl = "TObject";
    info.DeclareVariable("Key", -1, 1, moVar)->TypeDecl = "Integer";
    info.ArgCount = 2;
    EXPECT_EQ(f.Refactor().DeclareRoutine(&info), 2);
    EXPECT_EQ(f.Text(), "procedure Handler(Sender: TObject; var Key: Integer);\r\nbegin\r\n\r\nend;\r\n\r\n"
                        "begin\r\nend.");
}

// Names are compared ignoring case, both with the clauses already there and within the list
// itself: "B, a, C" added to "uses A" writes only B and C, and "A, B, a" without a clause writes A
// and B.
TEST(BaseLanguageRefactor, AddUsedUnitFixtures) {
    const TEditRow rows[] = {
        {"after the last name of the clause", "uses A;\r\nbegin\r\nend.", "B, a, C",
         "uses A, B, C;\r\nbegin\r\nend."},
        {"after the name that ends last, in an imports clause too",
         "uses A;\r\nimports Zed;\r\nbegin\r\nend.", "B", "uses A;\r\nimports Zed, B;\r\nbegin\r\nend."},
        {"a name already used, in another letter case, writes nothing", "uses Math;\r\nbegin\r\nend.", "MATH",
         "uses Math;\r\nbegin\r\nend."},
        {"without a clause: one clause at the top, repeats dropped", "begin\r\nend.", "A, B, a",
         "uses\r\n  A, B;\r\nbegin\r\nend."},
        {"names separated by blanks read as a comma text", "begin\r\nend.", "A B",
         "uses\r\n  A, B;\r\nbegin\r\nend."},
        {"without a clause: an empty line and the clause after the directive's line",
         "(*{$CLASS TShape}*)\r\nbegin\r\nend.", "Math",
         "(*{$CLASS TShape}*)\r\n\r\nuses\r\n  Math;\r\nbegin\r\nend."},
        {"a name that would pass column 60 starts a new line, ', ' stays behind",
         "uses Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;\r\nbegin\r\nend.", "Graphics, B",
         "uses Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa, \r\n  Graphics, B;\r\nbegin\r\nend."},
        {"a new clause wraps from column 4", "begin\r\nend.",
         "Aaaaaaaaaaaaaaaaaaaaaaaaa, Bbbbbbbbbbbbbbbbbbbbbbbbb, Ccccccccccccccccccccccccc",
         "uses\r\n  Aaaaaaaaaaaaaaaaaaaaaaaaa, Bbbbbbbbbbbbbbbbbbbbbbbbb, \r\n  "
         "Ccccccccccccccccccccccccc;\r\n"
         "begin\r\nend."},
    };
    CheckEdits(rows, &kv::test::AddUsedUnitOf);
}

TEST(BaseLanguageRefactor, UpdateFormHeaderFixtures) {
    // Each row sets the form TForm1 of the file Unit1.sfm.
    const TEditRow rows[] = {
        {"inside the designer's comment only the directive changes",
         "(*{$FORM TOld, Old.sfm}*)\r\nbegin\r\nend.", "", "(*{$FORM TForm1, Unit1.sfm}*)\r\nbegin\r\nend."},
        {"the directive word in any letter case", "// {$form TOld, Old.sfm}\r\nbegin\r\nend.", "",
         "// {$FORM TForm1, Unit1.sfm}\r\nbegin\r\nend."},
        {"without a directive: one in a comment on a line of its own at the top", "begin\r\nend.", "",
         "(*{$FORM TForm1, Unit1.sfm}*)\r\nbegin\r\nend."},
        {"a directive without its closing brace runs to the end of the text",
         "begin\r\nend.\r\n(*{$FORM TOld", "", "begin\r\nend.\r\n(*{$FORM TForm1, Unit1.sfm}"},
    };
    CheckEdits(rows, [](TsxScript& unit, const TEditRow&) {
        // The names are the same for each row, so the row's argument stays empty. The word $FORM
        // is written in capitals however the old directive spelled it.
        unit.Refactor()->UpdateFormHeader("TForm1", "Unit1.sfm");
    });
}

// These names go into the source as they are, so one holding a delimiter would change the program
// around it: "A; Halt" would end the header after A and leave Halt as further text. In a form
// directive a closing brace ends the directive and "*)" ends the comment around it.
TEST(BaseLanguageRefactor, RefusedNamesWriteNothing) {
    const QString before = "uses A;\r\nbegin\r\nend.";
    struct Row {
        const char* why;
        std::function<void(TsxScriptRefactor&)> edit;
    } rows[] = {
        {"a routine name with a statement in it",
         [](auto& r) { r.DeclareRoutine(QStringLiteral("A; Halt")); }},
        {"a routine name that starts with a digit", [](auto& r) { r.DeclareRoutine(QStringLiteral("1A")); }},
        {"an empty routine name", [](auto& r) { r.DeclareRoutine(QString()); }},
        {"a unit name that ends the clause", [](auto& r) { r.AddUsedUnit(QStringLiteral("B;Halt")); }},
        {"a quoted unit name with a line break",
         [](auto& r) { r.AddUsedUnit(QStringLiteral("\"B\r\nHalt\"")); }},
        {"a form class that is no identifier",
         [](auto& r) { r.UpdateFormHeader(QStringLiteral("T}x"), QStringLiteral("a.sfm")); }},
        {"a file name that ends the directive",
         [](auto& r) { r.UpdateFormHeader(QStringLiteral("TForm1"), QStringLiteral("a}Halt;{")); }},
        {"a file name that ends the comment",
         [](auto& r) { r.UpdateFormHeader(QStringLiteral("TForm1"), QStringLiteral("a*)Halt;(*")); }},
        {"a file name with a line break",
         [](auto& r) { r.UpdateFormHeader(QStringLiteral("TForm1"), QStringLiteral("a\r\nHalt")); }},
        {"an empty file name", [](auto& r) { r.UpdateFormHeader(QStringLiteral("TForm1"), QString()); }},
    };
    for (const Row& r : rows) {
        // A fresh fixture for each row keeps one edit from influencing the next.
        TFixture f(before);
        EXPECT_THROW(r.edit(f.Refactor()), EsxScripterFatal) << r.why;
        // Throwing is not enough: the text must be unchanged too, so a name has to be checked
        // before anything is written.
        EXPECT_EQ(f.Text(), before) << r.why;
    }
}

// The second statement lacks its expression, so the unit does not parse. Both kinds of edit must
// refuse it, and the text is compared once after both attempts.
TEST(BaseLanguageRefactor, UnitWithSyntaxErrorIsNotEdited) {
    const QString before = "begin\r\n  x := ;\r\nend.";
    TFixture f(before);
    try {
        f.Scripter.DeclareEventHandler("Button1Click");
        FAIL() << "declared in a unit that does not parse";
    } catch (const EsxScripterFatal& e) {
        EXPECT_EQ(e.Message(), "Cannot declare routine 'Button1Click': the script has a syntax error");
    }
    EXPECT_THROW(f.Refactor().AddUsedUnit("Math"), EsxScripterFatal);
    EXPECT_EQ(f.Text(), before);
}

// Both edits really rewrite the text, since neither FormShow nor Math is in it beforehand. The
// binding to Button1Click has to outlive each of them, although a plain SetSourceText removes it.
TEST(BaseLanguageRefactor, EditsKeepTheUnitsEventBindings) {
    TBaseScripter s;
    s.DefineClass(TFixRefactorButton::StaticClass());
    TFixRefactorButton button;
    TsxScript* unit = s.CurrentScript();
    unit->SetSourceText("procedure Button1Click;\r\nbegin\r\nend;\r\nbegin\r\nend.");
    unit->Compile();
    TsxScripterEventBroker& broker = s.EventBroker();
    // ASSERT stops the test here if the binding fails, as the later comparisons would then show
    // nothing about edits.
    ASSERT_NE(broker.SetEvent(&button, "OnClick", "Button1Click", &s, epReplaceCall), nullptr);
    s.DeclareEventHandler("FormShow");
    unit->Refactor()->AddUsedUnit("Math");
    EXPECT_EQ(broker.GetAssignedRoutineName(&button, "OnClick", &s), "Button1Click");
    // A change of the text that is no edit drops them.
    unit->SetSourceText("begin\r\nend.");
    // An event without a binding answers with an empty name.
    EXPECT_EQ(broker.GetAssignedRoutineName(&button, "OnClick", &s), "");
}

// Host members are described by registered counts, types and hints, script routines by a
// TsxRoutineInfo. The two halves check the texts built from each.
TEST(BaseLanguageRefactor, DeclarationTexts) {
    TBaseScripter s;
    TsxClass* c = s.Classes().Add();
    c->SetName("TFixHost");
    TsxMethod* proc = c->AddProc("Name", nullptr, 2, tkNone, kProc);
    // The hint names only the first of two parameters. The second gets a name from its zero-based
    // position, Param1, and the word var because SetVarArgs lists position 1.
    proc->UpdateParameterHints("A: Integer");
    proc->SetVarArgs({1});
    TsxMethod* func = c->AddProc("Size", nullptr, 1, tkInteger, kProc);
    func->UpdateParameterHints("Scale: Double = 1");
    TsxMethod* bare = c->AddProc("Reset", nullptr, 0, tkNone, kProc);
    TsxScriptRefactor& r = *s.CurrentScript()->Refactor();
    EXPECT_EQ(r.BuildMethodHeader(proc), "procedure Name(A: Integer; var Param1)");
    // The result type tkInteger makes this a function, but the header of a host method does not
    // write that type.
    EXPECT_EQ(r.BuildMethodHeader(func), "function Size(Scale: Double = 1)");
    EXPECT_EQ(r.BuildMethodHeader(bare), "procedure Reset");
    EXPECT_EQ(r.BuildMethodArgs(proc), "A: Integer; var Param1");
    const char* properties[] = {"property Items", "property Items[Index]", "property Items[Index0;Index1]"};
    // n is the number of indexes: none gives no brackets, one gives a plain Index, and two are
    // numbered from zero and separated by a semicolon.
    for (int n = 0; n < 3; ++n) {
        const TsxProperty* p = c->AddProp("Items", tkVariant, kProc, {}, nullptr, false, n);
        EXPECT_EQ(r.BuildPropertyDeclaration(p), properties[n]);
    }

    TsxRoutineInfo info;
    info.Name = "Name";
    info.DeclareVariable("A", -1, 0, moNone)->TypeDecl = "Integer";
    // The different letter case is deliberate input: A and B must still count as having the same
    // type and form one group.
    info.DeclareVariable("B", -1, 1, moNone)->TypeDecl = "integer";
    TsxVariableInfo* cvar = info.DeclareVariable("C", -1, 2, moVar);
    cvar->TypeDecl = "string";
    // Bit n stands for the argument at position n, so 4 marks position 2, which is C.
    info.SetByRefArgMask(4);
    info.ArgCount = 3;
    // Position -1 makes this a local variable. It is not counted in ArgCount and must not show up
    // in any header.
    info.DeclareVariable("Local", -1, -1, moNone)->TypeDecl = "Integer";
    auto& pascal = static_cast<TsxNXOPascalRefactor&>(r);
    // A group is written with its last argument's type.
    EXPECT_EQ(pascal.BuildRoutineHeader(&info), "procedure Name(A, B: integer; var C: string);");
    // Unlike the header, the argument list does not group: each argument keeps its own type as it
    // was spelled.
    EXPECT_EQ(r.BuildRoutineArgs(&info), "A: Integer; B: integer; var C: string");
    // The same info is reused: the flag changes the leading word to function, and the result type
    // is appended after the arguments.
    info.IsFunction = true;
    info.SetResultTypeDecl("Boolean");
    EXPECT_EQ(pascal.BuildRoutineHeader(&info), "function Name(A, B: integer; var C: string): Boolean;");
    TsxRoutineInfo untyped;
    untyped.Name = "G";
    untyped.IsFunction = true;
    untyped.DeclareVariable("X", -1, 0, moNone);
    untyped.DeclareVariable("Y", -1, 1, moConst);
    untyped.ArgCount = 2;
    // Without types nothing is grouped, so X and Y stay apart. moConst leaves no mark in the text,
    // and a function without a result type ends right after its arguments.
    EXPECT_EQ(pascal.BuildRoutineHeader(&untyped), "function G(X; Y);");
}
