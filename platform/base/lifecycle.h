#pragma once
// Lifecycle events: one process-wide list of handlers that hear about the
// application's start, activation, background and termination. Script forms
// register a handler when they are created and remove it when they are
// destroyed. The list has no lock: registration and broadcasts happen on the
// user-interface thread only.

#include "platform/rtl/method.h"

namespace kv {

enum TAppLifecycleEvent : int {
    alStart = 0,
    alActivate = 1,
    alDeactivate = 2,
    alBackground = 3,
    alForeground = 4,
    alTerminate = 5
};
struct TTypeInfo;
const TTypeInfo* KvTypeInfo(const TAppLifecycleEvent*);

// A method reference; two handlers are equal when routine and object are.
using TAppLifecycleHandler = Event<void(TAppLifecycleEvent Event)>;

// Appends the handler unless an equal one is registered; a handler without
// code is ignored.
void RegisterLifecycleHandler(const TAppLifecycleHandler& Handler);
void UnregisterLifecycleHandler(const TAppLifecycleHandler& Handler);
// Calls every handler registered when the broadcast starts, in order. A
// handler raising a platform exception is logged ("Lifecycle", its message)
// and the others still run; anything else raised ends the broadcast.
void BroadcastLifecycleEvent(TAppLifecycleEvent Event);
// Logs "InitLifeCycle", then broadcasts alStart.
void InitLifeCycle();
// Broadcasts alTerminate.
void TerminateLifeCycle();

} // namespace kv
