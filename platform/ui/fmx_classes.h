#pragma once
// Puts the UI layer's classes into the class registry, so form text can
// name them (once; the application does it when it is made).

namespace kv {
void RegisterFmxClasses();
} // namespace kv
