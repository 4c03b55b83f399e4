/*
 * Adds the shell's reflected classes to the script catalogue and installs the application object's
 * services. All of it runs in the initialiser of a local static, which C++ completes once even
 * when several threads call together.
 */
#include "shell/shell_script_classes.h"

#include "environment/script_class_catalogue.h"
#include "platform/python/python_engine.h"
#include "shell/app_shell_services.h"
#include "shell/kavrena_os.h"
#include "shell/kavrena_python_engine.h"
#include "shell/script_console.h"

namespace kv {

void AddShellScriptClasses() {
    static const bool added = [] {
        AddScriptClass(ReflectedClass<TkvConsole>());
        AddScriptClass(ReflectedClass<TKavrenaOS>());
        InstallAppShellServices();
        AddScriptClass(ReflectedClass<TkvPythonEngine>());
        AddScriptClass(ReflectedClass<TPythonEngine>());
        return true;
    }();
    (void)added;
}

} // namespace kv
