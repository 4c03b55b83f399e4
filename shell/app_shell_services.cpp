/*
 * Fills the application object's hook table with the shell's functions, so that code which knows
 * the hooks alone can reach pictures, clipboard and launcher.
 */
#include "shell/app_shell_services.h"

#include "environment/app_shell_hooks.h"
#include "shell/clipboard_text.h"
#include "shell/picture_files.h"
#include "shell/shell_open.h"

namespace kv {

void InstallAppShellServices() {
    TAppShellHooks& hooks = AppShellHooks();
    // The lambdas capture nothing, so they depend on no object's lifetime.
    hooks.LoadImageFile = [](const QString& folder, const QString& url, TBitmap* bitmap) {
        LoadImageFile(folder, url, bitmap);
    };
    hooks.SetClipboardText = [](const Variant& value) { SetClipboardText(value); };
    hooks.GetClipboardText = [] { return GetClipboardText(); };
    hooks.ShellExec = [](const QString& command, const QString& params) {
        TShellOpen::ShellExec(command, params);
    };
}

} // namespace kv
