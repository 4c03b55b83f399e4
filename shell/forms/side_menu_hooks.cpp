/*
 * Holds the program's single hook table, empty until its hooks are assigned.
 */
#include "shell/forms/side_menu_hooks.h"

namespace kv {

TSideMenuHooks& SideMenuHooks() {
    static TSideMenuHooks hooks;
    return hooks;
}

} // namespace kv
