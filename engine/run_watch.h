#pragma once
// A script that does not return. While scripts run on a thread, a watch
// thread looks at how long that thread has been in them; past the
// watcher's budget the running machine, between two records, asks the
// installed watcher (on the script's own thread) whether to stop. Stop
// halts every unit of the scripter and ends the run with a run-time error,
// raised where the run began, so no script handler can swallow it; Wait
// lets the script go on for another budget.
//
// The clock counts only time in script code. While the thread waits for
// events (from PauseRunWatch to ResumeRunWatch: behind a message box, a
// question or a modal form, in any nested event loop) it stands still, and
// when the wait ends it starts anew, since the script got back to the event
// loop. A run that begins inside such a wait (a handler the loop calls) is
// script code again until it returns.
//
// Without a watcher nothing is watched and runs cost nothing more.

namespace kv {

class TsxVirtualMachine;

class TsxRunWatcher {
public:
    virtual ~TsxRunWatcher() = default;
    // How long a run may go on before the watcher is asked (ms).
    virtual int BudgetMs() const = 0;
    // On the running thread: true stops the run.
    virtual bool StopLongRun(TsxVirtualMachine& machine) = 0;
};

// The installed watcher (not owned); returns the previous one.
TsxRunWatcher* SetRunWatcher(TsxRunWatcher* watcher);
TsxRunWatcher* RunWatcher();

// The calling thread waits for events: its clock stands still.
void PauseRunWatch();
// The wait is over: the clock starts anew.
void ResumeRunWatch();

// The message of the run-time error a stopped run ends with.
inline constexpr char kLongRunStoppedMessage[] = "The script was stopped: it ran too long without returning";

namespace detail {

// One run of a machine on the calling thread, watched while it lasts.
class TRunWatchScope {
public:
    explicit TRunWatchScope(TsxVirtualMachine& machine);
    ~TRunWatchScope();
    TRunWatchScope(const TRunWatchScope&) = delete;
    TRunWatchScope& operator=(const TRunWatchScope&) = delete;

private:
    TsxVirtualMachine* FMachine = nullptr; // nil when nothing watches
    bool FInWait = false;                  // the run began inside a wait
};

// Called by the machine that was asked: the clock of its thread starts again.
void RestartRunWatchOf(TsxVirtualMachine& machine);

} // namespace detail

} // namespace kv
