#include "languages/fmx/scripter_init.h"

#include "engine/scripter_defaults.h"
#include "languages/fmx/script_form.h"
#include "languages/fmx/scripter_machine.h"
#include "platform/rtl/class_list.h"
#include "platform/ui/fmx_classes.h"

namespace kv {

void ScripterInit() {
    // Lives until the program ends, as the defaults that point at it.
    static TFrameworkScriptFormFactory factory;
    static const bool done = [] {
        RegisterFmxClasses();
        RegisterScriptBasedFormClass(TScriptForm::StaticClass());
        RegisterClass(TScriptForm::StaticClass());
        SetDefaultMachineFactory(&TScripterMachine::Create);
        SetDefaultScriptFormClass(TScriptForm::StaticClass());
        SetScriptFormFactory(&factory);
        return true;
    }();
    (void)done;
}

} // namespace kv
