// Running project code: units added in order and routed by name, new
// scripters and their names, the report text, the project timer, form
// units' event lists and the routine finders.

#include "engine/script_value.h"
#include "environment/application_object.h"
#include "environment/kv_unit.h"
#include "environment/project_units.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "environment/script_runner.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/control.h"
#include "platform/ui/fmx_object.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "app/script_classes.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// What the scripts of the main scripter hand to Mark, in order: the
// observable trace of which routine ran.
std::vector<TScriptValue> gMarks;
// Native side of the script call Mark(x). Argument 0 is kept as a script value, not as text, so a
// test can either compare it through MarkTexts or turn it back into an object with
// ScriptValueToObject.
void Mark(TsxVirtualMachine& m, void*) {
    gMarks.push_back(m.GetInputArg(0));
}
// Reads gMarks without emptying it: marks of several runs pile up in one list until SetUp or the
// test clears them.
QStringList MarkTexts() {
    QStringList texts;
    for (const TScriptValue& v : gMarks) texts << v.AsString();
    return texts;
}

// One call of the script exception reporter. Message is empty when the reporter got no exception;
// ScriptText is the text as reported, with the language and the caller in front. Sender is only
// kept, never owned.
struct TReport {
    QString Message;
    TObject* Sender;
    QString ScriptText;
};

// Each test starts with a main scripter that already holds one unit, Main, at Scripts(0), so units
// added by a test begin at index 1. Project parameters are answered from FParams and script errors
// land in FReports.
class ScriptRunner_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        // The path lies in the fixture's temporary directory, so whatever is written below it is
        // removed with the fixture.
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        // Keys join module and name with a slash, as in PROJECT.SCRIPT.UNIT/Form2.dfm. A key that
        // is not in the map reads as an empty string, which is how a test plays a missing
        // parameter.
        SetProjectParamTextReader([this](const QString& module, const QString& name) {
            return FParams.value(module + '/' + name);
        });
        // Copies the message out at once, so that no report holds on to the exception after the
        // call.
        SetScriptExceptionReporter([this](const Exception* E, TObject* sender, const QString& text) {
            FReports.push_back({E ? E->Message() : QString(), sender, text});
        });
        // The project's main scripter, as the project start makes it.
        TKvaApp* app = AppObject();
        // AppObject() is asked for after the reset above, so the scripter prepared here is the one
        // of the environment the test runs in.
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        // Mark is defined on the main scripter alone. A text that calls it in any other scripter
        // fails, and the tests use that to tell where a text ran.
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&Mark, nullptr});
        // The vector is global and outlives the fixture, so the marks of an earlier test have to
        // go here.
        gMarks.clear();
        // Only DoIt marks; the main part is empty. A mark of main therefore proves that the
        // routine was called, not that the unit was run as a whole.
        app->MainScripter->CurrentScript()->SetSourceText(
            "procedure DoIt; begin Mark('main') end;\r\nbegin end.");
        app->MainScripter->CurrentScript()->SetUnitName("Main");
        app->SetActiveScripter(app->MainScripter);
    }
    // The environment is freed while its callbacks are still installed. They are cleared
    // afterwards because the reader and the reporter capture this fixture and would point at a
    // dead object in the next test.
    void TearDown() override {
        FreeScriptEnvironment();
        SetProjectParamTextReader(nullptr);
        SetScriptExceptionReporter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Names in list order. The main scripter is not among them: the list is empty until a text
    // runs in a scripter of its own.
    QStringList ScripterNames() const {
        QStringList names;
        for (int i = 0; i < AppObject()->ScripterList->Count(); ++i)
            names << AppObject()->ScripterList->Strings(i);
        return names;
    }

    QTemporaryDir FRoot;
    QMap<QString, QString> FParams;
    std::vector<TReport> FReports;
};

} // namespace

// Each row sends one text to ExecScriptInActiveScripter and checks two traces: the mark left in
// the main scripter, and whether ScripterList grew. A row expects one or the other, so exactly one
// of Mark and Report is set.
TEST_F(ScriptRunner_, AProjectWithUnitsMainAndUnit2RoutesEachNameToItsUnit) {
    TKvaApp* app = AppObject();
    AddProjectUnit("procedure DoIt; begin Mark('unit2') end;\r\nbegin end.", "Unit2", "NXOBJECT");
    // Unit3 marks from its main part, which is what RunUnit at the end of the test has to run.
    AddProjectUnit("procedure Other; begin end;\r\nbegin Mark('unit3 ran') end.", "Unit3", "NXLIBRARY");
    ASSERT_EQ(app->MainScripter->ScriptCount(), 3);
    EXPECT_EQ(app->MainScripter->Scripts(1)->UnitName(), "Unit2");
    EXPECT_EQ(app->MainScripter->Scripts(2)->UnitName(), "Unit3");

    struct TRow {
        const char* Text;
        const char* Mark;   // what ran in the main scripter, if anything
        const char* Report; // the script a new scripter ran (and reported)
        const char* Why;
    } rows[] = {
        {"Main.DoIt", "main", nullptr, "Main is the active scripter's current script"},
        {"Unit2.DoIt", "unit2", nullptr, "a unit and a routine it has"},
        {"unit2.DoIt", "unit2", nullptr, "unit names ignore letter case"},
        {"Unit2.Missing", nullptr, "Missing", "a routine the unit lacks runs as a script of its own"},
        {"Mark('a.b'); Mark('c')", nullptr, "Mark('a.b'); Mark('c')",
         "a statement runs whole, not from its first dot"},
    };
    for (const TRow& row : rows) {
        // A row that needs a new scripter leaves that one active, so the main scripter is put back
        // before each row; otherwise the next name would be looked up in the wrong place.
        app->SetActiveScripter(app->MainScripter);
        gMarks.clear();
        FReports.clear();
        // The count before the run is also the index a new scripter gets: with 0 in the list it
        // lands at Objects(0), which the check of the active scripter relies on.
        const int before = app->ScripterList->Count();
        app->ExecScriptInActiveScripter(row.Text, nullptr, "BasisForm");
        EXPECT_EQ(MarkTexts(), row.Mark ? QStringList{row.Mark} : QStringList()) << row.Why;
        EXPECT_EQ(app->ScripterList->Count() - before, row.Report ? 1 : 0) << row.Why;
        if (row.Report) {
            // The new scripter knows no Mark: its error shows what it ran.
            ASSERT_EQ(FReports.size(), 1u) << row.Why;
            // The report is the language name, the caller as a script comment, a carriage return
            // and the text that ran. For Unit2.Missing the unit name is cut off and only Missing
            // is left, while the Mark statements come back unchanged.
            EXPECT_EQ(FReports[0].ScriptText, QString("Base Language Script:/*BasisForm*/\r") + row.Report)
                << row.Why;
            EXPECT_EQ(app->FActiveScripter, app->ScripterList->Objects(before))
                << "the new scripter is active";
        }
    }

    app->SetActiveScripter(app->MainScripter);
    gMarks.clear();
    // The lower-case name finds Unit3, and FLastUnitName keeps the spelling of the call, not that
    // of the unit.
    app->RunUnit("unit3");
    EXPECT_EQ(app->FLastUnitName, "unit3");
    EXPECT_EQ(MarkTexts(), QStringList({"unit3 ran"}));
}

// ExecScriptInNewScripter answers whether the text ran through: false for a blank text and for one
// that raises. Only the blank text makes no scripter, so one good and two failing runs give
// Scripter0 to Scripter2.
TEST_F(ScriptRunner_, NewScriptersBecomeActiveAndAreNamedInTurnAlsoWhenTheyFail) {
    TKvaApp* app = AppObject();
    EXPECT_FALSE(app->ExecScriptInNewScripter("   \r\n", nullptr, "BasisForm"))
        << "a blank text runs nothing";
    EXPECT_TRUE(ScripterNames().isEmpty());

    EXPECT_TRUE(app->ExecScriptInNewScripter("var x; begin x := 1 end.", nullptr, "BasisForm"));
    EXPECT_FALSE(app->ExecScriptInNewScripter("begin Result := 1 div 0 end.", nullptr, "F"));
    EXPECT_FALSE(app->ExecScriptInNewScripter("begin Result := 2 div 0 end.", nullptr, ""));
    EXPECT_EQ(ScripterNames(), QStringList({"Scripter0", "Scripter1", "Scripter2"}));
    EXPECT_EQ(app->FActiveScripter, app->ScripterList->Objects(2)) << "a failed scripter stays active";

    ASSERT_EQ(FReports.size(), 2u);
    EXPECT_EQ(FReports[0].ScriptText, "Base Language Script:/*F*/\rbegin Result := 1 div 0 end.");
    // Without a caller name the comment and its carriage return both fall away, and the text
    // follows the language name directly.
    EXPECT_EQ(FReports[1].ScriptText, "Base Language Script:begin Result := 2 div 0 end.");
    EXPECT_FALSE(FReports[0].Message.isEmpty());
}

TEST_F(ScriptRunner_, ANewScriptInTheActiveScripterReportsInItsOwnLanguage) {
    TKvaApp* app = AppObject();
    // Unlike ExecScriptInNewScripter, this call adds a unit to the scripter that is active. That
    // is the main one here, which is why the text may call Mark.
    EXPECT_TRUE(app->ExecScriptInNewScript("begin Mark('added') end.", "kvSyntaxFormScript", nullptr,
                                           "kvSyntaxForm"));
    EXPECT_EQ(MarkTexts(), QStringList({"added"})) << "the new unit runs in the active scripter";
    EXPECT_EQ(app->MainScripter->Scripts(1)->UnitName(), "kvSyntaxFormScript");
    // The unit name is used a second time on purpose: the earlier unit is not replaced, and a unit
    // that fails stays as well, so the count goes from 1 to 3.
    EXPECT_FALSE(app->ExecScriptInNewScript("begin Result := 1 div 0 end.", "kvSyntaxFormScript", nullptr,
                                            "kvSyntaxForm"));
    EXPECT_EQ(app->MainScripter->ScriptCount(), 3) << "each call adds a unit to the active scripter";
    ASSERT_EQ(FReports.size(), 1u);
    EXPECT_EQ(FReports[0].ScriptText, "Base Language Script:/*kvSyntaxForm*/\rbegin Result := 1 div 0 end.");
}

// The procedure's text is read by name from PROJECT.SCRIPT.PROCEDURE and run in a new scripter.
// Greet takes Scripter0 and Broken takes Scripter1; Missing reads as an empty text, answers false
// and is not reported.
TEST_F(ScriptRunner_, AProjectProcedureRunsItsStoredText) {
    TKvaApp* app = AppObject();
    FParams["PROJECT.SCRIPT.PROCEDURE/Greet"] = "var x; begin x := 1 end.";
    FParams["PROJECT.SCRIPT.PROCEDURE/Broken"] = "begin Result := 1 div 0 end.";
    EXPECT_TRUE(app->ExecProjectProcedure("Greet", nullptr, "BasisForm"));
    EXPECT_FALSE(app->ExecProjectProcedure("Broken", nullptr, "BasisForm"));
    EXPECT_FALSE(app->ExecProjectProcedure("Missing", nullptr, "BasisForm"));
    EXPECT_EQ(ScripterNames(), QStringList({"Scripter0", "Scripter1"})) << "a missing procedure runs nothing";
    ASSERT_EQ(FReports.size(), 1u);
    EXPECT_EQ(FReports[0].ScriptText, "Base Language Script:/*BasisForm*/\rbegin Result := 1 div 0 end.");
}

TEST_F(ScriptRunner_, AFailingTimerScriptIsReportedOnceAndStopsItsTimer) {
    // Time passes by Advance, so the test waits for nothing. Declared ahead of the timer, the
    // clock is destroyed after it.
    TManualTimerService clock;
    TKvaApp* app = AppObject();
    TTimer timer;
    timer.SetInterval(1000);
    int ticks = 0;
    // The script text is read anew at each tick, so assigning ProjectOnTimerScriptText later in
    // the test changes what the next tick runs.
    auto tick = [&](TObject*) {
        ++ticks;
        RunProjectTimerTick(AppObject(), app->ProjectOnTimerScriptText);
    };
    // The event gets the address of the lambda, so tick has to stay in scope for as long as the
    // clock is advanced.
    timer.SetOnTimer(TNotifyEvent::Callable(&tick));
    // A failing tick stops the project timer through this pointer; without it the last part of the
    // test would have no timer to stop.
    app->FProjectTimer = &timer;

    // A working script runs once per tick, in a scripter that goes after it.
    app->ProjectOnTimerScriptText = "var x; begin x := 1 end.";
    timer.SetEnabled(true);
    // Set by hand, so that the check below shows a tick putting it back to false.
    app->FTimerProgressIn = true;
    // 3000 at an interval of 1000 makes three ticks.
    clock.Advance(3000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(app->FTimerProgressIn);
    EXPECT_TRUE(ScripterNames().isEmpty()) << "no scripter piles up per tick";
    EXPECT_EQ(app->FActiveScripter, app->MainScripter);
    EXPECT_TRUE(FReports.empty());

    // While the break is set, ticks run nothing (not even a broken script).
    app->ProjectOnTimerScriptText = "begin Result := 1 div 0 end.";
    // The break holds back the script, not the timer: the timer stays enabled and the broken text
    // set just before causes no report.
    app->FTimerProgressBreak = true;
    clock.Advance(2000);
    EXPECT_TRUE(FReports.empty());
    EXPECT_TRUE(timer.Enabled());
    app->FTimerProgressBreak = false;

    // Five intervals pass but one report is made: the first failing tick disables the timer, so
    // the other four never come.
    clock.Advance(5000);
    EXPECT_EQ(FReports.size(), 1u) << "reported once";
    EXPECT_FALSE(timer.Enabled());
    ASSERT_FALSE(FReports.empty());
    EXPECT_TRUE(FReports[0].ScriptText.startsWith("Base Language Script:/*ProjectOnTimer*/\r"));
    // The timer is a local and the application object lives on until TearDown, so the pointer must
    // not stay behind.
    app->FProjectTimer = nullptr;
}

// A tick's scripter that bound a routine of its own to an event stays
// while the event can fire, and goes with the first tick after the object.
TEST_F(ScriptRunner_, ATickScripterStaysWhileARoutineItBoundCanStillFire) {
    TKvaApp* app = AppObject();
    app->FGlobalVariableInteger = 0;
    // The button leaves the script through LocationManager, where the test picks it up. OnClick is
    // bound by the routine's name, which ties the button to the scripter of this tick.
    RunProjectTimerTick(app, "procedure H(Sender); begin "
                             "Kavrena.GlobalVariableInteger := Kavrena.GlobalVariableInteger + 1; end;\r\n"
                             "var b: TKvButton; begin b := TKvButton.Create(nil); b.OnClick := 'H'; "
                             "Kavrena.LocationManager := b; end.");
    // The message is built only when the check fails, and then FReports has a first element to
    // read.
    ASSERT_TRUE(FReports.empty()) << FReports[0].Message.toStdString();
    auto* button = ObjectAs<TControl>(app->FLocationManager);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(ScripterNames().size(), 1) << "kept for its bound routine";
    // Being kept does not make it active: after a tick the main scripter is the active one,
    // whereas a scripter made by ExecScriptInNewScripter stays active.
    EXPECT_EQ(app->FActiveScripter, app->MainScripter);
    // A second tick comes before the clicks to show that its clearing up spares the first tick's
    // scripter. The two clicks then raise the variable from 0 to 2.
    RunProjectTimerTick(app, "var x; begin x := 1 end.");
    button->Click();
    button->Click();
    EXPECT_EQ(app->FGlobalVariableInteger, 2) << "the bound routine runs after its tick";

    // The script created the button with nil as its owner, so the test has to free it.
    TObject::Free(button);
    RunProjectTimerTick(app, "var x; begin x := 1 end.");
    EXPECT_TRUE(ScripterNames().isEmpty()) << "the object gone, its scripter goes too";
    EXPECT_TRUE(FReports.empty());
}

// The caller name decides. The same failing text leaves the timer running when it comes from
// BasisForm and stops it when it comes from ProjectOnTimer.
TEST_F(ScriptRunner_, TheSameErrorFromAFormDoesNotStopTheTimer) {
    TKvaApp* app = AppObject();
    TTimer timer;
    timer.SetEnabled(true);
    app->FProjectTimer = &timer;
    app->ExecScriptInNewScripter("begin Result := 1 div 0 end.", nullptr, "BasisForm");
    EXPECT_TRUE(timer.Enabled());
    app->ExecScriptInNewScripter("begin Result := 1 div 0 end.", nullptr, "ProjectOnTimer");
    EXPECT_FALSE(timer.Enabled());
    app->FProjectTimer = nullptr;
}

// Works on lines of text alone, so it needs no fixture. In the first row the OnClick line under
// Button1 is taken out and comes back as 'Button1.OnClick=Button1Click' in a list below the root
// line. Where nothing is moved, as in the last two rows, no SaveEvents list is added.
TEST(FormDfmEventsToSaveEvents, MovesObjectEventsIntoTheSaveEventsList) {
    struct TRow {
        QStringList In;
        QStringList Out;
        const char* Why;
    } rows[] = {
        {{"object Form1: TForm1", "  object Button1: TButton", "    OnClick = Button1Click", "  end", "end"},
         {"object Form1: TForm1", "  SaveEvents.Strings = (", "    'Button1.OnClick=Button1Click'", "  )",
          "  object Button1: TButton", "  end", "end"},
         "the event line goes, the entry comes after the first line"},
        {{"object Form1: TForm1", "  OnShow = FormShow", "end"},
         {"object Form1: TForm1", "  SaveEvents.Strings = (", "    'Self.OnShow=FormShow'", "  )", "end"},
         "the root Form1 is Self"},
        {{"object MainForm: TMainForm", "  OnShow = FormShow", "end"},
         {"object MainForm: TMainForm", "  SaveEvents.Strings = (", "    'MainForm.OnShow=FormShow'", "  )",
          "end"},
         "another root keeps its name"},
        {{"object Form1: TForm1", "  object BtnObjectAdd: TButton", "    OnClick = Add", "  end", "end"},
         {"object Form1: TForm1", "  SaveEvents.Strings = (", "    'BtnObjectAdd.OnClick=Add'", "  )",
          "  object BtnObjectAdd: TButton", "  end", "end"},
         "a name holding the word object stays whole"},
        {{"object Form1: TForm1", "  object Panel1: TPanel", "  end", "  OnShow = FormShow", "end"},
         {"object Form1: TForm1", "  object Panel1: TPanel", "  end", "  OnShow = FormShow", "end"},
         "an event after a nested end stays in the text"},
        {{"object Form1: TForm1", "  Caption = 'On'", "  Online = True", "end"},
         {"object Form1: TForm1", "  Caption = 'On'", "  Online = True", "end"},
         "properties starting with On that are no handlers stay"},
    };
    for (const TRow& row : rows) EXPECT_EQ(FormDfmEventsToSaveEvents(row.In), row.Out) << row.Why;
}

TEST_F(ScriptRunner_, OnlyAFormCodeUnitWithAFormDirectiveGetsItsDesign) {
    TKvaApp* app = AppObject();
    FParams["PROJECT.SCRIPT.UNIT/Form2.dfm"] =
        "object Form1: TForm1\r\n  object Button1: TButton\r\n    OnClick = Button1Click\r\n  end\r\nend";
    // The blanks before the directive and after the final end are there for the trim check below.
    const QString formCode =
        "  {$FORM Form2.dfm}\r\nprocedure Button1Click(Sender); begin end;\r\nbegin end.  ";
    // All three units are named Form2 and the design text can be read for each of them, so the
    // results differ only by the directive and by the kind of unit.
    AddProjectUnit(formCode, "Form2", "NXFORMCODE");
    AddProjectUnit("begin end.", "Form2", "NXFORMCODE");
    AddProjectUnit(formCode, "Form2", "NXOBJECT");
    TsxScript* form = app->MainScripter->Scripts(1);
    // The stored design after its events were moved to SaveEvents, as FormDfmEventsToSaveEvents
    // does it, with the lines joined by CR LF and no break after the last one.
    const QString expected =
        "object Form1: TForm1\r\n  SaveEvents.Strings = (\r\n"
        "    'Button1.OnClick=Button1Click'\r\n  )\r\n  object Button1: TButton\r\n  end\r\nend";
    EXPECT_EQ(form->DesignFormResource(), expected);
    EXPECT_EQ(form->ScriptInfo()->FormResource, expected);
    EXPECT_EQ(form->SourceCode().first(), "{$FORM Form2.dfm}") << "the form unit's text is trimmed";
    EXPECT_TRUE(app->MainScripter->Scripts(2)->DesignFormResource().isEmpty()) << "no {$FORM";
    EXPECT_TRUE(app->MainScripter->Scripts(3)->DesignFormResource().isEmpty()) << "another kind";
}

TEST_F(ScriptRunner_, AFormUnitOfTheProjectComesUpAsAFormWhoseEventsRunItsRoutines) {
    TKvaApp* app = AppObject();
    FParams["PROJECT.SCRIPT.UNIT/Form2.dfm"] = "object Form1: TForm1\r\n  Caption = 'Orders'\r\n"
                                               "  OnShow = FormShow\r\n"
                                               "  object Button1: TLabel\r\n    HitTest = True\r\n"
                                               "    OnClick = Button1Click\r\n  end\r\nend";
    // The class name TForm2 comes from the directive, not from the design, whose root is Form1.
    // The directive also counts inside a (* *) comment.
    AddProjectUnit("(*{$FORM TForm2, Form2.dfm}*)\r\n"
                   "procedure Button1Click(Sender); begin Mark('clicked ' + Self.Caption) end;\r\n"
                   "procedure FormShow(Sender); begin Mark('shown') end;\r\n"
                   "begin end.",
                   "Form2", "NXFORMCODE");
    // The form can leave the script only as a value, so Unit3 hands the new object to Mark.
    AddProjectUnit("uses Form2;\r\nbegin Mark(TForm2.Create(nil)) end.", "Unit3", "NXOBJECT");
    app->RunUnit("Unit3");
    // One mark, the form itself: creating it has run neither FormShow nor Button1Click.
    ASSERT_EQ(gMarks.size(), 1u);
    auto* form = ObjectAs<TCommonCustomForm>(ScriptValueToObject(gMarks[0]));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Orders");
    EXPECT_FALSE(form->Visible()) << "a script form starts hidden";
    form->Show();
    ObjectAs<TControl>(form->FindComponent("Button1"))->Click();
    // The first mark is the form, so the texts start after it. In the button's routine Self is the
    // form, which makes Self.Caption read Orders.
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"shown", "clicked Orders"}));
    TObject::Free(form);
}

// Shared is in Scripts(1) and Scripts(2), Own only in Scripts(2). With two candidates the strict
// finder answers null and sets the flag, while GetSubRoutineFromUnits takes the last one.
TEST_F(ScriptRunner_, TheFindersTellTheLastAndTheOnlyUnitWithARoutine) {
    TKvaApp* app = AppObject();
    AddProjectUnit("procedure Shared; begin end;\r\nbegin end.", "Unit2", "NXOBJECT");
    AddProjectUnit("procedure Shared; begin end;\r\nprocedure Own; begin end;\r\nbegin end.", "Unit3",
                   "NXOBJECT");
    bool ambiguous = false;
    EXPECT_EQ(app->FindScriptByRoutineStrict("Shared", ambiguous), nullptr);
    EXPECT_TRUE(ambiguous);
    EXPECT_EQ(app->GetSubRoutineFromUnits("Shared"), app->MainScripter->Scripts(2));
    // The flag is still true from the search for Shared, so the check after this call shows that
    // the finder also sets it back.
    EXPECT_EQ(app->FindScriptByRoutineStrict("Own", ambiguous), app->MainScripter->Scripts(2));
    EXPECT_FALSE(ambiguous);
    EXPECT_EQ(app->FindScriptByRoutineStrict("DoIt", ambiguous), app->MainScripter->Scripts(0));
    EXPECT_EQ(app->GetSubRoutineFromUnits("Nowhere"), nullptr);
}

TEST_F(ScriptRunner_, AUnitObjectRunsItsUnitWithTheCallingFormAndItsChildren) {
    // The unit declares neither name: CallerForm and Label1 are known to it only because Run
    // supplies the calling form and its children.
    AddProjectUnit("begin Mark(CallerForm); Mark(Label1) end.", "Unit2", "NXOBJECT");
    TFmxObject form(nullptr);
    form.SetName("Form7");
    auto* label = new TFmxObject(&form);
    label->SetName("Label1");
    form.AddObject(label);
    TkvUnit unit;
    unit.fUnitName = "UNIT2";
    unit.fCallerForm = &form;
    unit.Run();
    // The test never sets this name; it is the one under which the script reached the form.
    EXPECT_EQ(unit.fCallerFormNameAs, "CallerForm");
    ASSERT_EQ(gMarks.size(), 2u);
    EXPECT_EQ(ScriptValueToObject(gMarks[0]), &form);
    EXPECT_EQ(ScriptValueToObject(gMarks[1]), label);

    // A name without a unit makes Run do nothing: no mark and no exception.
    unit.fUnitName = "NoSuchUnit";
    gMarks.clear();
    unit.Run();
    EXPECT_TRUE(gMarks.empty());
}
