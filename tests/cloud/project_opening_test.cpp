// Opening a project against the stand-in's road fixture, with a host whose
// pool and user-interface queue the test runs by hand: the calls in order,
// the cache rows, the stage lines of the log, the units in the main
// scripter; offline from the cache; and the ticket that lets only the
// newest opening start.

#include "cloud/catalogue.h"
#include "cloud/offline_cache.h"
#include "cloud/project_member_record.h"
#include "cloud/project_opening.h"
#include "cloud_test_support.h"
#include "opening_log_support.h"
#include "project_host_support.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <deque>

using namespace kv;
using namespace kv::test;

namespace {

const char* const kRoadMail = "road@kavrena.test";
const char* const kRoadFirm = "F2000000-0000-4000-8000-000000000001";
const char* const kRoadProject = "B2000000-0000-4000-8000-000000000011";
const char* const kFailingProject = "B2000000-0000-4000-8000-000000000012";
const char* const kFormProject = "B2000000-0000-4000-8000-000000000013";

class TTestOpenHost : public TProjectOpenHost {
public:
    explicit TTestOpenHost(const QString& projectsFolder) : FProjectsFolder(projectsFolder) {}

    void ShowLoading() override { ++Shown; }
    void HideLoading() override { ++Hidden; }
    void ErrorToast(const QString& AText) override { Toasts << AText; }
    void ReturnToLogin() override { ++BackToLogin; }
    void HideProjectList() override { ListHidden = true; }
    void ReleaseProjectForms() override {}
    void ReportException(const QString& AMessage, const QString& AReportText) override {
        Reports << AMessage + QStringLiteral(" || ") + AReportText;
    }
    void ResetScriptEnvironment() override { ++Resets; }
    QString SignedInUserName() const override { return QString::fromLatin1(kRoadMail); }
    QString SignedInDisplayName() const override { return QStringLiteral("Road \"Tester\""); }
    QString ProjectsFolder() const override { return FProjectsFolder; }
    void SetProjectParamJson(const QString& AJson) override { Units.ParamJson = AJson; }
    void ApplyProject(const TOpenedProject& AProject) override { Applied = AProject; }
    void LoadByProject(const TOpenedProject& AProject) override { QDir().mkpath(AProject.ProjectFolder); }
    TsxMyBaseScripter* NewMainScripter(TScriptLanguage ALanguage) override {
        Units.Scripter = nullptr;
        Scripter = std::make_unique<NXOScripter>(nullptr, ALanguage);
        ++Scripters;
        return Scripter.get();
    }
    void ActivateMainScripter(TsxMyBaseScripter* AScripter) override { Units.Scripter = AScripter; }
    void StopProject() override { ++Stops; }
    void RunInPool(std::function<void()> ATask) override { Pool.push_back(std::move(ATask)); }
    void QueueToMainThread(std::function<void()> AWork) override { Main.push_back(std::move(AWork)); }
    void Sleep(int AMilliseconds) override { Sleeps.push_back(AMilliseconds); }

    // Runs what the pool and the queue hold, in the order they were given.
    void RunAll() {
        while (!Pool.empty() || !Main.empty()) {
            auto& from = Pool.empty() ? Main : Pool;
            auto work = std::move(from.front());
            from.pop_front();
            work();
        }
    }
    QStringList UnitNames() const {
        QStringList names;
        for (int i = 0; Scripter && i < Scripter->ScriptCount(); ++i)
            names << Scripter->Scripts(i)->UnitName();
        return names;
    }

    TTestProjectHost Units;
    std::unique_ptr<NXOScripter> Scripter;
    TOpenedProject Applied;
    QStringList Toasts, Reports;
    int Shown = 0, Hidden = 0, BackToLogin = 0, Resets = 0, Scripters = 0, Stops = 0;
    bool ListHidden = false;
    std::vector<int> Sleeps;
    std::deque<std::function<void()>> Pool, Main;

private:
    QString FProjectsFolder;
};

class ProjectOpening : public CloudWorldTest {
protected:
    QString Fixture() const override { return QStringLiteral("road"); }
    void SetUp() override {
        CloudWorldTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        OpenLogFile(FDir.filePath(QStringLiteral("app.log")));
        ASSERT_TRUE(AuthService().DoLogin(QString::fromLatin1(kRoadMail), QStringLiteral("road1234")));
        Host = std::make_unique<TTestOpenHost>(FDir.filePath(QStringLiteral("Assets/Projects")));
        Opening = std::make_unique<TProjectOpening>(*Host);
        Opening->ProjectList = GetMemberProjects();
        ASSERT_EQ(Opening->ProjectList.size(), 3u);
    }
    void TearDown() override {
        Opening.reset();
        Host.reset();
        CloseLogFile();
        SetPlatformLanguageOverride(QString());
        SetCurrentFirmGuid(QString());
        SetCurrentProjectGuid(QString());
        AuthService().SetToken(QString());
        CloudWorldTest::TearDown();
    }
    TProjectTile Tile(const char* project) const {
        for (std::size_t i = 0; i < Opening->ProjectList.size(); ++i) {
            const TProjectInfo& p = Opening->ProjectList[i];
            if (p.Project_GUID == QLatin1String(project))
                return {static_cast<int>(i), p.Firm_GUID + QStringLiteral(" | ") + p.Project_GUID +
                                                 QLatin1Char('|') + p.Project_Name};
        }
        return {};
    }
    QStringList StageLines() { return LogStageLines(FDir.filePath(QStringLiteral("app.log")), FSeenLines); }
    QStringList CallNames() const { return WorldCallNames(*World); }
    void GoOffline() {
        Adjust([](TCloudSettings& s) {
            s.AuthBaseUrl = QStringLiteral("http://127.0.0.1:1/kavrenaservice/auth/");
            s.InternetProbePort = 1;
        });
    }

    QTemporaryDir FDir;
    std::unique_ptr<TTestOpenHost> Host;
    std::unique_ptr<TProjectOpening> Opening;
    int FSeenLines = 0;
};

TEST_F(ProjectOpening, OnlineRoadFromClickToMainScript) {
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    StageLines();
    Opening->ListProjectsClickItem(Tile(kRoadProject));
    EXPECT_EQ(Host->Pool.size(), 1u) << "the opening returns before the load task runs";
    Host->RunAll();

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
    EXPECT_TRUE(Host->Reports.isEmpty()) << Host->Reports.join('\n').toStdString();
    EXPECT_EQ(Host->UnitNames(), (QStringList{"Main", "RoadLib", "RoadClass", "RoadForm", "roadlower"}));
    EXPECT_FALSE(Host->ListHidden) << "TkvForm is not TKVForm";
    EXPECT_EQ(Host->Sleeps, std::vector<int>{3000});
    EXPECT_EQ(Host->Shown, 1);
    EXPECT_EQ(Host->Hidden, 1);

    const TOpenedProject& p = Host->Applied;
    EXPECT_EQ(p.ProjectName, QStringLiteral("Road Project"));
    EXPECT_EQ(p.UserGuid, member.AppUserGUID);
    EXPECT_EQ(p.UserProfile, 2);
    EXPECT_EQ(p.RefreshTimePerMS, 10000) << "5000 is raised to the floor";
    EXPECT_TRUE(p.LocationIsActive);
    EXPECT_EQ(p.TimerInterval, 60000) << "0 means a minute";
    EXPECT_TRUE(p.TimerIsActive);
    EXPECT_EQ(p.ProjectFolder,
              FDir.filePath(QStringLiteral("Assets/Projects/")) + kRoadFirm + "/" + kRoadProject + "/");
    ASSERT_EQ(p.Assets.size(), 3u) << "the row without a name is skipped";
    EXPECT_EQ(p.Assets[0].FileName, QStringLiteral("logo.png"));
    EXPECT_EQ(p.Assets[1].StorageType, 0);
    EXPECT_EQ(p.Assets[2].StorageType, 2);
    EXPECT_EQ(p.Assets[2].Source, QString()) << "type 2 has no source and is still recorded";
    EXPECT_EQ(QDir(p.ProjectFolder).entryList(QDir::Files), (QStringList{"logo.png", "notes.txt"}));

    EXPECT_EQ(StageLines(), OpeningStageLines(QStringLiteral("Road Project")));

    // The cloud goes away: the same project opens from the cache.
    GoOffline();
    World->Admin("DELETE", QStringLiteral("/admin/log"));
    Opening->ListProjectsClickItem(Tile(kRoadProject));
    Host->RunAll();
    EXPECT_TRUE(World->Calls().empty());
    EXPECT_EQ(Host->Scripters, 2);
    EXPECT_EQ(Host->UnitNames().size(), 5);
    EXPECT_TRUE(Host->Applied.Assets.empty()) << "no assets are fetched offline";
    EXPECT_EQ(Host->Applied.UserGuid, member.AppUserGUID);
    EXPECT_TRUE(Opening->ProjectIsOpen());
    EXPECT_EQ(Host->Stops, 1) << "the open project was closed first";

    // A project never opened online cannot open offline.
    Opening->ListProjectsClickItem(Tile(kFormProject));
    Host->RunAll();
    EXPECT_EQ(Host->Toasts, QStringList{"Not cached"});
}

TEST_F(ProjectOpening, OnlyTheNewestOpeningStarts) {
    Opening->ProjectClicked(Tile(kRoadProject));
    Opening->ProjectClicked(Tile(kFormProject));
    Host->RunAll();
    EXPECT_EQ(Host->Scripters, 1);
    EXPECT_EQ(Host->Applied.ProjectName, QStringLiteral("Form Project"));
    EXPECT_TRUE(Host->ListHidden) << "a main script that names TKVForm hides the list";
    for (const auto& c : World->Calls())
        EXPECT_NE(c.value("path", ""), "/static/logo.png") << "the stale task fetched";

    // A closing while a project still loads: nothing starts.
    Opening->ProjectClicked(Tile(kRoadProject));
    Opening->CloseProject();
    Host->RunAll();
    EXPECT_EQ(Host->Scripters, 1);
    EXPECT_FALSE(Opening->ProjectIsOpen());
}

TEST_F(ProjectOpening, FailuresOfTheRoad) {
    Opening->ProjectClicked(Tile(kFailingProject));
    Host->RunAll();
    ASSERT_EQ(Host->Reports.size(), 1);
    EXPECT_TRUE(Host->Reports[0].endsWith(
        ScriptLanguageCaption(slPascal) + QStringLiteral(" Main Script: ") +
        QStringLiteral("var\n  Zero: Integer;\nbegin\n  Zero := 0;\n  Zero := 1 div Zero;\nend.")))
        << Host->Reports[0].toStdString();
    EXPECT_FALSE(Opening->ProjectIsOpen());
    EXPECT_EQ(Host->Shown, Host->Hidden) << "the overlay is gone";

    Opening->ProjectClicked({7, QStringLiteral("F|P|X")});
    EXPECT_EQ(Host->Toasts.last(), QStringLiteral("Project index out of range"));

    // A failure reply in place of the parameters keeps the cached copy.
    const QString cached = TCacheLib::LoadParams(kFailingProject, QString::fromLatin1(kRoadMail));
    World->Faults(R"([{"match":"ListOfFirmProjectParams","result_id":0,"times":1}])");
    Opening->ProjectClicked(Tile(kFailingProject));
    Host->RunAll();
    EXPECT_EQ(TCacheLib::LoadParams(kFailingProject, QString::fromLatin1(kRoadMail)), cached);
    EXPECT_EQ(Host->Reports.size(), 2) << "the project still started from the copy";

    World->Faults(R"([{"match":"ListOfFirmProjectParams","status":500,"times":1}])");
    Opening->ProjectClicked(Tile(kFailingProject));
    EXPECT_EQ(Host->Toasts.last(), QStringLiteral("General Error 1"));
    World->Faults(R"([{"match":"GetFirmProjectUserData","body":"[{\"Other\":1}]","times":1}])");
    Opening->ProjectClicked(Tile(kFailingProject));
    EXPECT_EQ(Host->Toasts.last(), QStringLiteral("General Error 2"));
    World->Faults(R"([{"match":"/static/logo.png","status":404}])");
    StageLines();
    Opening->ProjectClicked(Tile(kRoadProject));
    Host->RunAll();
    EXPECT_TRUE(
        StageLines().last().startsWith(QStringLiteral("Project Load: Download failed after retries:")));
    EXPECT_EQ(Host->Shown, Host->Hidden);

    // A refused session that cannot be renewed goes back to the login.
    World->Settings(R"({"expire_sessions":true})");
    Opening->ListProjectsClickItem(Tile(kRoadProject));
    EXPECT_EQ(Host->BackToLogin, 1);
}

} // namespace
