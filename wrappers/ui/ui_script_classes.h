#pragma once
// The wrapper controls, the named colours and the canvas helper: put into
// the class registry (form text makes them by name) and added to the
// script classes, with the UI layer's and the packs' own classes. Safe to
// call more than once.

namespace kv {

void AddWrapperControlClasses();

} // namespace kv
