#pragma once
// The application object's location object: a component holding the
// client's TKvLocationManager, so the application object can watch and free
// it as it does its other slots.

namespace kv {

// Installs the application object's location hooks: the holder (its sensor
// started at once, on the UI thread where scripts call for it) and its fix.
void InstallLocationObject();

} // namespace kv
