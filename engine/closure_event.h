#pragma once
// An event that host code sets as a closure and that scripts and form text
// read and write as a method reference of the event type Ev (an event
// property). A reference written from outside is kept inside the closure as
// the typed event, so reading it back gives the same reference. Reading a
// host closure gives a reference to a copy kept here: a binding that chains
// to it calls the closure that was set, and writing that reference back
// puts the closure back.

#include "platform/rtl/method.h"
#include "platform/rtl/reflection_event.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kv {

struct TTypeInfo;
template <class T> const TTypeInfo* TypeOf();

template <class Ev> class TClosureEvent;

template <class R, class... A> class TClosureEvent<Event<R(A...)>> {
public:
    using TypedEvent = Event<R(A...)>;
    using Closure = std::function<R(A...)>;

    TClosureEvent() = default;
    // A kept reference points at this object.
    TClosureEvent(const TClosureEvent&) = delete;
    TClosureEvent& operator=(const TClosureEvent&) = delete;

    template <class F, class = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, TClosureEvent> &&
                                                std::is_assignable_v<Closure&, F&&>>>
    TClosureEvent& operator=(F&& handler) {
        FHandler = std::forward<F>(handler);
        return *this;
    }
    explicit operator bool() const { return static_cast<bool>(FHandler); }
    R operator()(A... args) const { return FHandler(std::forward<A>(args)...); }
    const Closure& Handler() const { return FHandler; }

    TMethod Method() const {
        if (!FHandler) return {};
        if (const TypedEvent* typed = FHandler.template target<TypedEvent>()) return typed->Method();
        FKept = std::make_shared<Closure>(FHandler);
        return {reinterpret_cast<TMethodCode>(&CallKept), const_cast<TClosureEvent*>(this)};
    }
    void SetMethod(const TMethod& m) {
        if (m.Code == reinterpret_cast<TMethodCode>(&CallKept) && m.Data == this) {
            FHandler = FKept ? *FKept : Closure();
        } else if (m.Code) {
            FHandler = TypedEvent::FromMethod(m);
        } else {
            FHandler = nullptr;
        }
    }

private:
    static R CallKept(void* data, A... args) {
        // The copy stays alive for the call even when the event is read
        // again meanwhile.
        const std::shared_ptr<Closure> kept = static_cast<TClosureEvent*>(data)->FKept;
        if (!kept || !*kept) {
            if constexpr (std::is_void_v<R>) return;
            else return R();
        }
        return (*kept)(std::forward<A>(args)...);
    }

    Closure FHandler;
    mutable std::shared_ptr<Closure> FKept;
};

template <class Ev> struct TEventAccess<TClosureEvent<Ev>, void> {
    static constexpr bool kIsEvent = true;
    static TMethod Get(const TClosureEvent<Ev>& event) { return event.Method(); }
    static void Set(TClosureEvent<Ev>& event, const TMethod& method) { event.SetMethod(method); }
};

// Its type is the event type's.
template <class Ev> const TTypeInfo* KvTypeInfo(const TClosureEvent<Ev>*) {
    return TypeOf<Ev>();
}

} // namespace kv
