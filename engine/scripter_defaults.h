#pragma once
// The process-wide defaults that every scripter copies when it is made: the
// machine its units run on and the class of the forms of form units, and
// the one factory of script form instances. The engine knows no
// user-interface framework; its binding fills these at start-up.

#include "engine/virtual_machine.h"

namespace kv {

class TScriptFormFactory;

// None: units run the engine's plain machine.
TsxVirtualMachines::TMachineFactory DefaultMachineFactory();
void SetDefaultMachineFactory(TsxVirtualMachines::TMachineFactory factory);

// None: form units cannot be compiled (RaiseNoScriptFormClass).
TClass DefaultScriptFormClass();
void SetDefaultScriptFormClass(TClass AClass);

// Not owned; none until the binding installs one.
TScriptFormFactory* ScriptFormFactory();
void SetScriptFormFactory(TScriptFormFactory* factory);

} // namespace kv
