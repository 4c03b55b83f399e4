#pragma once
// The client's answer to a script that does not return on the
// user-interface thread: after the setting "Client/ScriptPromptSeconds" of
// the client's settings file (or KV_SCRIPT_PROMPT_SECONDS; 10 by default)
// the user is asked, in a dialog that keeps the windows painting, whether
// to stop it. Stop ends the script with a run-time error that reaches the
// error report; Wait lets it run on for as long again. The clock starts
// anew whenever the thread waits for events, so only a script that keeps
// the thread busy is asked about.

namespace kv {

// The budget in milliseconds, from the setting.
int ScriptPromptMilliseconds();
// Installs the watcher with the budget the setting gives now, and restarts
// its clock whenever the main thread's event loop waits.
void InstallScriptRunWatch();

} // namespace kv
