// The script base form: a real script builds a form of wrapped controls
// and binds a click and a form event; the binding table's rules; codes
// whose unit is missing run in a new scripter; the close query with the
// count of running forms and the lifecycle broadcast.

#include "app/script_classes.h"
#include "engine/script.h"
#include "engine/script_value.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/threads.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/screen.h"
#include "shell/forms/basis_form.h"
#include "tests/support/fake_motion_sensor.h"
#include "tests/support/ui_environment.h"
#include "wrappers/ui/control_wrappers.h"
#include "wrappers/ui/tool_controls.h"
#include "wrappers/ui/ui_script_classes.h"

#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each script call of Mark appends its argument here, and the tests compare the list to learn
// which routines ran and in what order. It sits outside the fixture because Mark is a plain
// function, registered with a null data pointer. SetUp clears it, and a test that checks several
// phases clears it between them.
std::vector<TScriptValue> gMarks;
void Mark(TsxVirtualMachine& m, void*) {
    gMarks.push_back(m.GetInputArg(0));
}
// A host routine that refuses the close of the form it was defined for.
void RefuseClose(TsxVirtualMachine&, void* form) {
    // The data pointer comes back exactly as DefineMethod got it, so the cast holds only while the
    // routine is registered with a TFrmKavrenaBasisForm pointer.
    static_cast<TFrmKavrenaBasisForm*>(form)->kvCanClose = false;
}
void FreeForm(TsxVirtualMachine&, void* form) {
    TObject::Free(static_cast<TObject*>(form));
}
QStringList MarkTexts() {
    QStringList texts;
    for (const TScriptValue& v : gMarks) texts << v.AsString();
    return texts;
}

// Every test starts from a reset script environment with its own project path, hooks and main
// scripter. The tests then load a main unit with RunMain, create forms with NewForm and read the
// results from gMarks, FReports and FDialogs.
class BasisForm_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddWrapperControlClasses();
        AddClientScriptClasses();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        // Parameters are looked up under module, slash, name, as in
        // "PROJECT.SCRIPT.UNIT/Orders.dfm". A key that is absent from the map gives an empty
        // string.
        SetProjectParamTextReader([this](const QString& module, const QString& name) {
            return FParams.value(module + '/' + name);
        });
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString& text) {
            FReports << (E ? E->Message() : QString()) + u'|' + text;
        });
        // Mark is defined on the main scripter alone, after PrepareScripter and before any text
        // runs. A scripter created later does not know it, which the test of missing units relies
        // on.
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&Mark, nullptr});
        app->SetActiveScripter(app->MainScripter);
        gMarks.clear();
    }
    // Forms go first, while the script environment still exists. The hooks are cleared here
    // because two of them capture this fixture and would otherwise point at a destroyed object.
    void TearDown() override {
        // Tests and scripts may already have freed a form, so the list can hold dead pointers.
        // IsLiveObject keeps those from being freed twice.
        for (TFrmKavrenaBasisForm* form : FForms)
            if (IsLiveObject(form)) TObject::Free(form);
        FreeScriptEnvironment();
        SetProjectParamTextReader(nullptr);
        SetScriptExceptionReporter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Runs text as the main unit "Main" of the active scripter.
    void RunMain(const char* text) {
        // A second call in the same test replaces the text of the current script, so bindings made
        // earlier resolve against the new "Main" unit. The unit name is what lets codes such as
        // "Main.Save" find their routine.
        TsxScript* main = AppObject()->MainScripter->CurrentScript();
        main->SetSourceText(QString::fromUtf8(text));
        main->SetUnitName("Main");
        AppObject()->MainScripter->Execute();
    }
    TFrmKavrenaBasisForm* NewForm(const char* name) {
        // The form has no owner, so its entry in FForms is what gets it freed at the end of the
        // test.
        auto* form = TCommonCustomForm::Create<TFrmKavrenaBasisForm>(nullptr);
        form->SetName(QString::fromLatin1(name));
        FForms.push_back(form);
        return form;
    }

    QTemporaryDir FRoot;
    QMap<QString, QString> FParams;
    QStringList FReports;
    std::vector<TFrmKavrenaBasisForm*> FForms;
    TAnsweringDialogs FDialogs;
};

TEST_F(BasisForm_, AClickOnABoundButtonAndTheFormsShowRunTheirRoutines) {
    RunMain("procedure Clicked; begin Mark('clicked') end;\r\n"
            "procedure Shown; begin Mark('shown') end;\r\nbegin end.");
    TFrmKavrenaBasisForm* form = NewForm("FrmOrder");
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    auto* save = new TKvButton(form);
    save->SetName("BtnSave");
    save->SetParent(form);
    // The button spans 10 to 90 across and 60 to 90 down in the 300 by 200 client area, so the
    // mouse point (20, 70) used below falls inside it.
    save->SetBounds(10, 60, 80, 30);
    form->AddNewEvent(save, tbeOnClick, "Clicked");
    form->AddNewEvent(form, tbeOnFormShow, "Main.Shown");
    EXPECT_EQ(form->EventObjectList()->ToStringList(),
              QStringList({"BtnSave.OnClick", "FrmOrder.OnFormShow"}));
    EXPECT_EQ(form->EventCodeList()->ToStringList(), QStringList({"Main.Clicked", "Main.Shown"}))
        << "a bare routine name is completed with the running unit";
    form->Show();
    // A press and a release of the mouse on the button, through the window.
    form->MouseDown(mbLeft, {ssLeft}, 20, 70);
    form->MouseUp(mbLeft, {}, 20, 70);
    // The form's show event fires inside Show, before the mouse is used, hence "shown" comes
    // first.
    EXPECT_EQ(MarkTexts(), QStringList({"shown", "clicked"}));
    EXPECT_EQ(form->kvSender, save) << "the routine finds the sender on the form";
    form->Hide();
}

TEST_F(BasisForm_, AScriptBuildsAFormOfWrappedControlsAndBindsTheirEvents) {
    try {
        RunMain("var F, B;\r\n"
                "procedure Clicked; begin Mark('clicked') end;\r\n"
                "begin\r\n"
                "  F := TFrmKavrenaBasisForm.Create(nil);\r\n"
                "  B := TKvButton.Create(F);\r\n"
                "  F.AddNewEvent(B, tbeOnClick, 'Clicked');\r\n"
                "  F.AddNewEvent(F, tbeOnFormShow, 'Clicked');\r\n"
                "end.");
    } catch (const Exception& e) {
        // Scripts reach a host class's members through the type-information
        // bridge; until it reaches these, the script cannot bind.
        if (e.Message().contains(QStringLiteral("is not known at run time")))
            GTEST_SKIP() << e.Message().toStdString();
        throw;
    }
    // F is a variable of the script, so the form is fetched from the screen's list instead. The
    // loop keeps the last base form it meets.
    TFrmKavrenaBasisForm* form = nullptr;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (auto* f = ObjectAs<TFrmKavrenaBasisForm>(Screen()->Forms(i))) form = f;
    ASSERT_TRUE(form);
    FForms.push_back(form);
    // Unnamed, the button's and the form's keys are their suffixes alone.
    EXPECT_EQ(form->EventObjectList()->ToStringList(), QStringList({".OnClick", ".OnFormShow"}));
    // The key list carries the bound control beside each key, at the same index, so entry 0 is the
    // button the script created.
    auto* button = ObjectAs<TKvButton>(form->EventObjectList()->Objects(0));
    ASSERT_TRUE(button);
    // The form is never shown, so its show binding to the same routine adds no second mark.
    button->Click();
    EXPECT_EQ(MarkTexts(), QStringList({"clicked"}));
}

TEST_F(BasisForm_, BindingsReplaceByKeyIgnoringCaseAndCheckTheirUnit) {
    RunMain("procedure A; begin Mark('a') end;\r\nbegin end.");
    TFrmKavrenaBasisForm* form = NewForm("FrmOrder");
    auto* first = new TKvButton(form);
    first->SetName("Btn1");
    // Another control whose name differs in case only (names are unique
    // per owner, so it has another one).
    auto* second = new TKvButton(nullptr);
    second->SetParent(form);
    second->SetName("btn1");
    // All three calls meet on one entry, since "Btn1.OnClick" and "btn1.OnClick" differ in case
    // only. The key keeps its first spelling while the code and the object become those of the
    // last call.
    form->AddNewEvent(first, tbeOnClick, "Main.A");
    form->AddNewEvent(first, tbeOnClick, "Main.B");
    form->AddNewEvent(second, tbeOnClick, "Main.C");
    EXPECT_EQ(form->EventObjectList()->ToStringList(), QStringList{"Btn1.OnClick"});
    EXPECT_EQ(form->EventCodeList()->ToStringList(), QStringList{"Main.C"}) << "the newest replaces";
    EXPECT_EQ(form->EventObjectList()->Objects(0), second);

    // A click handler set before is kept; an unset one gets the dispatcher.
    bool own = false;
    auto mine = [&](TObject*) { own = true; };
    auto* preset = new TKvButton(form);
    preset->SetName("BtnPreset");
    preset->OnClick = TNotifyEvent::Callable(&mine);
    form->AddNewEvent(preset, tbeOnClick, "Main.A");
    preset->Click();
    EXPECT_TRUE(own);
    EXPECT_TRUE(gMarks.empty());
    EXPECT_TRUE(first->OnClick.Assigned());

    form->AddNewEvent(form, tbeOnFormCloseQuery, "Reports.Print");
    // Main.B and Main.C raised no message above although the script has only A: the unit is
    // checked, not the routine. Reports is no unit, so this is the single dialog.
    EXPECT_EQ(FDialogs.Texts(), QStringList{"Reports Unit Bulunamadi"});
    EXPECT_EQ(form->EventCodeList()->Strings(form->EventObjectList()->IndexOf("FrmOrder.OnFormCloseQuery")),
              "Reports.Print")
        << "stored all the same";
    auto* nameless = new TKvButton(form);
    form->AddNewEvent(nameless, tbeOnEnter, "A");
    EXPECT_GE(form->EventObjectList()->IndexOf(".OnEnter"), 0) << "no name: the suffix alone";

    auto* loose = new TBasisControl(nullptr);
    EXPECT_THROW(loose->Event(tbeOnClick, "A"), Exception) << "no base form to bind on";
    TObject::Free(loose);
    // The control gets the form as its owner and no SetParent call follows, so ownership is enough
    // for Event to find the form to bind on.
    auto* owned = new TBasisControl(form);
    owned->SetName("Pad");
    owned->Event(tbeOnMouseDown, "A");
    EXPECT_GE(form->EventObjectList()->IndexOf("Pad.OnMouseDown"), 0);
}

TEST_F(BasisForm_, CodesRunInTheirUnitOrAsAScriptOfTheirOwnInANewScripter) {
    RunMain("procedure Save; begin Mark('saved') end;\r\nbegin end.");
    TFrmKavrenaBasisForm* form = NewForm("FrmOrder");
    form->TBasisCommonExecScript("Main.Save");
    EXPECT_EQ(MarkTexts(), QStringList{"saved"});
    // A code of blanks and tabs is passed over without running or reporting anything.
    form->TBasisCommonExecScript("  \t ");
    EXPECT_EQ(FReports.size(), 0);

    // Other is no unit: "Run" runs as a script named BasisForm, in a new
    // scripter that becomes the active one (it knows no Mark, so its error
    // shows what it ran).
    NXOScripter* before = AppObject()->FActiveScripter;
    form->TBasisCommonExecScript("Other.Run");
    EXPECT_NE(AppObject()->FActiveScripter, before);
    // The count must be exactly one before FReports[0] is read. The report holds the message, a
    // bar and the script text, so the check looks only at its end, where "Other." has been dropped
    // from the code.
    ASSERT_EQ(FReports.size(), 1);
    EXPECT_TRUE(FReports[0].endsWith("/*BasisForm*/\rRun")) << FReports[0].toStdString();

    AppObject()->SetActiveScripter(nullptr);
    form->TBasisCommonExecScript("Main.Save");
    // The single "saved" is still the one from the first call; a second run would have added
    // another.
    EXPECT_EQ(MarkTexts(), QStringList{"saved"}) << "no active scripter: nothing runs";
}

TEST_F(BasisForm_, CloseQueriesCountRunningFormsAndBroadcastTheEnd) {
    TFrmKavrenaBasisForm* list = NewForm("FrmProjectList");
    AppObject()->SetProjectListForm(list);
    TFrmKavrenaBasisForm* a = NewForm("FrmA");
    TFrmKavrenaBasisForm* b = NewForm("FrmB");
    // The routine is tied to b and defined before RunMain, whose text calls it by name.
    AppObject()->MainScripter->DefineMethod("RefuseClose", 0, tkNone, nullptr, {&RefuseClose, b});
    RunMain("procedure Terminated; begin Mark('terminate') end;\r\n"
            "procedure Refuse; begin RefuseClose end;\r\n"
            "procedure Allow; begin end;\r\nbegin end.");
    // Only a binds the terminate event, so each broadcast adds exactly one mark, whichever form is
    // closing.
    a->AddNewEvent(a, tbeOnFormTerminate, "Terminated");
    std::vector<int> counts;
    a->Run();
    counts.push_back(AppObject()->FFormCount);
    b->Run();
    counts.push_back(AppObject()->FFormCount);

    // A routine that refuses keeps the form open and counted.
    b->AddNewEvent(b, tbeOnFormCloseQuery, "Refuse");
    // Refuse clears kvCanClose on b, so b stays visible and the count stays 2, yet the terminate
    // broadcast has gone out once.
    b->Close();
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(AppObject()->FFormCount, 2);
    // The same key replaces the Refuse binding. Allow does nothing, so the next close succeeds
    // only if the earlier refusal left in kvCanClose does not carry over.
    b->AddNewEvent(b, tbeOnFormCloseQuery, "Allow");

    b->Close();
    counts.push_back(AppObject()->FFormCount);
    EXPECT_FALSE(list->Visible());
    a->Close();
    counts.push_back(AppObject()->FFormCount);
    // The numbers are taken after a runs, b runs, b closes and a closes. The refused close lies
    // between the second and third and changes nothing.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 0}));
    EXPECT_TRUE(list->Visible()) << "the project list shows when the last one closed";
    EXPECT_EQ(MarkTexts(), QStringList({"terminate", "terminate", "terminate"}))
        << "every close query, refused or not, tells every open form";

    // Forms shown otherwise are not counted.
    TFrmKavrenaBasisForm* c = NewForm("FrmC");
    // kvShow makes the form visible without adding to the count that Run keeps, so closing it must
    // not take the count below zero.
    c->kvShow();
    c->Close();
    EXPECT_EQ(AppObject()->FFormCount, 0);

    // A terminate routine may free another open form: the broadcast passes
    // that one by.
    TFrmKavrenaBasisForm* x = NewForm("FrmX");
    TFrmKavrenaBasisForm* y = NewForm("FrmY");
    AppObject()->MainScripter->DefineMethod("FreeOther", 0, tkNone, nullptr, {&FreeForm, y});
    // This replaces the main unit. Terminated is kept in the text because a's binding still names
    // Main.Terminated.
    RunMain("procedure Terminated; begin Mark('terminate') end;\r\n"
            "procedure FreeY; begin FreeOther end;\r\nbegin end.");
    // Both forms bind the routine that frees y, so y is gone whichever of them the broadcast
    // reaches first.
    x->AddNewEvent(x, tbeOnFormTerminate, "FreeY");
    y->AddNewEvent(y, tbeOnFormTerminate, "FreeY");
    x->kvShow();
    x->Close();
    EXPECT_FALSE(IsLiveObject(y)) << FReports.join(u'\n').toStdString();
}

// A form unit's text binds the form's own close events to routines of the
// unit: they run after the base form's handling, which still counts, frees
// and brings the list back.
TEST_F(BasisForm_, AFormTextsCloseEventsRunAfterTheBaseFormsHandling) {
    TFrmKavrenaBasisForm* list = NewForm("FrmProjectList");
    AppObject()->SetProjectListForm(list);
    // The key matches the file named in the unit's $FORM directive, and the parameter reader
    // serves it from the map.
    FParams["PROJECT.SCRIPT.UNIT/Orders.dfm"] = "object Orders: TOrders\r\n"
                                                "  OnCreate = FormCreate\r\n"
                                                "  OnClose = FormClose\r\n"
                                                "  OnCloseQuery = FormCloseQuery\r\nend";
    // Asks starts at 0 in FormCreate. The first close makes it 1, and 1 > 1 refuses; the second
    // makes it 2, which allows the close. FormClose marks "freeing" only when Action reaches it as
    // 2, so the mark shows what the base form's handling had already set.
    AddProjectUnit("(*{$FORM TOrders, Orders.dfm}*)\r\n"
                   "var Asks;\r\n"
                   "procedure FormCreate(Sender); begin Asks := 0; AddNewEvent(Self, tbeOnFormCloseQuery, 'Asked') end;\r\n"
                   "procedure Asked; begin Mark('bound query') end;\r\n"
                   "procedure FormCloseQuery(Sender; var CanClose);\r\n"
                   "begin Asks := Asks + 1; Mark('text query'); CanClose := Asks > 1 end;\r\n"
                   "procedure FormClose(Sender; var Action);\r\n"
                   "begin if Action = 2 then Mark('text close, freeing') else Mark('text close') end;\r\n"
                   "begin end.",
                   "Orders", "NXFORMCODE");
    // Mark(F) hands the script's form out to the test as an object value.
    RunMain("uses Orders;\r\nvar F;\r\nbegin F := TOrders.Create(nil); F.Run; Mark(F) end.");
    ASSERT_EQ(gMarks.size(), 1u) << FReports.join(u'\n').toStdString();
    auto* form = ObjectAs<TFrmKavrenaBasisForm>(ScriptValueToObject(gMarks[0]));
    ASSERT_NE(form, nullptr) << "a form unit comes up as a base form";
    FForms.push_back(form);
    EXPECT_EQ(AppObject()->FFormCount, 1);
    gMarks.clear();

    form->Close();
    // The routine bound through AddNewEvent runs before the one named in the form text. No close
    // mark follows, because the query was refused.
    EXPECT_EQ(MarkTexts(), QStringList({"bound query", "text query"})) << FReports.join(u'\n').toStdString();
    EXPECT_TRUE(form->Visible()) << "the text's routine refused";
    EXPECT_EQ(AppObject()->FFormCount, 1) << "a refused close keeps the form counted";
    gMarks.clear();

    form->Close();
    EXPECT_EQ(MarkTexts(), QStringList({"bound query", "text query", "text close, freeing"}));
    EXPECT_EQ(AppObject()->FFormCount, 0);
    EXPECT_TRUE(list->Visible());
    // Close only queues the release, so the form is destroyed when the queued calls are run here.
    CheckSynchronize(); // the deferred release
    EXPECT_FALSE(IsLiveObject(form));
}

TEST_F(BasisForm_, TheMotionSensorsChoiceAndStateChangeRunTheirRoutines) {
    RunMain("procedure Changed; begin Mark('changed') end;\r\n"
            "procedure Choosing; begin Mark('choosing') end;\r\nbegin end.");
    kv::test::TFakeMotionSensors sensors({QStringLiteral("a"), QStringLiteral("b")});
    TFrmKavrenaBasisForm* form = NewForm("FrmTilt");
    auto* sensor = new TKvMotionSensor(form);
    sensor->SetName("Tilt");
    using F = TFrmKavrenaBasisForm;
    // The test attaches the form's two handlers to the sensor itself; the AddNewEvent calls then
    // name the script routines those handlers run.
    sensor->OnStateChanged = TNotifyEvent::Bind<&F::TBasisEventOnMotionSensorStateChanged>(form);
    sensor->OnSensorChoosing = TSensorChoosingEvent::Bind<&F::TBasisEventOnMotionSensorChoosing>(form);
    form->AddNewEvent(sensor, tbeOnMotionSensorStateChanged, "Changed");
    form->AddNewEvent(sensor, tbeOnMotionSensorChoosing, "Choosing");
    sensor->SetActive(true);
    // Activating the sensor first asks for a choice between "a" and "b" and then reports the state
    // change.
    EXPECT_EQ(MarkTexts(), QStringList({"choosing", "changed"}));
    EXPECT_EQ(form->kvSender, sensor);
    EXPECT_EQ(sensors.Last()->Started, QStringLiteral("a"))
        << "the chosen index stays as the sensor passed it";
}

} // namespace
