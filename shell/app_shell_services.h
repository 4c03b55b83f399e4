#pragma once
// Gives the application object the shell's picture files, clipboard and
// launcher (environment/app_shell_hooks.h); the client's registration of
// its script classes installs them.

namespace kv {

void InstallAppShellServices();

} // namespace kv
