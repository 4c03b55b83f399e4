/*
 * Keeps one flag behind a mutex and lets a thread sleep until it is set. WaitFor picks the way:
 * the main thread with an application object turns the Qt loop, any other case sleeps on the
 * condition variable. SetEvent therefore wakes both kinds of sleeper, by notifying the variable
 * and by posting an empty call to the application.
 */
#include "platform/rtl/wait_event.h"

#include "platform/rtl/threads.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>

namespace kv {

namespace {

TWaitInputHold& InputHold() {
    static TWaitInputHold hold;
    return hold;
}

} // namespace

void SetWaitInputHold(TWaitInputHold hold) {
    InputHold() = std::move(hold);
}

void TWaitEvent::SetEvent() {
    {
        std::lock_guard held(FLock);
        FSet = true;
    }
    FChanged.notify_all();
    // A main thread waiting in its event loop sleeps until something comes.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection);
}

void TWaitEvent::ResetEvent() {
    std::lock_guard held(FLock);
    FSet = false;
}

bool TWaitEvent::IsSet() const {
    std::lock_guard held(FLock);
    return FSet;
}

bool TWaitEvent::WaitFor(int timeoutMs) {
    if (IsMainThread() && QCoreApplication::instance()) return WaitTurningEvents(timeoutMs);
    return WaitBlocking(timeoutMs);
}

bool TWaitEvent::WaitTurningEvents(int timeoutMs) {
    // The local keeps the hold until this function returns; with no hold installed it is null and
    // input is not held back.
    const std::shared_ptr<void> hold = InputHold() ? InputHold()() : nullptr;
    bool timedOut = false;
    QTimer deadline;
    if (timeoutMs >= 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&timedOut] { timedOut = true; });
        deadline.start(timeoutMs);
    }
    while (!IsSet() && !timedOut) {
        CheckSynchronize();
        // The queued work just run may have set the event, and without this test the next line
        // could sleep with nothing left to wait for.
        if (IsSet()) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return IsSet();
}

bool TWaitEvent::WaitBlocking(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    // The main thread without an event loop still runs what workers queue
    // for it: what sets the event may come that way.
    const bool pump = IsMainThread();
    std::unique_lock held(FLock);
    while (!FSet) {
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        if (pump) {
            // Released because the queued work may call SetEvent, which locks this same
            // non-recursive mutex. The 1 ms wait below brings the loop back to look for newly
            // queued work.
            held.unlock();
            CheckSynchronize();
            held.lock();
            FChanged.wait_for(held, std::chrono::milliseconds(1), [this] { return FSet; });
        } else if (timeoutMs < 0) {
            FChanged.wait(held, [this] { return FSet; });
        } else {
            FChanged.wait_until(held, deadline, [this] { return FSet; });
        }
    }
    return true;
}

} // namespace kv
