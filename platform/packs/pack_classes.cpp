#include "platform/packs/pack_classes.h"

#include "platform/packs/skin_inputs.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/class_list.h"

namespace kv {

const std::vector<TClass>& PackClasses() {
    static const std::vector<TClass> classes = [] {
        std::vector<TClass> all = {TUxMemo::StaticClass()};
        for (TClass cls : SkinInputClasses()) all.push_back(cls);
        return all;
    }();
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
