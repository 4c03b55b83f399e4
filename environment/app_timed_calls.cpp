// Routine calls after a delay and the location fetch. Both wait on timers
// of the user-interface thread (the platform's timer service), so no pool
// thread is parked for the delay; every delivery carries the application
// object's generation and is dropped once the environment was reset.

#include "environment/app_screen_hooks.h"
#include "environment/application_object.h"
#include "environment/routine_call.h"
#include "environment/script_run_services.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/timer.h"

#include <QThread>
#include <algorithm>
#include <memory>

namespace kv {

namespace {

constexpr int kLocationTimeoutMs = 20000;
constexpr int kLocationPollMs = 250;

TUiThreadWait& UiThreadWait() {
    static TUiThreadWait wait;
    return wait;
}

// The application object the delivery was made for, or nil when it is gone.
TKvaApp* LiveApp(std::uint64_t generation) {
    TKvaApp* app = AppObject();
    return app && app->Generation() == generation ? app : nullptr;
}

// Calls tick every intervalMs until it answers false or the application
// object is gone.
void Repeat(int intervalMs, std::uint64_t generation, std::function<bool(TKvaApp*)> tick) {
    TTimerService* service = TimerService();
    auto handle = std::make_shared<TTimerService::THandle>(0);
    *handle = service->CreateTimer(std::max(1, intervalMs), [service, handle, generation, tick] {
        TKvaApp* app = LiveApp(generation);
        if (app && tick(app)) return;
        service->DestroyTimer(*handle);
    });
}

void RunDelivered(TKvaApp* app, const QString& routine) {
    try {
        app->ExecScriptInActiveScripter(routine, nullptr, QString());
    } catch (const Exception& E) {
        // No script waits for it: the error is reported as a script's is.
        ReportScriptException(&E, nullptr, routine);
    }
}

} // namespace

TUiThreadWait SetUiThreadWait(TUiThreadWait wait) {
    TUiThreadWait previous = std::move(UiThreadWait());
    UiThreadWait() = std::move(wait);
    return previous;
}

void TKvaApp::SleepAndCall(std::int32_t TimeOut, const QString& CallProcBefore, const QString& CallProcAfter) {
    const QString before = QualifyRoutineText(CallProcBefore);
    const QString after = QualifyRoutineText(CallProcAfter);
    if (!before.isEmpty()) ExecScriptInActiveScripter(before, nullptr, QString());
    if (!after.isEmpty()) {
        // Runs in the scripter active when the delay has passed.
        Repeat(TimeOut, FGeneration, [after](TKvaApp* app) {
            RunDelivered(app, after);
            return false;
        });
        return;
    }
    // Without a routine to run later the caller waits, as it always has.
    const int ms = std::max(0, TimeOut);
    if (UiThreadWait())
        UiThreadWait()(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

void TKvaApp::GetCurrentLocation() {
    const TAppScreenHooks& hooks = AppScreenHooks();
    if (!FLocationManager && hooks.NewLocationObject) FLocationManager.Keep(hooks.NewLocationObject(this));
    FLocationIsActive = true;
    // Waits for a fix as the location object's fetch does: the position as
    // soon as there is one, "0|0" when none came in time.
    auto waited = std::make_shared<int>(0);
    Repeat(kLocationPollMs, FGeneration, [waited](TKvaApp* app) {
        *waited += kLocationPollMs;
        const TAppScreenHooks& h = AppScreenHooks();
        const QString fix =
            app->FLocationManager && h.LocationFix ? h.LocationFix(app->FLocationManager) : QString();
        if (!fix.isEmpty()) {
            app->FLocationValue = fix;
            return false;
        }
        if (*waited < kLocationTimeoutMs) return true;
        app->FLocationValue = QStringLiteral("0|0");
        return false;
    });
}

} // namespace kv
