#pragma once
// The ring that shows which control has the keyboard focus. The styled
// controls draw no focus of their own, so without it a user who moves with
// Tab cannot see where the focus went. It hangs from the focused control's
// item above the control's children (an edit's widget too), so whatever
// covers the control covers the ring as well.

namespace kv {

class TControl;

void ShowFocusRing(TControl* control);
void HideFocusRing(TControl* control);
// Whether the control shows the ring (for tests and the screen checks).
bool HasFocusRing(const TControl* control);

} // namespace kv
