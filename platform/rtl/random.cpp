#include "platform/rtl/random.h"

#include <atomic>

namespace kv {

namespace {

std::atomic<std::uint32_t> gSeed{0};

// Advances the seed and returns the new one; atomic, so that threads that
// draw at once each get their own step.
std::uint32_t NextSeed() {
    std::uint32_t seed = gSeed.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = seed * 0x08088405u + 1u;
    } while (!gSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return next;
}

} // namespace

std::uint32_t RandSeed() {
    return gSeed.load();
}
void SetRandSeed(std::uint32_t seed) {
    gSeed.store(seed);
}

double Random() {
    return NextSeed() * (1.0 / 4294967296.0);
}

std::uint32_t RandomBelow(std::uint32_t range) {
    return static_cast<std::uint32_t>((std::uint64_t(range) * NextSeed()) >> 32);
}

std::int32_t Random(std::int32_t range) {
    // A range without numbers still takes its step of the generator.
    const std::uint32_t drawn = RandomBelow(range > 0 ? static_cast<std::uint32_t>(range) : 0);
    return static_cast<std::int32_t>(drawn);
}

} // namespace kv
