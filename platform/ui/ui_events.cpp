/*
 * Registers the gesture record and the event types with the reflection layer, giving fields and
 * parameters the names under which they can be found at run time.
 */
#include "platform/ui/ui_events.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

namespace kv {

// Each entry pairs a name with a member pointer, so a field added to the struct needs its own
// entry here to be described.
KV_REFLECT_RECORD(TGestureEventInfo) {
    r.Field("GestureID", &TGestureEventInfo::GestureID);
    r.Field("Location", &TGestureEventInfo::Location);
    r.Field("Flags", &TGestureEventInfo::Flags);
    r.Field("Angle", &TGestureEventInfo::Angle);
    r.Field("InertiaVector", &TGestureEventInfo::InertiaVector);
    r.Field("Distance", &TGestureEventInfo::Distance);
    r.Field("TapLocation", &TGestureEventInfo::TapLocation);
}

// The names follow the parameter order of each event's declaration; a changed signature needs its
// list changed too.
KV_REFLECT_EVENT(TMouseEvent, "Sender", "Button", "Shift", "X", "Y")
KV_REFLECT_EVENT(TMouseMoveEvent, "Sender", "Shift", "X", "Y")
KV_REFLECT_EVENT(TMouseWheelEvent, "Sender", "Shift", "WheelDelta", "Handled")
KV_REFLECT_EVENT(TKeyEvent, "Sender", "Key", "KeyChar", "Shift")
KV_REFLECT_EVENT(TCloseEvent, "Sender", "Action")
KV_REFLECT_EVENT(TCloseQueryEvent, "Sender", "CanClose")
KV_REFLECT_EVENT(TOnPaintEvent, "Sender", "Canvas", "ARect")
KV_REFLECT_EVENT(TTapEvent, "Sender", "Point")
KV_REFLECT_EVENT(TGestureEvent, "Sender", "EventInfo", "Handled")
KV_REFLECT_EVENT(TVirtualKeyboardEvent, "Sender", "KeyboardVisible", "Bounds")
KV_REFLECT_EVENT(TExceptionEvent, "Sender", "E")

} // namespace kv
