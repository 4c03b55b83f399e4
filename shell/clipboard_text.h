#pragma once
// Text on the system clipboard, for scripts and screens: the one place that
// reads and writes it (through the platform's clipboard service).

#include "platform/rtl/variant.h"

namespace kv {

// Puts Value as trimmed text on the clipboard; a blank value leaves the
// clipboard as it was.
void SetClipboardText(const Variant& Value);
// The clipboard's content as text; unassigned without a clipboard service.
Variant GetClipboardText();

} // namespace kv
