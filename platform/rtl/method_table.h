#pragma once
// Published methods by name: what form text names as the handler of an
// event ("OnClick = ButtonClick"), as the platform's MethodAddress and
// MethodName. A form class lists the handlers its resource wires:
//
//   KV_METHOD_ADDRESS(TFrmMain, FormCreate);   // in the class's .cpp
//
// The code of an entry takes the instance (a TObject*, as void*) first and
// then the event's arguments, which is how an Event<Sig> calls it, so
// TMethod{code, instance} is a bound handler of the event type.

#include "platform/rtl/method.h"
#include "platform/rtl/object.h"

#include <QString>
#include <utility>

namespace kv {

void RegisterMethodAddress(TClass cls, const QString& name, TMethodCode code);
// The code of the method of that name in the class or an ancestor (ASCII
// case ignored); nullptr when there is none.
TMethodCode MethodAddress(TClass cls, QStringView name);
// The name of the method with that code in the class or an ancestor; empty
// when there is none.
QString MethodName(TClass cls, TMethodCode code);

namespace detail {
template <auto Member, class F = decltype(Member)> struct TMethodThunk;
template <auto Member, class R, class C, class... A> struct TMethodThunk<Member, R (C::*)(A...)> {
    static R Call(void* data, A... args) {
        return (static_cast<C*>(static_cast<TObject*>(data))->*Member)(std::forward<A>(args)...);
    }
};
} // namespace detail

// The code of a member function as a method reference's code.
template <auto Member> TMethodCode MethodCodeOf() {
    return reinterpret_cast<TMethodCode>(&detail::TMethodThunk<Member>::Call);
}

} // namespace kv

#define KV_METHOD_ADDRESS(Class, Method)                                                                     \
    [[maybe_unused]] static const bool KvMethodAddress_##Class##_##Method =                                  \
        (::kv::RegisterMethodAddress(Class::StaticClass(), QStringLiteral(#Method),                          \
                                     ::kv::MethodCodeOf<&Class::Method>()),                                  \
         true)
