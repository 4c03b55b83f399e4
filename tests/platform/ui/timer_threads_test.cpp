// Timers on a clock the test moves, and work from a worker reaching the
// main thread through the Qt event loop.

#include "platform/rtl/threads.h"
#include "platform/ui/timer.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace kv;

namespace {

// Checks timers on a manual clock, timers on real Qt ticks, and calls queued to the main thread.
// With a TManualTimerService alive, time passes only through Advance, so tick counts are exact.
// The tests without one have to spin the event loop until something happens, because both Qt
// timers and queued calls are delivered there.
TEST(Timer, TicksOnlyWhileEnabledWithAHandler) {
    // The clock is never handed to the timer; constructing it is enough, so it comes first and, as
    // a local, is destroyed last.
    TManualTimerService clock;
    TTimer timer; // no owner
    int ticks = 0;
    auto tick = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    };
    timer.SetEnabled(false);
    timer.SetInterval(1000);
    timer.SetOnTimer(TNotifyEvent::Callable(&tick));
    clock.Advance(5000);
    EXPECT_EQ(ticks, 0) << "a disabled timer waits for the script to enable it";
    timer.SetEnabled(true);
    // Ticks fall at 1000 and 2000; the third is 1 ms short. The 10 ms at interval 1 further down
    // add ten more, making 12.
    clock.Advance(2999);
    EXPECT_EQ(ticks, 2);
    timer.SetInterval(1); // the shortest interval the Parts use
    clock.Advance(10);
    EXPECT_EQ(ticks, 12);
    timer.SetEnabled(false);
    EXPECT_EQ(clock.TimerCount(), 0);
}

TEST(Timer, AHandlerMayFreeItsTimer) {
    TManualTimerService clock;
    auto* timer = new TTimer(nullptr);
    int ticks = 0;
    auto tick = [&](TObject* sender) {
        ++ticks;
        // The timer is gone when the handler returns, so the service must not touch it again.
        // Without the free, 100 ms at interval 10 would give ten ticks instead of one.
        TObject::Free(sender);
    };
    // Enabled is never set here: a new timer starts enabled and runs once it has a handler.
    timer->SetInterval(10);
    timer->SetOnTimer(TNotifyEvent::Callable(&tick));
    clock.Advance(100);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock.TimerCount(), 0);
}

TEST(Timer, RealQtTimersTickOnTheMainThread) {
    TTimer timer;
    timer.SetInterval(1);
    bool onMain = false;
    int ticks = 0;
    auto tick = [&](TObject*) {
        onMain = IsMainThread();
        ++ticks;
    };
    timer.SetOnTimer(TNotifyEvent::Callable(&tick));
    ASSERT_TRUE(test::SpinUntil([&] { return ticks > 0; }));
    EXPECT_TRUE(onMain);
}

TEST(Threads, AWorkersQueueRunsOnTheUiThreadThroughTheEventLoop) {
    std::atomic<bool> posted{false};
    QThread* ranOn = nullptr;
    bool ran = false;
    std::thread worker([&] {
        TThread::Queue(nullptr, [&] {
            ranOn = QThread::currentThread();
            ran = true;
        });
        posted = true;
    });
    // No events run during the join. If Queue waited for the main thread, both threads would wait
    // for each other for good.
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_FALSE(ran) << "the worker did not wait";
    // Only the Qt event loop runs here: the queue wakes it.
    ASSERT_TRUE(test::SpinUntil([&] { return ran; }));
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(Threads, AnExceptionOfAQueuedCallReachesTheApplication) {
    QString message;
    auto handler = [&](TObject*, Exception* e) { message = e->Message(); };
    TExceptionEvent previous = Application()->OnException;
    Application()->OnException = TExceptionEvent::Callable(&handler);
    // The throw happens later, inside the event loop, so no try block around this call could catch
    // it; OnException is where it surfaces.
    TThread::ForceQueue(nullptr, [] { throw EInvalidOperation(QStringLiteral("queued failure")); });
    const bool reached = test::SpinUntil([&] { return !message.isEmpty(); });
    // Put back before the assertion, which may leave the test at once: the handler is a local and
    // the application outlives it.
    Application()->OnException = previous;
    ASSERT_TRUE(reached);
    EXPECT_EQ(message, QStringLiteral("queued failure"));
}

} // namespace
