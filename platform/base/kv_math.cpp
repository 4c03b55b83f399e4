#include "platform/base/kv_math.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/base/shared_random.h"

namespace kv {

std::int32_t TKvMath::GenerateRandom(std::int32_t xMinRange, std::int32_t xMaxRange) {
    // In 64 bits: the span of two 32-bit bounds can exceed 32 bits.
    const std::int64_t range = std::int64_t(xMaxRange) - xMinRange;
    if (range <= 0) return xMinRange;
    return static_cast<std::int32_t>(xMinRange + SharedRandom(range));
}

KV_REFLECT(TKvMath) {
    c.Constructor<>("Create");
    c.Method("GenerateRandom", &TKvMath::GenerateRandom, {"xMinRange", "xMaxRange"});
}

} // namespace kv
