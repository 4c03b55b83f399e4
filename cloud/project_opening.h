#pragma once
// Opening a project: the road from a click on a project tile to the
// project's main script running in a fresh scripter, as a model that the
// project list drives and that knows no form. Three stages hand over:
//
//   opening     (user-interface thread) the curtain and overlay, a fresh
//               script environment holding the project's GUIDs, the
//               parameters and the member record (from the cloud into the
//               cache, then always from the cache), the open-project values;
//   load task   (a pool thread) the assets into the project folder, a
//               pause, then the start step queued;
//   start step  (user-interface thread) the assets and the project folder
//               handed over, the main scripter made from "MAIN", the
//               project units added, the main script run.
//
// The tile's typed record (TProjectInfo) starts the road; the project's
// GUIDs then live on the application object, and the values the opening
// gathers travel as one TOpenedProject to the environment
// (project_environment.h), which the opening calls directly. Only the
// screens are above it (project_screens.h).
//
// A load ticket ties the stages: every opening and every closing takes a
// new one, and a stage whose ticket is no longer current does nothing.
// Nothing a load task produces reaches the application until its start
// step finds the ticket still current, so a stale task cannot write into a
// newer opening. Whether the cloud is reachable is asked once per opening.

#include "cloud/catalogue.h"
#include "cloud/project_environment.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

// Where the stages run: by default the shared pool, the user-interface
// thread's queue and the platform's sleep; a test runs them by hand.
struct TOpeningThreads {
    std::function<void(std::function<void()> task)> RunInPool;
    std::function<void(std::function<void()> work)> QueueToMainThread;
    std::function<void(int milliseconds)> Sleep;
};
TOpeningThreads DefaultOpeningThreads();

// The client keeps one opening for its whole life (its load task may
// still run on the pool when the list form that started it is gone).
class TProjectOpening {
public:
    TProjectOpening();
    ~TProjectOpening();
    TProjectOpening(const TProjectOpening&) = delete;
    TProjectOpening& operator=(const TProjectOpening&) = delete;

    TOpeningThreads Threads = DefaultOpeningThreads();

    // A tile click: the member session first; refused, back to the login.
    void ListProjectsClickItem(const TProjectInfo& AProject);
    // The tile's IDE button: the same road (the session is checked here too).
    void ListProjectsClickItemDesignerPanelChild(const TProjectInfo& AProject, const QString& AChildName);
    void ProjectClicked(const TProjectInfo& AProject);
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

    std::atomic<std::int64_t> FProjectSession{0};
    bool FProjectIsOpen = false;
};

// A text from the cloud as one safe file or folder name: characters other
// than letters, digits, "-", "_", "." and "{}" become "_", and a name of
// dots only (or none) becomes "_".
QString SafePathComponent(const QString& AName);

} // namespace kv
