#pragma once
// Runs the event loop, and the hand-overs of pool tasks to the
// user-interface thread, until a condition holds (false after ms).

#include "platform/rtl/threads.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace kv::test {

inline bool SpinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        CheckSynchronize();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace kv::test
