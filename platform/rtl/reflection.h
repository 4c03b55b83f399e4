#pragma once
// The reflection layer: what every host class and record type says about
// itself (constructors, methods with their parameters, properties, indexed
// properties, fields), and the lookups the engine's type-information bridge
// and the form-text reader make on it.
//
// A class describes itself next to its definition with KV_REFLECT (see
// reflection_builder.h). Descriptors are made once per process, described
// on first use and never change afterwards; they hang off the class's
// descriptor (TClassInfo::FReflection) and are shared by every scripter.
// Every lookup by name ignores the case of the ASCII letters.

#include "platform/rtl/reflection_names.h"
#include "platform/rtl/reflection_values.h"

#include <QString>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

namespace kv {

// The bytes of a callable (member pointer or function pointer) that a
// generated invoker knows how to call.
struct TCallTarget {
    alignas(8) unsigned char Bytes[16] = {};

    template <class F> static TCallTarget Of(F target) {
        static_assert(sizeof(F) <= sizeof(Bytes) && std::is_trivially_copyable_v<F>,
                      "a member or function pointer");
        TCallTarget t;
        std::memcpy(t.Bytes, &target, sizeof target);
        return t;
    }
    template <class F> F As() const {
        F target;
        std::memcpy(&target, Bytes, sizeof target);
        return target;
    }
};

// A method, constructor or class method of a class or record.
struct TMethodInfo {
    // Self is the instance (a TObject* as void*) for class members, the
    // record's data for record members, and none for class methods.
    using TInvoker = Variant (*)(const TMethodInfo& method, void* self, TClass cls, std::span<Variant> args);

    QString FName;
    TMemberVisibility FVisibility = mvPublic;
    bool FIsConstructor = false;
    bool FIsClassMethod = false;
    const TTypeInfo* FReturnType = nullptr; // none for procedures
    std::vector<TParamInfo> FParams;
    TClass FOwnerClass = nullptr;
    const TRecordInfo* FOwnerRecord = nullptr;
    TInvoker FInvoker = nullptr;
    TCallTarget FTarget;

    const QString& Name() const { return FName; }
    TMemberVisibility Visibility() const { return FVisibility; }
    // Every described method carries its full signature.
    bool HasExtendedInfo() const { return FInvoker != nullptr; }
    bool IsConstructor() const { return FIsConstructor; }
    bool IsClassMethod() const { return FIsClassMethod; }
    bool IsStatic() const { return FIsConstructor || FIsClassMethod; }
    const TTypeInfo* ReturnType() const { return FReturnType; }
    const std::vector<TParamInfo>& Parameters() const { return FParams; }
    int ParameterCount() const { return static_cast<int>(FParams.size()); }

    // Calls the method with one value per parameter; by-reference arguments
    // are written back into their Variant (into the referenced value when
    // the argument is a reference). A constructor returns the new object.
    // An instance method needs a live instance of its class; a class method
    // or constructor called on an instance runs on the instance's class.
    Variant Invoke(TObject* instance, std::span<Variant> args) const;
    // Class methods and constructors; a virtual constructor builds an
    // instance of `cls` itself.
    Variant InvokeOnClass(TClass cls, std::span<Variant> args) const;
    // Record members: instance methods work on the record at `data`.
    Variant InvokeOnRecord(void* data, std::span<Variant> args) const;
};

// A property with a getter and/or a setter. Properties of a method type
// (events) are read and written as TMethod instead of Variant.
struct TPropertyInfo {
    using TGetter = Variant (*)(const TPropertyInfo& prop, TObject* instance);
    using TSetter = void (*)(const TPropertyInfo& prop, TObject* instance, const Variant& value);
    using TMethodGetter = TMethod (*)(const TPropertyInfo& prop, TObject* instance);
    using TMethodSetter = void (*)(const TPropertyInfo& prop, TObject* instance, const TMethod& value);

    QString FName;
    TMemberVisibility FVisibility = mvPublic;
    const TTypeInfo* FType = nullptr;
    TClass FOwnerClass = nullptr;
    TGetter FGet = nullptr;
    TSetter FSet = nullptr;
    TMethodGetter FGetMethod = nullptr;
    TMethodSetter FSetMethod = nullptr;
    TCallTarget FGetTarget;
    TCallTarget FSetTarget;

    // Streaming: form text carries a published property only when it is
    // stored for the instance and differs from its default (an ordinal, set
    // or Boolean default; a float default, 0 unless given).
    static constexpr std::int64_t kNoDefault = INT64_MIN;
    using TStoredProc = bool (*)(const TPropertyInfo& prop, TObject* instance);
    std::int64_t FDefault = kNoDefault;
    double FFloatDefault = 0;
    bool FStoredConst = true;      // false: never stored
    TStoredProc FStored = nullptr; // decides per instance when set
    TCallTarget FStoredTarget;

    const QString& Name() const { return FName; }
    TMemberVisibility Visibility() const { return FVisibility; }
    const TTypeInfo* PropertyType() const { return FType; }
    TTypeKind Kind() const { return FType ? FType->Kind : TTypeKind::tkUnknown; }
    bool IsReadable() const { return FGet || FGetMethod; }
    bool IsWritable() const { return FSet || FSetMethod; }
    bool IsPublished() const { return FVisibility == mvPublished; }
    bool IsEvent() const { return Kind() == TTypeKind::tkMethod; }
    bool HasDefault() const { return FDefault != kNoDefault; }
    bool IsStored(TObject* instance) const { return FStoredConst && (!FStored || FStored(*this, instance)); }

    Variant GetValue(TObject* instance) const;
    void SetValue(TObject* instance, const Variant& value) const;
    TMethod GetMethodValue(TObject* instance) const;
    void SetMethodValue(TObject* instance, const TMethod& value) const;
};

// A property with index parameters; its accessors are described as methods
// (the write method takes the indices and then the value).
struct TIndexedPropertyInfo {
    QString FName;
    TMemberVisibility FVisibility = mvPublic;
    const TTypeInfo* FType = nullptr;
    TClass FOwnerClass = nullptr;
    bool FIsDefault = false;
    TMethodInfo FReadMethod;  // not callable when the property cannot be read
    TMethodInfo FWriteMethod; // not callable when it cannot be written

    const QString& Name() const { return FName; }
    TMemberVisibility Visibility() const { return FVisibility; }
    const TTypeInfo* PropertyType() const { return FType; }
    bool IsReadable() const { return FReadMethod.FInvoker != nullptr; }
    bool IsWritable() const { return FWriteMethod.FInvoker != nullptr; }
    bool IsDefault() const { return FIsDefault; }
    const TMethodInfo* ReadMethod() const { return IsReadable() ? &FReadMethod : nullptr; }
    const TMethodInfo* WriteMethod() const { return IsWritable() ? &FWriteMethod : nullptr; }

    Variant GetValue(TObject* instance, std::span<const Variant> indices) const;
    void SetValue(TObject* instance, std::span<const Variant> indices, const Variant& value) const;
};

// A data member of a class or record.
struct TFieldInfo {
    using TGetter = Variant (*)(const TFieldInfo& field, void* self);
    using TSetter = void (*)(const TFieldInfo& field, void* self, const Variant& value);

    QString FName;
    TMemberVisibility FVisibility = mvPublic;
    const TTypeInfo* FType = nullptr;
    TClass FOwnerClass = nullptr;
    const TRecordInfo* FOwnerRecord = nullptr;
    TGetter FGet = nullptr;
    TSetter FSet = nullptr;
    TCallTarget FTarget;

    const QString& Name() const { return FName; }
    TMemberVisibility Visibility() const { return FVisibility; }
    const TTypeInfo* FieldType() const { return FType; }
    bool IsWritable() const { return FSet != nullptr; }

    Variant GetValue(TObject* instance) const;
    void SetValue(TObject* instance, const Variant& value) const;
    Variant GetRecordValue(const void* data) const;
    void SetRecordValue(void* data, const Variant& value) const;
};

// The declared members of one class or record, in declaration order, with
// their name tables.
struct TMemberLists {
    std::vector<TMethodInfo> Methods;
    std::vector<TPropertyInfo> Properties;
    std::vector<TIndexedPropertyInfo> IndexedProperties;
    std::vector<TFieldInfo> Fields;

    const TMethodInfo* FindMethod(QStringView name) const; // the first declared of that name
    // Every method of that name, in declaration order, appended to `out`.
    void FindMethods(QStringView name, std::vector<const TMethodInfo*>& out) const;
    const TPropertyInfo* FindProperty(QStringView name) const;
    const TIndexedPropertyInfo* FindIndexedProperty(QStringView name) const;
    const TFieldInfo* FindField(QStringView name) const;
    const TIndexedPropertyInfo* DefaultIndexedProperty() const;

    // Builds the name tables once the lists are complete.
    void Finish();

private:
    TNameIndex FMethodIndex, FPropertyIndex, FIndexedIndex, FFieldIndex;
    std::vector<int> FNextOverload; // next method of the same name, or -1
};

// The description of a host class.
class TClassReflection {
public:
    using TDescribe = void (*)(TClassReflection& reflection);
    TClassReflection(TClass cls, TDescribe describe) : FClass(cls), FDescribe(describe) {}
    TClassReflection(const TClassReflection&) = delete;
    TClassReflection& operator=(const TClassReflection&) = delete;

    TClass ClassRef() const { return FClass; }
    const TTypeInfo* TypeInfo() const { return ClassTypeInfo(FClass); }
    const TMemberLists& Members() const {
        std::call_once(FDescribed, [this] { Describe(); });
        return FMembers;
    }
    const std::vector<TMethodInfo>& Methods() const { return Members().Methods; }
    const std::vector<TPropertyInfo>& Properties() const { return Members().Properties; }
    const std::vector<TIndexedPropertyInfo>& IndexedProperties() const { return Members().IndexedProperties; }
    const std::vector<TFieldInfo>& Fields() const { return Members().Fields; }

    // Published properties of the class and its ancestors (a redeclared
    // property once, as the most derived class declares it), sorted by name.
    const std::vector<const TPropertyInfo*>& PublishedProperties() const;

    // Used by the builder while describing.
    TMemberLists& MutableMembers() { return FMembers; }

private:
    void Describe() const;

    TClass FClass;
    TDescribe FDescribe;
    mutable TMemberLists FMembers;
    mutable std::once_flag FDescribed;
    mutable std::once_flag FPublishedBuilt;
    mutable std::vector<const TPropertyInfo*> FPublished;
};

// The description of a record type.
struct TRecordInfo {
    using TDescribe = void (*)(TRecordInfo& record);
    QString FName;
    int FSize = 0;
    int FAlign = 1;
    const TTypeInfo* FTypeInfo = nullptr;
    void (*FConstruct)(void* data) = nullptr;                // zero-initialised value
    void (*FCopy)(void* data, const void* source) = nullptr; // copy-construct into raw storage
    void (*FAssign)(void* data, const void* source) = nullptr;
    void (*FDestroy)(void* data) = nullptr;
    TDescribe FDescribe = nullptr;

    const QString& Name() const { return FName; }
    int Size() const { return FSize; }
    const TTypeInfo* TypeInfo() const { return FTypeInfo; }
    const TMemberLists& Members() const {
        std::call_once(FDescribed, [this] { Describe(); });
        return FMembers;
    }
    const std::vector<TFieldInfo>& Fields() const { return Members().Fields; }
    const std::vector<TMethodInfo>& Methods() const { return Members().Methods; }
    const TFieldInfo* GetField(QStringView name) const { return Members().FindField(name); }
    std::vector<const TMethodInfo*> GetMethods(QStringView name) const;

    TMemberLists& MutableMembers() { return FMembers; }

private:
    void Describe() const;
    mutable TMemberLists FMembers;
    mutable std::once_flag FDescribed;
};

// ------------------------------------------------------------ lookups

// The class's own description, or none when it has not described itself.
inline const TClassReflection* GetReflection(TClass cls) {
    return cls ? cls->FReflection : nullptr;
}
// Installs a class's description (once; later calls for the class are ignored).
void RegisterReflection(TClass cls, TClassReflection* reflection);

// Lookups through the class and its ancestors.
// Every method of that name: the class's own (in declaration order) before
// its ancestors'.
std::vector<const TMethodInfo*> GetMethods(TClass cls, QStringView name);
const TPropertyInfo* GetProperty(TClass cls, QStringView name);
const TIndexedPropertyInfo* GetIndexedProperty(TClass cls, QStringView name);
const TFieldInfo* GetField(TClass cls, QStringView name);
// The default indexed property of the class or its nearest ancestor.
const TIndexedPropertyInfo* GetDefaultIndexedProperty(TClass cls);

// The kinds of a kind filter: bit n admits TTypeKind ordinal n.
using TTypeKinds = std::uint32_t;
constexpr TTypeKinds TypeKindBit(TTypeKind kind) {
    return TTypeKinds(1u) << static_cast<unsigned>(kind);
}
constexpr TTypeKinds kAllTypeKinds = 0xFFFFFFFFu;

// Published properties of the class and its ancestors whose type kind is in
// the filter, sorted by name.
std::vector<const TPropertyInfo*> GetPropList(TClass cls, TTypeKinds kinds = kAllTypeKinds);
// The published property of that name, or none.
const TPropertyInfo* GetPropInfo(TClass cls, QStringView name);

} // namespace kv
