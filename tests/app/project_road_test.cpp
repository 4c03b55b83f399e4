// Opening a project as a user does it: signed in through the login form, a
// click on a tile of the list, the load task on the pool, the main script
// in the real script environment; then offline from the cache, and with
// the session refused once.
#include "tests/app/road_support.h"
#include "tests/cloud/opening_log_support.h"
#include "tests/app/test_screens.h"

#include "app/app_main_form.h"
#include "app/project_open_host.h"
#include "business/add_new_record_panel.h"
#include "business/list_template_form.h"
#include "business/pollquiz_answers_form.h"
#include "business/record_detail_form.h"
#include "business/thread_form.h"
#include "cloud/forms/project_list_item.h"
#include "cloud/project_member_record.h"
#include "engine/run_watch.h"
#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/base/localization.h"
#include "platform/net/background_download.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "platform/ui/timer.h"
#include "shell/console_form.h"
#include "shell/forms/basis_form.h"
#include "shell/loading_screen.h"
#include "shell/project_model.h"
#include "shell/script_console.h"
#include "shell/toast_frame.h"
#include "tests/business/list_item_press.h"
#include "tests/support/test_paths.h"
#include "wrappers/ui/skin_edit_wrapper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QThreadPool>
#include <set>

namespace kv::test {
namespace {

const char* const kRoadMail = "road@kavrena.test";
const char* const kRoadFirm = "F2000000-0000-4000-8000-000000000001";
const char* const kRoadProject = "B2000000-0000-4000-8000-000000000011";

class ProjectRoadTest : public RoadTest {
protected:
    QString Fixture() const override { return FFixture; }
    void SetUp() override {
        RoadTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        // The load task's pause and the downloader's waits pass at once.
        FSleep = SetSleepProc([](int) {});
    }
    void TearDown() override {
        // A load task still on the pool must not outlive the test's world.
        WaitFor([] { return TaskPool().activeThreadCount() == 0; });
        RoadTest::TearDown();
        FreeProject();
        SetSleepProc(FSleep);
        SetPlatformLanguageOverride(QString());
    }
    void SignInToList() {
        StartClient();
        SignIn(QString::fromLatin1(kRoadMail), QStringLiteral("road1234"), true);
        ASSERT_NE(FrmProjectList(), nullptr);
        // The tiles' pictures and the theme come from the pool.
        ASSERT_TRUE(SpinUntilIdle(60000));
    }
    TProjectListItem* Tile(const QString& name) const {
        for (TProjectListItem* tile : FrmProjectList()->Tiles)
            if (tile->Caption() == name) return tile;
        return nullptr;
    }
    // Clicks the tile and waits for its start step (or its failure).
    void Open(const QString& name) {
        TProjectListItem* tile = Tile(name);
        ASSERT_NE(tile, nullptr) << name.toStdString();
        FrmProjectList()->ListProjectsClickItem(tile);
        // The start step (or a failure) stops the loading screen last.
        ASSERT_TRUE(WaitFor([] { return !FrmProjectList() || !LoadingScreen()->Visible(); }));
        ASSERT_FALSE(FrmProjectList()->RecCurtain->Visible());
        // The load task logs its last line after it queued the start step.
        ASSERT_TRUE(WaitFor([] { return TaskPool().activeThreadCount() == 0; }));
    }
    static TFrmLoadingScreen* LoadingScreen() {
        return dynamic_cast<TFrmLoadingScreen*>(FrmProjectList()->FindComponent(QStringLiteral("FrmLoadingScreen")));
    }
    // The texts of the toasts on the list.
    static QStringList ToastTexts() {
        QStringList texts;
        for (int i = 0; i < FrmProjectList()->ComponentCount(); ++i)
            if (auto* toast = dynamic_cast<TToastFrame*>(FrmProjectList()->Components(i)))
                texts << toast->Txt->Text();
        return texts;
    }
    QStringList StageLines() {
        return LogStageLines(AppDir() + QStringLiteral("Assets/app.log"), FSeenLines);
    }
    QStringList CallNames() const { return WorldCallNames(*World); }
    QString ConsoleText() const {
        TkvConsole* console = ConsoleObject();
        return console ? console->ConsoleForm->SyntaxMemo->Text() : QString();
    }
    static TKvaApp& App() { return *AppObject(); }
    // The shown form with this caption, if any.
    static TCommonCustomForm* ShownForm(const QString& caption) {
        for (int i = 0; i < Screen()->FormCount(); ++i) {
            TCommonCustomForm* form = Screen()->Forms(i);
            if (form->Visible() && form->Caption() == caption) return form;
        }
        return nullptr;
    }
    // A press and a release of the left button in the middle of the
    // control, sent to the form's window as the mouse sends them.
    static void ClickWithMouse(TCommonCustomForm* form, TControl* control) {
        const TRectF r = control->AbsoluteRect();
        const QPointF at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        QWidget* viewport = qobject_cast<QAbstractScrollArea*>(form->Window())->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }

private:
    TSleepProc FSleep = nullptr;
    int FSeenLines = 0;

protected:
    QString FFixture = QStringLiteral("road");
};

// The world the run command starts: each of its projects opens and its
// main script runs to its end.
class DemoRoadTest : public ProjectRoadTest {
protected:
    DemoRoadTest() { FFixture = QStringLiteral("demo"); }
};

TEST_F(ProjectRoadTest, AClickOpensTheProjectAndRunsItsMainScriptThenTheListClosesIt) {
    SignInToList();
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    StageLines();
    Open(QStringLiteral("Road Project"));

    ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen()) << StageLines().join('\n').toStdString();
    EXPECT_EQ(CallNames(), (QStringList{"PrgProc_MemberSessionControl", "$model", "ListOfFirmProjectParams",
                                        "GetFirmProjectUserData", "ListOfProjectAssets",
                                        "GET /static/logo.png", "GET /static/notes.txt"}));
    EXPECT_EQ(InLoadTaskOrder(StageLines()), OpeningStageLines(QStringLiteral("Road Project"), RoadAssetSkipLines()));
    const QString user = QString::fromLatin1(kRoadMail);
    EXPECT_TRUE(TCacheLib::HasParams(kRoadProject, user));
    const TProjectMemberRecord member =
        JsonToProjectMember(TCacheLib::LoadProjectMembers(kRoadProject, user));
    EXPECT_EQ(member.AppUserDisplayName, QStringLiteral("Road \"Tester\""));

    // The model and the application object the scripts see.
    TProject* project = CurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->ProjectName, QStringLiteral("Road Project"));
    EXPECT_EQ(project->UserName, QStringLiteral("Road \"Tester\""));
    EXPECT_EQ(project->UserProfile, 2);
    EXPECT_EQ(project->Location()->RefreshTimePerMS(), 10000) << "5000 is raised to the floor";
    EXPECT_TRUE(project->Location()->IsActive());
    EXPECT_EQ(project->Timer()->Interval(), 60000u);
    EXPECT_TRUE(project->Timer()->IsActive());
    QStringList assets;
    for (int i = 0; i < project->Assets()->Count(); ++i) assets << project->Assets()->ItemAs<TAsset>(i)->Name;
    EXPECT_EQ(assets, (QStringList{"logo.png", "notes.txt", "elsewhere.bin"}));

    TKvaApp& app = App();
    EXPECT_EQ(app.FAppProjectName, QStringLiteral("Road Project"));
    EXPECT_EQ(app.FAppUserGUID, member.AppUserGUID);
    EXPECT_EQ(app.FAppUserProfile, 2);
    EXPECT_TRUE(app.FLocationIsActive);
    EXPECT_EQ(app.FProjectTimer, project->Timer()->Timer());
    EXPECT_EQ(app.FProjectListForm, FrmProjectList());
    const QString folder = AppDir() + "Assets/Projects/" + kRoadFirm + '/' + kRoadProject + '/';
    EXPECT_EQ(app.FAppFilesPath, folder);
    EXPECT_TRUE(QFile::exists(folder + "logo.png"));
    EXPECT_TRUE(QFile::exists(folder + "notes.txt"));
    ASSERT_NE(app.FActiveScripter, nullptr);
    EXPECT_EQ(app.FActiveScripter, app.MainScripter);
    QStringList units;
    for (int i = 0; i < app.FActiveScripter->ScriptCount(); ++i)
        units << app.FActiveScripter->Scripts(i)->UnitName();
    EXPECT_EQ(units.value(0), QStringLiteral("Main"));
    EXPECT_TRUE(units.contains(QStringLiteral("RoadLib")));
    EXPECT_TRUE(FrmProjectList()->Visible()) << "the main script names no TKVForm";

    // Coming back to the list closes the project and stops its timer.
    FrmProjectList()->FormActivate(FrmProjectList());
    EXPECT_FALSE(ClientProjectOpening().ProjectIsOpen());
    EXPECT_FALSE(project->Timer()->IsActive());
    EXPECT_EQ(StageLines(), (QStringList{"PROJECT: Closing project", "PROJECT: Project closed"}));
}

TEST_F(ProjectRoadTest, TheProjectsScriptOpensProductsTwiceEachTimeOnANewScreen) {
    SignInToList();
    Open(QStringLiteral("Road Project"));
    ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen());
    QStringList captions;
    std::vector<int> serials;
    const TTemplateScreenFactory saved =
        SetTemplateScreenFactory([&](TFormTemplate kind, TComponent* owner) -> TTemplateScreen* {
            if (kind != ftProducts) return nullptr;
            auto* screen = TCommonCustomForm::Create<TFrmProduct>(owner);
            screen->Step = [&](TTestScreen* shown) {
                captions << shown->Caption();
                serials.push_back(shown->Serial);
            };
            return screen;
        });
    // The project's own scripter, with the handlers its start step installed.
    NXOScripter* scripter = App().FActiveScripter;
    ASSERT_NE(scripter, nullptr);
    scripter->Scripts(0)->SetSourceText(
        QStringLiteral("begin\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter);\r\n"
                       "  Kavrena.OpenForm(ftProducts, fdtSingle, froReadOnly, ffoNoFilter);\r\n"
                       "end."));
    EXPECT_NO_THROW(scripter->Execute(TScriptValue())) << ConsoleText().toStdString();
    SetPlatformLanguageOverride(QStringLiteral("tr"));
    EXPECT_NO_THROW(scripter->Execute(TScriptValue())) << ConsoleText().toStdString();
    SetPlatformLanguageOverride(QStringLiteral("en"));
    SetTemplateScreenFactory(saved);

    EXPECT_EQ(captions, (QStringList{"Road Project/Products", "Road Project/Products", "Road Project/Ürünler",
                                     "Road Project/Ürünler"}));
    ASSERT_EQ(serials.size(), 4u);
    EXPECT_EQ(std::set<int>(serials.begin(), serials.end()).size(), 4u) << "a new screen each time";
    EXPECT_TRUE(ClientProjectOpening().ProjectIsOpen()) << "closing a screen does not close the project";
}

TEST_F(ProjectRoadTest, TilesShowTheirLogosAndTheCurtainSlidesWhileAProjectOpens) {
    SignInToList();
    TProjectListItem* road = Tile(QStringLiteral("Road Project"));
    ASSERT_NE(road, nullptr);
    // The list shows at once; the logos come in as they are downloaded.
    ASSERT_TRUE(WaitFor([] { return BackgroundDownloadsRunning() == 0; }));
    ASSERT_EQ(road->ImgProjectIcon->Fill()->Kind(), TBrushKind::Bitmap) << "the logo, not the initial";
    QImage logo(kv::test::SourcePath(QStringLiteral("tools/cloudsim/fixtures/road/static/logo.png")));
    const QImage shown = road->ImgProjectIcon->Fill()->Bitmap()->Bitmap()->Image();
    ASSERT_EQ(shown.size(), logo.size());
    EXPECT_EQ(shown.pixelColor(24, 24).rgb(), logo.pixelColor(24, 24).rgb());
    TProjectListItem* failing = Tile(QStringLiteral("Failing Project"));
    EXPECT_EQ(failing->ImgProjectIcon->Fill()->Kind(), TBrushKind::Bitmap) << "the default picture";

    road->OnClick(road);
    TFrmLoadingScreen* curtain = LoadingScreen();
    ASSERT_NE(curtain, nullptr);
    EXPECT_TRUE(curtain->Visible());
    EXPECT_TRUE(curtain->TimerAnimation->Enabled()) << "the bar starts with the opening";
    // An opening may end before the timer's first tick on a fast machine:
    // the tick is driven here, so the bar's move does not race the opening.
    const float start = curtain->RecVerticalBar->Position()->X();
    curtain->TimerAnimationTimer(curtain->TimerAnimation);
    EXPECT_GT(curtain->RecVerticalBar->Position()->X(), start) << "a tick moves the bar";
    ASSERT_TRUE(WaitFor([&] { return !curtain->Visible(); }));
    EXPECT_FALSE(curtain->TimerAnimation->Enabled());
    EXPECT_FLOAT_EQ(curtain->RecVerticalBar->Position()->X(), -25) << "reset when the opening ends";
    EXPECT_TRUE(ClientProjectOpening().ProjectIsOpen());
}

TEST_F(ProjectRoadTest, TheStartStepHidesTheListForAFormAndReportsAFailingMainScript) {
    SignInToList();
    Open(QStringLiteral("Form Project"));
    EXPECT_TRUE(ClientProjectOpening().ProjectIsOpen());
    EXPECT_FALSE(FrmProjectList()->Visible()) << "a main script naming TKVForm hides the list";

    FrmProjectList()->Show();
    Open(QStringLiteral("Failing Project"));
    EXPECT_FALSE(ClientProjectOpening().ProjectIsOpen());
    EXPECT_FALSE(FrmProjectList()->RecCurtain->Visible());
    EXPECT_TRUE(StageLines().filter(QStringLiteral("Project Error: ")).size() == 1);
    // The report on the console: the main script's source and its error,
    // under the language's main-script header.
    const QString console = ConsoleText();
    EXPECT_TRUE(console.contains(QStringLiteral("1 div Zero"))) << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("Division by zero"))) << console.toStdString();
    EXPECT_EQ(ConsoleObject()->ConsoleForm->LblHeader->Text(), QStringLiteral("Base Language Main"));
}

TEST_F(ProjectRoadTest, AProjectOpenedOnceOpensOfflineFromTheCacheAndAnotherSaysItIsNotCached) {
    SignInToList();
    Open(QStringLiteral("Road Project"));
    ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen());
    StopClient();

    StopCloud();
    StartClient();
    ASSERT_NE(FrmProjectList(), nullptr) << "the cached session opens the list";
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    Open(QStringLiteral("Road Project"));
    EXPECT_TRUE(ClientProjectOpening().ProjectIsOpen()) << "parameters and member from the cache";
    EXPECT_EQ(CurrentProject()->Assets()->Count(), 0) << "no asset is fetched offline";
    EXPECT_EQ(App().FAppProjectName, QStringLiteral("Road Project"));

    Dialogs.Clear();
    FrmProjectList()->ListProjectsClickItem(Tile(QStringLiteral("Failing Project")));
    EXPECT_EQ(ToastTexts(), QStringList{QStringLiteral("Not cached")}) << "an error toast, not a box";
    EXPECT_TRUE(Dialogs.Texts().isEmpty());
    EXPECT_TRUE(LoadingScreen()->Visible()) << "left to its own time-out";
    EXPECT_TRUE(WaitFor([] { return !FrmProjectList()->RecCurtain->Visible(); })) << "the curtain hides itself";
    LoadingScreen()->StopLoadingAnimation();
    EXPECT_TRUE(World->Calls().empty()) << "nothing reached the cloud";
}

TEST_F(ProjectRoadTest, ARefusedSessionSignsInAgainSilentlyAndTheProjectStillOpens) {
    SignInToList();
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    World->Faults(R"([{"match":"MemberSessionControl","times":1,"body":"[{\"RESULT_ID\":0}]"}])");
    Open(QStringLiteral("Road Project"));
    EXPECT_TRUE(ClientProjectOpening().ProjectIsOpen());
    const QStringList calls = CallNames();
    ASSERT_GE(calls.size(), 3);
    EXPECT_EQ(calls.mid(0, 2), (QStringList{"PrgProc_MemberSessionControl", "cLogin"}));
    EXPECT_TRUE(calls.contains(QStringLiteral("ListOfFirmProjectParams")));
}

TEST_F(DemoRoadTest, HelloProjectGreetsTheMember) {
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword));
    ASSERT_NE(FrmProjectList(), nullptr);
    Dialogs.Clear();
    // The greeting shows over the list, not over the black loading cover.
    bool coveredWhenAsked = true;
    Dialogs.Answerer = [&coveredWhenAsked](const TDialogRequest&) {
        coveredWhenAsked = LoadingScreen()->Visible();
        TDialogAnswer seen;
        seen.Result = mrOk;
        seen.Accepted = true;
        return seen;
    };
    Open(QStringLiteral("Hello Project"));
    Dialogs.Answerer = nullptr;
    EXPECT_TRUE(ClientProjectOpening().ProjectIsOpen()) << ConsoleText().toStdString();
    EXPECT_EQ(Dialogs.Texts(),
              QStringList{QStringLiteral("Welcome to Hello Project [demo]\r\nSigned in as Demo Member")});
    EXPECT_FALSE(coveredWhenAsked);
}

TEST_F(DemoRoadTest, ClickDemoShowsItsFormInPlaceOfTheListAndAnswersEachClickOnTheForm) {
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword));
    ASSERT_NE(FrmProjectList(), nullptr);
    Dialogs.Clear();
    Open(QStringLiteral("Click Demo"));
    ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen()) << ConsoleText().toStdString();
    EXPECT_FALSE(FrmProjectList()->Visible()) << "the project's form stands in the list's place";
    TCommonCustomForm* form = ShownForm(QStringLiteral("Click Demo"));
    ASSERT_NE(form, nullptr);
    auto* answer = ObjectAs<TLabel>(form->FindComponent(QStringLiteral("Answer")));
    auto* button = ObjectAs<TButton>(form->FindComponent(QStringLiteral("ClickButton")));
    ASSERT_TRUE(answer && button);
    EXPECT_EQ(answer->Text(), QStringLiteral("Nothing clicked yet."));

    // Each click runs the form unit's routine, which answers on the form.
    ClickWithMouse(form, button);
    EXPECT_EQ(answer->Text(), QStringLiteral("Hello! You clicked once."));
    ClickWithMouse(form, button);
    EXPECT_EQ(answer->Text(), QStringLiteral("Hello! You clicked 2 times."));
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join('|').toStdString();

    // Closing the form brings the list back; the form frees itself.
    form->Close();
    EXPECT_TRUE(FrmProjectList()->Visible());
    EXPECT_TRUE(WaitFor([form] { return !IsLiveObject(form); }));

    // Opened again, the project starts with a fresh form.
    Open(QStringLiteral("Click Demo"));
    form = ShownForm(QStringLiteral("Click Demo"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ObjectAs<TLabel>(form->FindComponent(QStringLiteral("Answer")))->Text(),
              QStringLiteral("Nothing clicked yet."));
}

// The world of the client's wiring: a project that uses a class of each
// family the client registers and shows a form unit, and one whose main
// script never returns.
class WiringRoadTest : public ProjectRoadTest {
protected:
    WiringRoadTest() { FFixture = QStringLiteral("wiring"); }
    void SignInToWiring() {
        StartClient();
        SignIn(QStringLiteral("wiring@kavrena.test"), QStringLiteral("wiring1234"));
        ASSERT_NE(FrmProjectList(), nullptr);
    }
};

TEST_F(WiringRoadTest, AProjectUsesTheClientsClassesAndItsFormUnitIsABaseForm) {
    SignInToWiring();
    Dialogs.Clear();
    Open(QStringLiteral("Classes Project"));
    ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen()) << ConsoleText().toStdString();
    const QStringList parts = App().FGlobalVariableString.split(u'|');
    ASSERT_EQ(parts.size(), 6) << App().FGlobalVariableString.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("Made by the script")) << "TKvButton";
    EXPECT_EQ(parts[1], QStringLiteral("Kavrena")) << "TKVJSON";
    EXPECT_EQ(parts[2].toLower(), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"))
        << "TKVSHA2Hash";
    EXPECT_EQ(parts[3], QStringLiteral("5")) << "kvMath";
    EXPECT_EQ(parts[4], QString::number(0xFFFF0000u)) << "kvAlphaColor";
    EXPECT_EQ(parts[5], Application()->Title()) << "Application";
    EXPECT_TRUE(ObjectAs<TAppMainForm>(App().FFormMain));

    // The form unit's form is a base form: its bindings are the base form's,
    // and a press runs the unit's routine through its dispatch.
    TCommonCustomForm* shown = ShownForm(QStringLiteral("Classes Form"));
    auto* form = ObjectAs<TFrmKavrenaBasisForm>(shown);
    ASSERT_NE(form, nullptr) << (shown ? shown->ClassName().toStdString() : "no form");
    EXPECT_FALSE(FrmProjectList()->Visible());
    const int bound = form->EventObjectList()->IndexOf(QStringLiteral("PressButton.OnClick"));
    ASSERT_GE(bound, 0);
    EXPECT_EQ(form->EventCodeList()->Strings(bound), QStringLiteral("ClassesForm.PressButtonClick"));
    auto* answer = ObjectAs<TLabel>(form->FindComponent(QStringLiteral("Answer")));
    auto* press = ObjectAs<TButton>(form->FindComponent(QStringLiteral("PressButton")));
    ASSERT_TRUE(answer && press);
    ClickWithMouse(form, press);
    ClickWithMouse(form, press);
    EXPECT_EQ(answer->Text(), QStringLiteral("Pressed 2"));
    EXPECT_EQ(App().FGlobalVariableInteger, 2);

    // A routine's run-time error reaches the script error report with its
    // row and column, and the form goes on.
    ClickWithMouse(form, ObjectAs<TButton>(form->FindComponent(QStringLiteral("FailButton"))));
    const QString console = ConsoleText();
    EXPECT_TRUE(console.contains(QStringLiteral("Division by zero"))) << console.toStdString();
    EXPECT_TRUE(console.contains(QStringLiteral("(Row: "))) << console.toStdString();
    ClickWithMouse(form, press);
    EXPECT_EQ(answer->Text(), QStringLiteral("Pressed 3"));

    // Closing the counted form brings the list back by itself; the form
    // text's OnClose runs after the base form's closing, which frees it.
    form->Close();
    EXPECT_EQ(App().FGlobalVariableString, QStringLiteral("Closed with action 2")) << "caFree";
    EXPECT_EQ(App().FFormCount, 0);
    EXPECT_TRUE(FrmProjectList()->Visible());
    EXPECT_TRUE(WaitFor([form] { return !IsLiveObject(form); }));
}

TEST_F(WiringRoadTest, AMainScriptThatNeverReturnsIsStoppedWhenTheUserSaysSo) {
    qputenv("KV_SCRIPT_PROMPT_SECONDS", "1");
    SignInToWiring();
    int prompts = 0;
    Dialogs.Answerer = [&prompts](const TDialogRequest& r) {
        TDialogAnswer a;
        if (!r.Text.contains(QStringLiteral("without returning"))) return a;
        // Wait the first time, Stop the second.
        a.Result = ++prompts == 1 ? mrNo : mrYes;
        return a;
    };
    QElapsedTimer took;
    took.start();
    Open(QStringLiteral("Endless Project"));
    Dialogs.Answerer = nullptr;
    qunsetenv("KV_SCRIPT_PROMPT_SECONDS");
    EXPECT_EQ(prompts, 2);
    EXPECT_GE(took.elapsed(), 2000) << "asked after the budget, and again after waiting";
    EXPECT_FALSE(ClientProjectOpening().ProjectIsOpen());
    EXPECT_TRUE(ConsoleText().contains(QString::fromLatin1(kLongRunStoppedMessage))) << ConsoleText().toStdString();
    EXPECT_FALSE(FrmProjectList()->RecCurtain->Visible());

    // The list answers again: the next project opens and runs.
    Open(QStringLiteral("Classes Project"));
    EXPECT_TRUE(ClientProjectOpening().ProjectIsOpen()) << ConsoleText().toStdString();
}

TEST_F(WiringRoadTest, WaitingForTheUserIsNoScriptRunningTooLongAnEndlessLoopIs) {
    qputenv("KV_SCRIPT_PROMPT_SECONDS", "1");
    SignInToWiring();
    Open(QStringLiteral("Classes Project"));
    ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen()) << ConsoleText().toStdString();
    NXOScripter* scripter = App().FActiveScripter;
    ASSERT_NE(scripter, nullptr);
    int prompts = 0;
    // The user takes 1.5 s over each dialog; a real one waits in an event
    // loop of its own meanwhile.
    Dialogs.Answerer = [&prompts](const TDialogRequest& r) {
        TDialogAnswer a;
        if (r.Text.contains(QStringLiteral("without returning"))) {
            ++prompts;
            a.Result = mrYes;
            return a;
        }
        QEventLoop reading;
        QTimer::singleShot(1500, &reading, &QEventLoop::quit);
        reading.exec();
        a.Result = mrOk;
        a.Accepted = true;
        a.Values = r.Values;
        return a;
    };
    const struct {
        const char* Why;
        const char* Script;
    } waits[] = {
        {"a message read slowly", "begin ShowMessage('Read me slowly'); Kavrena.GlobalVariableString := 'went on'; end."},
        {"a question answered slowly",
         "var s: string; begin s := 'x'; InputQuery('Name', 'Your name', s); Kavrena.GlobalVariableString := 'went on'; "
         "end."},
        {"a list screen closed later",
         "begin Kavrena.OpenForm(ftProducts, fdtNone, froReadOnly, ffoNoFilter); "
         "Kavrena.GlobalVariableString := 'went on'; end."},
    };
    for (const auto& w : waits) {
        App().FGlobalVariableString.clear();
        // The user closes a screen the script opened after 1.5 s.
        QTimer::singleShot(1500, [] {
            if (auto* list = dynamic_cast<T_FrmBaseTemplateForm*>(Screen()->ActiveForm())) list->Close();
        });
        scripter->Scripts(0)->SetSourceText(QString::fromLatin1(w.Script));
        EXPECT_NO_THROW(scripter->Execute(TScriptValue())) << w.Why;
        EXPECT_EQ(prompts, 0) << w.Why;
        EXPECT_EQ(App().FGlobalVariableString, QStringLiteral("went on")) << w.Why << ": " << ConsoleText().toStdString();
    }

    // A script that keeps the thread busy is still asked about, and stops.
    scripter->Scripts(0)->SetSourceText(
        QStringLiteral("var Turns: Integer; begin Turns := 0; while True do Turns := Turns + 1; end."));
    QString stopped;
    try {
        scripter->Execute(TScriptValue());
    } catch (const Exception& e) {
        stopped = e.Message();
    }
    Dialogs.Answerer = nullptr;
    qunsetenv("KV_SCRIPT_PROMPT_SECONDS");
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(stopped.contains(QString::fromLatin1(kLongRunStoppedMessage))) << stopped.toStdString();
}

// A script of the open project runs while steps act on the screens it
// leads to. Each step waits, on a 20 ms tick, until its screen shows, then
// acts; list screens are modal, so the ticks run inside their loops, one
// timer each, so that a step that opens a further modal screen does not
// stop the next one. Whatever is still shown after the last step (or after
// 20 s) is hidden, so that the script returns.
struct TScreenStep {
    std::function<bool()> Ready;
    std::function<void()> Act;
};

class ScreenRouteTest : public ProjectRoadTest {
protected:
    // The steps that ran, before the script returned.
    std::size_t RunWithSteps(const QString& script, std::vector<TScreenStep> steps) {
        std::size_t next = 0;
        bool returned = false;
        QString stuck;
        QElapsedTimer waited;
        waited.start();
        QObject guard;
        std::function<void()> tick = [&] {
            CheckSynchronize();
            if (returned) return;
            QTimer::singleShot(20, &guard, tick);
            if (next < steps.size() && waited.elapsed() < 20000) {
                if (steps[next].Ready()) steps[next++].Act();
                return;
            }
            if (next < steps.size() && stuck.isEmpty())
                stuck = Screen()->ActiveForm() ? Screen()->ActiveForm()->ClassName() : QStringLiteral("none");
            for (int i = Screen()->FormCount() - 1; i >= 0; --i) {
                TCommonCustomForm* form = Screen()->Forms(i);
                if (form->Visible() && form != Main && form != FrmProjectList()) form->Hide();
            }
        };
        QTimer::singleShot(20, &guard, tick);
        NXOScripter* scripter = App().FActiveScripter;
        EXPECT_NE(scripter, nullptr);
        if (!scripter) return 0;
        scripter->Scripts(0)->SetSourceText(script);
        EXPECT_NO_THROW(scripter->Execute(TScriptValue())) << ConsoleText().toStdString();
        returned = true;
        EXPECT_TRUE(stuck.isEmpty()) << "step " << next << " waited in front of " << stuck.toStdString();
        return next;
    }
    // The list screen in front, shown with its items, of this display type.
    static T_FrmBaseTemplateForm* ShownList(TFormDisplayType type) {
        auto* screen = dynamic_cast<T_FrmBaseTemplateForm*>(Screen()->ActiveForm());
        return screen && screen->Visible() && screen->CallDisplayType == type &&
                       screen->FormListView->Items()->Count() > 0
                   ? screen
                   : nullptr;
    }
    static TScreenStep PressFirstItem(TFormDisplayType type, float x = 300, float y = 80) {
        return {[type] { return ShownList(type) != nullptr; }, [type, x, y] { PressListItem(ShownList(type), 0, x, y); }};
    }
    template <class F> static TScreenStep Shows(F* (*form)(), std::function<void()> act = [] {}) {
        return {[form] { return form() && form()->Visible(); }, act};
    }
};

// The surveys world: a press on an item of its project's survey and
// threads view lists leads to the answering screen.
class SurveysRoadTest : public ScreenRouteTest {
protected:
    SurveysRoadTest() { FFixture = QStringLiteral("surveys"); }
};

TEST_F(SurveysRoadTest, AnItemOfTheSurveyOrTheThreadsViewListOpensTheAnsweringScreen) {
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword));
    ASSERT_NE(FrmProjectList(), nullptr);
    Open(QStringLiteral("Hello Project"));
    ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen()) << StageLines().join('\n').toStdString();
    for (const char* list : {"ftPollquizs", "ftThreadsView"}) {
        SCOPED_TRACE(list);
        const std::size_t ran =
            RunWithSteps(QStringLiteral("begin Kavrena.OpenForm(%1, fdtSingle, froReadOnly, ffoNoFilter); end.")
                             .arg(QLatin1String(list)),
                         {PressFirstItem(fdtSingle), Shows(+[] { return FrmPollquizAnswers(); })});
        EXPECT_EQ(ran, 2u) << (ran == 0 ? "no list screen" : "no answering screen");
    }
}

// The shop world: the list screens lead to the thread form, its pick
// lists back into it, the record detail form and the quick add panel.
class ShopRoadTest : public ScreenRouteTest {
protected:
    ShopRoadTest() { FFixture = QStringLiteral("business"); }
    void SetUp() override {
        ScreenRouteTest::SetUp();
        StartClient();
        SignIn(QStringLiteral("shop@kavrena.test"), QStringLiteral("shop1234"));
        ASSERT_NE(FrmProjectList(), nullptr);
        Open(QStringLiteral("Shop Project"));
        ASSERT_TRUE(ClientProjectOpening().ProjectIsOpen()) << StageLines().join('\n').toStdString();
    }
    static QString OpenList(const char* list, const char* option) {
        return QStringLiteral("begin Kavrena.OpenForm(%1, fdtSingle, %2, ffoNoFilter); end.")
            .arg(QLatin1String(list), QLatin1String(option));
    }
};

TEST_F(ShopRoadTest, AListItemOpensTheThreadFormWhosePickListFillsItsCustomer) {
    QString customer;
    const std::size_t ran = RunWithSteps(
        OpenList("ftProducts", "froReadOnly"),
        {PressFirstItem(fdtSingle), Shows(+[] { return ThreadForm(); }, [] { ThreadForm()->BtnCustomer->Click(); }),
         PressFirstItem(fdtGuide),
         {[] { return !ShownList(fdtGuide) && ThreadForm()->Visible(); },
          [&] { customer = ThreadForm()->Thread_Customer_GUID->TagString(); }}});
    EXPECT_EQ(ran, 4u);
    EXPECT_EQ(customer, QStringLiteral("C1"));
}

TEST_F(ShopRoadTest, TheEditAndAddButtonsOpenTheDetailFormAndTheQuickAddPanel) {
    const auto editButton = [] {
        T_FrmBaseTemplateForm* list = ShownList(fdtSingle);
        PressListItem(list, 0, list->FormListView->Width() - 40, 102);
    };
    const auto addButton = [] { ShownList(fdtSingle)->BtnAddNewRecord->Click(); };
    const auto detailShown = [] { return CurrentTemplateDetail() && CurrentTemplateDetail()->Visible(); };
    const struct {
        const char* Option;
        std::function<void()> Press;
        std::function<bool()> Shown;
        QString Guid; // the record the detail form shows
    } rows[] = {
        {"froReadOnly", editButton, detailShown, QStringLiteral("C1")},
        {"froAddNewDetail", addButton, detailShown, QString()},
        {"froAddNew", addButton, [] { return FrmAddNewRecord() && FrmAddNewRecord()->Visible(); }, QString()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Option);
        QString guid;
        const std::size_t ran = RunWithSteps(OpenList("ftCustomers", r.Option),
                                             {{[] { return ShownList(fdtSingle) != nullptr; }, r.Press},
                                              {r.Shown, [&] {
                                                   if (CurrentTemplateDetail())
                                                       guid = CurrentTemplateDetail()->CommonGUIDFieldValue;
                                               }}});
        EXPECT_EQ(ran, 2u);
        EXPECT_EQ(guid, r.Guid);
    }
}

} // namespace
} // namespace kv::test
