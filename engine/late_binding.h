#pragma once
// Members the compiler could not bind (the target's class was not known)
// are looked up by name on the object's class each time the record runs.
// The resolution puts these routines into such records; they read the
// member name from the running record.

namespace kv {

class TsxVirtualMachine;

void LateBoundGetProperty(TsxVirtualMachine& m, void*);
void LateBoundSetProperty(TsxVirtualMachine& m, void*);
void LateBoundCallMethod(TsxVirtualMachine& m, void*);

} // namespace kv
