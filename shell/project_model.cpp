/*
 * Keeps the single open project with its location, timer and assets, and publishes them to
 * scripts. NewProject frees the old project before making the next, so pointers into the old one
 * end there, and CurrentProject is null while none is open. Timer ticks pass through
 * ProjectTimerTick to the script runner, whose script may itself replace the project.
 */
#include "shell/project_model.h"

#include "environment/application_object.h"
#include "environment/script_runner.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/timer.h"

#include <algorithm>

namespace kv {

namespace {

// Returns the pointer by reference, so that NewProject and FreeProject can change it.
TProject*& CurrentProjectRef() {
    static TProject* project = nullptr;
    return project;
}

} // namespace

TLocation::TLocation() {
    LocationValue = QStringLiteral("0|0");
    // Through the setter, so the 0 becomes the minimum from the start.
    SetRefreshTimePerMS(0);
    SetIsActive(false);
}

void TLocation::SetRefreshTimePerMS(std::int32_t AValue) {
    // Zero, negative and other too small values are raised to the minimum, not refused.
    FRefreshTimePerMS = std::max(AValue, MinRefreshTimePerMS);
}

void TLocation::SetIsActive(bool AValue) {
    FIsActive = AValue;
}

TProjectTimer::TProjectTimer() : FTimer(new TTimer(nullptr)) {
    // Idle until the opening gives it a script and switches it on.
    FTimer->SetEnabled(false);
    // SetOnTimer replaces this handler; ScriptText is then no longer run by the tick.
    FTimer->SetOnTimer(TNotifyEvent::Bind<&TProjectTimer::ProjectTimerTick>(this));
}

TProjectTimer::~TProjectTimer() {
    // The TTimer was made without an owner, so it has to be freed here.
    FreeAndNil(FTimer);
}

std::uint32_t TProjectTimer::Interval() const {
    return static_cast<std::uint32_t>(FTimer->Interval());
}

void TProjectTimer::SetInterval(std::uint32_t AValue) {
    const std::uint32_t interval = AValue == 0 ? DefaultInterval : AValue;
    // The timer takes an int: 3000000000 is cut to 2147483647 where a plain cast would go
    // negative. Interval then returns the cut value.
    FTimer->SetInterval(static_cast<int>(std::min<std::uint32_t>(interval, INT32_MAX)));
}

bool TProjectTimer::IsActive() const {
    return FTimer->Enabled();
}

void TProjectTimer::SetIsActive(bool AValue) {
    FTimer->SetEnabled(AValue);
}

TNotifyEvent TProjectTimer::OnTimer() const {
    return FTimer->OnTimer();
}

void TProjectTimer::SetOnTimer(const TNotifyEvent& AValue) {
    FTimer->SetOnTimer(AValue);
}

void TProjectTimer::ProjectTimerTick(TObject*) {
    // Skips the script but leaves the timer running, so clearing the flag lets the next tick work
    // again.
    if (TimerProgressBreak) return;
    // The runner reports a failing script and switches the timer off.
    RunProjectTimerTick(AppObject(), ScriptText);
    // The script may have opened another project, which freed this one.
    if (IsLiveObject(this)) TimerProgressIn = false;
}

TAsset::TAsset(const QString& APath, const QString& AName, std::int32_t AType)
    : Path(APath), Name(AName), Type(AType) {}

// The list is created as the owner of its items, so freeing it also frees the assets.
TProject::TProject() : FLocation(new TLocation), FTimer(new TProjectTimer), FAssets(new TObjectList(true)) {}

TProject::~TProject() {
    FreeAndNil(FAssets);
    FreeAndNil(FTimer);
    FreeAndNil(FLocation);
}

TProject* CurrentProject() {
    return CurrentProjectRef();
}

bool HasProject() {
    return CurrentProjectRef() != nullptr;
}

TProject* NewProject() {
    // Clears the pointer as well, so HasProject is false while the new project is being
    // constructed.
    FreeProject();
    CurrentProjectRef() = new TProject;
    return CurrentProjectRef();
}

QString TProject::ProjectGuid() const {
    // Read from the application object at each call, not stored with the project; without that
    // object the result is empty.
    const TKvaApp* app = AppObject();
    return app ? app->Project_GUID : QString();
}

void FreeProject() {
    FreeAndNil(CurrentProjectRef());
}

// Script writes to the interval and the flag pass through the setters, so the minimum holds for
// them too.
KV_REFLECT(TLocation) {
    c.Published("LocationValue", &TLocation::LocationValue, &TLocation::LocationValue);
    c.Published("RefreshTimePerMS", &TLocation::RefreshTimePerMS, &TLocation::SetRefreshTimePerMS);
    c.Published("IsActive", &TLocation::IsActive, &TLocation::SetIsActive);
}

KV_REFLECT(TProjectTimer) {
    // With a getter alone, scripts can reach the timer but not put another in its place.
    c.Published("Timer", &TProjectTimer::Timer);
    c.Published("ScriptText", &TProjectTimer::ScriptText, &TProjectTimer::ScriptText);
    c.Published("TimerProgressIn", &TProjectTimer::TimerProgressIn, &TProjectTimer::TimerProgressIn);
    c.Published("TimerProgressBreak", &TProjectTimer::TimerProgressBreak, &TProjectTimer::TimerProgressBreak);
    c.Published("Interval", &TProjectTimer::Interval, &TProjectTimer::SetInterval);
    c.Published("IsActive", &TProjectTimer::IsActive, &TProjectTimer::SetIsActive);
    c.Published("OnTimer", &TProjectTimer::OnTimer, &TProjectTimer::SetOnTimer);
}

KV_REFLECT(TAsset) {
    c.Published("Path", &TAsset::Path, &TAsset::Path);
    c.Published("Name", &TAsset::Name, &TAsset::Name);
    c.Published("Type", &TAsset::Type, &TAsset::Type);
}

KV_REFLECT(TProject) {
    c.Published("ProjectGuid", &TProject::ProjectGuid);
    c.Published("ProjectName", &TProject::ProjectName, &TProject::ProjectName);
    c.Published("UserGuid", &TProject::UserGuid, &TProject::UserGuid);
    c.Published("UserName", &TProject::UserName, &TProject::UserName);
    c.Published("UserProfile", &TProject::UserProfile, &TProject::UserProfile);
    // The three parts have no setter: scripts may change what is in them, while the project keeps
    // the objects it frees.
    c.Published("Location", &TProject::Location);
    c.Published("Timer", &TProject::Timer);
    c.Published("Assets", &TProject::Assets);
}

} // namespace kv
