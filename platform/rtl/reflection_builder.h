#pragma once
// Describing host classes, records, enumerations, sets and event types.
//
//   // in tfoo.cpp, next to TFoo's definition
//   KV_REFLECT(TFoo) {
//       c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
//       c.Property("Caption", &TFoo::GetCaption, &TFoo::SetCaption, mvPublished);
//       c.Property("Count", &TFoo::Count);                         // read-only, public
//       c.IndexedProperty("Items", &TFoo::GetItem, &TFoo::SetItem, {"Index"}, true);  // default
//       c.Field("Tag", &TFoo::FTag);
//       c.Method("Split", &TFoo::Split, {"Text", "Parts", Out("Count")});
//       c.ClassMethod("Make", &TFoo::Make, {"X"});
//       c.Event("OnChange", &TFoo::FOnChange);                      // published
//   }
//
// Invokers are generated from the member pointers. A parameter declared as
// a non-const reference is a var parameter (written back after the call);
// mark it with Out() to make it an out parameter (its input is not read).
// A method may also be a function or captureless lambda whose first
// parameter is the instance (T* or T&); a class method may take TClassSelf
// first to learn the class it was invoked on.
//
// Descriptions are installed at start-up and run on first use. A class
// described in a file of its own (not the one with its out-of-line
// members) must be referenced from there, or the linker may drop it.

#include "platform/rtl/event_receiver.h"
#include "platform/rtl/reflection.h"

#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kv {

// One parameter name, optionally marked as an out parameter.
struct TParamName {
    const char* Name = nullptr;
    bool IsOut = false;
    TParamName(const char* name) : Name(name) {}
    TParamName(const char* name, bool isOut) : Name(name), IsOut(isOut) {}
};
inline TParamName Out(const char* name) {
    return TParamName(name, true);
}
using TParamNames = std::initializer_list<TParamName>;
using TParamNameSpan = std::span<const TParamName>;
inline TParamNameSpan NamesOf(TParamNames names) {
    return {names.begin(), names.size()};
}

namespace detail {

// ------------------------------------------------------------ signatures

template <class... A> struct TTypeList { static constexpr std::size_t Count = sizeof...(A); };

template <class F> struct TFunction;
template <class R, class... A> struct TFunction<R (*)(A...)> {
    using Result = R;
    using Args = TTypeList<A...>;
};
template <class R, class... A> struct TFunction<R (*)(A...) noexcept> : TFunction<R (*)(A...)> {};
template <class R, class C, class... A> struct TFunction<R (C::*)(A...)> {
    using Result = R;
    using Class = C;
    using Args = TTypeList<A...>;
};
template <class R, class C, class... A> struct TFunction<R (C::*)(A...) const> : TFunction<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct TFunction<R (C::*)(A...) noexcept> : TFunction<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct TFunction<R (C::*)(A...) const noexcept> : TFunction<R (C::*)(A...)> {};

// A captureless lambda becomes a function pointer; pointers stay as they are.
template <class F> auto AsPointer(F f) {
    if constexpr (std::is_class_v<F>)
        return +f;
    else
        return f;
}

template <class L> struct TFirst;
template <class A0, class... A> struct TFirst<TTypeList<A0, A...>> {
    using Type = A0;
    using Rest = TTypeList<A...>;
};

// Class methods that take the class they are invoked on as first argument.
template <class L> struct TStartsWithClassSelf : std::false_type {};
template <class A0, class... A>
struct TStartsWithClassSelf<TTypeList<A0, A...>> : std::is_same<std::remove_cvref_t<A0>, TClassSelf> {};

template <class A>
constexpr bool kIsVarParam = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

template <class A> constexpr TParamFlags ParamFlagsOf() {
    if constexpr (kIsVarParam<A>)
        return pfVar;
    else if constexpr (std::is_lvalue_reference_v<A>)
        return pfConst;
    else
        return 0;
}

template <class... A>
std::vector<TParamInfo> MakeParams(TTypeList<A...>, TParamNameSpan names, const QString& member) {
    std::vector<TParamInfo> params;
    params.reserve(sizeof...(A));
    const TParamName* given = names.data();
    int i = 0;
    [[maybe_unused]] auto add = [&](const TTypeInfo* type, TParamFlags flags) {
        TParamInfo p;
        p.Type = type;
        p.Flags = flags;
        if (i < static_cast<int>(names.size())) {
            p.Name = QString::fromLatin1(given[i].Name);
            if (given[i].IsOut) {
                if (!(flags & pfVar))
                    throw EArgumentException(
                        QStringLiteral("Out parameter %1 of %2 is not a reference").arg(p.Name, member));
                p.Flags = pfOut;
            }
        } else {
            p.Name = QStringLiteral("Arg%1").arg(i + 1);
        }
        params.push_back(std::move(p));
        ++i;
    };
    (add(TypeOf<A>(), ParamFlagsOf<A>()), ...);
    if (names.size() > sizeof...(A))
        throw EArgumentException(QStringLiteral("%1 names more parameters than it has").arg(member));
    return params;
}

// ------------------------------------------------------------ calls

// One argument converted from its Variant for the duration of a call.
template <class A> struct TArgSlot {
    using V = std::remove_cvref_t<A>;
    static_assert(!std::is_rvalue_reference_v<A>, "parameters are values or references");
    V FValue;
    TArgSlot(const Variant& arg, bool isOut) : FValue(isOut ? V() : TTypeTraits<V>::FromVariant(arg)) {}
    void WriteBack(Variant& arg) const {
        if constexpr (kIsVarParam<A>) arg.Deref() = TTypeTraits<V>::ToVariant(FValue);
    }
};

inline void CheckArgCount(const TMethodInfo& m, std::size_t given) {
    if (given != m.FParams.size())
        throw EArgumentException(QStringLiteral("'%1' takes %2 arguments, %3 given")
                                     .arg(m.FName)
                                     .arg(m.FParams.size())
                                     .arg(given));
}

template <class R, class Call> Variant ResultOf(Call&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return Variant();
    } else {
        return TTypeTraits<std::remove_cvref_t<R>>::ToVariant(call());
    }
}

// Converts the arguments, calls f with them and writes by-reference
// arguments back. Conversions happen before the call, left to right.
template <class R, class... A, class F, std::size_t... I>
Variant CallWithArgs(const TMethodInfo& m, std::span<Variant> args, F&& f, std::index_sequence<I...>) {
    CheckArgCount(m, args.size());
    std::tuple<TArgSlot<A>...> held{TArgSlot<A>(args[I], m.FParams[I].IsOut())...};
    Variant result = ResultOf<R>([&]() -> decltype(auto) { return f(std::get<I>(held).FValue...); });
    (std::get<I>(held).WriteBack(args[I]), ...);
    return result;
}

template <class R, class F, class... A>
Variant Call(const TMethodInfo& m, std::span<Variant> args, F&& f, TTypeList<A...>) {
    return CallWithArgs<R, A...>(m, args, std::forward<F>(f), std::index_sequence_for<A...>{});
}

template <class T> T* InstanceOf(void* self) {
    if constexpr (std::is_base_of_v<TObject, T>)
        return static_cast<T*>(static_cast<TObject*>(self));
    else
        return static_cast<T*>(self);
}

// Instance methods given as member pointers.
template <class T, class MP>
Variant InvokeMember(const TMethodInfo& m, void* self, TClass, std::span<Variant> args) {
    using Fn = TFunction<MP>;
    const MP mp = m.FTarget.As<MP>();
    T* obj = InstanceOf<T>(self);
    return Call<typename Fn::Result>(
        m, args, [&](auto&&... a) -> decltype(auto) { return (obj->*mp)(a...); }, typename Fn::Args{});
}

// Instance methods given as functions taking the instance first.
template <class T, class FP>
Variant InvokeWithSelf(const TMethodInfo& m, void* self, TClass, std::span<Variant> args) {
    using Fn = TFunction<FP>;
    const FP fp = m.FTarget.As<FP>();
    T* obj = InstanceOf<T>(self);
    using SelfParam = typename TFirst<typename Fn::Args>::Type;
    return Call<typename Fn::Result>(
        m, args,
        [&](auto&&... a) -> decltype(auto) {
            if constexpr (std::is_pointer_v<SelfParam>)
                return fp(obj, a...);
            else
                return fp(*obj, a...);
        },
        typename TFirst<typename Fn::Args>::Rest{});
}

// Class methods (functions), with or without the class as first argument.
template <class FP> Variant InvokeStatic(const TMethodInfo& m, void*, TClass cls, std::span<Variant> args) {
    using Fn = TFunction<FP>;
    const FP fp = m.FTarget.As<FP>();
    if constexpr (TStartsWithClassSelf<typename Fn::Args>::value) {
        return Call<typename Fn::Result>(
            m, args, [&](auto&&... a) -> decltype(auto) { return fp(TClassSelf{cls}, a...); },
            typename TFirst<typename Fn::Args>::Rest{});
    } else {
        return Call<typename Fn::Result>(
            m, args, [&](auto&&... a) -> decltype(auto) { return fp(a...); }, typename Fn::Args{});
    }
}

template <class T, class... A>
Variant InvokeConstructor(const TMethodInfo& m, void*, TClass, std::span<Variant> args) {
    return Call<T*>(
        m, args,
        [&](auto&&... a) {
            T* obj = new T(a...);
            obj->AfterConstruction();
            return obj;
        },
        TTypeList<A...>{});
}

// Virtual constructors build the class they are invoked on.
[[noreturn]] inline void RaiseNotCreatable(TClass cls) {
    throw EInvalidOperation(
        QStringLiteral("Cannot create an instance of %1").arg(cls ? cls->ClassName() : QString()));
}

inline Variant InvokeVirtualConstructor(const TMethodInfo& m, void*, TClass cls, std::span<Variant> args) {
    CheckArgCount(m, args.size());
    TObject* obj = cls ? cls->NewInstance() : nullptr;
    if (!obj) RaiseNotCreatable(cls);
    obj->AfterConstruction();
    return ObjectToVariant(obj);
}

template <class Owner>
Variant InvokeComponentConstructor(const TMethodInfo& m, void*, TClass cls, std::span<Variant> args) {
    return Call<TObject*>(
        m, args,
        [&](Owner owner) -> TObject* {
            if (!cls || !cls->FCreateComponent) RaiseNotCreatable(cls);
            Owner created = cls->FCreateComponent(owner);
            TObject* obj = created;
            obj->AfterConstruction();
            return obj;
        },
        TTypeList<Owner>{});
}

template <class R, class... A>
Variant InvokeRecordConstructor(const TMethodInfo& m, void*, TClass, std::span<Variant> args) {
    return Call<R>(
        m, args,
        [&](auto&&... a) {
            static_assert(std::is_constructible_v<R, decltype(a)...>, "a constructor of the record");
            return R(a...);
        },
        TTypeList<A...>{});
}

// ------------------------------------------------------------ properties

template <class T, class G> decltype(auto) ReadVia(G getter, T* obj) {
    if constexpr (std::is_member_function_pointer_v<G>)
        return (obj->*getter)();
    else
        return (obj->*getter);
}

template <class T, class S, class V> void WriteVia(S setter, T* obj, V&& value) {
    if constexpr (std::is_member_function_pointer_v<S>)
        (obj->*setter)(std::forward<V>(value));
    else
        obj->*setter = std::forward<V>(value);
}

// The type a getter gives or a setter takes.
template <class A> struct TAccessorValue;
template <class C, class V> struct TAccessorValue<V C::*> { using Value = std::remove_cvref_t<V>; };

template <class A> auto AccessorValueOf() {
    if constexpr (std::is_member_function_pointer_v<A>) {
        using Fn = TFunction<A>;
        if constexpr (std::is_void_v<typename Fn::Result>)
            return std::type_identity<std::remove_cvref_t<typename TFirst<typename Fn::Args>::Type>>{};
        else
            return std::type_identity<std::remove_cvref_t<typename Fn::Result>>{};
    } else {
        return std::type_identity<typename TAccessorValue<A>::Value>{};
    }
}
template <class A> using TAccessorValueT = typename decltype(AccessorValueOf<A>())::type;

// The value type of a property from its getter, or from its setter when it
// has no getter.
template <class G, class S> auto PropertyValueOf() {
    if constexpr (std::is_null_pointer_v<G>)
        return std::type_identity<TAccessorValueT<S>>{};
    else
        return std::type_identity<TAccessorValueT<G>>{};
}
template <class G, class S> using TPropertyValueT = typename decltype(PropertyValueOf<G, S>())::type;

template <class T, class G> Variant GetProperty(const TPropertyInfo& p, TObject* instance) {
    using V = TAccessorValueT<G>;
    return TTypeTraits<V>::ToVariant(ReadVia(p.FGetTarget.As<G>(), static_cast<T*>(instance)));
}
template <class T, class S>
void SetProperty(const TPropertyInfo& p, TObject* instance, const Variant& value) {
    using V = TAccessorValueT<S>;
    WriteVia(p.FSetTarget.As<S>(), static_cast<T*>(instance), TTypeTraits<V>::FromVariant(value));
}
template <class T, class G> TMethod GetEvent(const TPropertyInfo& p, TObject* instance) {
    using E = TAccessorValueT<G>;
    return TEventAccess<E>::Get(ReadVia(p.FGetTarget.As<G>(), static_cast<T*>(instance)));
}
template <class T, class S> void SetEvent(const TPropertyInfo& p, TObject* instance, const TMethod& value) {
    using E = TAccessorValueT<S>;
    T* obj = static_cast<T*>(instance);
    if constexpr (std::is_member_function_pointer_v<S>) {
        E event{};
        TEventAccess<E>::Set(event, value);
        (obj->*(p.FSetTarget.As<S>()))(event);
    } else {
        TEventAccess<E>::Set(obj->*(p.FSetTarget.As<S>()), value);
    }
}

template <class T, class M> Variant GetField(const TFieldInfo& f, void* self) {
    using V = typename TAccessorValue<M>::Value;
    return TTypeTraits<V>::ToVariant(InstanceOf<T>(self)->*(f.FTarget.As<M>()));
}
template <class T, class M> void SetField(const TFieldInfo& f, void* self, const Variant& value) {
    using V = typename TAccessorValue<M>::Value;
    InstanceOf<T>(self)->*(f.FTarget.As<M>()) = TTypeTraits<V>::FromVariant(value);
}

// A plain pointer to an object kept in a data member of an object. Such a
// slot cannot tell when its object goes: scripts read it and never write
// it; a slot they may write holds a TObjectRef (object_ref.h), which reads
// nil once its object is freed.
template <class T, class V>
inline constexpr bool kUnguardedObjectSlot =
    std::is_base_of_v<TObject, T> && std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>;

// The common part of class and record builders: methods and fields.
template <class T> class TMemberBuilder {
public:
    explicit TMemberBuilder(TMemberLists& lists, TClass ownerClass, const TRecordInfo* ownerRecord)
        : FLists(lists), FOwnerClass(ownerClass), FOwnerRecord(ownerRecord) {}

    // An instance method: a member pointer of T (or of an ancestor), or a
    // function whose first parameter is the instance.
    template <class F>
    TMemberBuilder& Method(const char* name, F method, TParamNames names = {},
                           TMemberVisibility visibility = mvPublic) {
        auto target = AsPointer(method);
        using FP = decltype(target);
        TMethodInfo& m = NewMethod(name, visibility);
        using Fn = TFunction<FP>;
        m.FReturnType = TypeOf<typename Fn::Result>();
        if constexpr (std::is_member_function_pointer_v<FP>) {
            static_assert(std::is_base_of_v<typename Fn::Class, T>, "a method of the class or an ancestor");
            m.FParams = MakeParams(typename Fn::Args{}, NamesOf(names), m.FName);
            m.FInvoker = &InvokeMember<T, FP>;
        } else {
            using SelfParam =
                std::remove_cvref_t<std::remove_pointer_t<typename TFirst<typename Fn::Args>::Type>>;
            static_assert(std::is_base_of_v<SelfParam, T>, "the first parameter is the instance");
            m.FParams = MakeParams(typename TFirst<typename Fn::Args>::Rest{}, NamesOf(names), m.FName);
            m.FInvoker = &InvokeWithSelf<T, FP>;
        }
        m.FTarget = TCallTarget::Of(target);
        return *this;
    }

    // A class method: a function (or static member), optionally taking
    // TClassSelf first.
    template <class F>
    TMemberBuilder& ClassMethod(const char* name, F function, TParamNames names = {},
                                TMemberVisibility visibility = mvPublic) {
        auto target = AsPointer(function);
        using FP = decltype(target);
        using Fn = TFunction<FP>;
        TMethodInfo& m = NewMethod(name, visibility);
        m.FIsClassMethod = true;
        m.FReturnType = TypeOf<typename Fn::Result>();
        if constexpr (TStartsWithClassSelf<typename Fn::Args>::value)
            m.FParams = MakeParams(typename TFirst<typename Fn::Args>::Rest{}, NamesOf(names), m.FName);
        else
            m.FParams = MakeParams(typename Fn::Args{}, NamesOf(names), m.FName);
        m.FInvoker = &InvokeStatic<FP>;
        m.FTarget = TCallTarget::Of(target);
        return *this;
    }

    template <class M>
    TMemberBuilder& Field(const char* name, M member, TMemberVisibility visibility = mvPublic) {
        static_assert(std::is_member_object_pointer_v<M>, "a data member");
        using V = typename TAccessorValue<M>::Value;
        TFieldInfo f;
        f.FName = QString::fromLatin1(name);
        f.FVisibility = visibility;
        f.FType = TypeOf<V>();
        f.FOwnerClass = FOwnerClass;
        f.FOwnerRecord = FOwnerRecord;
        f.FGet = &GetField<T, M>;
        if constexpr (!kUnguardedObjectSlot<T, V>) f.FSet = &SetField<T, M>;
        f.FTarget = TCallTarget::Of(member);
        FLists.Fields.push_back(std::move(f));
        return *this;
    }

protected:
    TMethodInfo& NewMethod(const char* name, TMemberVisibility visibility) {
        TMethodInfo& m = FLists.Methods.emplace_back();
        m.FName = QString::fromLatin1(name);
        m.FVisibility = visibility;
        m.FOwnerClass = FOwnerClass;
        m.FOwnerRecord = FOwnerRecord;
        return m;
    }

    TMemberLists& FLists;
    TClass FOwnerClass;
    const TRecordInfo* FOwnerRecord;
};

} // namespace detail

template <class T> class TClassBuilder : public detail::TMemberBuilder<T> {
    using Base = detail::TMemberBuilder<T>;
    using Base::FLists;
    using Base::NewMethod;

public:
    explicit TClassBuilder(TClassReflection& reflection)
        : Base(reflection.MutableMembers(), T::StaticClass(), nullptr) {}

    template <class F>
    TClassBuilder& Method(const char* name, F method, TParamNames names = {},
                          TMemberVisibility visibility = mvPublic) {
        Base::Method(name, method, names, visibility);
        return *this;
    }
    template <class F>
    TClassBuilder& ClassMethod(const char* name, F function, TParamNames names = {},
                               TMemberVisibility visibility = mvPublic) {
        Base::ClassMethod(name, function, names, visibility);
        return *this;
    }
    template <class M>
    TClassBuilder& Field(const char* name, M member, TMemberVisibility visibility = mvPublic) {
        Base::Field(name, member, visibility);
        return *this;
    }

    // A constructor new T(args...).
    template <class... A>
    TClassBuilder& Constructor(const char* name = "Create", TParamNames names = {},
                               TMemberVisibility visibility = mvPublic) {
        TMethodInfo& m = NewConstructor(name, visibility);
        m.FParams = detail::MakeParams(detail::TTypeList<A...>{}, NamesOf(names), m.FName);
        m.FInvoker = &detail::InvokeConstructor<T, A...>;
        return *this;
    }

    // A constructor that builds the class it is invoked on: without
    // parameters through the class's default constructor, with one owner
    // parameter through its component constructor Create(AOwner).
    template <class... Owner>
    TClassBuilder& VirtualConstructor(const char* name = "Create", TParamNames names = {},
                                      TMemberVisibility visibility = mvPublic) {
        static_assert(sizeof...(Owner) <= 1, "a virtual constructor takes at most the owner");
        TMethodInfo& m = NewConstructor(name, visibility);
        m.FParams = detail::MakeParams(detail::TTypeList<Owner...>{}, NamesOf(names), m.FName);
        if constexpr (sizeof...(Owner) == 0)
            m.FInvoker = &detail::InvokeVirtualConstructor;
        else
            m.FInvoker = &detail::InvokeComponentConstructor<Owner...>;
        return *this;
    }

    // A property read and written through member functions or a data member
    // (pass nullptr for a missing accessor). Event-typed properties are read
    // and written as method references.
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Property(const char* name, G getter, S setter = nullptr,
                            TMemberVisibility visibility = mvPublic) {
        TPropertyInfo p;
        p.FName = QString::fromLatin1(name);
        p.FVisibility = visibility;
        p.FOwnerClass = T::StaticClass();
        using V = detail::TPropertyValueT<G, S>;
        p.FType = TypeOf<V>();
        constexpr bool isEvent = IsEventType<V>;
        if constexpr (!std::is_null_pointer_v<G>) {
            p.FGetTarget = TCallTarget::Of(getter);
            if constexpr (isEvent)
                p.FGetMethod = &detail::GetEvent<T, G>;
            else
                p.FGet = &detail::GetProperty<T, G>;
        }
        if constexpr (!std::is_null_pointer_v<S>) {
            static_assert(std::is_member_function_pointer_v<S> || !detail::kUnguardedObjectSlot<T, V>,
                          "an object slot a script writes holds a TObjectRef");
            p.FSetTarget = TCallTarget::Of(setter);
            if constexpr (isEvent)
                p.FSetMethod = &detail::SetEvent<T, S>;
            else
                p.FSet = &detail::SetProperty<T, S>;
        }
        FLists.Properties.push_back(std::move(p));
        return *this;
    }

    // Streaming marks of the property described last: its default value (an
    // ordinal, enumeration, set or Boolean; or a float), whether it is
    // stored at all, or a predicate that decides per instance.
    template <class V> TClassBuilder& Default(V value) {
        TPropertyInfo& p = LastProperty();
        if constexpr (std::is_floating_point_v<V>)
            p.FFloatDefault = value;
        else if constexpr (requires { value.Mask(); })
            p.FDefault = static_cast<std::int64_t>(value.Mask());
        else
            p.FDefault = static_cast<std::int64_t>(value);
        return *this;
    }
    TClassBuilder& Stored(bool stored) {
        LastProperty().FStoredConst = stored;
        return *this;
    }
    template <class F> TClassBuilder& StoredIf(F predicate) {
        using Fn = bool (*)(const T*);
        TPropertyInfo& p = LastProperty();
        p.FStoredTarget = TCallTarget::Of(static_cast<Fn>(predicate));
        p.FStored = [](const TPropertyInfo& prop, TObject* instance) {
            return prop.FStoredTarget.As<Fn>()(detail::InstanceOf<T>(instance));
        };
        return *this;
    }

    // Shorthands: a published property; an event stored in a data member.
    template <class G, class S = std::nullptr_t>
    TClassBuilder& Published(const char* name, G getter, S setter = nullptr) {
        return Property(name, getter, setter, mvPublished);
    }
    template <class M>
    TClassBuilder& Event(const char* name, M member, TMemberVisibility visibility = mvPublished) {
        static_assert(IsEventType<detail::TAccessorValueT<M>>, "an event type");
        return Property(name, member, member, visibility);
    }

    // A property with index parameters: reader V (T::*)(I...) and writer
    // void (T::*)(I..., V); either may be nullptr.
    template <class R, class W = std::nullptr_t>
    TClassBuilder& IndexedProperty(const char* name, R reader, W writer, TParamNames indexNames,
                                   bool isDefault = false, TMemberVisibility visibility = mvPublic) {
        TIndexedPropertyInfo p;
        p.FName = QString::fromLatin1(name);
        p.FVisibility = visibility;
        p.FOwnerClass = T::StaticClass();
        p.FIsDefault = isDefault;
        if constexpr (!std::is_null_pointer_v<R>) {
            using Fn = detail::TFunction<R>;
            p.FType = TypeOf<typename Fn::Result>();
            FillAccessor(p.FReadMethod, p.FName, reader, NamesOf(indexNames));
        }
        if constexpr (!std::is_null_pointer_v<W>) {
            std::vector<TParamName> names(indexNames);
            names.emplace_back("Value");
            FillAccessor(p.FWriteMethod, p.FName, writer, names);
            if (!p.FType) p.FType = p.FWriteMethod.FParams.back().Type;
        }
        FLists.IndexedProperties.push_back(std::move(p));
        return *this;
    }

private:
    TPropertyInfo& LastProperty() {
        if (FLists.Properties.empty()) throw EArgumentException(QStringLiteral("No property to mark"));
        return FLists.Properties.back();
    }
    TMethodInfo& NewConstructor(const char* name, TMemberVisibility visibility) {
        TMethodInfo& m = NewMethod(name, visibility);
        m.FIsConstructor = true;
        m.FReturnType = TypeOf<T*>();
        return m;
    }

    template <class F>
    void FillAccessor(TMethodInfo& m, const QString& name, F accessor, TParamNameSpan names) {
        using Fn = detail::TFunction<F>;
        static_assert(std::is_base_of_v<typename Fn::Class, T>, "an accessor of the class or an ancestor");
        m.FName = name;
        m.FOwnerClass = T::StaticClass();
        m.FReturnType = TypeOf<typename Fn::Result>();
        m.FParams = detail::MakeParams(typename Fn::Args{}, names, name);
        m.FInvoker = &detail::InvokeMember<T, F>;
        m.FTarget = TCallTarget::Of(accessor);
    }
};

template <class R> class TRecordBuilder : public detail::TMemberBuilder<R> {
    using Base = detail::TMemberBuilder<R>;
    using Base::NewMethod;

public:
    explicit TRecordBuilder(TRecordInfo& record) : Base(record.MutableMembers(), nullptr, &record) {}

    template <class F>
    TRecordBuilder& Method(const char* name, F method, TParamNames names = {},
                           TMemberVisibility visibility = mvPublic) {
        Base::Method(name, method, names, visibility);
        return *this;
    }
    template <class F>
    TRecordBuilder& ClassMethod(const char* name, F function, TParamNames names = {},
                                TMemberVisibility visibility = mvPublic) {
        Base::ClassMethod(name, function, names, visibility);
        return *this;
    }
    template <class M>
    TRecordBuilder& Field(const char* name, M member, TMemberVisibility visibility = mvPublic) {
        Base::Field(name, member, visibility);
        return *this;
    }
    // A record constructor R(args...) (or R{args...}), returning the record.
    template <class... A>
    TRecordBuilder& Constructor(const char* name = "Create", TParamNames names = {},
                                TMemberVisibility visibility = mvPublic) {
        TMethodInfo& m = NewMethod(name, visibility);
        m.FIsConstructor = true;
        m.FReturnType = TypeOf<R>();
        m.FParams = detail::MakeParams(detail::TTypeList<A...>{}, NamesOf(names), m.FName);
        m.FInvoker = &detail::InvokeRecordConstructor<R, A...>;
        return *this;
    }
};

namespace detail {

template <class T, void (*Describe)(TClassBuilder<T>&)> void DescribeClass(TClassReflection& reflection) {
    TClassBuilder<T> builder(reflection);
    Describe(builder);
}

template <class T, void (*Describe)(TClassBuilder<T>&)> bool RegisterClassDescription() {
    static TClassReflection reflection(T::StaticClass(), &DescribeClass<T, Describe>);
    RegisterReflection(T::StaticClass(), &reflection);
    return true;
}

template <class R, void (*Describe)(TRecordBuilder<R>&)> void DescribeRecord(TRecordInfo& record) {
    TRecordBuilder<R> builder(record);
    Describe(builder);
}

// The record's type record and description, made on first use; its
// members are described when first asked for.
template <class R, void (*Describe)(TRecordBuilder<R>&)> struct TRecordTypeHolder {
    static_assert(std::is_default_constructible_v<R> && std::is_copy_constructible_v<R>,
                  "records are made zero-initialised and copied");
    TRecordInfo FRecord;
    TTypeInfo FType;
    explicit TRecordTypeHolder(const char* name) {
        FRecord.FName = QString::fromLatin1(name);
        FRecord.FSize = sizeof(R);
        FRecord.FAlign = alignof(R);
        FRecord.FTypeInfo = &FType;
        FRecord.FConstruct = [](void* data) { new (data) R(); };
        FRecord.FCopy = [](void* data, const void* source) { new (data) R(*static_cast<const R*>(source)); };
        FRecord.FAssign = [](void* data, const void* source) {
            *static_cast<R*>(data) = *static_cast<const R*>(source);
        };
        FRecord.FDestroy = [](void* data) { static_cast<R*>(data)->~R(); };
        FRecord.FDescribe = &DescribeRecord<R, Describe>;
        FType.Kind = TTypeKind::tkRecord;
        FType.Name = FRecord.FName;
        FType.Size = sizeof(R);
        FType.RecordType = &FRecord;
    }
};

struct TEnumTypeHolder {
    TEnumTypeInfo FEnum;
    TTypeInfo FType;
    TEnumTypeHolder(const char* name, int size, std::initializer_list<const char*> names, int minValue = 0);
};

struct TSetTypeHolder {
    TSetTypeInfo FSet;
    TTypeInfo FType;
    TSetTypeHolder(const char* name, int size, const TTypeInfo* elementType);
};

// What the layer generates for an event type Ev of signature R(A...): a
// handler with that signature that hands a firing to the TEventReceiver it
// is bound to, and a caller of any handler of the type with values.
template <class Ev, class R, class... A> struct TEventThunks {
    static R Receive(void* data, A... args) {
        Variant values[sizeof...(A) > 0 ? sizeof...(A) : 1] = {
            TTypeTraits<std::remove_cvref_t<A>>::ToVariant(args)...};
        Variant result;
        if (TEventReceiver* receiver = EventReceiverOf(data))
            receiver->ReceiveEvent(TypeOf<Ev>(), std::span<Variant>(values, sizeof...(A)), result);
        WriteBackAll(values, std::index_sequence_for<A...>{}, args...);
        if constexpr (!std::is_void_v<R>) {
            using V = std::remove_cvref_t<R>;
            return result.IsEmpty() ? V() : TTypeTraits<V>::FromVariant(result);
        }
    }

    static Variant Invoke(const TMethod& handler, std::span<Variant> args) {
        if (args.size() != sizeof...(A))
            throw EArgumentException(QStringLiteral("An event of type %1 takes %2 arguments, %3 given")
                                         .arg(TypeInfoName(TypeOf<Ev>()))
                                         .arg(sizeof...(A))
                                         .arg(args.size()));
        if (!handler.Code) return Variant();
        return Call(handler, args, std::index_sequence_for<A...>{});
    }

private:
    template <class P, class X> static void WriteBack(X& target, const Variant& value) {
        if constexpr (kIsVarParam<P>) target = TTypeTraits<std::remove_cvref_t<P>>::FromVariant(value);
    }
    template <std::size_t... I>
    static void WriteBackAll(const Variant* values, std::index_sequence<I...>, A&... args) {
        (WriteBack<A>(args, values[I]), ...);
    }
    template <std::size_t... I>
    static Variant Call(const TMethod& handler, std::span<Variant> args, std::index_sequence<I...>) {
        const std::vector<TParamInfo>& params = TypeOf<Ev>()->Signature->Params;
        std::tuple<TArgSlot<A>...> held{TArgSlot<A>(args[I], params[I].IsOut())...};
        auto code = reinterpret_cast<R (*)(void*, A...)>(handler.Code);
        Variant result =
            ResultOf<R>([&]() -> decltype(auto) { return code(handler.Data, std::get<I>(held).FValue...); });
        (std::get<I>(held).WriteBack(args[I]), ...);
        return result;
    }
};

template <class Ev> struct TEventTypeHolder {
    TMethodSignature FSignature;
    TTypeInfo FType;
    TEventTypeHolder(const char* name, std::initializer_list<const char*> names) {
        using Sig = TEventSignatureOf<Ev>;
        FType.Kind = TTypeKind::tkMethod;
        FType.Name = QString::fromLatin1(name);
        FType.Size = sizeof(Ev);
        FType.Signature = &FSignature;
        FSignature.ResultType = TypeOf<typename Sig::Result>();
        std::vector<TParamName> given(names.begin(), names.end());
        Fill(given, static_cast<typename Sig::Params*>(nullptr));
    }
    template <class... A> void Fill(const std::vector<TParamName>& names, std::tuple<A...>*) {
        FSignature.Params = MakeParams(TTypeList<A...>{}, names, FType.Name);
        using Thunks = TEventThunks<Ev, typename TEventSignatureOf<Ev>::Result, A...>;
        FSignature.ReceiverCode = reinterpret_cast<void (*)()>(&Thunks::Receive);
        FSignature.Invoke = &Thunks::Invoke;
    }
};

template <class Ev> bool RegisterEventTypeOf() {
    RegisterEventType(TypeOf<Ev>());
    return true;
}

} // namespace detail

} // namespace kv

// Describes a class: KV_REFLECT(TFoo) { c.Property(...); ... }
// The block installs itself at start-up and through Class::KvReflection(),
// which a library's list of script classes calls (ReflectedClass<Class>()).
#define KV_REFLECT(Class)                                                                                    \
    static void KvDescribe_##Class(::kv::TClassBuilder<Class>& c);                                           \
    bool Class::KvReflection() {                                                                             \
        static const bool described = ::kv::detail::RegisterClassDescription<Class, &KvDescribe_##Class>();  \
        return described;                                                                                    \
    }                                                                                                        \
    [[maybe_unused]] static const bool KvDescribed_##Class = Class::KvReflection();                          \
    static void KvDescribe_##Class(::kv::TClassBuilder<Class>& c)

// Describes a record type declared with
//   const TTypeInfo* KvTypeInfo(const TPointF*);
// KV_REFLECT_RECORD(TPointF) { r.Field("X", &TPointF::X); ... }
#define KV_REFLECT_RECORD(Record)                                                                            \
    static void KvDescribeRecord_##Record(::kv::TRecordBuilder<Record>& r);                                  \
    const ::kv::TTypeInfo* KvTypeInfo(const Record*) {                                                       \
        static const ::kv::detail::TRecordTypeHolder<Record, &KvDescribeRecord_##Record> holder(#Record);    \
        return &holder.FType;                                                                                \
    }                                                                                                        \
    static void KvDescribeRecord_##Record(::kv::TRecordBuilder<Record>& r)

// Describes an enumeration by its element names, lowest ordinal first:
// KV_REFLECT_ENUM(TAlignLayout, "alNone", "alTop", ...)
#define KV_REFLECT_ENUM(Enum, ...)                                                                           \
    const ::kv::TTypeInfo* KvTypeInfo(const Enum*) {                                                         \
        static const ::kv::detail::TEnumTypeHolder holder(#Enum, sizeof(Enum), {__VA_ARGS__});               \
        return &holder.FType;                                                                                \
    }

// Describes a set type TSet<E, N> whose element enumeration is described:
// KV_REFLECT_SET(TShiftState)
#define KV_REFLECT_SET(Set)                                                                                  \
    const ::kv::TTypeInfo* KvTypeInfo(const Set*) {                                                          \
        static const ::kv::detail::TSetTypeHolder holder(#Set, sizeof(Set),                                  \
                                                         ::kv::TypeOf<typename Set::Element>());             \
        return &holder.FType;                                                                                \
    }

// Describes an event type by its parameter names:
// KV_REFLECT_EVENT(TNotifyEvent, "Sender")
// The type is listed among the event types at start-up. Types made of the
// platform's Event template are described in namespace kv, where lookup
// finds their type records.
#define KV_REFLECT_EVENT(Event, ...)                                                                         \
    const ::kv::TTypeInfo* KvTypeInfo(const Event*) {                                                        \
        static const ::kv::detail::TEventTypeHolder<Event> holder(#Event, {__VA_ARGS__});                    \
        return &holder.FType;                                                                                \
    }                                                                                                        \
    [[maybe_unused]] static const bool KvEventTypeListed_##Event = ::kv::detail::RegisterEventTypeOf<Event>();
