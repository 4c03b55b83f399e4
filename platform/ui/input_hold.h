#pragma once
// Holding back the user's input while the user-interface thread waits for
// work done elsewhere (wait_event.h): clicks, keys, wheel and touch that
// reach a window open when the hold began are dropped until it ends, and
// so is a click on such a window's close button (the program's own
// closing of a window passes). Windows that open during the hold (a
// message box shown meanwhile) take input as usual.
//
// The application object installs it as the waits' hold.

#include <memory>

namespace kv {

// Holds until the result is dropped; holds nest.
std::shared_ptr<void> HoldUserInput();

} // namespace kv
