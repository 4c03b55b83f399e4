// The objects scripts made and own.

#include "engine/scripter.h"
#include "platform/rtl/live_objects.h"

#include <vector>

namespace kv {

void TsxCustomScripter::NoteScriptObject(TObject* object) { NoteScriptObjectMadeSince(object, 0); }

void TsxCustomScripter::NoteScriptObjectMadeSince(const void* address, std::uint64_t before) {
    // 0 for anything not live, which no reading precedes.
    const std::uint64_t serial = LiveObjectSerial(address);
    if (serial <= before) return;
    // Objects the host freed leave stale entries: they go from time to time.
    if (FScriptObjects.Size() >= 1024 && FScriptObjects.Size() % 1024 == 0) {
        std::vector<const void*> stale;
        FScriptObjects.ForEach([&](const void* address, std::uint64_t noted) {
            if (LiveObjectSerial(address) != noted) stale.push_back(address);
        });
        for (const void* address : stale) FScriptObjects.Erase(address);
    }
    FScriptObjects.Insert(address, serial);
}

bool TsxCustomScripter::IsScriptObject(TObject* object) const {
    const std::uint64_t noted = FScriptObjects.Find(object);
    return noted && noted == LiveObjectSerial(object);
}

void TsxCustomScripter::ForgetScriptObject(TObject* object) {
    FScriptObjects.Erase(object);
}

} // namespace kv
