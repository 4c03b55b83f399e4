#pragma once
// The pool the client's tasks run on: TTask's (platform/rtl/threads.h) and
// the work a screen starts on a thread.
//
// It is not Qt's global pool. Qt's painting splits a large fill over that
// one and waits for it, so a task there that waits for the user-interface
// thread (a blocking hand-over) could hold the very thread the painting
// waits for; with one processor the pool has one thread, and the client
// froze on the first such hand-over during a paint.

class QThreadPool;

namespace kv {

QThreadPool& TaskPool();

// Called when the main thread starts waiting for the pool's tasks at the
// end: a task's hand-over to the main thread (TThread::Synchronize) that
// has not run yet raises instead of waiting for a thread that will never
// run it. Defined with the hand-over, in threads.cpp.
void StopHandOversToMainThread();

} // namespace kv
