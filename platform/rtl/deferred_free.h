#pragma once
// Objects freed while their own code runs. A script form that frees itself
// in its handler, a scripter whose routine frees it through its owner, the
// button whose click handler frees the button: the code on the stack still
// stands on the object. Free (object.h) therefore leaves such an object
// whole and frees it once the code has returned, from the event queue, as
// the framework's Release does.
//
// An object is busy while its CodeRunning says so, or while a TObjectHold
// holds it (code that runs on an object's behalf but not in it: the firing
// of its event). Whoever ends such code calls FreeDeferredObjectsLater; the
// objects no longer busy then go on the next turn of the event loop
// (CheckSynchronize, threads.h), the others wait for the next end.

#include "platform/rtl/object.h"

#include <cstddef>

namespace kv {

// Keeps the object whole while it lives: freeing it in the meantime is
// carried out after the hold (and every other hold) has gone.
class TObjectHold {
public:
    explicit TObjectHold(const TObject* object);
    ~TObjectHold();
    TObjectHold(const TObjectHold&) = delete;
    TObjectHold& operator=(const TObjectHold&) = delete;

private:
    const TObject* FObject;
};

// Whether a free of the object now would be deferred.
bool IsBusy(const TObject* object);
// Code that ran on objects has returned: the deferred frees of objects no
// longer busy are queued for the event loop. Cheap when none is deferred.
void FreeDeferredObjectsLater();
// Frees deferred for objects that are still alive (for tests).
std::size_t DeferredFreeCount();

} // namespace kv
