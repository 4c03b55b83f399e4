#pragma once
// Installs the user-interface binding as the engine's defaults: units run
// TScripterMachine, form units TScriptForm, and script forms are made by
// TFrameworkScriptFormFactory. Runs once; scripters made before it keep
// what they copied.
//
// A program that links this library runs it from every product scripter it
// makes: the library installs it as the scripter binding when the program
// starts, and its link options keep that registration in every program.

namespace kv {

void ScripterInit();

} // namespace kv
