#include "engine/class_registry_accessors.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/reflection_values.h"

namespace kv {

namespace {

template <class T> T* VariableOf(void* property) {
    const Variant& address = static_cast<TsxProperty*>(property)->Value();
    return reinterpret_cast<T*>(static_cast<std::intptr_t>(address.RawInt64()));
}

} // namespace

void TsxInstalledAccessors::GetValue(TsxVirtualMachine& machine, void* property) {
    machine.ReturnOutputArg(static_cast<TsxProperty*>(property)->Value());
}

// The reflection layer's conversions are the ones host variables need:
// doubles and singles read as kind 5, strings as kind 258, wide strings as
// kind 8, integers as kind 3, Booleans as kind 11; writing goes through the
// platform's conversions (a single is narrowed, a Boolean stored as 1 or 0).
template <class T> void TsxInstalledAccessors::GetVariable(TsxVirtualMachine& machine, void* property) {
    machine.ReturnOutputArg(TTypeTraits<T>::ToVariant(*VariableOf<T>(property)));
}

template <class T> void TsxInstalledAccessors::SetVariable(TsxVirtualMachine& machine, void* property) {
    *VariableOf<T>(property) = TTypeTraits<T>::FromVariant(machine.GetInputArg(0));
}

#define KV_VARIABLE_ACCESSORS(T)                                                                             \
    template void TsxInstalledAccessors::GetVariable<T>(TsxVirtualMachine&, void*);                          \
    template void TsxInstalledAccessors::SetVariable<T>(TsxVirtualMachine&, void*);
KV_VARIABLE_ACCESSORS(Variant)
KV_VARIABLE_ACCESSORS(double)
KV_VARIABLE_ACCESSORS(float)
KV_VARIABLE_ACCESSORS(QString)
KV_VARIABLE_ACCESSORS(ShortString)
KV_VARIABLE_ACCESSORS(WideString)
KV_VARIABLE_ACCESSORS(std::int32_t)
KV_VARIABLE_ACCESSORS(bool)
#undef KV_VARIABLE_ACCESSORS

} // namespace kv
