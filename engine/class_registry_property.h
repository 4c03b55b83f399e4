#pragma once
// Properties of registry classes: host properties, constants, variables and
// object-valued members.

#include "engine/class_registry_member.h"
#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <memory_resource>
#include <new>

namespace kv {

// What a property and its copies share (see TsxMethodBody).
struct TsxPropertyBody {
    int FRefs = 1;
    QString FName;
    std::uint32_t FNameHash = 0;
    TsxTypeKind FDataType = tkNone;
    bool FIsClassProp = false;
    int FIndexCount = 0;
    TGenericProc FGetter;
    TGenericProc FSetter;
    TClass FPropertyClass = nullptr;
    const TPropertyInfo* FPropInfo = nullptr;
    const TTypeInfo* FPropType = nullptr;
    Variant FValue;
};

class TsxProperty : public TsxMember<TsxProperty, TsxProperties, TsxPropertyBody> {
public:
    // Leaves its collection; a class whose default property this was has
    // none afterwards.
    ~TsxProperty();
    void operator delete(TsxProperty* property, std::destroying_delete_t);

    TsxTypeKind DataType() const { return FBody->FDataType; }
    void SetDataType(TsxTypeKind value) { MutableBody().FDataType = value; }
    const TGenericProc& Getter() const { return FBody->FGetter; }
    void SetGetter(const TGenericProc& value) { MutableBody().FGetter = value; }
    const TGenericProc& Setter() const { return FBody->FSetter; }
    void SetSetter(const TGenericProc& value) { MutableBody().FSetter = value; }
    bool Writeable() const { return FBody->FSetter.Assigned(); }
    TClass PropertyClass() const { return FBody->FPropertyClass; }
    void SetPropertyClass(TClass value) { MutableBody().FPropertyClass = value; }
    const TPropertyInfo* PropInfo() const { return FBody->FPropInfo; }
    void SetPropInfo(const TPropertyInfo* value) { MutableBody().FPropInfo = value; }
    const TTypeInfo* PropType() const { return FBody->FPropType; }
    void SetPropType(const TTypeInfo* value) { MutableBody().FPropType = value; }
    const Variant& Value() const { return FBody->FValue; }
    void SetValue(const Variant& value) { MutableBody().FValue = value; }
    bool IsClassProp() const { return FBody->FIsClassProp; }
    void SetIsClassProp(bool value) { MutableBody().FIsClassProp = value; }
    int IndexCount() const { return FBody->FIndexCount; }
    void SetIndexCount(int value) { MutableBody().FIndexCount = value; }
    const QString& PropertyClassName() const { return ClassNameText(); }
    void SetPropertyClassName(const QString& value) { SetClassNameText(value); }
    TsxClass* VirtualClass() const { return KeptClass(); }
    void SetVirtualClass(TsxClass* value) { SetKeptClass(value); }
    QString PropTypeName() const;

    // Copies everything but the record-type name, the scripter and the
    // library context; rebinds accessors bound to the source itself or to
    // the source's scripter.
    void Assign(const TsxProperty& source);
    // The class of the value as scripts see it (resolved once, then kept).
    TsxClass* UpdateObjectInfo(TsxClass*& ACurrentClass);

private:
    template <class, class> friend class TsxItemList;
    friend class TsxProperties;
    friend class TsxMember<TsxProperty, TsxProperties, TsxPropertyBody>;
    template <class T, class... Args> friend T* NewIn(TsxArena*, Args&&...);
    TsxProperty(TsxClasses* registry, TsxPropertyBody* body) : TsxMember(registry, body) {}
    // An item taking over one reference to the body.
    static TsxProperty* Make(TsxClasses* registry, TsxPropertyBody* body);
    // Shares or copies the source's body, then rebinds its accessors.
    void TakeBodyOf(const TsxProperty& source);
};

class TsxProperties : public TsxItemList<TsxProperty, TsxPropertyBody> {
public:
    explicit TsxProperties(TsxClass* AClass) : TsxItemList(AClass) {}

    TsxProperty* Add();
    TsxProperty* AddCopy(const TsxProperty& source);
    // Last to first, ignoring case; -1 when none.
    int IndexOf(const QString& AName) const { return IndexOfName(AName); }
    TsxProperty* PropertyByName(const QString& AName) const;
    TsxProperty* ClassPropertyByName(const QString& AName) const;
    void Assign(const TsxProperties& source);
    // Appends copies of the source's properties (without those read from
    // published information when `skipPublished`); a copy whose library
    // context is empty gets `library`.
    void AppendCopiesOf(const TsxProperties& source, const QString& library, bool skipPublished);

private:
    friend class TsxProperty;
    friend class TsxClass;
    TsxClasses* Registry() const;
};

} // namespace kv
