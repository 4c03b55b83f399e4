#include "platform/rtl/task_pool.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kv {

QThreadPool& TaskPool() {
    static QThreadPool pool;
    // Its tasks end before the Qt application goes, as the global pool's do.
    static const bool waitsAtTheEnd = [] {
        qAddPostRoutine([] { TaskPool().waitForDone(); });
        return true;
    }();
    (void)waitsAtTheEnd;
    return pool;
}

} // namespace kv
