#pragma once
// Quick design as the application object offers it to scripts: a facade of
// its own for each request, opened on the script's running form. Closing
// the designer window frees that facade and its window.

namespace kv {

// Installs the application object's designer hook.
void InstallQuickDesign();

} // namespace kv
