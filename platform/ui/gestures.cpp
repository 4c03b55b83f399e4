/*
 * Turns presses, moves, releases and double clicks into gesture events for the form's controls.
 * Press records the start and may start the long tap timer; Move turns the press into a pan once
 * it has gone far enough, and Release ends that pan. Movement, release, cancelling or a double
 * click stops the timer, so a press that became a pan makes no long tap.
 */
#include "platform/ui/gestures.h"

#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_guard.h"

#include <cmath>

namespace kv {

namespace {

TInteractiveGesture GestureOf(int id) {
    switch (id) {
    case igiZoom: return TInteractiveGesture::Zoom;
    case igiPan: return TInteractiveGesture::Pan;
    case igiRotate: return TInteractiveGesture::Rotate;
    case igiTwoFingerTap: return TInteractiveGesture::TwoFingerTap;
    case igiPressAndTap: return TInteractiveGesture::PressAndTap;
    case igiLongTap: return TInteractiveGesture::LongTap;
    default: return TInteractiveGesture::DoubleTap;
    }
}

} // namespace

TGestureTracker::~TGestureTracker() {
    StopLongTap();
}

void TGestureTracker::StopLongTap() {
    // A handle of 0 means that no timer runs, so this can be called at any time.
    if (FLongTap && FService) FService->DestroyTimer(FLongTap);
    FLongTap = 0;
    FService = nullptr;
}

bool TGestureTracker::Wants(TInteractiveGesture gesture, const TPointF& point) const {
    for (TControl* c = FForm->ObjectAtPoint(point); c; c = c->ParentControl())
        if (c->Touch()->InteractiveGestures().Contains(gesture)) return true;
    return FForm->Touch()->InteractiveGestures().Contains(gesture);
}

void TGestureTracker::Press(const TPointF& point) {
    FStart = point;
    FDown = true;
    FPanning = false;
    StopLongTap();
    // The clock runs only for a press that may become a long tap.
    if (!Wants(TInteractiveGesture::LongTap, point)) return;
    FService = TimerService();
    FLongTap = FService->CreateTimer(kLongTapMs, [this] {
        const TPointF at = FStart;
        // Stopped before dispatching, so the timer fires once for a press and is gone while the
        // handler runs.
        StopLongTap();
        GuardUi(FForm, [&] { Dispatch(igiLongTap, gfBegin | gfEnd, at); });
    });
}

void TGestureTracker::Move(const TPointF& point) {
    if (!FDown) return;
    const float dx = point.X - FStart.X, dy = point.Y - FStart.Y;
    // An offset of (6, 8) is exactly 10 and starts the pan. Once started, moves count even back
    // near the start.
    if (!FPanning && std::hypot(dx, dy) < kPanDistance) return;
    StopLongTap();
    const bool begin = !FPanning;
    // Set before dispatching, so a move made from within the handler does not begin the pan a
    // second time.
    FPanning = true;
    Dispatch(igiPan, begin ? gfBegin : 0, point);
}

void TGestureTracker::Release(const TPointF& point) {
    StopLongTap();
    // A press that never became a pan ends without an event.
    if (FDown && FPanning) Dispatch(igiPan, gfEnd, point);
    FDown = false;
    FPanning = false;
}

void TGestureTracker::Cancel() {
    StopLongTap();
    FDown = false;
    FPanning = false;
}

void TGestureTracker::DoubleClick(const TPointF& point) {
    StopLongTap();
    Dispatch(igiDoubleTap, gfBegin | gfEnd, point);
}

void TGestureTracker::Dispatch(int id, std::uint8_t flags, const TPointF& point) {
    TGestureEventInfo info;
    info.GestureID = id;
    info.Flags = flags;
    info.Location = point;
    // A pan reports where it was pressed as well as where it is now.
    info.TapLocation = id == igiPan ? FStart : point;
    info.Distance = int(std::lround(std::hypot(point.X - FStart.X, point.Y - FStart.Y)));
    const TInteractiveGesture gesture = GestureOf(id);
    bool handled = false;
    // The receiver is looked up anew for each event, so a pan can pass from one control to
    // another. The first control that holds the gesture ends the search, whatever it does with
    // handled.
    for (TControl* c = FForm->ObjectAtPoint(point); c; c = c->ParentControl())
        if (c->Touch()->InteractiveGestures().Contains(gesture)) {
            c->Gesture(info, handled);
            return;
        }
    if (FForm->Touch()->InteractiveGestures().Contains(gesture)) FForm->OnGesture(FForm, info, handled);
}

} // namespace kv
