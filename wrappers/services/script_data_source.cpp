/*
 * Registers TKVDataSource for reflection, with a virtual constructor taking the owner.
 */
#include "wrappers/services/script_data_source.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TKVDataSource) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
