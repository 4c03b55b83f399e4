// The objects scripts made and own.

#include "engine/scripter.h"
#include "platform/rtl/live_objects.h"

namespace kv {

void TsxCustomScripter::NoteScriptObject(TObject* object) {
    const std::uint64_t serial = LiveObjectSerial(object);
    if (!serial) return;
    // Objects the host freed leave stale entries: they go from time to time.
    if (FScriptObjects.size() >= 1024 && FScriptObjects.size() % 1024 == 0)
        std::erase_if(FScriptObjects, [](const auto& e) { return LiveObjectSerial(e.first) != e.second; });
    FScriptObjects[object] = serial;
}

bool TsxCustomScripter::IsScriptObject(TObject* object) const {
    const auto it = FScriptObjects.find(object);
    return it != FScriptObjects.end() && it->second == LiveObjectSerial(object);
}

void TsxCustomScripter::ForgetScriptObject(TObject* object) {
    FScriptObjects.erase(object);
}

} // namespace kv
