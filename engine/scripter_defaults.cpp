/*
 * Holds three process-wide defaults in one function-local static, built on first use, so a setter
 * called during another file's static initialisation still finds it ready. Each getter returns
 * what its matching setter last stored, or null before that; nothing is checked or freed here.
 */
#include "engine/scripter_defaults.h"

namespace kv {

namespace {
struct TScripterDefaults {
    TsxVirtualMachines::TMachineFactory MachineFactory = nullptr;
    TClass ScriptFormClass = nullptr;
    TScriptFormFactory* FormFactory = nullptr;
};
TScripterDefaults& Defaults() {
    static TScripterDefaults defaults;
    return defaults;
}
} // namespace

TsxVirtualMachines::TMachineFactory DefaultMachineFactory() {
    return Defaults().MachineFactory;
}
void SetDefaultMachineFactory(TsxVirtualMachines::TMachineFactory factory) {
    Defaults().MachineFactory = factory;
}

TClass DefaultScriptFormClass() {
    return Defaults().ScriptFormClass;
}
void SetDefaultScriptFormClass(TClass AClass) {
    Defaults().ScriptFormClass = AClass;
}

TScriptFormFactory* ScriptFormFactory() {
    return Defaults().FormFactory;
}
void SetScriptFormFactory(TScriptFormFactory* factory) {
    Defaults().FormFactory = factory;
}

} // namespace kv
