#pragma once
// The tests' waits: the event loop runs until the condition a test needs
// holds, within a bound. No test sleeps a fixed time or counts the loop's
// turns: on a loaded machine either is too short.
//
// A test that shows something does NOT happen waits for a later thing that
// would come after it (a message sent after the ones that must not arrive).
// Only where nothing marks such an end does it watch the loop for a while
// (RunEventsFor): on a loaded machine that watch sees less, but it never
// fails a sound run.

#include "platform/rtl/task_pool.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <memory>

namespace kv::test {

// Waits without running the event loop until done() holds, for at most ms;
// whether it held. For a test whose loop must not run yet (it would run
// what the test wants to come later), and a program without one.
inline bool PollUntil(const std::function<bool()>& done, int ms = 20000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop until done() holds, for at most ms; whether it held.
// The loop sleeps until an event comes, and wakes every few milliseconds to
// look again at what other threads change without an event (a flag, a
// file, the pool's count).
inline bool SpinUntil(const std::function<bool()>& done, int ms = 20000) {
    if (!QAbstractEventDispatcher::instance()) return PollUntil(done, ms);
    const QDeadlineTimer deadline(ms);
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop until what was handed to this thread so far has run:
// posted calls run in order, so a call posted now runs after them.
inline bool SpinUntilHandedOverRan(int ms = 20000) {
    if (!QCoreApplication::instance()) return true; // nothing to hand over to
    auto ran = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [ran] { *ran = true; }, Qt::QueuedConnection);
    return SpinUntil([ran] { return *ran; }, ms);
}

// Runs the event loop until the client's pool's tasks have ended and what
// they handed to this thread has run.
inline bool SpinUntilIdle(int ms = 20000) {
    return SpinUntil([] { return TaskPool().activeThreadCount() == 0; }, ms) &&
           SpinUntilHandedOverRan(ms);
}

// Runs the event loop for ms, in which something must not happen; only
// where nothing marks the end of what is awaited (see above).
inline void RunEventsFor(int ms) {
    const QDeadlineTimer deadline(ms);
    SpinUntil([&] { return deadline.hasExpired(); }, ms + 1000);
}

} // namespace kv::test
