/*
 * Turns the base browser's two navigation hooks into events; the parameters go by reference, so
 * the Cancel flag a handler leaves behind decides what CanNavigate returns.
 */
#include "platform/packs/ux_web_browser.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

bool TUxWebBrowser::CanNavigate(const QString& AURL) {
    TUxBeforeNavigateParams params{AURL, false};
    FOnBeforeNavigate(this, params);
    return !params.Cancel;
}

void TUxWebBrowser::NavigationDone(const QString& AURL, bool ASuccess, int AErrorCode) {
    TUxNavigateCompleteParams params{AURL, ASuccess, AErrorCode};
    FOnNavigateComplete(this, params);
}

KV_REFLECT(TUxWebBrowser) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
