#pragma once
// The side menu of the project screens, which the script base form opens
// from its menu button and releases when it goes back. The menu lives with
// the cloud screens, a floor above; the client installs it at start-up.
// Without it the menu button does nothing.

#include <functional>

namespace kv {

class TCommonCustomForm;

struct TSideMenuHooks {
    std::function<void(TCommonCustomForm* AForm)> Show;
    std::function<void()> Free;
};

TSideMenuHooks& SideMenuHooks();

} // namespace kv
