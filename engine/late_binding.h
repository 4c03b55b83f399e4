#pragma once
// Members the compiler could not bind (the target's class was not known)
// are looked up by name on the object's class when the record runs. The
// resolution puts these routines into such records, each with a cache of its
// own as the routine's data; they read the member name from the running
// record.

#include "platform/rtl/object.h"

#include <cstdint>

namespace kv {

class TsxVirtualMachine;
class TsxProperty;
class TsxMethod;

// What a record's member name found on the registered class of objects of
// one host class, good while the registry's stamp is the one it was found
// under. Only objects that answer to their host class alone are kept (not
// records, nor objects of class and form units, whose class is their own),
// so the next object of that host class finds the same member.
struct TLateBoundCache {
    TClass ObjectClass = nullptr;
    std::uint64_t RegistryStamp = 0;
    const TsxProperty* Property = nullptr;
    const TsxMethod* Method = nullptr;
};

// The routine's data is the record's TLateBoundCache, or none.
void LateBoundGetProperty(TsxVirtualMachine& m, void* cache);
void LateBoundSetProperty(TsxVirtualMachine& m, void* cache);
void LateBoundCallMethod(TsxVirtualMachine& m, void* cache);

} // namespace kv
