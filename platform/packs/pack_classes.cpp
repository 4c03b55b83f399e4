#include "platform/packs/pack_classes.h"

#include "platform/packs/ux_memo.h"
#include "platform/rtl/class_list.h"

namespace kv {

void RegisterPackClasses() {
    static const bool registered = [] {
        RegisterClasses({TUxMemo::StaticClass()});
        return true;
    }();
    (void)registered;
}

} // namespace kv
