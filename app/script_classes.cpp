#include "app/script_classes.h"

#include "environment/script_environment.h"
#include "shell/shell_script_classes.h"
#include "wrappers/script_classes.h"

namespace kv {

void AddClientScriptClasses() {
    AddShellScriptClasses();
    AddWrapperScriptClasses();
    // Last: its descriptions of the classes not built yet take the built
    // ones above as their ancestors.
    AddEnvironmentScriptClasses();
}

} // namespace kv
