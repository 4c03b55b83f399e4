#pragma once
// The accessors the registry installs itself, for constants, object
// members and host variables. Their data reference is the property, whose
// value holds the constant, the object, or the host variable's address.

#include "engine/class_registry_types.h"

namespace kv {

struct TsxInstalledAccessors {
    // Returns a copy of the property's value.
    static void GetValue(TsxVirtualMachine& machine, void* property);
    // The host variable of type T, converted as its type requires.
    template <class T> static void GetVariable(TsxVirtualMachine& machine, void* property);
    template <class T> static void SetVariable(TsxVirtualMachine& machine, void* property);
};

} // namespace kv
