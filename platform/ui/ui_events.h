#pragma once
// The event types of the UI layer, with the platform's names and argument
// lists. Handlers are method references (method.h); the reflection layer
// describes each type so scripts can bind them (an event adapter is keyed by
// the type record).

#include "platform/rtl/exceptions.h"
#include "platform/rtl/method.h"
#include "platform/ui/fmx_types.h"
#include "platform/ui/geometry.h"

#include <QChar>
#include <cstdint>

namespace kv {

class TCanvas;

// What a gesture reports (touch gestures, part of the input layer).
struct TGestureEventInfo {
    int GestureID = 0;
    TPointF Location;
    std::uint8_t Flags = 0; // bit 0 begin, bit 1 inertia, bit 2 end
    float Angle = 0;
    TPointF InertiaVector;
    int Distance = 0;
    TPointF TapLocation;
};
const TTypeInfo* KvTypeInfo(const TGestureEventInfo*);

using TMouseEvent = Event<void(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TMouseMoveEvent = Event<void(TObject* Sender, TShiftState Shift, float X, float Y)>;
using TMouseWheelEvent = Event<void(TObject* Sender, TShiftState Shift, int WheelDelta, bool& Handled)>;
using TKeyEvent = Event<void(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift)>;
using TCloseEvent = Event<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = Event<void(TObject* Sender, bool& CanClose)>;
using TOnPaintEvent = Event<void(TObject* Sender, TCanvas* Canvas, const TRectF& ARect)>;
using TTapEvent = Event<void(TObject* Sender, const TPointF& Point)>;
using TGestureEvent = Event<void(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled)>;
using TVirtualKeyboardEvent = Event<void(TObject* Sender, bool KeyboardVisible, const TRect& Bounds)>;
using TExceptionEvent = Event<void(TObject* Sender, Exception* E)>;

const TTypeInfo* KvTypeInfo(const TMouseEvent*);
const TTypeInfo* KvTypeInfo(const TMouseMoveEvent*);
const TTypeInfo* KvTypeInfo(const TMouseWheelEvent*);
const TTypeInfo* KvTypeInfo(const TKeyEvent*);
const TTypeInfo* KvTypeInfo(const TCloseEvent*);
const TTypeInfo* KvTypeInfo(const TCloseQueryEvent*);
const TTypeInfo* KvTypeInfo(const TOnPaintEvent*);
const TTypeInfo* KvTypeInfo(const TTapEvent*);
const TTypeInfo* KvTypeInfo(const TGestureEvent*);
const TTypeInfo* KvTypeInfo(const TVirtualKeyboardEvent*);
const TTypeInfo* KvTypeInfo(const TExceptionEvent*);

} // namespace kv
