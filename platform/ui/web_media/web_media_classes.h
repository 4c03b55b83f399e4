#pragma once
// The classes of the web and media controls, for the registries.

#include "platform/rtl/object.h"

#include <vector>

namespace kv {

const std::vector<TClass>& WebMediaClasses();

} // namespace kv
