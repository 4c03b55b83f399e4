#pragma once
// The process's shared pseudo-random generator.

#include <cstdint>

namespace kv {

// A uniformly distributed integer from 0 to range - 1 (range > 0). Safe to
// call from any thread.
std::int64_t SharedRandom(std::int64_t range);

} // namespace kv
