#include "platform/rtl/object.h"

#include "platform/rtl/address_table.h"
#include "platform/rtl/live_objects.h"

#include <atomic>
#include <thread>

namespace kv {

namespace {
// Objects are made and freed on worker threads too (tasks build result
// objects). The registry is a sequence lock: a change makes the change
// count odd (which also keeps other changes out) and even again when done;
// a look-up reads the table and trusts the answer only when the count was
// even and the same before and after. Look-ups, far more frequent than
// changes (every object a script names is checked), then write nothing
// shared and never wait for one another.
struct LiveRegistry {
    std::atomic<std::uint64_t> FChanges = 0;
    // Each object with the number of its construction, which tells a new
    // object from a freed one at the same address.
    TAddressTable FObjects{512};
    // Written under the lock, read without it: a caller asking whether any
    // object was made since an earlier reading needs no lock.
    std::atomic<std::uint64_t> FLastSerial = 0;

    // Runs change with the table to itself: other changes wait, look-ups
    // that overlap it try again.
    template <class Change> auto Exclusive(Change&& change) {
        std::uint64_t changes = FChanges.load(std::memory_order_relaxed);
        for (int spins = 0;; ++spins) {
            if (!(changes & 1) &&
                FChanges.compare_exchange_weak(changes, changes + 1, std::memory_order_acquire,
                                               std::memory_order_relaxed))
                break;
            // Changes are short; one that grows the table is rare.
            if (spins > 64) std::this_thread::yield();
            changes = FChanges.load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_release);
        const auto result = change();
        FChanges.store(changes + 2, std::memory_order_release);
        return result;
    }

    std::uint64_t Serial(const void* address) const {
        for (int spins = 0;; ++spins) {
            const std::uint64_t before = FChanges.load(std::memory_order_acquire);
            if (!(before & 1)) {
                const std::uint64_t serial = FObjects.Find(address);
                std::atomic_thread_fence(std::memory_order_acquire);
                if (FChanges.load(std::memory_order_relaxed) == before) return serial;
            }
            if (spins > 64) std::this_thread::yield();
        }
    }
};

// Constant-initialized, so that objects with static storage find it ready
// however early they are made, and never destroyed, so that those freed at
// exit after it still find it.
union TNeverDestroyed {
    LiveRegistry FRegistry;
    constexpr TNeverDestroyed() : FRegistry() {}
    ~TNeverDestroyed() {}
};
constinit TNeverDestroyed gLive;

LiveRegistry& Registry() { return gLive.FRegistry; }
} // namespace

TObject::TObject() {
    auto& r = Registry();
    r.Exclusive([&] {
        // No other change runs: a plain increment, not a locked one.
        const std::uint64_t serial = r.FLastSerial.load(std::memory_order_relaxed) + 1;
        r.FObjects.Insert(this, serial);
        r.FLastSerial.store(serial, std::memory_order_relaxed);
        return true;
    });
}

TObject::TObject(const TObject&) : TObject() {}

TObject::~TObject() {
    auto& r = Registry();
    r.Exclusive([&] { return r.FObjects.Erase(this); });
}

TClass TObject::StaticClass() {
    static const TClassInfo info("TObject", nullptr, detail::DefaultFactory<TObject>(), nullptr);
    return &info;
}

TClass TObject::ClassType() const { return StaticClass(); }

bool IsLiveObject(const void* address) {
    return address && Registry().Serial(address) != 0;
}

std::uint64_t LiveObjectSerial(const void* address) {
    return address ? Registry().Serial(address) : 0;
}

std::uint64_t LastLiveObjectSerial() {
    return Registry().FLastSerial.load(std::memory_order_relaxed);
}

TObject* LiveObject(std::int64_t address) {
    auto* p = reinterpret_cast<TObject*>(static_cast<std::intptr_t>(address));
    return IsLiveObject(p) ? p : nullptr;
}

std::size_t LiveObjectCount() {
    auto& r = Registry();
    return r.Exclusive([&] { return r.FObjects.Size(); });
}

} // namespace kv
