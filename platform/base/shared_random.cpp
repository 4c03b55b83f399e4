/*
 * Draws from one Mersenne Twister that is seeded once, on the first call, and advanced under a
 * lock.
 */
#include "platform/base/shared_random.h"

#include <mutex>
#include <random>

namespace kv {

std::int64_t SharedRandom(std::int64_t range) {
    static std::mutex lock;
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::int64_t> pick(0, range - 1);
    std::lock_guard<std::mutex> guard(lock);
    return pick(generator);
}

} // namespace kv
