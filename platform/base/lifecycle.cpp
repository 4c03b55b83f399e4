#include "platform/base/lifecycle.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/base/app_log.h"

#include <algorithm>
#include <vector>

namespace kv {

KV_REFLECT_ENUM(TAppLifecycleEvent, "alStart", "alActivate", "alDeactivate", "alBackground", "alForeground",
                "alTerminate")

namespace {

// Never destroyed: forms freed late in the process's end may still
// unregister.
std::vector<TAppLifecycleHandler>& Handlers() {
    static auto* handlers = new std::vector<TAppLifecycleHandler>();
    return *handlers;
}

} // namespace

void RegisterLifecycleHandler(const TAppLifecycleHandler& Handler) {
    if (!Handler.Assigned()) return;
    auto& list = Handlers();
    if (std::find(list.begin(), list.end(), Handler) == list.end()) list.push_back(Handler);
}

void UnregisterLifecycleHandler(const TAppLifecycleHandler& Handler) {
    auto& list = Handlers();
    auto it = std::find(list.begin(), list.end(), Handler);
    if (it != list.end()) list.erase(it);
}

void BroadcastLifecycleEvent(TAppLifecycleEvent Event) {
    // Handlers may register and unregister while the broadcast runs: the
    // snapshot decides who hears this one.
    const std::vector<TAppLifecycleHandler> snapshot = Handlers();
    for (const TAppLifecycleHandler& handler : snapshot) {
        try {
            handler(Event);
        } catch (const Exception& e) {
            LogError(QStringLiteral("Lifecycle"), e.Message());
        }
    }
}

void InitLifeCycle() {
    LogInfo(QStringLiteral("Lifecycle"), QStringLiteral("InitLifeCycle"));
    BroadcastLifecycleEvent(alStart);
}

void TerminateLifeCycle() {
    BroadcastLifecycleEvent(alTerminate);
}

} // namespace kv
