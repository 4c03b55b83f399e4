#pragma once
// Units are known to event routine names ("[id]name") by an identity taken
// from a counter that never repeats, never by their address: a stale or
// forged name finds no unit instead of a dangling pointer.

#include <cstdint>

namespace kv {

class TsxScript;

std::int64_t RegisterScriptUnit(TsxScript* script);
void UnregisterScriptUnit(std::int64_t id);
// The live unit with that identity, or nullptr.
TsxScript* FindScriptUnit(std::int64_t id);

} // namespace kv
