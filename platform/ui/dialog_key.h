#pragma once
// Where a key goes that the focused control left (Return, Escape): round
// the parent's visible, enabled controls until one takes it (clears key),
// the topmost first for Escape, so that an open panel or menu backs out
// before the screen beneath it.

#include "platform/ui/fmx_types.h"

#include <cstdint>

namespace kv {

class TFmxObject;

void DialogKeyToChildren(const TFmxObject* parent, std::uint16_t& key, TShiftState shift);

} // namespace kv
