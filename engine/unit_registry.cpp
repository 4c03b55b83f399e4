/*
 * Keeps one process-wide table from ids to units, with a single lock around each change and
 * lookup.
 */
#include "engine/unit_registry.h"

#include <mutex>
#include <unordered_map>

namespace kv {

namespace {
struct UnitRegistry {
    std::mutex FLock;
    std::int64_t FLastId = 0;
    std::unordered_map<std::int64_t, TsxScript*> FUnits;
};

UnitRegistry& Registry() {
    // Never freed, so units destroyed during program exit can still unregister.
    static UnitRegistry* registry = new UnitRegistry;
    return *registry;
}
} // namespace

std::int64_t RegisterScriptUnit(TsxScript* script) {
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    // Incremented first: ids start at 1.
    std::int64_t id = ++r.FLastId;
    r.FUnits.emplace(id, script);
    return id;
}

void UnregisterScriptUnit(std::int64_t id) {
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    r.FUnits.erase(id);
}

// The lock ends with the lookup; the caller must keep the unit alive while using it.
TsxScript* FindScriptUnit(std::int64_t id) {
    auto& r = Registry();
    std::lock_guard guard(r.FLock);
    auto it = r.FUnits.find(id);
    return it == r.FUnits.end() ? nullptr : it->second;
}

} // namespace kv
