#pragma once
// Puts the component packs' classes into the class registry, so form text
// and scripts can make them by name. Safe to call more than once.

#include "platform/rtl/object.h"

#include <vector>

namespace kv {

void RegisterPackClasses();
// The classes RegisterPackClasses registers.
const std::vector<TClass>& PackClasses();

} // namespace kv
