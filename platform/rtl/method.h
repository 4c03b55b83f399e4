#pragma once
// Method references and typed events.
//
// A method reference is two words: the code to call and the object (data)
// to call it on, whatever the signature. Events store exactly that, so any
// event can be read and written generically as a TMethod, compared, and
// chained by keeping the previous value. Every Code stored by an Event has
// the signature R(*)(void* data, Args...): a member function goes through a
// per-member thunk, a plain function through a shared thunk with the
// function in Data. Firing is one indirect call; nothing is allocated.

#include <type_traits>
#include <utility>

namespace kv {

class TObject;

using TMethodCode = void (*)();

struct TMethod {
    TMethodCode Code = nullptr;
    void* Data = nullptr;

    friend bool operator==(const TMethod& a, const TMethod& b) { return a.Code == b.Code && a.Data == b.Data; }
};

// Both parts set.
inline bool IsMethodAssigned(const TMethod& m) { return m.Code != nullptr && m.Data != nullptr; }
// Both parts equal.
inline bool SameMethod(const TMethod& a, const TMethod& b) { return a == b; }

template <class Sig> class Event;

template <class R, class... Args> class Event<R(Args...)> {
public:
    using Signature = R(Args...);
    using Invoker = R (*)(void* data, Args...);
    using Function = R (*)(Args...);

    Event() = default;
    Event(std::nullptr_t) {}
    // A function taking the data pointer first (also the form of every thunk).
    Event(Invoker code, void* data) { FMethod = {reinterpret_cast<TMethodCode>(code), data}; }
    // A plain function, or a lambda without captures.
    Event(Function fn) {
        if (fn) FMethod = {reinterpret_cast<TMethodCode>(&FunctionThunk), reinterpret_cast<void*>(fn)};
    }
    template <class F, class = std::enable_if_t<std::is_convertible_v<F, Function> &&
                                                !std::is_same_v<std::decay_t<F>, Event> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t>>>
    Event(F fn) : Event(static_cast<Function>(fn)) {}

    // A member function bound to an object: Event<...>::Bind<&C::Handler>(object).
    template <auto Member, class C> static Event Bind(C* object) {
        return Event(&MemberThunk<Member, C>, static_cast<void*>(object));
    }
    // A callable with state (a capturing lambda, a functor) that the caller
    // keeps alive for as long as the event may fire.
    template <class F> static Event Callable(F* callable) {
        return Event(&CallableThunk<F>, static_cast<void*>(callable));
    }
    // Reinterprets a generic method reference; the caller vouches that it
    // was made for this signature.
    static Event FromMethod(const TMethod& m) {
        Event e;
        e.FMethod = m;
        return e;
    }

    const TMethod& Method() const { return FMethod; }
    TMethodCode Code() const { return FMethod.Code; }
    void* Data() const { return FMethod.Data; }

    // Set when the code is set (the data may be nil for a plain function).
    bool Assigned() const { return FMethod.Code != nullptr; }
    explicit operator bool() const { return Assigned(); }
    void Clear() { FMethod = {}; }

    // Fires the handler; an unassigned event does nothing (and gives R()).
    R operator()(Args... args) const {
        if (!FMethod.Code) {
            if constexpr (std::is_void_v<R>) return;
            else return R();
        }
        return reinterpret_cast<Invoker>(FMethod.Code)(FMethod.Data, std::forward<Args>(args)...);
    }

    friend bool operator==(const Event& a, const Event& b) { return a.FMethod == b.FMethod; }

private:
    static R FunctionThunk(void* data, Args... args) {
        return reinterpret_cast<Function>(data)(std::forward<Args>(args)...);
    }
    template <auto Member, class C> static R MemberThunk(void* data, Args... args) {
        return (static_cast<C*>(data)->*Member)(std::forward<Args>(args)...);
    }
    template <class F> static R CallableThunk(void* data, Args... args) {
        return (*static_cast<F*>(data))(std::forward<Args>(args)...);
    }

    TMethod FMethod;
};

using TNotifyEvent = Event<void(TObject* Sender)>;

} // namespace kv
