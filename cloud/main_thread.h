#pragma once
// Handing work to the user-interface thread from any thread. Without an
// application object (tools, some tests) the work runs on the caller.
// Errors of the work are caught there and written to the console: none
// crosses the Qt event boundary.

#include <functional>

namespace kv {

// IsMainThread is the run-time layer's (platform/rtl/threads.h).
bool IsMainThread();
// Runs fn on the user-interface thread and waits for it (directly when
// already there).
void RunOnMainThread(const std::function<void()>& fn);
// Runs fn on the user-interface thread later, without waiting (directly
// when already there).
void QueueOnMainThread(const std::function<void()>& fn);

} // namespace kv
