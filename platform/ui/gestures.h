#pragma once
// Interactive gestures from the mouse, with the platform's identifiers:
// a double click is a double tap, a press held still for half a second a
// long tap, a drag a pan (begin, moves, end). A gesture goes to the
// topmost control under its location whose Touch.InteractiveGestures holds
// it (or to an ancestor that holds it), else to the form when the form's
// holds it: OnGesture(Sender, EventInfo, Handled).

#include "platform/ui/fmx_types.h"
#include "platform/ui/geometry.h"
#include "platform/ui/timer.h"

namespace kv {

class TCommonCustomForm;

constexpr int igiZoom = 259;
constexpr int igiPan = 260;
constexpr int igiRotate = 261;
constexpr int igiTwoFingerTap = 262;
constexpr int igiPressAndTap = 263;
constexpr int igiLongTap = 264;
constexpr int igiDoubleTap = 265;

constexpr std::uint8_t gfBegin = 1;
constexpr std::uint8_t gfInertia = 2;
constexpr std::uint8_t gfEnd = 4;

class TGestureTracker {
public:
    explicit TGestureTracker(TCommonCustomForm* form) : FForm(form) {}
    ~TGestureTracker();

    // In client coordinates.
    void Press(const TPointF& point);
    void Move(const TPointF& point);
    void Release(const TPointF& point);
    void DoubleClick(const TPointF& point);
    // Another has taken the press (a pull-down): it makes no gesture.
    void Cancel();

    // How far the pointer moves before a press becomes a pan, and how long
    // it stays still for a long tap.
    static constexpr float kPanDistance = 10;
    static constexpr int kLongTapMs = 500;

private:
    void Dispatch(int id, std::uint8_t flags, const TPointF& point);
    bool Wants(TInteractiveGesture gesture, const TPointF& point) const;
    void StopLongTap();
    TCommonCustomForm* FForm;
    TPointF FStart;
    TTimerService* FService = nullptr;
    TTimerService::THandle FLongTap = 0;
    bool FDown = false;
    bool FPanning = false;
};

} // namespace kv
