#pragma once
// What the runner installs where the client installs its user interface:
// a script's messages go to standard output, its questions read a line of
// standard input (none: the cancel answer), and making a script form is a
// run-time error.

namespace kv {

// The message of that run-time error.
extern const char* const kFormsNeedTheClient;

// For every scripter made afterwards.
void InstallConsoleForms();

} // namespace kv
