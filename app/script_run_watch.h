#pragma once
// The client's answer to a script that does not return on the
// user-interface thread: after the setting "Client/ScriptPromptSeconds" of
// the client's settings file (or KV_SCRIPT_PROMPT_SECONDS; 10 by default)
// the user is asked, in a dialog that keeps the windows painting, whether
// to stop it. Stop ends the script with a run-time error that reaches the
// error report; Wait lets it run on for as long again. The clock stands
// still while the thread waits for events (the user reading a message box,
// a modal form open) and starts anew when the wait ends, so only a script
// that keeps the thread busy that long is asked about.

namespace kv {

// The budget in milliseconds, from the setting.
int ScriptPromptMilliseconds();
// Installs the watcher with the budget the setting gives now, and stops
// its clock while the main thread's event loop waits.
void InstallScriptRunWatch();

} // namespace kv
