#pragma once
// How host values travel as Variant through the reflection layer, and the
// type record of every C++ type a member may have.
//
//   integers            kind 3 (up to 32 bits), 19 (Cardinal), 20 (Int64), 21 (UInt64)
//   Boolean             kind 11
//   Single, Double      kind 5
//   string              kind 258; AnsiString kind 256; WideString kind 8;
//                       ShortString kind 258
//   Char, AnsiChar      a one-character string
//   enumerations        their ordinal (kind 3); a name is accepted when read
//   sets                their bit mask (kind 3)
//   objects             their address (kind 20, 0 for nil); reading one back
//                       checks that it is a live object of the expected class
//   class references    the descriptor's address (kind 20), checked likewise
//   records             a shared box holding a private copy (kind 13); reading
//                       one back copies it out again, so records never alias
//   dynamic arrays      a variant array of the elements
//
// Host enumerations, sets, records and event types declare their type
// record beside their definition, found by argument-dependent lookup:
//   const TTypeInfo* KvTypeInfo(const TAlignLayout*);
// and define it with the KV_REFLECT_ENUM / _SET / _RECORD / _EVENT macros
// of reflection_builder.h.

#include "platform/rtl/object_ref.h"
#include "platform/rtl/reflection_event.h"
#include "platform/rtl/reflection_types.h"
#include "platform/rtl/variant.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace kv {

enum class TBuiltinType : std::uint8_t {
    ShortInt,
    Byte,
    SmallInt,
    Word,
    Integer,
    Cardinal,
    Int64,
    UInt64,
    Boolean,
    Single,
    Double,
    Char,
    AnsiChar,
    String,
    AnsiString,
    WideString,
    ShortString,
    Variant,
    Class,
};
const TTypeInfo* BuiltinTypeInfo(TBuiltinType type);

// The type record of a host class (kind tkClass), one per class.
const TTypeInfo* ClassTypeInfo(TClass cls);
// The type record of a dynamic array of the element type, one per element type.
const TTypeInfo* DynArrayTypeInfo(const TTypeInfo* elementType);

// Objects as values.
Variant ObjectToVariant(const TObject* object);
// nil for 0, Empty and Null; raises EInvalidCast for a number that is not a
// live object, or one that does not derive from `expected`.
TObject* VariantToObject(const Variant& value, TClass expected = nullptr);
Variant ClassToVariant(TClass cls);
// nil for 0, Empty and Null; raises EInvalidCast for a number that is not a
// class known to the layer (a class with a type record or a description).
TClass VariantToClass(const Variant& value);
bool IsKnownClass(TClass cls);
// Every class that has described itself so far, in no particular order.
std::vector<TClass> DescribedClasses();

// An owned value of a record type: constructing, copying and destroying go
// through the record's description, so records whose fields own memory
// (strings) are copied deeply.
class TRecordValue {
public:
    TRecordValue() = default;
    // A zero-initialised value.
    explicit TRecordValue(const TRecordInfo* type);
    // A copy of the record at `data`.
    TRecordValue(const TRecordInfo* type, const void* data);
    TRecordValue(const TRecordValue& other);
    TRecordValue(TRecordValue&& other) noexcept;
    TRecordValue& operator=(const TRecordValue& other);
    TRecordValue& operator=(TRecordValue&& other) noexcept;
    ~TRecordValue();

    const TRecordInfo* Type() const { return FType; }
    bool IsEmpty() const { return FType == nullptr; }
    void* Data() { return FData; }
    const void* Data() const { return FData; }

    template <class R> static TRecordValue Of(const R& record);
    template <class R> const R& As() const { return *static_cast<const R*>(FData); }

private:
    void Release() noexcept;
    const TRecordInfo* FType = nullptr;
    void* FData = nullptr;
};

// A record value in a Variant (a box holding its own copy).
Variant RecordToVariant(TRecordValue value);
// The record held by the value (following references), or none.
const TRecordValue* VariantRecord(const Variant& value);

[[noreturn]] void RaiseRecordTypeMismatch(const Variant& value, const TRecordInfo* expected);

// Class arguments of class methods: the class a method is invoked on.
struct TClassSelf {
    TClass Class = nullptr;
};

namespace detail {
template <class T> struct TIsSet : std::false_type {};
template <class E, int N> struct TIsSet<TSet<E, N>> : std::true_type {};
template <class T> struct TIsVector : std::false_type {};
template <class T> struct TIsVector<std::vector<T>> : std::true_type { using Element = T; };
template <class T>
constexpr bool kIsObjectPointer =
    std::is_pointer_v<T>&& std::is_base_of_v<TObject, std::remove_cv_t<std::remove_pointer_t<T>>>;
template <class T>
constexpr bool kIsRecord = std::is_class_v<T> && !TIsSet<T>::value && !TIsVector<T>::value &&
                           !IsEventType<T> && !std::is_base_of_v<TObject, T>;

std::int64_t VariantToOrdinal(const Variant& value, const TEnumTypeInfo* enumType);
void NoteDescribedClass(TClass cls);
char16_t VariantToWideChar(const Variant& value);
} // namespace detail

// Type record and conversions of a host type. Specialised below for the
// built-in types; the primary template covers objects, enumerations, sets,
// records, event types and dynamic arrays.
template <class T> struct TTypeTraits {
    static const TTypeInfo* Type() {
        if constexpr (detail::kIsObjectPointer<T>)
            return ClassTypeInfo(std::remove_cv_t<std::remove_pointer_t<T>>::StaticClass());
        else if constexpr (detail::TIsVector<T>::value)
            return DynArrayTypeInfo(TTypeTraits<typename detail::TIsVector<T>::Element>::Type());
        else
            return KvTypeInfo(static_cast<const T*>(nullptr));
    }

    static Variant ToVariant(const T& value) {
        if constexpr (detail::kIsObjectPointer<T>) {
            return ObjectToVariant(value);
        } else if constexpr (std::is_enum_v<T>) {
            return Variant(static_cast<int>(value));
        } else if constexpr (detail::TIsSet<T>::value) {
            return Variant(static_cast<int>(value.Mask()));
        } else if constexpr (detail::TIsVector<T>::value) {
            std::vector<Variant> items;
            items.reserve(value.size());
            for (const auto& item : value)
                items.push_back(TTypeTraits<typename detail::TIsVector<T>::Element>::ToVariant(item));
            return Variant::ArrayOf(items);
        } else {
            static_assert(detail::kIsRecord<T>, "event values are read and written as TMethod");
            return RecordToVariant(TRecordValue::Of(value));
        }
    }

    static T FromVariant(const Variant& value) {
        if constexpr (detail::kIsObjectPointer<T>) {
            using C = std::remove_cv_t<std::remove_pointer_t<T>>;
            return static_cast<C*>(VariantToObject(value, C::StaticClass()));
        } else if constexpr (std::is_enum_v<T>) {
            return static_cast<T>(detail::VariantToOrdinal(value, Type()->EnumType));
        } else if constexpr (detail::TIsSet<T>::value) {
            return T::FromMask(static_cast<std::uint32_t>(value.Deref().AsInteger()));
        } else if constexpr (detail::TIsVector<T>::value) {
            const Variant& v = value.Deref();
            if (!v.IsArray()) RaiseVariantTypeCast(v.VType(), varArray | varVariant);
            T result;
            result.reserve(v.ArrayItems().size());
            for (const Variant& item : v.ArrayItems())
                result.push_back(TTypeTraits<typename detail::TIsVector<T>::Element>::FromVariant(item));
            return result;
        } else {
            static_assert(detail::kIsRecord<T>, "event values are read and written as TMethod");
            const TRecordValue* record = VariantRecord(value);
            if (!record || record->Type() != Type()->RecordType)
                RaiseRecordTypeMismatch(value, Type()->RecordType);
            return record->As<T>();
        }
    }
};

// Slots that let go of a freed object read and write as its plain pointer.
template <class Ref, class T> struct TObjectSlotTraits {
    static const TTypeInfo* Type() { return TTypeTraits<T*>::Type(); }
    static Variant ToVariant(const Ref& value) { return TTypeTraits<T*>::ToVariant(value.Get()); }
    static T* FromVariant(const Variant& value) { return TTypeTraits<T*>::FromVariant(value); }
};
template <class T> struct TTypeTraits<TObjectRef<T>> : TObjectSlotTraits<TObjectRef<T>, T> {};
template <class T> struct TTypeTraits<TOwnedRef<T>> : TObjectSlotTraits<TOwnedRef<T>, T> {};
template <class T> struct TTypeTraits<TDefaultedRef<T>> : TObjectSlotTraits<TDefaultedRef<T>, T> {};

#define KV_BUILTIN_TRAITS(CppType, Builtin, ToExpr, FromExpr)                                                \
    template <> struct TTypeTraits<CppType> {                                                                \
        static const TTypeInfo* Type() { return BuiltinTypeInfo(TBuiltinType::Builtin); }                    \
        static Variant ToVariant(const CppType& v) { return ToExpr; }                                        \
        static CppType FromVariant(const Variant& value) {                                                   \
            const Variant& v = value.Deref();                                                                \
            return FromExpr;                                                                                 \
        }                                                                                                    \
    };

KV_BUILTIN_TRAITS(bool, Boolean, Variant(v), v.AsBoolean())
KV_BUILTIN_TRAITS(std::int8_t, ShortInt, Variant(int(v)), static_cast<std::int8_t>(v.AsInt64()))
KV_BUILTIN_TRAITS(std::uint8_t, Byte, Variant(int(v)), static_cast<std::uint8_t>(v.AsInt64()))
KV_BUILTIN_TRAITS(std::int16_t, SmallInt, Variant(int(v)), static_cast<std::int16_t>(v.AsInt64()))
KV_BUILTIN_TRAITS(std::uint16_t, Word, Variant(int(v)), static_cast<std::uint16_t>(v.AsInt64()))
KV_BUILTIN_TRAITS(int, Integer, Variant(v), v.AsInteger())
KV_BUILTIN_TRAITS(unsigned, Cardinal, Variant::FromLongWord(v), static_cast<unsigned>(v.AsInt64()))
KV_BUILTIN_TRAITS(long, Int64, Variant::FromInt64(v), v.AsInt64())
KV_BUILTIN_TRAITS(long long, Int64, Variant::FromInt64(v), v.AsInt64())
KV_BUILTIN_TRAITS(unsigned long, UInt64, Variant::FromUInt64(v), v.AsUInt64())
KV_BUILTIN_TRAITS(unsigned long long, UInt64, Variant::FromUInt64(v), v.AsUInt64())
KV_BUILTIN_TRAITS(float, Single, Variant(double(v)), static_cast<float>(v.AsDouble()))
KV_BUILTIN_TRAITS(double, Double, Variant(v), v.AsDouble())
KV_BUILTIN_TRAITS(char16_t, Char, Variant(QString(QChar(v))), detail::VariantToWideChar(v))
KV_BUILTIN_TRAITS(QChar, Char, Variant(QString(v)), QChar(detail::VariantToWideChar(v)))
KV_BUILTIN_TRAITS(char, AnsiChar, Variant::FromAnsiString(QByteArray(1, v)),
                  static_cast<char>(detail::VariantToWideChar(v) & 0xFF))
KV_BUILTIN_TRAITS(QString, String, Variant(v), v.AsString())
KV_BUILTIN_TRAITS(QByteArray, AnsiString, Variant::FromAnsiString(v), v.AsAnsiString())
KV_BUILTIN_TRAITS(WideString, WideString, Variant::FromOleStr(v.Value), WideString(v.AsString()))
KV_BUILTIN_TRAITS(ShortString, ShortString, Variant(v.ToString()), ShortString(v.AsString()))
KV_BUILTIN_TRAITS(Variant, Variant, v, v)
KV_BUILTIN_TRAITS(TClass, Class, ClassToVariant(v), VariantToClass(v))

#undef KV_BUILTIN_TRAITS

// The type record of a C++ type (none for void).
template <class T> const TTypeInfo* TypeOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>)
        return nullptr;
    else
        return TTypeTraits<U>::Type();
}

template <class R> TRecordValue TRecordValue::Of(const R& record) {
    return TRecordValue(TTypeTraits<R>::Type()->RecordType, &record);
}

} // namespace kv
