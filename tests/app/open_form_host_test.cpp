// The open-form host: scripts of the project's main scripter open list
// screens through the application object, on test screens from a factory
// of the test's own.
#include "app/app_main_form.h"
#include "app/script_classes.h"
#include "cloud/catalogue_cache.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/forms/template_screen.h"
#include "cloud/project_environment.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "tests/app/test_screens.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace kv::test {
namespace {

// A script run by the project's main scripter calls Kavrena.OpenForm; the handlers installed by
// the project list form take the request and ask the screen factory for a screen. The factory set
// here makes test screens, notes them, and gives each the step registered for its kind, which
// plays the user while the screen is open. Run returns after the screens have closed, so a step
// must copy what a test wants to compare later. Handlers, factory, host and language are global,
// so TearDown restores or frees them.
class OpenFormHost : public ::testing::Test {
protected:
    void SetUp() override {
        SetPlatformLanguageOverride(QStringLiteral("en"));
        AddClientScriptClasses();
        InstallAppMainFormFactory();
        SetProjectsPath(FDir.filePath(QStringLiteral("Projects/")));
        ResetScriptEnvironment();
        FSavedHost = ProjectListHost();
        // The host's answers are replaced before the list form is created, so that the form meets
        // them from the start and needs no cloud.
        ProjectListHost().IsServiceReachable = [] { return false; };
        ProjectListHost().LoadCatalogue = [](const QString&, bool) { return TMemberCatalogue(); };
        ProjectListHost().LaunchProjectGuid = [] { return QString(); };
        List = TCommonCustomForm::Create<TFrmProjectList>(Application());
        FrmProjectList() = List;
        List->Show();
        AppObject()->FAppProjectName = QStringLiteral("Shop Floor");
        // Setting a factory returns the one before it, which is kept for TearDown. Kinds outside
        // the four cases get null, the answer for a kind without a screen.
        FSavedFactory =
            SetTemplateScreenFactory([this](TFormTemplate kind, TComponent* owner) -> TTemplateScreen* {
                TTestScreen* screen = nullptr;
                switch (kind) {
                case ftProducts: screen = TCommonCustomForm::Create<TFrmProduct>(owner); break;
                case ftCustomers: screen = TCommonCustomForm::Create<TFrmCustomer>(owner); break;
                case ftTasks: screen = TCommonCustomForm::Create<TFrmTask>(owner); break;
                case ftBaseCustoms: screen = TCommonCustomForm::Create<TFrmBaseCustom>(owner); break;
                default: return nullptr;
                }
                // Looked up with count first, because indexing a map adds an empty function for a
                // missing kind.
                if (Steps.count(kind)) screen->Step = Steps[kind];
                screen->FailLoading = FailLoading;
                Screens.push_back(screen);
                // The serial number is copied out now: the pointer kept above outlives its screen
                // and may later be compared but not followed.
                Serials.push_back(screen->Serial);
                return screen;
            });
        FSavedShower = SetThreadFormShower([this](TCommonCustomForm* back) { ThreadForms.push_back(back); });
        Scripter = NewProjectMainScripter(slPascal);
        // Run writes into script number 0, so the scripter needs at least one.
        if (Scripter->ScriptCount() == 0) Scripter->AddScript();
        // From here on an OpenForm call in a script reaches this list form, and through it the
        // factory above.
        List->InstallOpenFormHandlers();
        // The counter is static and would carry over from the test before, so it starts again at
        // zero.
        TTestScreen::Freed = 0;
    }
    void TearDown() override {
        // The factory and the shower both captured this fixture. They are replaced first, so that
        // nothing can call into it once it is gone.
        SetTemplateScreenFactory(FSavedFactory);
        SetThreadFormShower(FSavedShower);
        TObject::Free(List);
        FrmProjectList() = nullptr;
        ProjectListHost() = FSavedHost;
        FreeScriptEnvironment();
        SetProjectsPath(QString());
        SetPlatformLanguageOverride(QString());
    }
    // Runs a script in the project's main scripter, as its main script.
    void Run(const QString& source) {
        // Replaces the whole source, so a test may run several scripts one after the other in the
        // same scripter.
        Scripter->Scripts(0)->SetSourceText(source);
        Scripter->Execute(TScriptValue());
    }
    // Scripts hand results to the test through this variable of the application object, such as an
    // exception's message or the order in which calls returned.
    QString Caught() const { return AppObject()->FGlobalVariableString; }

    TFrmProjectList* List = nullptr;
    NXOScripter* Scripter = nullptr;
    // The screens made (freed once closed) and their serial numbers.
    std::vector<TTestScreen*> Screens;
    std::vector<int> Serials;
    std::vector<TCommonCustomForm*> ThreadForms;
    // Keyed by the kind of screen, not by its instance, so two screens of one kind run the same
    // step.
    std::map<int, std::function<void(TTestScreen*)>> Steps;
    QString FailLoading;
    TAnsweringDialogs Dialogs;

private:
    QTemporaryDir FDir;
    TProjectListHost FSavedHost;
    TTemplateScreenFactory FSavedFactory;
    TThreadFormShower FSavedShower;
};

TEST_F(OpenFormHost, EachRequestShowsANewScreenModallyAndFreesItWhenItCloses) {
    // A copy of what a screen looked like while it was open. The screens are freed before the
    // checks run, so these values could not be read from them afterwards.
    struct TSeen {
        bool modal = false;
        QString caption, projectLabel;
        TCommonCustomForm* back = nullptr;
        TComponent* owner = nullptr;
        TTemplateScreen* last = nullptr;
        TTemplateScreen* reference = nullptr;
        TFormRecordOption record{};
        TFormFilterOption filter{};
        TFormListObject listObject{};
    };
    std::vector<TSeen> seen;
    Steps[ftProducts] = [&](TTestScreen* s) {
        // The values must stand in the order of TSeen's members, as they are assigned by position.
        seen.push_back({s->IsModal(), s->Caption(), s->LblProjectName->Text(), s->BackForm, s->Owner(),
                        List->FrmLastProjectBaseTemplateForm, List->FrmProduct, s->CallRecordOption,
                        s->CallFilterOption, s->CallListObject});
    };
    // The search box is filled beforehand so that the check at the end can tell that opening a
    // form cleared it.
    List->EdtSearch->SetText(QStringLiteral("shop"));
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtSingle, froAddNew, ffoDoFilter);\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtBasket, froUpdate, ffoDoFilterWithEmpty);\r\n"
                       "end."));

    ASSERT_EQ(Serials.size(), 2u);
    ASSERT_EQ(seen.size(), 2u);
    // Serial numbers are compared and not addresses, because the second screen may get the memory
    // the first one left.
    EXPECT_NE(Serials[0], Serials[1]) << "a screen is never reused";
    EXPECT_EQ(TTestScreen::Freed, 2) << "each is freed when it closes";
    TKvaApp* app = AppObject();
    for (const TSeen& s : seen) {
        EXPECT_TRUE(s.modal);
        EXPECT_EQ(s.caption, QStringLiteral("Shop Floor/Products"));
        EXPECT_EQ(s.projectLabel, QStringLiteral("Shop Floor"));
        EXPECT_EQ(s.back, app->FFormMain) << "opened from the list: back to the main form";
        EXPECT_EQ(s.owner, app->FFormMain) << "no owner form given";
        EXPECT_NE(s.last, nullptr);
        // The list keeps the open screen twice, once as the last one of whatever kind and once
        // under its own kind. Both must name the same object while it is open.
        EXPECT_EQ(s.last, s.reference);
    }
    EXPECT_EQ(seen[0].record, froAddNew);
    EXPECT_EQ(seen[0].filter, ffoDoFilter);
    EXPECT_EQ(seen[1].record, froUpdate);
    EXPECT_EQ(seen[1].filter, ffoDoFilterWithEmpty);
    // The script gave no list object, so the default has to arrive.
    EXPECT_EQ(seen[1].listObject, loDefault);
    // Both references must be empty once the screens are closed, or they would point at freed
    // objects.
    EXPECT_EQ(List->FrmLastProjectBaseTemplateForm, nullptr);
    EXPECT_EQ(List->FrmProduct, nullptr);
    EXPECT_TRUE(List->EdtSearch->Text().isEmpty());
}

TEST_F(OpenFormHost, TheCaptionTakesTheTurkishHalfUnderATurkishLocale) {
    // Overrides the English set by SetUp. It must come before the script runs, since the caption
    // is chosen when the screen opens.
    SetPlatformLanguageOverride(QStringLiteral("tr"));
    QString caption;
    Steps[ftProducts] = [&](TTestScreen* s) { caption = s->Caption(); };
    Run(QStringLiteral("begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter) end."));
    EXPECT_EQ(caption, QStringLiteral("Shop Floor/Ürünler"));
}

TEST_F(OpenFormHost, AScreenRunsTheWaitingScripterToOpenTheNextLevelAndTheBreadcrumbGrows) {
    QString customerTrail, customerGuid, customerFilter, taskTrail, taskGuid;
    TCommonCustomForm* customerBack = nullptr;
    // On each screen the user picks a record, and the screen's event runs a
    // routine of the scripter that is still waiting in its OpenForm call.
    Steps[ftProducts] = [&](TTestScreen* s) {
        // The picked record's name, identifier and filter are left on the screen; the next screen
        // receives them from its back form.
        s->FormNameFieldValue = QStringLiteral("A");
        s->FormGUIDFieldValue = QStringLiteral("GUID-A");
        s->FormSelectedFilter = QStringLiteral("Product_GUID='GUID-A'");
        // This runs a routine while the main script still waits inside OpenForm, so the scripter
        // is entered a second time and must keep the waiting call intact. The customers' step goes
        // one level deeper in the same way.
        Scripter->ExecuteSubroutine(QStringLiteral("OpenCustomers"));
    };
    Steps[ftCustomers] = [&](TTestScreen* s) {
        customerTrail = s->LblBrowse->Text();
        customerGuid = s->BackFormGUIDFiledValue;
        customerFilter = s->BackFormSelectedFilter;
        customerBack = s->BackForm;
        s->FormNameFieldValue = QStringLiteral("B");
        s->FormGUIDFieldValue = QStringLiteral("GUID-B");
        Scripter->ExecuteSubroutine(QStringLiteral("OpenTasks"));
    };
    Steps[ftTasks] = [&](TTestScreen* s) {
        taskTrail = s->LblBrowse->Text();
        taskGuid = s->BackFormGUIDFiledValue;
    };
    // The main block empties the variable, then each OpenForm call is followed by its own letter,
    // so the letters record the order in which the calls returned.
    Run(QStringLiteral("procedure OpenCustomers;\r\n"
                       "begin\r\n"
                       "  Kavrena.OpenForm(ftCustomers, fdtNone, froReadOnly, ffoDoFilter);\r\n"
                       "  Kavrena.GlobalVariableString := Kavrena.GlobalVariableString + 'C';\r\n"
                       "end;\r\n"
                       "procedure OpenTasks;\r\n"
                       "begin\r\n"
                       "  Kavrena.OpenForm(ftTasks, fdtNone, froReadOnly, ffoDoFilter);\r\n"
                       "  Kavrena.GlobalVariableString := Kavrena.GlobalVariableString + 'T';\r\n"
                       "end;\r\n"
                       "begin\r\n"
                       "  Kavrena.GlobalVariableString := '';\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.GlobalVariableString := Kavrena.GlobalVariableString + 'P';\r\n"
                       "end."));
    ASSERT_EQ(Screens.size(), 3u);
    // The task screen closes first and adds T, then the customer call returns and adds C, and at
    // last the main block adds P.
    EXPECT_EQ(Caught(), QStringLiteral("TCP"))
        << "each call returned once its screen closed, innermost first";
    // Opened from the products screen, where A was picked, the trail is "__A". The customers' step
    // picks B, so the task screen gets that trail, one backslash and "B".
    EXPECT_EQ(customerTrail, QStringLiteral("__A"));
    EXPECT_EQ(customerGuid, QStringLiteral("GUID-A"));
    EXPECT_EQ(customerFilter, QStringLiteral("Product_GUID='GUID-A'"));
    // The products screen is freed by now, so just the two addresses are compared.
    EXPECT_EQ(customerBack, Screens[0]);
    EXPECT_EQ(taskTrail, QStringLiteral("__A\\B"));
    EXPECT_EQ(taskGuid, QStringLiteral("GUID-B"));
    EXPECT_EQ(TTestScreen::Freed, 3);
}

TEST_F(OpenFormHost, RunOpenFormHandsOverTheScriptsParametersAndTheirOverwrite) {
    TTemplateScreen* seenParams = nullptr;
    QStringList steps;
    QString guid, filter;
    TComponent* owner = nullptr;
    Steps[ftBaseCustoms] = [&](TTestScreen* s) {
        seenParams = s;
        // The screen's own list of what was called on it is copied here, as it goes with the
        // screen.
        steps = s->Steps;
        guid = s->BackFormGUIDFiledValue;
        filter = s->BackFormSelectedFilter;
        owner = s->Owner();
    };
    // The request is filled field by field and handed over as one object. No record was picked on
    // a screen before, so the identifier and the filter seen below can have come from the script's
    // own values.
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenFormParams.OpenFormTemplate := ftBaseCustoms;\r\n"
                       "  Kavrena.OpenFormParams.OpenDisplayType := fdtGuide;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormValuesOverWrite := True;\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormGUIDFiledValue := 'G-7';\r\n"
                       "  Kavrena.OpenFormParams.CustomBackFormSelectedFilter := 'Ref=7';\r\n"
                       "  Kavrena.RunOpenForm(Kavrena.OpenFormParams);\r\n"
                       "end."));
    // A null pointer here means that the step did not run, and the checks after it would compare
    // untouched variables.
    ASSERT_NE(seenParams, nullptr);
    // The custom list sets itself up again once its columns are known.
    EXPECT_EQ(steps, (QStringList{"SetupTemplate 13 with params", "SetFormOptions", "LoadFormOnStyle 3"}));
    EXPECT_EQ(guid, QStringLiteral("G-7"));
    EXPECT_EQ(filter, QStringLiteral("Ref=7"));
    EXPECT_EQ(owner, AppObject()->FFormMain);
    EXPECT_TRUE(IsLiveObject(AppObject()->FOpenFormParams)) << "the parameters stay the caller's";
}

TEST_F(OpenFormHost, ThreadsGoToTheThreadFormAndKindsWithoutAScreenOpenNothing) {
    Run(QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(0, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(12, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftThreads, fdtSingle, froReadOnly, ffoNoFilter);\r\n"
                       "end."));
    EXPECT_TRUE(Screens.empty());
    // One entry for three requests: the first two reached neither the factory nor the thread form.
    // The entry is null because the request came from no screen.
    EXPECT_EQ(ThreadForms, (std::vector<TCommonCustomForm*>{nullptr})) << "no back form";
}

TEST_F(OpenFormHost, FailuresOfTheScreenReachTheScriptAndLeaveNoScreenBehind) {
    // The placeholder takes the kind of form. The script catches the exception itself and stores
    // its message, so the text is proved to reach the script and not just the caller of Run.
    const QString script = QStringLiteral("begin\r\n"
                                          "  try\r\n"
                                          "    Kavrena.OpenForm(%1, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                                          "  except\r\n"
                                          "    Kavrena.GlobalVariableString := LastExceptionMessage;\r\n"
                                          "  end;\r\n"
                                          "end.");
    // Set before the script runs, because the factory copies the text into the screen when it
    // makes it.
    FailLoading = QStringLiteral("The products would not load");
    Run(script.arg(QStringLiteral("ftProducts")));
    EXPECT_EQ(Caught(), FailLoading);
    // One screen made and one freed: the failure came after the screen existed, and the screen was
    // still released.
    ASSERT_EQ(Screens.size(), 1u);
    EXPECT_EQ(TTestScreen::Freed, 1);
    EXPECT_EQ(List->FrmLastProjectBaseTemplateForm, nullptr);
    EXPECT_EQ(List->FrmProduct, nullptr);

    // A kind this client has no screen for says so.
    Run(script.arg(QStringLiteral("ftMembers")));
    // The factory gives null for this kind, which the script sees as an exception. The kinds 0 and
    // 12 of the test before are passed over without one.
    EXPECT_EQ(Caught(), QStringLiteral("The screen ftMembers is not in this client"));
}

} // namespace
} // namespace kv::test
