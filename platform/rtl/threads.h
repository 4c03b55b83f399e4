#pragma once
// Threads: TThread with the hand-over of work to the user-interface (main)
// thread, TTask on the shared pool, and the sleeps and clock that tests
// replace.
//
// The main thread keeps one queue of procedures. Queue and Synchronize from
// a worker append to it and wake the main thread's event loop; the loop
// drains the queue in order (CheckSynchronize). On the main thread
// Synchronize and Queue run the procedure at once, while ForceQueue always
// defers it to the next turn of the loop. Without an event loop (tests, the
// script runner) CheckSynchronize drains the queue when called.
//
// Exceptions: Synchronize carries an exception of the procedure back to the
// waiting thread and raises it there; an exception of a queued procedure
// goes to the handler the application installs (SetQueueExceptionHandler).

#include "platform/rtl/exceptions.h"
#include "platform/rtl/method.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace kv {

using TThreadProcedure = std::function<void()>;
using TThreadID = std::uintptr_t;

class TThread : public TObject {
    KV_OBJECT(TThread, TObject)
public:
    // A suspended thread does not run until Start.
    explicit TThread(bool createSuspended = true);
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // Terminates and waits for a running thread.
    ~TThread() override;

    void Start();
    // Asks Execute to end (sets Terminated); Execute tests it.
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    // Waits until Execute has returned; gives ReturnValue.
    int WaitFor();
    bool Finished() const { return FFinished.load(); }
    bool Started() const { return FStarted; }
    TThreadID ThreadID() const { return FThreadID.load(); }

    // Freed on the main thread after Execute returned and OnTerminate ran.
    bool FreeOnTerminate() const { return FFreeOnTerminate; }
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
    int ReturnValue() const { return FReturnValue; }
    void SetReturnValue(int value) { FReturnValue = value; }
    // The exception that ended Execute, if any (owned by the thread).
    Exception* FatalException() const { return FFatalException.get(); }
    const QString& NameThreadForDebugging() const { return FName; }
    void SetNameThreadForDebugging(const QString& name) { FName = name; }

    // Runs on the main thread once Execute has ended.
    TNotifyEvent OnTerminate;

    // The main thread runs proc; the caller waits. On the main thread it
    // runs at once. An exception of proc is raised again in the caller.
    void Synchronize(const TThreadProcedure& proc) { Synchronize(this, proc); }
    static void Synchronize(TThread* thread, const TThreadProcedure& proc);
    // The main thread runs proc later; the caller goes on. On the main
    // thread it runs at once.
    void Queue(const TThreadProcedure& proc) { Queue(this, proc); }
    static void Queue(TThread* thread, const TThreadProcedure& proc);
    // Always deferred to the main thread's next turn, also from the main thread.
    static void ForceQueue(TThread* thread, const TThreadProcedure& proc);
    // Drops the procedures still queued for the thread (nil: those queued
    // without a thread).
    static void RemoveQueuedEvents(TThread* thread);

    // The thread that runs the calling code (nil on threads that are not a
    // TThread, the main thread included).
    static TThread* CurrentThread();
    static TThreadID CurrentThreadID();
    // A thread that runs proc once started; it frees itself when done.
    static TThread* CreateAnonymousThread(const TThreadProcedure& proc);

    // Sleeps through the installed sleeper (a real sleep unless a test
    // replaced it).
    static void Sleep(int milliseconds);

protected:
    virtual void Execute() = 0;
    // Called on the main thread after Execute, before OnTerminate.
    virtual void DoTerminate();

private:
    void Run();

    std::thread FThread;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<TThreadID> FThreadID{0};
    bool FStarted = false;
    bool FFreeOnTerminate = false;
    int FReturnValue = 0;
    std::unique_ptr<Exception> FFatalException;
    QString FName;
};

// The identifier of the main (user-interface) thread: the thread that runs
// the Qt application, or the first thread that used this unit.
TThreadID MainThreadID();
bool IsMainThread();

// Runs the procedures queued for the main thread; does nothing on another
// thread. Returns whether anything ran.
bool CheckSynchronize();

// Where exceptions of queued procedures go (the application's handler).
// Without one they are written to the Qt log and dropped.
using TQueueExceptionHandler = std::function<void(std::exception_ptr)>;
void SetQueueExceptionHandler(TQueueExceptionHandler handler);

// Replaceable sleep (tests install one that advances a fake clock).
using TSleepProc = void (*)(int milliseconds);
TSleepProc SetSleepProc(TSleepProc proc); // returns the previous one

enum class TTaskStatus { Created, WaitingToRun, Running, Completed, Canceled, Exception };

// A task of the client's pool (TaskPool, platform/rtl/task_pool.h).
class TTask {
public:
    // Starts proc on the shared pool.
    static std::shared_ptr<TTask> Run(TThreadProcedure proc);

    // Waits for the end of the task (a negative timeout waits forever);
    // whether it ended. An exception of the task is raised again here. On
    // the main thread the wait keeps running synchronised calls, so a task
    // that synchronises cannot dead-lock it.
    bool Wait(int timeoutMs = -1);
    TTaskStatus Status() const;

private:
    TTask() = default;
    struct TControlBlock;
    std::shared_ptr<TControlBlock> FBlock;
};

} // namespace kv
