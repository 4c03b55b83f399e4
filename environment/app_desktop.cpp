// The application object's clipboard and shell operations, handed on to
// the shell's services (app_shell_hooks.h).

#include "environment/app_shell_hooks.h"
#include "environment/application_object.h"
#include "platform/rtl/exceptions.h"

namespace kv {

// Forwards clipboard and launch calls to hooks kept in one static table, created on first use and
// handed out by reference. Each operation reads its hook at the moment of the call, so installing
// one later still takes effect.
TAppShellHooks& AppShellHooks() {
    static TAppShellHooks hooks;
    return hooks;
}

namespace {

// Returns the hook it was given, so callers can invoke it in the same expression; an empty one
// raises before any call is made.
template <class F> const F& ShellHookOrRaise(const F& hook, const char* service) {
    if (!hook)
        throw Exception(QStringLiteral("The %1 is not available in this client").arg(QLatin1String(service)));
    return hook;
}

} // namespace

void TKvaApp::SetClipBoard(const Variant& AValue) {
    ShellHookOrRaise(AppShellHooks().SetClipboardText, "clipboard")(AValue);
}

Variant TKvaApp::GetClipBoard() {
    return ShellHookOrRaise(AppShellHooks().GetClipboardText, "clipboard")();
}

void TKvaApp::ShellExec(const QString& ACommand, const QString& AParams) {
    ShellHookOrRaise(AppShellHooks().ShellExec, "system launcher")(ACommand, AParams);
}

} // namespace kv
