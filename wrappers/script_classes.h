#pragma once
// The wrapper classes a prepared scripter registers, added to the script
// classes by name (the environment below cannot see them). Called once at
// start-up, before the first scripter is prepared.

namespace kv {

void AddWrapperScriptClasses();

} // namespace kv
