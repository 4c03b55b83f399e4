#pragma once
// The standard script libraries in the process-wide library list: "General"
// for every new scripter, "Math" for the scripters that ask for it.

namespace kv {

// Registers them once, before the first scripter that needs them is made;
// later calls do nothing.
void RegisterStandardLibraries();

} // namespace kv
