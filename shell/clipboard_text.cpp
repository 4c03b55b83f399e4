/*
 * Carries text between callers and the platform's clipboard service, trimming it on the way in
 * only.
 */
#include "shell/clipboard_text.h"

#include "platform/ui/platform_services.h"

namespace kv {

void SetClipboardText(const Variant& Value) {
    const QString text = Value.AsString().trimmed();
    // A value of nothing but spaces is empty after trimming and stops here.
    if (text.isEmpty()) return;
    if (TClipboardService* clipboard = TPlatformServices::Clipboard()) clipboard->SetClipboard(Variant(text));
}

Variant GetClipboardText() {
    TClipboardService* clipboard = TPlatformServices::Clipboard();
    if (!clipboard) return Variant();
    return Variant(clipboard->GetClipboard().AsString());
}

} // namespace kv
