#pragma once
// Installs the user-interface binding as the engine's defaults: units run
// TScripterMachine, form units TScriptForm, and script forms are made by
// TFrameworkScriptFormFactory. Runs once; scripters made before it keep
// what they copied.

namespace kv {

void ScripterInit();

} // namespace kv
