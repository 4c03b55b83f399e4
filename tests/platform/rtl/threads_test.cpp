// Hand-over of work to the main thread without a Qt event loop: workers
// queue and synchronise, the test's own thread drains with CheckSynchronize.

#include "platform/rtl/threads.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <atomic>
#include <thread>

using namespace kv;

namespace {

// Pumps the main queue until done() holds (the workers finish quickly).
template <class F> void PumpUntil(F done) {
    // There is no time limit, so pass only conditions that the workers are sure to bring about.
    while (!done()) {
        // Draining on each pass is what frees a worker blocked in Synchronize; waiting on done()
        // alone would leave both threads stuck.
        CheckSynchronize();
        std::this_thread::yield();
    }
}

TEST(Threads, QueueFromAWorkerRunsOnTheMainThreadInOrder) {
    ASSERT_TRUE(IsMainThread());
    // A plain vector is enough: the queued calls fill it on this thread, the same one that reads
    // it. The calls capture it by reference, so they must be drained before the test returns.
    std::vector<int> order;
    std::atomic<bool> posted{false};
    std::vector<bool> onMain;
    std::thread worker([&] {
        EXPECT_FALSE(IsMainThread());
        for (int i = 0; i < 3; ++i)
            TThread::Queue(nullptr, [&, i] {
                order.push_back(i);
                onMain.push_back(IsMainThread());
            });
        // Set after the last Queue, so once it reads true all three calls are in the queue, though
        // not necessarily run.
        posted = true;
    });
    PumpUntil([&] { return posted.load(); });
    worker.join();
    // PumpUntil may stop as soon as it sees posted, with calls still waiting. This pass runs the
    // rest before the checks.
    CheckSynchronize();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
}

TEST(Threads, SynchronizeWaitsAndCarriesTheExceptionBack) {
    std::atomic<bool> done{false};
    int value = 0;
    QString caught;
    std::thread worker([&] {
        TThread::Synchronize(nullptr, [&] { value = 42; });
        EXPECT_EQ(value, 42); // the caller waited for it
        try {
            // The lambda throws on the main thread, but the exception comes out of this call in
            // the worker. It must be caught here, since one that leaves a std::thread function
            // ends the program.
            TThread::Synchronize(nullptr, [] { throw EConvertError(QStringLiteral("bad")); });
        } catch (const EConvertError& e) {
            caught = e.Message();
        }
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(caught, QStringLiteral("bad"));
}

TEST(Threads, OnTheMainThreadQueueRunsAtOnceAndForceQueueDefers) {
    QStringList log;
    // Already on the main thread, so the call runs in place; waiting for the queue would mean
    // waiting for itself.
    TThread::Synchronize(nullptr, [&] { log << QStringLiteral("sync"); });
    TThread::Queue(nullptr, [&] { log << QStringLiteral("queue"); });
    // Only this one is put off: "after" is logged first, and "forced" appears when
    // CheckSynchronize runs.
    TThread::ForceQueue(nullptr, [&] { log << QStringLiteral("forced"); });
    log << QStringLiteral("after");
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(log, (QStringList{"sync", "queue", "after", "forced"}));
}

TEST(Threads, QueuedExceptionsReachTheInstalledHandlerAndRemovedEventsDoNotRun) {
    QString reported;
    // The handler receives an exception_ptr, so it has to rethrow to get at the type and message.
    SetQueueExceptionHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Exception& e) {
            reported = e.Message();
        }
    });
    bool ranAfter = false;
    TThread::ForceQueue(nullptr, [] { throw EAbort(QStringLiteral("stop")); });
    TThread::ForceQueue(nullptr, [&] { ranAfter = true; });
    CheckSynchronize();
    EXPECT_EQ(reported, QStringLiteral("stop"));
    EXPECT_TRUE(ranAfter); // one failing call does not drop the rest
    // The handler refers to the local variable reported, so it is taken out before that goes out
    // of scope.
    SetQueueExceptionHandler(nullptr);

    // Starts true and only the queued call clears it, so it stays true exactly when the call was
    // removed.
    bool dropped = true;
    TThread::ForceQueue(nullptr, [&] { dropped = false; });
    TThread::RemoveQueuedEvents(nullptr);
    CheckSynchronize();
    EXPECT_TRUE(dropped);
}

// Built with true so that it waits for Start. Runs is atomic because it is written on the new
// thread and read by the test.
class TCountingThread : public TThread {
public:
    std::atomic<int> Runs{0};
    TCountingThread() : TThread(true) {}

protected:
    void Execute() override {
        ++Runs;
        // Set before the throw, so WaitFor still returns 7 although Execute ends with an
        // exception.
        SetReturnValue(7);
        Synchronize([] {});
        throw EInvalidOperation(QStringLiteral("ended badly"));
    }
};

TEST(Threads, AThreadOfItsOwnRunsOnceAndKeepsItsFatalException) {
    TCountingThread t;
    int terminated = 0;
    // Adds 1 on the main thread and 100 elsewhere, so a total of 1 proves a single call on the
    // right thread.
    auto onTerminate = [&](TObject*) { terminated += IsMainThread() ? 1 : 100; };
    t.OnTerminate = TNotifyEvent::Callable(&onTerminate);
    t.Start();
    EXPECT_EQ(t.WaitFor(), 7); // keeps the main queue running while it waits
    EXPECT_EQ(t.Runs.load(), 1);
    EXPECT_EQ(terminated, 1);
    ASSERT_NE(t.FatalException(), nullptr);
    EXPECT_EQ(t.FatalException()->Message(), QStringLiteral("ended badly"));
    EXPECT_THROW(t.Start(), EInvalidOperation);
}

TEST(Threads, AnonymousThreadsFreeThemselvesOnTheMainThread) {
    // Taken before the thread object exists, so that the count returns to this value only once the
    // object is gone.
    const std::size_t before = LiveObjectCount();
    std::atomic<bool> ran{false};
    TThread::CreateAnonymousThread([&] { ran = true; })->Start();
    // ran turns true before the object is freed, so both conditions are needed, and freeing needs
    // this loop to keep the main queue moving.
    PumpUntil([&] { return ran.load() && LiveObjectCount() == before; });
    EXPECT_TRUE(ran.load());
}

TEST(Threads, TasksRunOnThePoolAndWaitRaisesTheirException) {
    // Atomic because one task adds on a pool thread while the other adds through the main thread.
    std::atomic<int> sum{0};
    auto a = TTask::Run([&] { sum += 1; });
    auto b = TTask::Run([&] { TThread::Synchronize(nullptr, [&] { sum += 10; }); });
    EXPECT_TRUE(a->Wait());
    EXPECT_TRUE(b->Wait()); // the main thread's wait serves b's Synchronize
    EXPECT_EQ(sum.load(), 11);
    auto failing = TTask::Run([] { throw EConvertError(QStringLiteral("no")); });
    EXPECT_THROW(failing->Wait(), EConvertError);
    EXPECT_EQ(failing->Status(), TTaskStatus::Exception);
}

// Lives outside the test because the sleeper below captures nothing and can reach only static
// storage.
int gSlept = 0;
TEST(Threads, SleepGoesThroughTheInstalledSleeper) {
    TSleepProc previous = SetSleepProc([](int ms) { gSlept += ms; });
    // Does not pause: the installed sleeper just adds 3000 to the counter.
    TThread::Sleep(3000);
    SetSleepProc(previous);
    EXPECT_EQ(gSlept, 3000);
}

} // namespace
