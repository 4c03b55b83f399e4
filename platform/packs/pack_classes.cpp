#include "platform/packs/pack_classes.h"

#include "platform/packs/ux_memo.h"
#include "platform/rtl/class_list.h"

namespace kv {

const std::vector<TClass>& PackClasses() {
    static const std::vector<TClass> classes = {TUxMemo::StaticClass()};
    return classes;
}

void RegisterPackClasses() {
    static const bool registered = [] {
        for (TClass cls : PackClasses()) RegisterClass(cls);
        return true;
    }();
    (void)registered;
}

} // namespace kv
