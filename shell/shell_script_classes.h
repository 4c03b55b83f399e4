#pragma once
// The shell's classes for scripts: the console, the OS bridge, and the
// Python engine with the bridge's engine class; it also gives the
// application object the shell's services (app_shell_services.h).
// Runs once; later calls do nothing. (The script base form, a floor higher, adds its own:
// shell/forms/basis_form_classes.h.)

namespace kv {

void AddShellScriptClasses();

} // namespace kv
