#pragma once
// The open project in the script environment: what opening and closing a
// project do to the application object, the open-project model and the
// project's main scripter. The application object holds the project's firm
// and project GUID, set once per opening (SetOpenedProjectGuids) and read
// from there by every later step. User-interface thread only.

#include "languages/language_detection.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

class NXOScripter;
class TKvaApp;
struct TProjectInfo;

struct TProjectAsset {
    QString Source;
    QString FileName;
    std::int32_t StorageType = 0;
};

// The open project's values as the opening gathers them and the
// application object and the open-project model receive them.
struct TOpenedProject {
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

// Puts the project's firm and project GUID on the (fresh) application
// object and makes them the catalogue's current selection.
// The application object; opening a project without one is a fault.
TKvaApp& OpeningApp();

void SetOpenedProjectGuids(const TProjectInfo& AProject);
// The open project's values on the application object and in a new
// open-project model (its location, timer and assets).
void ApplyOpenedProject(const TOpenedProject& AProject);
// The selected records emptied, the project's files folder made and its
// asset downloader set (the application object's LoadByProject).
void LoadOpenedProject();
// Releases the active scripter and makes the project's main scripter of
// the language: owned by the application object, prepared, the active
// scripter, and its compile and run-time errors go to the script error
// report (ReportScriptError) before they reach the caller.
NXOScripter* NewProjectMainScripter(TScriptLanguage ALanguage);
// The project timer, the location and the active scripter stopped, the
// open-form handlers removed.
void StopOpenProject();
// The project's scripters: its main scripter and the active one, which a
// screen of the project makes its own form scripter while it shows.
std::vector<NXOScripter*> ProjectScripters();
// True while code of one of them is on the stack (a main script waiting in
// a screen it opened counts).
bool ProjectScriptRuns();
// Halts every one of them that runs; each ends once control returns to it.
void HaltProjectScripts();

} // namespace kv
