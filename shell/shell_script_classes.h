#pragma once
// The shell's classes for scripts: the console and the OS bridge. Runs once; later calls do
// nothing. (The script base form, a floor higher, adds its own:
// shell/forms/basis_form_classes.h.)

namespace kv {

void AddShellScriptClasses();

} // namespace kv
