/*
 * Carries work between threads: procedures for the main thread through one locked queue, tasks
 * through the pool. Post appends a call and WakeMainThread asks the event loop for one
 * CheckSynchronize, which takes the queue as a batch and runs it outside the lock. A synchronised
 * call also carries a TSyncWait, through which the worker learns of its end or its exception.
 * TThread::Run ends with DoTerminate, the finished flag and, if asked, a queued delete, in that
 * order. WaitFor and TTask::Wait drain the queue themselves when called on the main thread, since
 * the thread they wait for may be waiting for them.
 */
#include "platform/rtl/threads.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/task_pool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QtDebug>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace kv {

namespace {

TThreadID ThisThreadID() {
    return reinterpret_cast<TThreadID>(QThread::currentThreadId());
}

// Static initialisation runs on the thread that loads the program: the main
// thread, until a Qt application says otherwise.
const TThreadID gStartThread = ThisThreadID();

thread_local TThread* tCurrentThread = nullptr;

// One synchronised call: the worker waits until the main thread has run it.
struct TSyncWait {
    std::mutex Lock;
    std::condition_variable Done;
    // Set under Lock before the procedure runs. From then on the caller no longer gives up,
    // because the procedure may use objects on its stack.
    bool Started = false;
    bool Finished = false;
    bool Dropped = false; // its caller stopped waiting: the client is closing
    std::exception_ptr Error;
};

// Set once the main thread waits for the pool at the end: from then on it
// runs no more hand-overs, so a task waiting for one would hold it for good.
std::atomic<bool> gHandOversStopped{false};

struct TQueuedCall {
    TThread* Thread;
    TThreadProcedure Proc;
    // Shared, so that the state outlives a caller that gave up while the call is still queued.
    std::shared_ptr<TSyncWait> Wait; // set for Synchronize
};

struct TMainQueue {
    std::mutex Lock;
    std::deque<TQueuedCall> Calls;
    bool WakePosted = false;
    TQueueExceptionHandler ExceptionHandler;
};

TMainQueue& MainQueue() {
    // Never destroyed: workers may still post while statics are torn down.
    static TMainQueue* queue = new TMainQueue;
    return *queue;
}

void RealSleep(int milliseconds) {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::atomic<TSleepProc> gSleepProc{&RealSleep};

// Asks the main thread's event loop to drain the queue, once per batch.
void WakeMainThread(TMainQueue& q, std::unique_lock<std::mutex>& held) {
    if (q.WakePosted) return;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application the calls just stay queued. WakePosted remains false, so a later post
    // can still wake the loop once there is one.
    if (!app) return;
    q.WakePosted = true;
    held.unlock();
    QMetaObject::invokeMethod(
        app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

void Post(TQueuedCall call) {
    TMainQueue& q = MainQueue();
    std::unique_lock held(q.Lock);
    q.Calls.push_back(std::move(call));
    WakeMainThread(q, held);
}

void ReportQueuedException(std::exception_ptr error) {
    TQueueExceptionHandler handler;
    {
        TMainQueue& q = MainQueue();
        std::lock_guard held(q.Lock);
        // The handler is copied and called without the lock; one that queues a call would
        // otherwise lock the same mutex twice.
        handler = q.ExceptionHandler;
    }
    if (handler) {
        try {
            handler(error);
            return;
        } catch (...) {
            // A failing handler must not take the event loop down.
        }
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("Unhandled exception in a queued call: %s", e.what());
    } catch (...) {
        qWarning("Unhandled exception in a queued call");
    }
}

} // namespace

TThreadID MainThreadID() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (QThread::currentThread() == app->thread()) return ThisThreadID();
    }
    return gStartThread;
}

bool IsMainThread() {
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return ThisThreadID() == gStartThread;
}

bool CheckSynchronize() {
    if (!IsMainThread()) return false;
    TMainQueue& q = MainQueue();
    // What is queued now runs now; what these calls queue runs on the next
    // turn, so a call that queues itself again cannot starve the loop.
    std::deque<TQueuedCall> batch;
    {
        std::lock_guard held(q.Lock);
        batch.swap(q.Calls);
        // Cleared under the same lock as the swap: a call posted after it misses this batch and
        // must ask for a new wake.
        q.WakePosted = false;
    }
    for (TQueuedCall& call : batch) {
        if (call.Wait) {
            {
                std::lock_guard held(call.Wait->Lock);
                // Started and Dropped are decided under one lock, so either the main thread takes
                // the call or its caller abandons it, not both.
                if (call.Wait->Dropped) continue;
                call.Wait->Started = true;
            }
            std::exception_ptr error;
            try {
                call.Proc();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard done(call.Wait->Lock);
            call.Wait->Error = error;
            call.Wait->Finished = true;
            call.Wait->Done.notify_all();
        } else {
            try {
                call.Proc();
            } catch (...) {
                ReportQueuedException(std::current_exception());
            }
        }
    }
    return !batch.empty();
}

void SetQueueExceptionHandler(TQueueExceptionHandler handler) {
    TMainQueue& q = MainQueue();
    std::lock_guard held(q.Lock);
    q.ExceptionHandler = std::move(handler);
}

TSleepProc SetSleepProc(TSleepProc proc) {
    return gSleepProc.exchange(proc ? proc : &RealSleep);
}

// ------------------------------------------------------------ TThread

TThread::TThread(bool createSuspended) {
    if (!createSuspended) Start();
}

TThread::~TThread() {
    if (FThread.joinable()) {
        Terminate();
        // A thread cannot join itself, so it detaches when the object is destroyed from its own
        // code.
        if (FThread.get_id() == std::this_thread::get_id())
            FThread.detach();
        else
            FThread.join();
    }
}

void TThread::Start() {
    if (FStarted)
        throw EInvalidOperation(QStringLiteral("Cannot call Start on a running or terminated thread"));
    FStarted = true;
    FThread = std::thread([this] { Run(); });
}

void TThread::Run() {
    tCurrentThread = this;
    FThreadID.store(ThisThreadID());
    try {
        Execute();
    } catch (const Exception& e) {
        FFatalException.reset(e.Clone());
    } catch (const std::exception& e) {
        FFatalException = std::make_unique<Exception>(QString::fromUtf8(e.what()));
    } catch (...) {
        FFatalException = std::make_unique<Exception>(QStringLiteral("Unknown exception"));
    }
    try {
        // FFatalException is set by now, so OnTerminate can look at it. An exception must not
        // leave Run, since it would end the process through std::terminate.
        DoTerminate();
    } catch (...) {
        ReportQueuedException(std::current_exception());
    }
    // Set only after DoTerminate. A main thread in WaitFor drains the queue until it sees this
    // flag; set earlier, it would go on to join while OnTerminate still waited for the main
    // thread.
    FFinished.store(true);
    tCurrentThread = nullptr;
    // The delete is queued because the destructor joins this thread. It is queued under no thread,
    // so RemoveQueuedEvents for this object leaves it in place.
    if (FFreeOnTerminate) ForceQueue(nullptr, [this] { delete this; });
}

void TThread::DoTerminate() {
    if (OnTerminate) Synchronize(this, [this] { OnTerminate(this); });
}

int TThread::WaitFor() {
    // A thread that was not started, or that waits for itself, gets the current return value at
    // once.
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) {
        // The thread may still synchronise with the main thread while it ends.
        if (IsMainThread()) {
            while (!FFinished.load()) {
                CheckSynchronize();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        FThread.join();
    }
    return FReturnValue;
}

void TThread::Synchronize(TThread*, const TThreadProcedure& proc) {
    if (!proc) return;
    if (IsMainThread()) {
        proc();
        return;
    }
    auto wait = std::make_shared<TSyncWait>();
    Post({CurrentThread(), proc, wait});
    std::unique_lock held(wait->Lock);
    while (!wait->Finished) {
        // StopHandOversToMainThread sets the flag without notifying, so the wait wakes every 50 ms
        // to look at it. A call already started is waited for to its end.
        if (gHandOversStopped && !wait->Started) {
            wait->Dropped = true;
            throw Exception(QStringLiteral("The client is closing: work for its user-interface thread was dropped"));
        }
        wait->Done.wait_for(held, std::chrono::milliseconds(50));
    }
    if (wait->Error) std::rethrow_exception(wait->Error);
}

void StopHandOversToMainThread() {
    gHandOversStopped = true;
}

void TThread::Queue(TThread* thread, const TThreadProcedure& proc) {
    if (!proc) return;
    if (IsMainThread()) {
        proc();
        return;
    }
    Post({thread, proc, nullptr});
}

void TThread::ForceQueue(TThread* thread, const TThreadProcedure& proc) {
    if (!proc) return;
    Post({thread, proc, nullptr});
}

void TThread::RemoveQueuedEvents(TThread* thread) {
    TMainQueue& q = MainQueue();
    std::lock_guard held(q.Lock);
    // Only calls still in the queue are found; those CheckSynchronize has already taken into its
    // batch run all the same.
    for (auto it = q.Calls.begin(); it != q.Calls.end();) {
        // Synchronised calls are never dropped: their caller waits for them.
        if (it->Thread == thread && !it->Wait)
            it = q.Calls.erase(it);
        else
            ++it;
    }
}

TThread* TThread::CurrentThread() {
    return tCurrentThread;
}

TThreadID TThread::CurrentThreadID() {
    return ThisThreadID();
}

namespace {
class TAnonymousThread : public TThread {
public:
    // Created suspended because FProc is set only after the base constructor; a thread started
    // there could call Execute before FProc exists.
    explicit TAnonymousThread(TThreadProcedure proc) : TThread(true), FProc(std::move(proc)) {
        SetFreeOnTerminate(true);
    }

protected:
    void Execute() override { FProc(); }

private:
    TThreadProcedure FProc;
};
} // namespace

TThread* TThread::CreateAnonymousThread(const TThreadProcedure& proc) {
    return new TAnonymousThread(proc);
}

void TThread::Sleep(int milliseconds) {
    gSleepProc.load()(milliseconds);
}

// ------------------------------------------------------------ TTask

struct TTask::TControlBlock {
    std::mutex Lock;
    std::condition_variable Done;
    TTaskStatus Status = TTaskStatus::WaitingToRun;
    std::exception_ptr Error;
};

std::shared_ptr<TTask> TTask::Run(TThreadProcedure proc) {
    std::shared_ptr<TTask> task(new TTask);
    task->FBlock = std::make_shared<TControlBlock>();
    // The pool's procedure holds the block, not the task, so the caller may let go of the returned
    // task while it runs.
    std::shared_ptr<TControlBlock> block = task->FBlock;
    TaskPool().start([block, proc = std::move(proc)] {
        {
            std::lock_guard held(block->Lock);
            block->Status = TTaskStatus::Running;
        }
        std::exception_ptr error;
        try {
            if (proc) proc();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard held(block->Lock);
        block->Error = error;
        block->Status = error ? TTaskStatus::Exception : TTaskStatus::Completed;
        block->Done.notify_all();
    });
    return task;
}

bool TTask::Wait(int timeoutMs) {
    auto ended = [&] {
        return FBlock->Status == TTaskStatus::Completed || FBlock->Status == TTaskStatus::Exception;
    };
    // A timeout of 0 only looks: a task that has not ended gives false on the first pass. A
    // negative one is held at 0 here and does not use the deadline.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const bool pump = IsMainThread();
    std::unique_lock held(FBlock->Lock);
    while (!ended()) {
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        if (pump) {
            // The lock is open while queued calls run, as the task needs it to record its end and
            // a call may ask for Status.
            held.unlock();
            CheckSynchronize();
            held.lock();
            FBlock->Done.wait_for(held, std::chrono::milliseconds(1), ended);
        } else if (timeoutMs < 0) {
            FBlock->Done.wait(held, ended);
        } else {
            FBlock->Done.wait_until(held, deadline, ended);
        }
    }
    // The error is kept, so each later Wait raises it again.
    if (FBlock->Error) std::rethrow_exception(FBlock->Error);
    return true;
}

TTaskStatus TTask::Status() const {
    std::lock_guard held(FBlock->Lock);
    return FBlock->Status;
}

} // namespace kv
