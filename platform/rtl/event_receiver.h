#pragma once
// Events of any type as values.
//
// Every event type described with KV_REFLECT_EVENT carries two routines the
// layer generates from its C++ signature (TMethodSignature):
//  - ReceiverCode, a handler with the event's own signature: bound to an
//    object that is a TEventReceiver (TMethod{ReceiverCode, receiver}), it
//    converts the event's arguments to values, hands them to ReceiveEvent,
//    and writes by-reference arguments and the result back;
//  - Invoke, which calls any handler of the type with values.
// So code that knows no event signature (the script engine's event
// bindings) can take, forward and chain events of every described type.
//
// The described event types are listed in the order they were registered
// (at start-up, by the files that describe them).

#include "platform/rtl/method.h"
#include "platform/rtl/reflection_types.h"
#include "platform/rtl/variant.h"

#include <span>
#include <vector>

namespace kv {

class TEventReceiver {
public:
    virtual ~TEventReceiver() = default;
    // One firing: the arguments in the event's order (by-reference ones are
    // read back after the call) and the result, Empty for "unchanged".
    virtual void ReceiveEvent(const TTypeInfo* eventType, std::span<Variant> args, Variant& result) = 0;
};

// The receiver a generated handler was bound to: the method reference's
// data is the object.
inline TEventReceiver* EventReceiverOf(void* data) {
    return dynamic_cast<TEventReceiver*>(static_cast<TObject*>(data));
}

void RegisterEventType(const TTypeInfo* eventType);
// Every described event type, in registration order.
std::vector<const TTypeInfo*> EventTypes();

} // namespace kv
