#pragma once
// TTimer: OnTimer every Interval milliseconds on the main thread while
// Enabled (and a handler is set, and the timer is not being loaded). It
// needs no owner.
//
// Timers run on the timer service: Qt's timers in the program; a test
// installs TManualTimerService and moves its clock, so nothing waits.

#include "platform/rtl/method.h"
#include "platform/ui/fmx_object.h"

#include <functional>
#include <map>
#include <memory>

namespace kv {

class TTimerService {
public:
    using THandle = int;
    virtual ~TTimerService() = default;
    // A timer calling proc every intervalMs until destroyed; 0 when none.
    virtual THandle CreateTimer(int intervalMs, std::function<void()> proc) = 0;
    virtual void DestroyTimer(THandle handle) = 0;
    // Seconds on the service's clock.
    virtual double GetTick() const = 0;
};

// The service in use; SetTimerService returns the previous one (nil: Qt's).
TTimerService* TimerService();
TTimerService* SetTimerService(TTimerService* service);

// A clock that moves only when told; due timers fire in time order.
class TManualTimerService : public TTimerService {
public:
    TManualTimerService();
    ~TManualTimerService() override;
    THandle CreateTimer(int intervalMs, std::function<void()> proc) override;
    void DestroyTimer(THandle handle) override;
    double GetTick() const override { return FNow / 1000.0; }
    // Moves the clock by ms, firing every timer that comes due on the way.
    void Advance(int ms);
    int TimerCount() const { return static_cast<int>(FTimers.size()); }

private:
    struct TEntry {
        int Interval;
        long long Due;
        std::shared_ptr<std::function<void()>> Proc;
    };
    std::map<THandle, TEntry> FTimers;
    long long FNow = 0;
    THandle FNext = 1;
    TTimerService* FPrevious;
};

class TTimer : public TFmxObject {
    KV_OBJECT(TTimer, TFmxObject)
public:
    explicit TTimer(TComponent* owner = nullptr);
    ~TTimer() override;

    int Interval() const { return FInterval; }
    void SetInterval(int value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TNotifyEvent OnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& value);
    // Whether the timer is running now.
    bool Running() const { return FHandle != 0; }

    void Loaded() override;

protected:
    virtual void DoOnTimer();

private:
    void Update();
    TNotifyEvent FOnTimer;
    int FInterval = 1000;
    bool FEnabled = true;
    TTimerService::THandle FHandle = 0;
    TTimerService* FService = nullptr;
};

} // namespace kv
