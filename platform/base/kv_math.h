#pragma once
// The small mathematics object that scripts see as "kvMath".

#include "platform/rtl/object.h"

#include <cstdint>

namespace kv {

class TKvMath : public TObject {
    KV_OBJECT(TKvMath, TObject)
public:
    // xMinRange plus a pseudo-random integer from 0 to
    // xMaxRange - xMinRange - 1, from the process's shared generator;
    // xMinRange when the range is empty.
    std::int32_t GenerateRandom(std::int32_t xMinRange, std::int32_t xMaxRange);
};

} // namespace kv
