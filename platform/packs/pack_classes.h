#pragma once
// Puts the component packs' classes into the class registry, so form text
// and scripts can make them by name. Safe to call more than once.

namespace kv {

void RegisterPackClasses();

} // namespace kv
