/*
 * Takes a project from a tile click to its running main script. ProjectClicked prepares everything
 * on the user-interface thread, LoadTask fetches the assets on the pool, and StartStep, queued
 * back to the user-interface thread, builds and runs the scripter. The stages share one
 * TOpeningState and compare its ticket with FProjectSession, which each opening and closing
 * raises, so work overtaken by a newer one drops out. Parameters and member record are saved to
 * the offline cache when the cloud delivers them and then read from it, so online and offline
 * openings continue along the same path.
 */
#include "cloud/project_opening.h"

#include "cloud/asset_downloader.h"
#include "cloud/business_procedures.h"
#include "cloud/cloud_statements.h"
#include "cloud/member_session.h"
#include "cloud/offline_cache.h"
#include "cloud/project_member_record.h"
#include "cloud/project_environment.h"
#include "cloud/project_params.h"
#include "cloud/project_screens.h"
#include "cloud/project_units.h"
#include "cloud/query_result.h"
#include "cloud/reachability.h"
#include "cloud/server_values.h"
#include "engine/scripter.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/base/user_info.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/net/http_client.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/threads.h"

#include <QDir>

namespace kv {

// Travels from stage to stage in a shared_ptr. Each stage hands it on as its last use of it, so
// only one thread works on it at a time and it needs no lock. MySession stays as ProjectClicked
// set it.
struct TProjectOpening::TOpeningState {
    std::int64_t MySession = 0;
    bool Online = false;
    TOpenedProject Project;
};

namespace {

// No screens installed: nothing is shown.
class TNoScreens : public TProjectScreens {
public:
    void ShowLoading() override {}
    void HideLoading() override {}
    void ErrorToast(const QString&) override {}
    void ReturnToLogin() override {}
    void HideProjectList() override {}
    void ReleaseProjectForms() override {}
    TComponent* ProjectListForm() override { return nullptr; }
};

TProjectScreens& Screens() {
    static TNoScreens none;
    // Looked up on every call, so screens installed or removed later take effect at once, and
    // callers need no null check.
    TProjectScreens* screens = ProjectScreens();
    return screens ? *screens : none;
}

// The opening ends: the cache holds nothing of the project for the user.
bool NotCached(const QString& source) {
    LogError(source, QStringLiteral("Not Cached"));
    Screens().ErrorToast(LocalizeText(QStringLiteral("Not cached|Önyükleme yapılmamış")));
    // The false is passed straight on by ObtainParams and ObtainMember, and makes ProjectClicked
    // return before it starts the load task.
    return false;
}

// The opening ends on an error of one of its stages.
bool StageFailed(const QString& stage, const std::exception& error, const QString& toast) {
    Screens().HideLoading();
    LogError(stage, QString::fromUtf8(error.what()));
    Screens().ErrorToast(LocalizeText(toast));
    return false;
}

// A fetch from the cloud that may get no answer (no connection, or the
// call's deadline passed): that is logged and the stage goes on as it does
// offline, from the cache. An answer that is a failure stays the stage's.
template <class F> void FetchOrGoOn(const QString& stage, F fetch) {
    try {
        fetch();
    } catch (const ENetHTTPClientException& e) {
        LogError(stage, QStringLiteral("The cloud did not answer (%1); going on as offline")
                            .arg(QString::fromUtf8(e.what())));
    }
}

// The open project's values reach the application object and the model;
// the application object keeps the list form.
void Apply(const TOpenedProject& project) {
    ApplyOpenedProject(project);
    OpeningApp().SetProjectListForm(Screens().ProjectListForm());
}

} // namespace

QString SafePathComponent(const QString& AName) {
    QString out;
    out.reserve(AName.size());
    for (QChar c : AName) {
        // Anything outside this ASCII set is replaced one for one: "a/b c" becomes "a_b_c". The
        // dot is allowed, so ".." comes through the loop unchanged and needs the test below.
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'-' || c == u'_' || c == u'.' || c == u'{' || c == u'}';
        out += plain ? c : QChar(u'_');
    }
    // Starts true so that an empty name, for which the loop never runs, also ends as "_" and no
    // folder level goes missing from the path.
    bool dotsOnly = true;
    for (QChar c : out) dotsOnly = dotsOnly && c == u'.';
    return dotsOnly ? QStringLiteral("_") : out;
}

QString TProjectOpening::ProjectFolderOf(const QString& AProjectsFolder, const QString& AFirmGuid,
                                         const QString& AProjectGuid) {
    // With the projects folder "/p", firm "F1" and project "P/2" the result is "/p/F1/P_2/". The
    // slash inside a GUID is replaced, so each GUID gives exactly one folder level.
    return QDir(AProjectsFolder)
               .filePath(SafePathComponent(AFirmGuid) + QLatin1Char('/') + SafePathComponent(AProjectGuid)) +
           QLatin1Char('/');
}

TOpeningThreads DefaultOpeningThreads() {
    TOpeningThreads threads;
    threads.RunInPool = [](std::function<void()> task) { TTask::Run(std::move(task)); };
    threads.QueueToMainThread = [](std::function<void()> work) { TThread::Queue(nullptr, std::move(work)); };
    threads.Sleep = [](int ms) { TThread::Sleep(ms); };
    return threads;
}

TProjectOpening::TProjectOpening() = default;

TProjectOpening::~TProjectOpening() = default;

bool TProjectOpening::IsCurrent(const TOpeningState& state) const {
    // The session is atomic because the pool thread reads it here while the user-interface thread
    // may be raising it.
    return state.MySession == FProjectSession.load();
}

void TProjectOpening::ListProjectsClickItem(const TProjectInfo& AProject) {
    // A refused session ends here, before any ticket is taken or the environment is reset, so a
    // project that is already open is left as it was.
    if (CheckMemberSession())
        ProjectClicked(AProject);
    else
        Screens().ReturnToLogin();
}

void TProjectOpening::ListProjectsClickItemDesignerPanelChild(const TProjectInfo& AProject,
                                                              const QString& AChildName) {
    if (AChildName != QLatin1String("IDEProjectBtn")) return;
    // The IDE opens the same project: the same access check.
    ListProjectsClickItem(AProject);
}

bool TProjectOpening::ObtainParams(const QString& projectGuid, const QString& userName, bool online) {
    LogInfo(QStringLiteral("Params"), QStringLiteral("Begin"));
    try {
        if (online) FetchOrGoOn(QStringLiteral("Params"), [&] {
            // The call takes no GUID, so SetOpenedProjectGuids must have selected the project
            // before this stage runs.
            const QString text = GetProjectParamsJson();
            // Only a list of parameters replaces the copy: a failure reply
            // would leave the project unable to open offline.
            if (IsQueryResultOk(text) && ParseProjectParamArray(text).Count() > 0)
                TCacheLib::SaveParams(projectGuid, userName, text);
            else
                LogError(QStringLiteral("Params"),
                         QStringLiteral("The cloud sent no parameters; the cached copy stays"));
        });
        // Checked online as well: after an unanswered fetch or a rejected reply an older copy
        // still opens the project, and only without one does the opening end.
        if (!TCacheLib::HasParams(projectGuid, userName))
            return NotCached(QStringLiteral("Project Parameters"));
        OpeningApp().Global_ProjectParamJSON = TCacheLib::LoadParams(projectGuid, userName);
    } catch (const std::exception& e) {
        return StageFailed(QStringLiteral("Params"), e,
                           QStringLiteral("General Error 1|Genel Hata 1"));
    }
    LogInfo(QStringLiteral("Params"), QStringLiteral("End"));
    return true;
}

bool TProjectOpening::ObtainMember(const QString& projectGuid, const QString& userName, bool online,
                                   TOpenedProject& project) {
    LogInfo(QStringLiteral("ProjectMember"), QStringLiteral("Begin"));
    try {
        if (online) FetchOrGoOn(QStringLiteral("ProjectMember"), [&] {
            // Nil when the internet probe disagrees with the service probe:
            // the cached record serves then.
            const std::unique_ptr<TKvJSONQuery> q(GetFirmProjectUserData(QStringLiteral("UserGUID")));
            if (!q) return;
            TProjectMemberRecord record;
            // The reply supplies the GUID and the profile; the display name is the one
            // ProjectClicked took from the signed-in user. The cache key is userName, not this
            // display name.
            record.AppUserDisplayName = project.UserName;
            record.AppUserGUID = q->FieldByName(QStringLiteral("RESULT_DATA"))->AsString();
            // A profile that is no number must not make the cached record unreadable.
            const TField* profile = q->FindField(QStringLiteral("Member_Profile"));
            // A reply without the Member_Profile column gives profile 0.
            record.AppUserProfile = profile ? StrToIntDefNull(profile->AsString(), 0) : 0;
            TCacheLib::SaveProjectMembers(projectGuid, userName, ProjectMemberToJson(record));
        });
        if (!TCacheLib::HasProjectMembers(projectGuid, userName))
            return NotCached(QStringLiteral("Project Member"));
        const TProjectMemberRecord record =
            JsonToProjectMember(TCacheLib::LoadProjectMembers(projectGuid, userName));
        // The cached record overwrites the name ProjectClicked put in, so offline the project
        // shows the name saved with the last successful fetch.
        project.UserName = record.AppUserDisplayName;
        project.UserGuid = record.AppUserGUID;
        project.UserProfile = record.AppUserProfile;
    } catch (const std::exception& e) {
        return StageFailed(QStringLiteral("ProjectMember"), e,
                           QStringLiteral("General Error 2|Genel Hata 2"));
    }
    LogInfo(QStringLiteral("ProjectMember"), QStringLiteral("End"));
    return true;
}

void TProjectOpening::ProjectClicked(const TProjectInfo& AProject) {
    // An open project is closed here, not by whatever activates the list
    // next, which would cancel this opening.
    if (FProjectIsOpen) CloseProject();

    // The pool task and the queued step each hold a reference, so the state outlives this method
    // and goes away with its last user.
    auto state = std::make_shared<TOpeningState>();
    TOpenedProject& project = state->Project;
    project.ProjectName = AProject.Project_Name;
    project.UserName = UserInfo().UserDisplayName;
    const QString userName = UserInfo().UserName;
    // Taken after CloseProject, which raises the session itself: with an open project at session
    // 4, closing makes it 5 and this opening gets 6. In the other order the opening would cancel
    // itself.
    state->MySession = ++FProjectSession;

    LogInfo(QStringLiteral("UI Prep"), QStringLiteral("Begin"));
    Screens().ShowLoading();
    Screens().ReleaseProjectForms();
    // The reset has to come before the GUIDs are set, because they belong on the fresh application
    // object.
    ResetScriptEnvironment();
    // From here on the application object holds the project's GUIDs.
    SetOpenedProjectGuids(AProject);
    // Read back from the application object and not from AProject, so that cache keys and folder
    // name use the trimmed GUIDs.
    const QString firmGuid = OpeningApp().Firm_GUID;
    const QString projectGuid = OpeningApp().Project_GUID;
    state->Online = IsServiceReachable();

    if (!ObtainParams(projectGuid, userName, state->Online)) return;
    if (!ObtainMember(projectGuid, userName, state->Online, project)) return;

    LogInfo(QStringLiteral("Location"), QStringLiteral("Begin"));
    // 10000 ms is the lower limit: a parameter of 5000 is raised to 10000, while 30000 stays.
    project.RefreshTimePerMS = std::max(
        10000, GetProjectParam(QStringLiteral("PROJECT.LOCATION"), QStringLiteral("RefreshTimePerMS"))
                   .Value_Integer);
    project.LocationIsActive =
        GetProjectParam(QStringLiteral("PROJECT.LOCATION"), QStringLiteral("Active")).Value_Integer == 1;
    LogInfo(QStringLiteral("Location"), QStringLiteral("End"));

    LogInfo(QStringLiteral("Timer"), QStringLiteral("Begin"));
    const TParamValue timer = GetProjectParam(QStringLiteral("PROJECT.SCRIPT"), QStringLiteral("OnTimer"));
    // Zero stands for "not set" and gives 60000 ms; 15000 would stay. There is no lower limit here
    // as there is for the location.
    project.TimerInterval = timer.Value_Integer == 0 ? 60000 : timer.Value_Integer;
    project.TimerScriptText = timer.Value_Text;
    // The script text alone decides whether the timer is active; an empty one leaves it off
    // whatever the interval.
    project.TimerIsActive = !timer.Value_Text.isEmpty();
    LogInfo(QStringLiteral("Timer"), QStringLiteral("End"));

    project.ProjectFolder = ProjectFolderOf(ProjectsPath(), firmGuid, projectGuid);
    // The first of two calls: the asset list is still empty here, and StartStep applies the values
    // again once LoadTask has filled it.
    Apply(project);
    LogInfo(QStringLiteral("Project Clicked"), project.ProjectName);
    LogInfo(QStringLiteral("UI Prep"), QStringLiteral("End"));
    // The task captures this, so the opening object must outlive the tasks it has started.
    Threads.RunInPool([this, state] { LoadTask(state); });
}

void TProjectOpening::LoadTask(std::shared_ptr<TOpeningState> state) {
    // The task may have waited in the pool while the project was closed or another one clicked.
    if (!IsCurrent(*state)) return;
    try {
        LogInfo(QStringLiteral("Assets"), QStringLiteral("Begin"));
        std::unique_ptr<TKvJSONQuery> q;
        // Offline, or when the cloud does not answer, q stays null: the loop is skipped, the asset
        // list stays empty and the opening still goes on to the start step.
        if (state->Online) FetchOrGoOn(QStringLiteral("Assets"), [&] { q.reset(ListProjectAssets(QString())); });
        if (q && q->Active()) {
            TAssetDownloader downloader(state->Project.ProjectFolder);
            downloader.SetPause([this](int ms) { Threads.Sleep(ms); });
            for (q->First(); !q->Eof(); q->Next()) {
                // A newer opening owns the folder's future; this one stops.
                if (!IsCurrent(*state)) return;
                const QString name = q->FieldByName(QStringLiteral("Asset_FileName"))->AsString();
                // A row without a file name is passed over without a log entry, unlike an unusable
                // name.
                if (name.isEmpty()) continue;
                // One name that is no file name must not keep the others away.
                if (!TAssetDownloader::IsUsableFileName(name)) {
                    LogError(QStringLiteral("Assets"), QStringLiteral("Skipped, not a usable file name: ") + name);
                    continue;
                }
                const std::int32_t type = q->FieldByName(QStringLiteral("Asset_StorageType"))->AsInteger();
                // Type 0 takes the physical path and type 1 the download path. Any other type, say
                // 2, still reaches LoadAsset, but with an empty source.
                const QString source =
                    type == 0   ? q->FieldByName(QStringLiteral("Asset_Physical_Path"))->AsString()
                    : type == 1 ? q->FieldByName(QStringLiteral("Asset_Download_Path"))->AsString()
                                : QString();
                downloader.LoadAsset(source, name);
                // Recorded only after LoadAsset has returned. An exception from it goes to the
                // handler below, which queues ErrorStep, and the start step is not queued.
                state->Project.Assets.push_back({source, name, type});
            }
        }
        LogInfo(QStringLiteral("Assets"), QStringLiteral("End"));
        // This pause applies offline as well. The project may be closed meanwhile, which is why
        // StartStep checks the ticket again.
        Threads.Sleep(3000);
        LogInfo(QStringLiteral("Project Load"), QStringLiteral("Begin"));
        Threads.QueueToMainThread([this, state] { StartStep(state); });
        LogInfo(QStringLiteral("Project Load"), QStringLiteral("End"));
    } catch (const std::exception& e) {
        // The text is copied because the exception object is gone by the time the queued step
        // runs.
        const QString message = QString::fromUtf8(e.what());
        Threads.QueueToMainThread([this, state, message] { ErrorStep(state, message); });
    }
}

void TProjectOpening::StartStep(std::shared_ptr<TOpeningState> state) {
    if (!IsCurrent(*state)) return;
    const TOpenedProject& project = state->Project;
    // Declared outside the try so that the handler can report them; a failure before the language
    // is detected is reported with Pascal as its language.
    QString mainText;
    TScriptLanguage language = slPascal;
    try {
        // What the load task brought reaches the application only now, on
        // this thread and under a current ticket.
        Apply(project);
        LoadOpenedProject();
        mainText = GetProjectParam(QStringLiteral("PROJECT.SCRIPT"), QStringLiteral("MAIN")).Value_Text;
        LogInfo(QStringLiteral("Project Load"), QStringLiteral("Project Main Code Taken"));
        language = DetectScriptLanguage(mainText);
        NXOScripter* scripter = NewProjectMainScripter(language);
        LogInfo(QStringLiteral("Project Load"), QStringLiteral("Scripter Created"));
        LogInfo(QStringLiteral("Project Load"), QStringLiteral("Prepared Scripter"));
        // A script is added only when the scripter has none; MAIN goes into the first one either
        // way.
        if (scripter->ScriptCount() == 0) scripter->AddScript();
        scripter->Scripts(0)->SetUnitName(QStringLiteral("Main"));
        scripter->Scripts(0)->SetSourceText(mainText);
        scripter->SetCurrentScript(scripter->Scripts(0));
        // Handlers and project units must be in place before Execute, since MAIN may open forms or
        // use the units as soon as it runs.
        Screens().InstallOpenFormHandlers();
        LoadProjectScriptUnits();
        LogInfo(QStringLiteral("Project Load"), QStringLiteral("SubScripts init"));
        scripter->Execute(TScriptValue());
        LogInfo(QStringLiteral("Project Load"), QStringLiteral("Scripter Execute"));
        // The main script may wait in a screen of its own while the project
        // is closed under it (a sign-out): a closed project stays closed.
        if (!IsCurrent(*state)) return;
        // A plain, case-sensitive search of the source text, so a mention of TKVForm inside a
        // script comment hides the list too.
        if (mainText.contains(QLatin1String("TKVForm"))) Screens().HideProjectList();
        // Set only after MAIN has returned under a current ticket, so a script that raises leaves
        // the flag false.
        FProjectIsOpen = true;
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        LogError(QStringLiteral("Project Error"), message);
        // The language and text of MAIN: the scripter may not exist yet.
        const Exception error(message);
        ReportScriptException(&error, nullptr,
                              ScriptLanguageCaption(language) + QStringLiteral(" Main Script: ") + mainText);
    }
    // Reached after success and after a reported error alike. The stale returns above skip it,
    // because the loading display then belongs to whoever took the newer ticket.
    Screens().HideLoading();
}

void TProjectOpening::ErrorStep(std::shared_ptr<TOpeningState> state, const QString& message) {
    // A stale opening's failure must not hide the loading of the current one.
    if (IsCurrent(*state)) Screens().HideLoading();
    // Logged for a stale opening too; only the display depends on the ticket.
    LogError(QStringLiteral("Project Load"), message);
}

void TProjectOpening::CloseProject() {
    // Raised first, so that a load task still running becomes stale before anything is stopped.
    ++FProjectSession;
    LogInfo(QStringLiteral("PROJECT"), QStringLiteral("Closing project"));
    StopOpenProject();
    // An opening cancelled by this call returns early from its stages without hiding the loading
    // display, so it is hidden here.
    Screens().HideLoading();
    FProjectIsOpen = false;
    LogInfo(QStringLiteral("PROJECT"), QStringLiteral("Project closed"));
}

} // namespace kv
