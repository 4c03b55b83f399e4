#pragma once
// TWaitEvent: a manual-reset event that the user-interface thread can wait
// on without freezing. Work done elsewhere (a download on a worker, a
// position from the sensor) sets it; a routine whose contract is to return
// that work's result waits for it.
//
// On the main thread the wait keeps the event loop turning: windows paint,
// timers and queued calls run. The user's input to the windows that were
// open when the wait began is held back meanwhile (the hold the UI layer
// installs, SetWaitInputHold), so a click made during the wait neither
// runs inside it nor opens a second screen afterwards. Windows that open
// during the wait (a message box) take input as usual. On any other thread,
// or before the program has its event loop, the wait only blocks (the main
// thread still runs what is queued for it).

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kv {

class TWaitEvent {
public:
    TWaitEvent() = default;
    TWaitEvent(const TWaitEvent&) = delete;
    TWaitEvent& operator=(const TWaitEvent&) = delete;

    // Any thread. The waiter wakes; the event stays set until ResetEvent.
    void SetEvent();
    void ResetEvent();
    bool IsSet() const;
    // True once the event is set; false when timeoutMs ran out first (a
    // negative time-out waits until it is set).
    bool WaitFor(int timeoutMs = -1);

private:
    bool WaitTurningEvents(int timeoutMs);
    bool WaitBlocking(int timeoutMs);

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    bool FSet = false;
};

// Begins holding back the user's input to the windows open now; dropping
// the result ends the hold.
using TWaitInputHold = std::function<std::shared_ptr<void>()>;
void SetWaitInputHold(TWaitInputHold hold);

} // namespace kv
