#include "platform/rtl/object.h"

#include "platform/rtl/live_objects.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace kv {

namespace {
// Objects are created on worker threads too (tasks build result objects), so
// the registry is locked. Construction and destruction are the only writers.
struct LiveRegistry {
    std::mutex FLock;
    // Each object with the number of its construction, which tells a new
    // object from a freed one at the same address.
    std::unordered_map<const void*, std::uint64_t> FObjects;
    // Written under the lock, read without it: a caller asking whether any
    // object was made since an earlier reading needs no lock.
    std::atomic<std::uint64_t> FLastSerial = 0;
    LiveRegistry() { FObjects.reserve(4096); }
};

LiveRegistry& Registry() {
    // Never destroyed: objects with static storage may outlive it otherwise.
    static LiveRegistry* registry = new LiveRegistry;
    return *registry;
}
} // namespace

TObject::TObject() {
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    r.FObjects.emplace(this, ++r.FLastSerial);
}

TObject::TObject(const TObject&) : TObject() {}

TObject::~TObject() {
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    r.FObjects.erase(this);
}

TClass TObject::StaticClass() {
    static const TClassInfo info("TObject", nullptr, detail::DefaultFactory<TObject>(), nullptr);
    return &info;
}

TClass TObject::ClassType() const { return StaticClass(); }

bool IsLiveObject(const void* address) {
    if (!address) return false;
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    return r.FObjects.count(address) != 0;
}

std::uint64_t LiveObjectSerial(const void* address) {
    if (!address) return 0;
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    const auto it = r.FObjects.find(address);
    return it == r.FObjects.end() ? 0 : it->second;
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
    std::lock_guard guard(r.FLock);
    return r.FObjects.size();
}

} // namespace kv
