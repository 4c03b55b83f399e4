#include "engine/run_watch.h"

#include "engine/virtual_machine.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

// A machine in a run, with the thread it runs on.
struct TWatched {
    TsxVirtualMachine* Machine;
    std::thread::id Thread;
};

// Since when each thread with runs has been in script code, and whether
// it waits for events now (its clock then stands still).
struct TThreadClock {
    std::thread::id Thread;
    TClock::time_point Since;
    int Runs = 0;
    bool Waiting = false;
};

class TWatch {
public:
    static TWatch& Instance() {
        // Never destroyed: its thread may still wait when the program ends.
        static TWatch* watch = new TWatch;
        return *watch;
    }

    // Whether the thread was waiting for events when the run began.
    bool Enter(TsxVirtualMachine* machine) {
        std::lock_guard<std::mutex> hold(FLock);
        const std::thread::id self = std::this_thread::get_id();
        FWatched.push_back({machine, self});
        TThreadClock* clock = ClockOf(self);
        if (!clock) clock = &FClocks.emplace_back(TThreadClock{self, TClock::now(), 0});
        const bool inWait = clock->Waiting;
        // A run inside a running one goes on with the outer one's clock.
        if (clock->Runs++ == 0 || inWait) clock->Since = TClock::now();
        clock->Waiting = false;
        if (!FThread.joinable()) FThread = std::thread([this] { Loop(); });
        FWake.notify_one();
        return inWait;
    }

    void Leave(TsxVirtualMachine* machine, bool inWait) {
        std::lock_guard<std::mutex> hold(FLock);
        for (auto it = FWatched.rbegin(); it != FWatched.rend(); ++it)
            if (it->Machine == machine) {
                FWatched.erase(std::next(it).base());
                break;
            }
        if (TThreadClock* clock = ClockOf(std::this_thread::get_id())) {
            --clock->Runs;
            clock->Waiting = inWait;
        }
    }

    void SetWaiting(std::thread::id thread, bool waiting) {
        std::lock_guard<std::mutex> hold(FLock);
        if (TThreadClock* clock = ClockOf(thread)) {
            clock->Waiting = waiting;
            if (!waiting) clock->Since = TClock::now();
        }
    }

    void Restart(std::thread::id thread) {
        std::lock_guard<std::mutex> hold(FLock);
        if (TThreadClock* clock = ClockOf(thread)) clock->Since = TClock::now();
    }

private:
    TThreadClock* ClockOf(std::thread::id thread) {
        for (TThreadClock& c : FClocks)
            if (c.Thread == thread) return &c;
        return nullptr;
    }

    // Every tenth of a second: the machines of a thread past the budget are
    // asked to look up (again, until one of them has asked the watcher).
    void Loop() {
        std::unique_lock<std::mutex> hold(FLock);
        for (;;) {
            FWake.wait_for(hold, std::chrono::milliseconds(100));
            const TsxRunWatcher* watcher = RunWatcher();
            if (!watcher) continue;
            const auto budget = std::chrono::milliseconds(watcher->BudgetMs());
            const TClock::time_point now = TClock::now();
            for (const TWatched& w : FWatched) {
                const TThreadClock* clock = ClockOf(w.Thread);
                if (clock && clock->Runs > 0 && !clock->Waiting && now - clock->Since >= budget)
                    w.Machine->RequestLongRunCheck();
            }
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::vector<TWatched> FWatched;
    std::vector<TThreadClock> FClocks;
    std::thread FThread;
};

std::atomic<TsxRunWatcher*> gWatcher{nullptr};

} // namespace

TsxRunWatcher* SetRunWatcher(TsxRunWatcher* watcher) {
    return gWatcher.exchange(watcher);
}

TsxRunWatcher* RunWatcher() {
    return gWatcher.load();
}

void PauseRunWatch() {
    if (RunWatcher()) TWatch::Instance().SetWaiting(std::this_thread::get_id(), true);
}

void ResumeRunWatch() {
    if (RunWatcher()) TWatch::Instance().SetWaiting(std::this_thread::get_id(), false);
}

namespace detail {

TRunWatchScope::TRunWatchScope(TsxVirtualMachine& machine) {
    if (!RunWatcher()) return;
    FMachine = &machine;
    FInWait = TWatch::Instance().Enter(FMachine);
}

TRunWatchScope::~TRunWatchScope() {
    if (FMachine) TWatch::Instance().Leave(FMachine, FInWait);
}

void RestartRunWatchOf(TsxVirtualMachine&) {
    TWatch::Instance().Restart(std::this_thread::get_id());
}

} // namespace detail

} // namespace kv
