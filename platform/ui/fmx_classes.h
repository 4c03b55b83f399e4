#pragma once
// Puts the UI layer's classes into the class registry, so form text can
// name them (once; the application does it when it is made).

#include "platform/rtl/object.h"

#include <vector>

namespace kv {

void RegisterFmxClasses();
// The classes RegisterFmxClasses registers, in its order.
const std::vector<TClass>& FmxClasses();

} // namespace kv
