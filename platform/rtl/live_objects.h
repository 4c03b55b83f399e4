#pragma once
// Construction numbers of the registry of live objects (object.h): they
// tell a new object from a freed one at the same address, and objects
// made after a moment from those made before it.

#include <cstdint>

namespace kv {

// The number of the live object's construction, unique in the process;
// 0 when no object lives at the address.
std::uint64_t LiveObjectSerial(const void* address);
// The number of the latest construction: objects made after a call to it
// have larger numbers.
std::uint64_t LastLiveObjectSerial();

} // namespace kv
