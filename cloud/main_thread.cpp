#include "cloud/main_thread.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/threads.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

namespace kv {

namespace {

void Guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        qWarning("%s", qPrintable(e.Message()));
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
}

// Without an application object there is no event loop to hand the call
// to, so it runs where it is.
bool RunsInPlace() { return !QCoreApplication::instance() || IsMainThread(); }

} // namespace

void RunOnMainThread(const std::function<void()>& fn) {
    if (RunsInPlace()) {
        fn();
        return;
    }
    // The run-time layer's hand-over, which gives up when the client closes
    // with this thread still waiting.
    try {
        TThread::Synchronize(nullptr, [&fn] { Guarded(fn); });
    } catch (const Exception& e) {
        qWarning("%s", qPrintable(e.Message()));
    }
}

void QueueOnMainThread(const std::function<void()>& fn) {
    if (RunsInPlace()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [fn] { Guarded(fn); }, Qt::QueuedConnection);
}

} // namespace kv
