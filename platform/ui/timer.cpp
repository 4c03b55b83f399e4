/*
 * Runs periodic callbacks on a replaceable service: Qt's timers by default, or a manual clock that
 * fires only from Advance. A TTimer holds at most one handle, and Update is where it drops the old
 * one and, if the conditions hold, gets a new one. It remembers the service that issued the
 * handle, because the current service may have been swapped since.
 */
#include "platform/ui/timer.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_guard.h"

#include <QElapsedTimer>
#include <QTimer>

namespace kv {

namespace {

class TQtTimerService final : public TTimerService {
public:
    THandle CreateTimer(int intervalMs, std::function<void()> proc) override {
        // The Qt application must exist before a QTimer can run.
        EnsureQtApplication();
        auto* timer = new QTimer;
        timer->setInterval(intervalMs);
        QObject::connect(timer, &QTimer::timeout, [proc = std::move(proc)] { proc(); });
        timer->start();
        const THandle handle = FNext++;
        FTimers[handle] = timer;
        return handle;
    }
    void DestroyTimer(THandle handle) override {
        auto it = FTimers.find(handle);
        if (it == FTimers.end()) return;
        it->second->stop();
        // Later: the timer may be the one whose signal runs right now.
        it->second->deleteLater();
        FTimers.erase(it);
    }
    double GetTick() const override {
        // The clock starts at the first call, so ticks count seconds from then and are useful only
        // as differences.
        static QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return clock.nsecsElapsed() / 1e9;
    }

private:
    std::map<THandle, QTimer*> FTimers;
    // Handles start at 1, since TTimer takes 0 to mean not running.
    THandle FNext = 1;
};

TTimerService* gService = nullptr;

TTimerService* QtService() {
    static TQtTimerService service;
    return &service;
}

} // namespace

TTimerService* TimerService() {
    return gService ? gService : QtService();
}

TTimerService* SetTimerService(TTimerService* service) {
    TTimerService* previous = gService;
    gService = service;
    return previous;
}

// Installs itself and remembers its predecessor, which the destructor puts back; nested ones must
// therefore be destroyed in reverse order.
TManualTimerService::TManualTimerService() : FPrevious(SetTimerService(this)) {}

TManualTimerService::~TManualTimerService() {
    SetTimerService(FPrevious);
}

TTimerService::THandle TManualTimerService::CreateTimer(int intervalMs, std::function<void()> proc) {
    const THandle handle = FNext++;
    // An interval below 1 is raised to 1: with 0 the due time would never move on and Advance
    // would loop forever.
    FTimers[handle] = {std::max(1, intervalMs), FNow + std::max(1, intervalMs),
                       std::make_shared<std::function<void()>>(std::move(proc))};
    return handle;
}

void TManualTimerService::DestroyTimer(THandle handle) {
    FTimers.erase(handle);
}

// From 0, Advance(1000) fires a timer of 300 at 300, 600 and 900, then leaves the clock at 1000
// with the next call due at 1200. The search starts afresh after each call, since a handler may
// have changed the map.
void TManualTimerService::Advance(int ms) {
    const long long end = FNow + ms;
    for (;;) {
        // The earliest due timer (lowest handle on a tie).
        auto next = FTimers.end();
        for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
            if (it->second.Due <= end && (next == FTimers.end() || it->second.Due < next->second.Due))
                next = it;
        if (next == FTimers.end()) break;
        // A handler sees the time at which its timer was due, and a timer it creates counts from
        // there, so that one can still fire within the same Advance.
        FNow = next->second.Due;
        // Moved on before the call, because the entry may be gone afterwards.
        next->second.Due += next->second.Interval;
        // The handler may destroy this timer or make others.
        std::shared_ptr<std::function<void()>> proc = next->second.Proc;
        (*proc)();
    }
    FNow = end;
}

TTimer::TTimer(TComponent* owner) : TFmxObject(owner) {}

TTimer::~TTimer() {
    // The service is not owned and must still exist while the timer holds a handle from it.
    if (FHandle && FService) FService->DestroyTimer(FHandle);
}

void TTimer::SetInterval(int value) {
    if (FInterval == value) return;
    FInterval = value;
    Update();
}

void TTimer::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    Update();
}

void TTimer::SetOnTimer(const TNotifyEvent& value) {
    FOnTimer = value;
    // There is no check for an equal value, so assigning a handler restarts the interval.
    Update();
}

void TTimer::Loaded() {
    TFmxObject::Loaded();
    Update();
}

// A running timer is always replaced, so a change made halfway through an interval starts the
// count again from zero.
void TTimer::Update() {
    if (FHandle && FService) FService->DestroyTimer(FHandle);
    FHandle = 0;
    if (!FEnabled || FInterval <= 0 || !FOnTimer || HasState(csLoading) || HasState(csDesigning)) return;
    FService = TimerService();
    FHandle = FService->CreateTimer(FInterval, [this] { GuardUi(this, [this] { DoOnTimer(); }); });
}

void TTimer::DoOnTimer() {
    FOnTimer(this);
}

KV_REFLECT(TTimer) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
    c.Published("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
    c.Published("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

} // namespace kv
