#include "languages/fmx/scripter_init.h"

#include "engine/scripter_defaults.h"
#include "languages/fmx/script_form.h"
#include "languages/fmx/scripter_machine.h"
#include "languages/product_scripter.h"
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

namespace {
const bool kInstalled = (SetScripterBinding(&ScripterInit), true);
} // namespace

} // namespace kv

// Named by the library's link options, so that the linker keeps this file
// (and with it the installation above) in every program that links it.
extern "C" {
extern const int kvLanguagesFmxBinding;
const int kvLanguagesFmxBinding = 0;
}
