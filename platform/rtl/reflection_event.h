#pragma once
// What the reflection layer knows of events. An event property holds a
// method reference {Code, Data}, whatever its signature; the layer reads and
// writes it as a TMethod and describes its type (name, parameter list) as a
// TTypeInfo of kind tkMethod, so the engine can bind events generically.
//
// An event type is any type that derives from TMethod (the typed event
// template does), or one that specialises TEventAccess.

#if __has_include("platform/rtl/method.h")
#include "platform/rtl/method.h"
#else
namespace kv {
// A method reference: a routine and the object it belongs to.
struct TMethod {
    void* Code = nullptr;
    void* Data = nullptr;
};
} // namespace kv
#endif

#include <tuple>
#include <type_traits>

namespace kv {

template <class E, class = void> struct TEventAccess { static constexpr bool kIsEvent = false; };

template <class E> struct TEventAccess<E, std::enable_if_t<std::is_base_of_v<TMethod, E>>> {
    static constexpr bool kIsEvent = true;
    static TMethod Get(const E& event) { return static_cast<const TMethod&>(event); }
    static void Set(E& event, const TMethod& method) { static_cast<TMethod&>(event) = method; }
};

#if __has_include("platform/rtl/method.h")
// The platform's typed events hold their method reference.
template <class R, class... A> struct TEventAccess<Event<R(A...)>, void> {
    static constexpr bool kIsEvent = true;
    static TMethod Get(const Event<R(A...)>& event) { return event.Method(); }
    static void Set(Event<R(A...)>& event, const TMethod& method) {
        event = Event<R(A...)>::FromMethod(method);
    }
};
#endif

template <class E> constexpr bool IsEventType = TEventAccess<E>::kIsEvent;

struct TTypeInfo;
// The type record of the platform's plain event type (Sender only).
const TTypeInfo* KvTypeInfo(const Event<void(TObject*)>*);

// The signature of a typed event: the template argument of Event<R(A...)>.
template <class E> struct TEventSignatureOf;
template <template <class> class Ev, class R, class... A> struct TEventSignatureOf<Ev<R(A...)>> {
    using Result = R;
    using Params = std::tuple<A...>;
};

} // namespace kv
