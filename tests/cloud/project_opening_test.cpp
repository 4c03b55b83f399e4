// Opening a project against the stand-in's road fixture, in the real
// script environment, with screens that record and a pool and
// user-interface queue the test runs by hand: the calls in order, the
// cache rows, the stage lines of the log, the application object and the
// units of its main scripter; offline from the cache; and the ticket that
// lets only the newest opening start.

#include "cloud/catalogue.h"
#include "cloud/offline_cache.h"
#include "cloud/project_member_record.h"
#include "cloud/project_opening.h"
#include "cloud/project_screens.h"
#include "cloud_test_support.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "opening_log_support.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/base/user_info.h"
#include "shell/project_model.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>

using namespace kv;
using namespace kv::test;

namespace {

// Also the user name under which the cache rows are stored, so the tests pass it again when they
// read those rows back.
const char* const kRoadMail = "road@kavrena.test";
const char* const kRoadFirm = "F2000000-0000-4000-8000-000000000001";
const char* const kRoadProject = "B2000000-0000-4000-8000-000000000011";
// The main script of this project divides by zero in its fifth row.
const char* const kFailingProject = "B2000000-0000-4000-8000-000000000012";
// The main script of this project names TKVForm, which makes its opening hide the project list.
const char* const kFormProject = "B2000000-0000-4000-8000-000000000013";

// Nothing is drawn; each call that matters leaves a trace for the tests to read. The opening
// reaches this object through SetProjectScreens, so it must stay alive until TearDown withdraws
// it.
class TTestScreens : public TProjectScreens {
public:
    // Showing and hiding are counted apart, so equal counts after a road mean that the overlay did
    // not stay up.
    void ShowLoading() override { ++Shown; }
    void HideLoading() override { ++Hidden; }
    void ErrorToast(const QString& AText) override { Toasts << AText; }
    void ReturnToLogin() override { ++BackToLogin; }
    void HideProjectList() override { ListHidden = true; }
    void ReleaseProjectForms() override {}
    TComponent* ProjectListForm() override { return nullptr; }

    QStringList Toasts;
    int Shown = 0, Hidden = 0, BackToLogin = 0;
    bool ListHidden = false;
};

// The opening's pool and queue, run by hand; its sleeps recorded.
struct THandThreads {
    // The three callbacks keep a pointer to this object, so it must not move and must outlive the
    // opening; the fixture ensures that by freeing the opening first in TearDown.
    void Install(TProjectOpening& opening) {
        opening.Threads.RunInPool = [this](std::function<void()> task) { Pool.push_back(std::move(task)); };
        opening.Threads.QueueToMainThread = [this](std::function<void()> work) { Main.push_back(std::move(work)); };
        // Returns at once, so a wait costs the test no time and can be checked by its length.
        opening.Threads.Sleep = [this](int ms) { Sleeps.push_back(ms); };
    }
    // Runs what the pool and the queue hold, in the order they were given.
    void RunAll() {
        // Pool work goes first and queued main-thread work runs only while the pool is empty, so a
        // load task has finished before the start step it queued begins. Work may add more work to
        // either side; the loop ends when both are empty.
        while (!Pool.empty() || !Main.empty()) {
            auto& from = Pool.empty() ? Main : Pool;
            // The item is taken out before it runs, because it may itself push new work, and if it
            // throws it must not be left to run a second time.
            auto work = std::move(from.front());
            from.pop_front();
            work();
        }
    }
    std::vector<int> Sleeps;
    std::deque<std::function<void()>> Pool, Main;
};

// SetUp places process-wide hooks that point into this object, the screens and the exception
// reporter among them. Whatever is added there needs its counterpart in TearDown, or the next test
// would call into a destroyed fixture.
class ProjectOpening : public CloudWorldTest {
protected:
    QString Fixture() const override { return QStringLiteral("road"); }
    void SetUp() override {
        CloudWorldTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        // Opened before the login, so that the log is ready for every stage line the tests read
        // back.
        OpenLogFile(FDir.filePath(QStringLiteral("app.log")));
        SetProjectsPath(FDir.filePath(QStringLiteral("Assets/Projects/")));
        ASSERT_TRUE(AuthService().DoLogin(QString::fromLatin1(kRoadMail), QStringLiteral("road1234")));
        UserInfo().UserName = QString::fromLatin1(kRoadMail);
        // The quotation marks are there on purpose: the first test expects the same name back from
        // the cached member record, which is stored as JSON.
        UserInfo().UserDisplayName = QStringLiteral("Road \"Tester\"");
        // The exception may be null, which leaves the part before the separator empty. Tests that
        // care about the script text therefore look at the end of a report.
        SetScriptExceptionReporter([this](const Exception* E, TObject*, const QString& text) {
            Reports << (E ? E->Message() : QString()) + QStringLiteral(" || ") + text;
        });
        // In the test's own cloud context.
        SetProjectScreens(&Screens);
        Opening = std::make_unique<TProjectOpening>();
        Threads.Install(*Opening);
        Projects = GetMemberProjects();
        // Tile looks the projects up in this list, so a fixture with other contents stops the test
        // here and not later with an empty tile.
        ASSERT_EQ(Projects.size(), 3u);
    }
    void TearDown() override {
        // Freed before everything it works with: the screens, the script environment and the
        // project.
        Opening.reset();
        SetProjectScreens(nullptr);
        FreeScriptEnvironment();
        FreeProject();
        SetScriptExceptionReporter(nullptr);
        SetProjectsPath(QString());
        ResetUserInfo();
        CloseLogFile();
        SetPlatformLanguageOverride(QString());
        SetCurrentFirmGuid(QString());
        SetCurrentProjectGuid(QString());
        AuthService().SetToken(QString());
        CloudWorldTest::TearDown();
    }
    TProjectInfo Tile(const char* project) const {
        for (const TProjectInfo& p : Projects)
            if (p.Project_GUID == QLatin1String(project)) return p;
        // An unknown GUID gives an empty tile and no failure of its own.
        return {};
    }
    // Looked up anew at each call, because an opening sets up a fresh environment and a reference
    // kept across it could dangle. There must be an application object already; UnitNames, in
    // contrast, copes with none.
    static TKvaApp& App() { return *AppObject(); }
    // The units of the main scripter, "Main" first.
    static QStringList UnitNames() {
        QStringList names;
        const NXOScripter* s = AppObject() ? AppObject()->MainScripter : nullptr;
        for (int i = 0; s && i < s->ScriptCount(); ++i) names << s->Scripts(i)->UnitName();
        return names;
    }
    // Reading consumes: each call returns only the lines since the previous one, so a bare call
    // serves to drop what was logged so far.
    QStringList StageLines() { return LogStageLines(FDir.filePath(QStringLiteral("app.log")), FSeenLines); }
    QStringList CallNames() const { return WorldCallNames(*World); }
    void GoOffline() {
        Adjust([](TCloudSettings& s) {
            s.AuthBaseUrl = QStringLiteral("http://127.0.0.1:1/kavrenaservice/auth/");
            s.InternetProbePort = 1;
        });
    }

    // Holds the log and the project folders. It is removed with the fixture, after TearDown has
    // closed the log file.
    QTemporaryDir FDir;
    TTestScreens Screens;
    THandThreads Threads;
    TProjectInfoList Projects;
    std::unique_ptr<TProjectOpening> Opening;
    QStringList Reports;
    int FSeenLines = 0;
};

TEST_F(ProjectOpening, OnlineRoadFromClickToMainScript) {
    // Drops the calls of the set-up, the login and the project list, so that the list compared
    // below begins with the click.
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    StageLines();
    Opening->ListProjectsClickItem(Tile(kRoadProject));
    EXPECT_EQ(Threads.Pool.size(), 1u) << "the opening returns before the load task runs";
    EXPECT_EQ(App().Project_GUID, QLatin1String(kRoadProject)) << "the application object holds the GUIDs";
    EXPECT_EQ(App().Firm_GUID, QLatin1String(kRoadFirm));
    Threads.RunAll();

    // Only two files are fetched although three assets are recorded: the one of type 2 has no
    // source, and the skipped rows cause no request.
    EXPECT_EQ(CallNames(), (QStringList{"PrgProc_MemberSessionControl", "$model", "ListOfFirmProjectParams",
                                        "GetFirmProjectUserData", "ListOfProjectAssets",
                                        "GET /static/logo.png", "GET /static/notes.txt"}));
    const QString user = QString::fromLatin1(kRoadMail);
    EXPECT_TRUE(TCacheLib::LoadParams(kRoadProject, user).startsWith(QStringLiteral("[[{")));
    const TProjectMemberRecord member =
        JsonToProjectMember(TCacheLib::LoadProjectMembers(kRoadProject, user));
    EXPECT_EQ(member.AppUserDisplayName, QStringLiteral("Road \"Tester\"")) << "a quotation mark survives";
    EXPECT_EQ(member.AppUserGUID, QStringLiteral("5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F2A01"));
    EXPECT_EQ(member.AppUserProfile, 2);

    EXPECT_TRUE(Opening->ProjectIsOpen());
    EXPECT_TRUE(Reports.isEmpty()) << Reports.join('\n').toStdString();
    EXPECT_TRUE(App().LocalScripterLog.isEmpty()) << App().LocalScripterLog.toStdString();
    EXPECT_EQ(UnitNames(), (QStringList{"Main", "RoadLib", "RoadClass", "RoadForm", "roadlower"}));
    EXPECT_EQ(App().FActiveScripter, App().MainScripter);
    EXPECT_FALSE(Screens.ListHidden) << "TkvForm is not TKVForm";
    // One wait of three seconds was asked for; it was recorded and not slept.
    EXPECT_EQ(Threads.Sleeps, std::vector<int>{3000});
    EXPECT_EQ(Screens.Shown, 1);
    EXPECT_EQ(Screens.Hidden, 1);

    // The opening's values on the application object and the model.
    EXPECT_EQ(App().FAppProjectName, QStringLiteral("Road Project"));
    EXPECT_EQ(App().FAppUserGUID, member.AppUserGUID);
    EXPECT_EQ(App().FAppUserProfile, 2);
    EXPECT_EQ(App().FRefreshTimePerMS, 10000) << "5000 is raised to the floor";
    EXPECT_TRUE(App().FLocationIsActive);
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->ProjectGuid(), QLatin1String(kRoadProject)) << "read from the application object";
    EXPECT_EQ(CurrentProject()->Timer()->Interval(), 60000u) << "0 means a minute";
    EXPECT_TRUE(CurrentProject()->Timer()->IsActive());
    const QString folder = FDir.filePath(QStringLiteral("Assets/Projects/")) + kRoadFirm + "/" + kRoadProject + "/";
    EXPECT_EQ(App().FAppFilesPath, folder);
    const TObjectList* assets = CurrentProject()->Assets();
    // Must stop the test if it fails, since the lines below read the entries 0 to 2.
    ASSERT_EQ(assets->Count(), 3) << "the row without a name and those whose names are no file names are skipped";
    const auto asset = [assets](int i) { return static_cast<const TAsset*>((*assets)[i]); };
    EXPECT_EQ(asset(0)->Name, QStringLiteral("logo.png"));
    EXPECT_EQ(asset(1)->Type, 0);
    EXPECT_EQ(asset(2)->Type, 2);
    EXPECT_EQ(asset(2)->Path, QString()) << "type 2 has no source and is still recorded";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"logo.png", "notes.txt"}));
    QFile logo(folder + "logo.png");
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    // The file still begins with the PNG signature. The hex escape ends before the P, which is no
    // hex digit.
    EXPECT_TRUE(logo.readAll().startsWith("\x89PNG")) << "\"../../logo.png\" wrote nothing over logo.png";

    // Compared without InLoadTaskOrder: run by hand, the load task always writes its "End" before
    // the start step begins.
    EXPECT_EQ(StageLines(), OpeningStageLines(QStringLiteral("Road Project"), RoadAssetSkipLines()));

    // The cloud goes away: the same project opens from the cache.
    GoOffline();
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    // A marker that only a newly set up environment can remove.
    App().FGlobalVariableString = QStringLiteral("left over");
    Opening->ListProjectsClickItem(Tile(kRoadProject));
    Threads.RunAll();
    EXPECT_TRUE(World->Calls().empty());
    EXPECT_TRUE(App().FGlobalVariableString.isEmpty()) << "a fresh environment";
    EXPECT_EQ(UnitNames().size(), 5);
    EXPECT_EQ(CurrentProject()->Assets()->Count(), 0) << "no assets are fetched offline";
    EXPECT_EQ(App().FAppUserGUID, member.AppUserGUID);
    EXPECT_TRUE(Opening->ProjectIsOpen());

    // A project never opened online cannot open offline.
    Opening->ListProjectsClickItem(Tile(kFormProject));
    Threads.RunAll();
    EXPECT_EQ(Screens.Toasts, QStringList{"Not cached"});
}

TEST_F(ProjectOpening, OnlyTheNewestOpeningStarts) {
    // Counts the starts since the last call, as StageLines moves on each time. The bare call below
    // only drops the lines so far.
    const auto started = [this] { return StageLines().filter(QStringLiteral("Scripter Created")).size(); };
    started();
    Opening->ProjectClicked(Tile(kRoadProject));
    // Both clicks come before any pool work runs, so the first load task is still waiting when the
    // second opening makes it stale. It must then neither fetch its assets nor start its script.
    Opening->ProjectClicked(Tile(kFormProject));
    Threads.RunAll();
    EXPECT_EQ(started(), 1);
    EXPECT_EQ(App().FAppProjectName, QStringLiteral("Form Project"));
    EXPECT_TRUE(Screens.ListHidden) << "a main script that names TKVForm hides the list";
    for (const auto& c : World->Calls())
        EXPECT_NE(c.value("path", ""), "/static/logo.png") << "the stale task fetched";

    // A closing while a project still loads: nothing starts.
    Opening->ProjectClicked(Tile(kRoadProject));
    // Closing has to invalidate the waiting load just as a newer opening does.
    Opening->CloseProject();
    Threads.RunAll();
    EXPECT_EQ(started(), 0);
    EXPECT_FALSE(Opening->ProjectIsOpen());
}

TEST_F(ProjectOpening, FailuresOfTheRoad) {
    // A run-time error of the main script reaches the script error report
    // with its row and column through the main scripter's error event, and
    // the report of the main script.
    Opening->ProjectClicked(Tile(kFailingProject));
    Threads.RunAll();
    ASSERT_EQ(Reports.size(), 1);
    // Only the end is compared, because the exception's message and the separator stand in front
    // of it.
    EXPECT_TRUE(Reports[0].endsWith(
        ScriptLanguageCaption(slPascal) + QStringLiteral(" Main Script: ") +
        QStringLiteral("var\n  Zero: Integer;\nbegin\n  Zero := 0;\n  Zero := 1 div Zero;\nend.")))
        << Reports[0].toStdString();
    // The local error text holds the scripter's report alone (this test's
    // exception reporter keeps none): the message, then its row and column.
    const QString logged = App().LocalScripterLog;
    EXPECT_TRUE(logged.contains(QStringLiteral("Division by zero"))) << logged.toStdString();
    // Row 5 is the division: var, the declaration, begin and the first assignment are rows 1 to 4.
    // The column is left open.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\(Row: 5, Col: \\d+\\)\r$")).match(logged).hasMatch())
        << logged.toStdString();
    EXPECT_EQ(logged.count(QStringLiteral("(Row: ")), 1);
    EXPECT_FALSE(Opening->ProjectIsOpen());
    EXPECT_EQ(Screens.Shown, Screens.Hidden) << "the overlay is gone";

    // A failure reply in place of the parameters keeps the cached copy.
    const QString cached = TCacheLib::LoadParams(kFailingProject, QString::fromLatin1(kRoadMail));
    World->Faults(R"([{"match":"ListOfFirmProjectParams","result_id":0,"times":1}])");
    Opening->ProjectClicked(Tile(kFailingProject));
    Threads.RunAll();
    EXPECT_EQ(TCacheLib::LoadParams(kFailingProject, QString::fromLatin1(kRoadMail)), cached);
    // The same script fails again, so a second report proves that it ran, this time with the
    // parameters from the cache.
    EXPECT_EQ(Reports.size(), 2) << "the project still started from the copy";

    World->Faults(R"([{"match":"ListOfFirmProjectParams","status":500,"times":1}])");
    // No RunAll is needed for this toast or the next: both failures show before the click returns.
    Opening->ProjectClicked(Tile(kFailingProject));
    EXPECT_EQ(Screens.Toasts.last(), QStringLiteral("General Error 1"));
    World->Faults(R"([{"match":"GetFirmProjectUserData","body":"[{\"Other\":1}]","times":1}])");
    Opening->ProjectClicked(Tile(kFailingProject));
    EXPECT_EQ(Screens.Toasts.last(), QStringLiteral("General Error 2"));
    // Unlike the faults above, this one has no limit on its times, so the retries meet it as well.
    World->Faults(R"([{"match":"/static/logo.png","status":404}])");
    StageLines();
    Opening->ProjectClicked(Tile(kRoadProject));
    Threads.RunAll();
    // The failure must be the last line of the log, which also shows that no start step followed
    // it.
    EXPECT_TRUE(
        StageLines().last().startsWith(QStringLiteral("Project Load: Download failed after retries:")));
    EXPECT_EQ(Screens.Shown, Screens.Hidden);

    // A refused session that cannot be renewed goes back to the login.
    World->Settings(R"({"expire_sessions":true})");
    // Goes through the click on the list, the entry whose calls begin with the session check in
    // the first test.
    Opening->ListProjectsClickItem(Tile(kRoadProject));
    EXPECT_EQ(Screens.BackToLogin, 1);
}

} // namespace
