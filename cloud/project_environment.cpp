/*
 * Carries an opened project's values into the application object and the open-project model,
 * builds the scripter that runs its main script, and stops it all again on closing. The
 * application object is the shared state: the GUIDs are set on it first, then ApplyOpenedProject
 * fills it and the model, LoadOpenedProject loads from it, and NewProjectMainScripter replaces its
 * scripters. The opening functions raise without an application object, whereas the stopping and
 * querying ones treat that as nothing to do.
 */
#include "cloud/project_environment.h"

#include "cloud/catalogue.h"
#include "cloud/cloud_statements.h"
#include "cloud/selected_info.h"
#include "environment/application_object.h"
#include "environment/selected_info.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/timer.h"
#include "shell/project_model.h"
#include "shell/script_error_report.h"

#include <algorithm>

namespace kv {

TKvaApp& OpeningApp() {
    if (!AppObject()) throw Exception(QStringLiteral("No application object"));
    return *AppObject();
}

namespace {

// The scripter's error event: the error, its row and column and the
// scripter's source go to the report; the error then goes on to whoever
// started the run.
void ReportScripterError(TsxCustomScripter* sender, QString& message, int row, int col, bool&) {
    // A missing sender or current script still gives a report, with an empty source text.
    const TsxScript* script = sender ? sender->CurrentScript() : nullptr;
    ReportScriptError(QStringLiteral("%1 (Row: %2, Col: %3)").arg(message).arg(row).arg(col),
                      script ? script->SourceCode().join(QStringLiteral("\r\n")) : QString());
}

} // namespace

// Spaces around the GUIDs are cut before they are stored; later steps read them back from the
// application object, so " F1 " and "F1" lead to the same cache entries and folder.
void SetOpenedProjectGuids(const TProjectInfo& AProject) {
    TKvaApp& app = OpeningApp();
    app.Firm_GUID = AProject.Firm_GUID.trimmed();
    app.Project_GUID = AProject.Project_GUID.trimmed();
    SetCurrentFirmGuid(app.Firm_GUID);
    SetCurrentProjectGuid(app.Project_GUID);
}

void ApplyOpenedProject(const TOpenedProject& AProject) {
    // Every call starts a new model. An opening applies its values twice, the second time with the
    // assets, and a reused model would collect the earlier entries again.
    TProject* model = NewProject();
    model->ProjectName = AProject.ProjectName;
    model->UserGuid = AProject.UserGuid;
    model->UserName = AProject.UserName;
    model->UserProfile = AProject.UserProfile;
    TLocation* location = model->Location();
    location->LocationValue = AProject.LocationValue;
    location->SetRefreshTimePerMS(AProject.RefreshTimePerMS);
    location->SetIsActive(AProject.LocationIsActive);
    TProjectTimer* timer = model->Timer();
    timer->SetInterval(static_cast<std::uint32_t>(AProject.TimerInterval));
    timer->ScriptText = AProject.TimerScriptText;
    timer->SetIsActive(AProject.TimerIsActive);
    for (const TProjectAsset& asset : AProject.Assets)
        model->Assets()->Add(new TAsset(asset.Source, asset.FileName, asset.StorageType));

    TKvaApp& app = OpeningApp();
    app.FAppUserGUID = AProject.UserGuid;
    app.FAppUserDisplayName = AProject.UserName;
    app.FAppUserProfile = AProject.UserProfile;
    // The location and timer values are read back from the model, so the application object holds
    // what the setters kept, not what was passed in.
    app.FLocationIsActive = location->IsActive();
    app.FRefreshTimePerMS = location->RefreshTimePerMS();
    app.FLocationValue = location->LocationValue;
    app.FTimerProgressBreak = timer->TimerProgressBreak;
    app.ProjectOnTimerScriptText = timer->ScriptText;
    // The slot reads nil once the model frees the timer.
    app.FProjectTimer = timer->Timer();
    app.FAppProjectName = AProject.ProjectName;
}

void LoadOpenedProject() {
    TKvaApp& app = OpeningApp();
    if (GlobalSelectedInfo()) ClearSelectedRecord(*GlobalSelectedInfo());
    app.LoadByProject();
}

NXOScripter* NewProjectMainScripter(TScriptLanguage ALanguage) {
    TKvaApp& app = OpeningApp();
    NXOScripter* old = app.FActiveScripter;
    // The old scripter stops being the active one before it is freed, so the application object is
    // not left with a freed scripter as its active one.
    app.SetActiveScripter(nullptr);
    TObject::Free(old);
    // One scripter may be both main and active; the comparison keeps it from being freed twice.
    if (app.MainScripter && app.MainScripter != old) TObject::Free(app.MainScripter);
    // Owned by the application object: the next reset frees it.
    auto* scripter = new NXOScripter(&app, ALanguage);
    app.MainScripter = scripter;
    app.PrepareScripter(scripter, nullptr, QString());
    scripter->OnCompileError = &ReportScripterError;
    scripter->OnRuntimeError = &ReportScripterError;
    app.SetActiveScripter(scripter);
    return scripter;
}

std::vector<NXOScripter*> ProjectScripters() {
    std::vector<NXOScripter*> scripters;
    // No application object gives an empty list, so ProjectScriptRuns answers false and
    // HaltProjectScripts does nothing. A scripter in both roles is listed once.
    const TKvaApp* app = AppObject();
    if (!app) return scripters;
    for (NXOScripter* s : {app->MainScripter, app->FActiveScripter})
        if (s && std::find(scripters.begin(), scripters.end(), s) == scripters.end()) scripters.push_back(s);
    return scripters;
}

bool ProjectScriptRuns() {
    const std::vector<NXOScripter*> scripters = ProjectScripters();
    return std::any_of(scripters.begin(), scripters.end(), [](NXOScripter* s) { return s->Running(); });
}

void HaltProjectScripts() {
    for (NXOScripter* s : ProjectScripters())
        if (s->Running()) s->Halt();
}

void StopOpenProject() {
    TKvaApp* app = AppObject();
    if (!app) return;
    if (auto* timer = ObjectAs<TTimer>(app->FProjectTimer)) {
        timer->SetEnabled(false);
        timer->SetOnTimer(TNotifyEvent());
    }
    app->FLocationManager.Release();
    // The scripter is only halted, not freed: its code may still be on the stack.
    // NewProjectMainScripter frees it later.
    if (app->FActiveScripter && app->FActiveScripter->Running()) app->FActiveScripter->Halt();
    app->SetOpenFormEvent(TOpenFormEvent());
    app->SetRunOpenFormEvent(TRunFormEvent());
}

} // namespace kv
