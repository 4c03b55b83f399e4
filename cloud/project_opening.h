#pragma once
// Opening a project: the road from a click on a project tile to the
// project's main script running in a fresh scripter, as a model that the
// project list drives and that knows no form. Three stages hand over:
//
//   opening     (user-interface thread) the curtain and overlay, a fresh
//               script environment, the parameters and the member record
//               (from the cloud into the cache, then always from the cache),
//               the open-project values;
//   load task   (a pool thread) the assets into the project folder, a
//               pause, then the start step queued;
//   start step  (user-interface thread) the assets and the project folder
//               handed over, the main scripter made from "MAIN", the
//               project units added, the main script run.
//
// A load ticket ties them: every opening and every closing takes a new
// one, and a stage whose ticket is no longer current does nothing. Nothing
// a load task produces reaches the application until its start step finds
// the ticket still current, so a stale task cannot write into a newer
// opening. Whether the cloud is reachable is asked once per opening.

#include "cloud/catalogue.h"
#include "languages/language_detection.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TsxMyBaseScripter;

struct TProjectAsset {
    QString Source;
    QString FileName;
    std::int32_t StorageType = 0;
};

// The open project's values, as the application object and the open-project
// model receive them.
struct TOpenedProject {
    QString FirmGuid;
    QString ProjectGuid;
    QString ProjectName;
    QString UserGuid;
    QString UserName; // the display name
    std::int32_t UserProfile = 0;
    QString LocationValue = QStringLiteral("0|0");
    std::int32_t RefreshTimePerMS = 10000;
    bool LocationIsActive = false;
    std::int32_t TimerInterval = 60000;
    QString TimerScriptText;
    bool TimerIsActive = false;
    // The folder of the project's files, with a trailing "/".
    QString ProjectFolder;
    std::vector<TProjectAsset> Assets;
};

// What the opening asks of the application, the environment and the screens.
class TProjectOpenHost {
public:
    virtual ~TProjectOpenHost() = default;

    // Screens.
    virtual void ShowLoading() = 0; // the curtain and the loading overlay
    virtual void HideLoading() = 0;
    virtual void ErrorToast(const QString& AText) = 0; // the text's half for the user
    virtual void ReturnToLogin() = 0;
    virtual void HideProjectList() = 0;
    // The side menu, the thread form and the detail form of the last project.
    virtual void ReleaseProjectForms() = 0;
    // The report of an error of the main script (the shell's error report).
    virtual void ReportException(const QString& AMessage, const QString& AReportText) = 0;

    // The application.
    virtual void ResetScriptEnvironment() = 0;
    // The signed-in user: e-mail name (the cache key), GUID, display name.
    virtual QString SignedInUserName() const = 0;
    virtual QString SignedInDisplayName() const = 0;
    // The folder that holds one folder per firm and project.
    virtual QString ProjectsFolder() const = 0;
    // The parameter text of the project (Global_ProjectParamJSON).
    virtual void SetProjectParamJson(const QString& AJson) = 0;
    // The open project's values, in the opening (no assets, no folder yet)
    // and again in the start step with both.
    virtual void ApplyProject(const TOpenedProject& AProject) = 0;
    // The selected records emptied, the project folder made and the
    // application's downloader set on it.
    virtual void LoadByProject(const TOpenedProject& AProject) = 0;
    // Releases the active scripter, makes the main scripter of the language
    // (owned by the application) and prepares it with the environment.
    virtual TsxMyBaseScripter* NewMainScripter(TScriptLanguage ALanguage) = 0;
    // Makes it the active scripter and installs the open-form handlers.
    virtual void ActivateMainScripter(TsxMyBaseScripter* AScripter) = 0;
    // The project timer, the location and the active scripter stopped, the
    // open-form handlers removed.
    virtual void StopProject() = 0;

    // Threads: a task on the shared pool, work queued to the user-interface
    // thread, and the pause of the load task.
    virtual void RunInPool(std::function<void()> ATask) = 0;
    virtual void QueueToMainThread(std::function<void()> AWork) = 0;
    virtual void Sleep(int AMilliseconds) = 0;
};

// A tile of the project list: its index in the list and its data text
// "Firm_GUID|Project_GUID|Project_Name".
struct TProjectTile {
    int Index = -1;
    QString DataText;
};

// The list form owns the model for the client's life, so its tasks never
// outlive it.
class TProjectOpening {
public:
    explicit TProjectOpening(TProjectOpenHost& AHost);
    ~TProjectOpening();
    TProjectOpening(const TProjectOpening&) = delete;
    TProjectOpening& operator=(const TProjectOpening&) = delete;

    // The projects the tiles show.
    TProjectInfoList ProjectList;

    // A tile click: the member session first; refused, back to the login.
    void ListProjectsClickItem(const TProjectTile& ATile);
    // The tile's IDE button: the same road (the session is checked here too).
    void ListProjectsClickItemDesignerPanelChild(const TProjectTile& ATile, const QString& AChildName);
    void ProjectClicked(const TProjectTile& ATile);
    void CloseProject();

    bool ProjectIsOpen() const { return FProjectIsOpen; }
    std::int64_t ProjectSession() const { return FProjectSession.load(); }

    // The folder of a project: <projects>/<firm>/<project>/, each GUID
    // reduced to a safe folder name.
    static QString ProjectFolderOf(const QString& AProjectsFolder, const QString& AFirmGuid,
                                   const QString& AProjectGuid);

private:
    struct TOpeningState;
    bool ObtainParams(const QString& projectGuid, const QString& userName, bool online);
    bool ObtainMember(const QString& projectGuid, const QString& userName, bool online,
                      TOpenedProject& project);
    void LoadTask(std::shared_ptr<TOpeningState> state);
    void StartStep(std::shared_ptr<TOpeningState> state);
    void ErrorStep(std::shared_ptr<TOpeningState> state, const QString& message);
    bool IsCurrent(const TOpeningState& state) const;

    TProjectOpenHost& FHost;
    std::atomic<std::int64_t> FProjectSession{0};
    bool FProjectIsOpen = false;
};

// A text from the cloud as one safe file or folder name: characters other
// than letters, digits, "-", "_", "." and "{}" become "_", and a name of
// dots only (or none) becomes "_".
QString SafePathComponent(const QString& AName);

} // namespace kv
