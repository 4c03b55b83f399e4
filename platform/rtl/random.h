#pragma once
// The platform's process-wide pseudo-random generator: a linear
// congruential generator over a 32-bit seed (seed * 134775813 + 1). Nothing
// seeds it, so every run draws the same numbers unless RandSeed is set.

#include <cstdint>

namespace kv {

std::uint32_t RandSeed();
void SetRandSeed(std::uint32_t seed);

// A double in [0, 1).
double Random();
// An integer in [0, range); 0 when range is 0 or negative.
std::int32_t Random(std::int32_t range);
// The same over the whole unsigned 32-bit range of spans.
std::uint32_t RandomBelow(std::uint32_t range);

} // namespace kv
