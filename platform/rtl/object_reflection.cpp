// What the root class shows to scripts and to the form-text reader.

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT_EVENT(TNotifyEvent, "Sender")

KV_REFLECT(TObject) {
    // Create builds the class it is called on, as a virtual constructor.
    c.VirtualConstructor("Create");
    c.Method("Free", [](TObject* self) { TObject::Free(self); });
    c.ClassMethod("ClassName", [](TClassSelf self) { return self.Class->ClassName(); });
    c.ClassMethod("InheritsFrom",
                  [](TClassSelf self, TClass other) { return self.Class->InheritsFrom(other); }, {"AClass"});
}

// Referenced by the reflection layer so that this file is always linked with it.
extern const bool kObjectReflected = KvDescribed_TObject;

} // namespace kv
