#include "platform/rtl/deferred_free.h"

#include "platform/rtl/live_objects.h"
#include "platform/rtl/threads.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {

// An object whose free was deferred, with its construction number: it may
// go another way in the meantime, and another object take its address.
struct TDeferred {
    TObject* Object;
    std::uint64_t Serial;
};

struct TDeferredFrees {
    std::mutex FLock;
    std::unordered_map<const TObject*, int> FHolds;
    std::vector<TDeferred> FDeferred;
    bool FSweepQueued = false;
    // Read without the lock: Free of an object nobody holds, with nothing
    // deferred, costs two loads.
    std::atomic<bool> FAnyHold{false};
    std::atomic<bool> FAnyDeferred{false};
};

TDeferredFrees& Deferred() {
    // Never destroyed: objects with static storage may be freed after it.
    static auto* deferred = new TDeferredFrees;
    return *deferred;
}

bool IsHeld(const TObject* object) {
    TDeferredFrees& d = Deferred();
    if (!d.FAnyHold.load(std::memory_order_relaxed)) return false;
    std::lock_guard guard(d.FLock);
    return d.FHolds.count(object) != 0;
}

// On the event loop's turn, when no code of these objects runs any more:
// Free defers the ones that are busy again.
void FreeDue() {
    TDeferredFrees& d = Deferred();
    std::vector<TDeferred> due;
    {
        std::lock_guard guard(d.FLock);
        d.FSweepQueued = false;
        due.swap(d.FDeferred);
        d.FAnyDeferred.store(false, std::memory_order_relaxed);
    }
    // Freeing one may free others of the list (an owner its components):
    // each is looked up again before it goes.
    for (const TDeferred& e : due)
        if (LiveObjectSerial(e.Object) == e.Serial) TObject::Free(e.Object);
}

} // namespace

bool IsBusy(const TObject* object) {
    return object && (IsHeld(object) || object->CodeRunning());
}

bool FreeLaterIfBusy(TObject* object) {
    if (!IsBusy(object)) return false;
    const std::uint64_t serial = LiveObjectSerial(object);
    if (serial == 0) return false;
    TDeferredFrees& d = Deferred();
    std::lock_guard guard(d.FLock);
    const bool known = std::any_of(d.FDeferred.begin(), d.FDeferred.end(), [&](const TDeferred& e) {
        return e.Object == object && e.Serial == serial;
    });
    if (!known) d.FDeferred.push_back({object, serial});
    d.FAnyDeferred.store(true, std::memory_order_relaxed);
    return true;
}

void FreeDeferredObjectsLater() {
    TDeferredFrees& d = Deferred();
    if (!d.FAnyDeferred.load(std::memory_order_relaxed)) return;
    {
        std::lock_guard guard(d.FLock);
        if (d.FSweepQueued || d.FDeferred.empty()) return;
        d.FSweepQueued = true;
    }
    TThread::ForceQueue(nullptr, &FreeDue);
}

std::size_t DeferredFreeCount() {
    std::vector<TDeferred> deferred;
    {
        TDeferredFrees& d = Deferred();
        std::lock_guard guard(d.FLock);
        deferred = d.FDeferred;
    }
    return std::size_t(std::count_if(deferred.begin(), deferred.end(),
                                     [](const TDeferred& e) { return LiveObjectSerial(e.Object) == e.Serial; }));
}

TObjectHold::TObjectHold(const TObject* object) : FObject(object) {
    if (!object) return;
    TDeferredFrees& d = Deferred();
    std::lock_guard guard(d.FLock);
    ++d.FHolds[object];
    d.FAnyHold.store(true, std::memory_order_relaxed);
}

TObjectHold::~TObjectHold() {
    if (!FObject) return;
    {
        TDeferredFrees& d = Deferred();
        std::lock_guard guard(d.FLock);
        const auto it = d.FHolds.find(FObject);
        if (it != d.FHolds.end() && --it->second == 0) d.FHolds.erase(it);
        d.FAnyHold.store(!d.FHolds.empty(), std::memory_order_relaxed);
    }
    FreeDeferredObjectsLater();
}

} // namespace kv
