#pragma once
// The integer constants every prepared scripter knows, in the two batches
// in which they are added: the first before the environment objects, the
// rest after the record types.

#include <span>

namespace kv {

struct TScriptConstant {
    const char* FName;
    int FValue;
};

// Pro list-view item positions to menu positions, and tbeOnChange (32).
std::span<const TScriptConstant> FirstScriptConstants();
// Everything else (237).
std::span<const TScriptConstant> OtherScriptConstants();

} // namespace kv
