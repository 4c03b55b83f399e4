#include "platform/rtl/task_pool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kv {

namespace {

// Waits for the tasks; a task that is waiting for a hand-over to the main
// thread, which is waiting here, gives up rather than hold it.
void WaitForTheTasks(QThreadPool& pool) {
    StopHandOversToMainThread();
    pool.waitForDone();
}

struct TClientPool {
    QThreadPool Pool;
    ~TClientPool() { WaitForTheTasks(Pool); }
};

} // namespace

QThreadPool& TaskPool() {
    static TClientPool client;
    // Its tasks end before the Qt application goes, as the global pool's do.
    static const bool waitsAtTheEnd = [] {
        qAddPostRoutine([] { WaitForTheTasks(TaskPool()); });
        return true;
    }();
    (void)waitsAtTheEnd;
    return client.Pool;
}

} // namespace kv
