/*
 * Keeps one process-wide list of event type descriptors behind a mutex, in order of first
 * registration. Null, types that are not methods and repeated registrations are ignored.
 */
#include "platform/rtl/event_receiver.h"

#include <algorithm>
#include <mutex>

namespace kv {

namespace {
struct TEventTypeList {
    std::mutex FLock;
    std::vector<const TTypeInfo*> FTypes;
};

TEventTypeList& List() {
    // Never destroyed: types are listed from static initialisers in any order.
    static TEventTypeList* list = new TEventTypeList;
    return *list;
}
} // namespace

void RegisterEventType(const TTypeInfo* eventType) {
    if (!eventType || eventType->Kind != TTypeKind::tkMethod) return;
    auto& list = List();
    std::lock_guard guard(list.FLock);
    if (std::find(list.FTypes.begin(), list.FTypes.end(), eventType) == list.FTypes.end())
        list.FTypes.push_back(eventType);
}

std::vector<const TTypeInfo*> EventTypes() {
    auto& list = List();
    std::lock_guard guard(list.FLock);
    // Copied while the lock is held, so callers can iterate during later registrations.
    return list.FTypes;
}

} // namespace kv
