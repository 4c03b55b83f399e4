#pragma once
// Properties of registry classes: host properties, constants, variables and
// object-valued members.

#include "engine/class_registry_collection.h"
#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/variant.h"

#include <QString>

namespace kv {

class TsxProperty {
public:
    explicit TsxProperty(TsxCustomScripter* scripter) : FScripter(scripter) {}
    TsxProperty(const TsxProperty&) = delete;
    TsxProperty& operator=(const TsxProperty&) = delete;
    // Leaves its collection; a class whose default property this was has
    // none afterwards.
    ~TsxProperty();

    TsxProperties* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    QString DisplayName() const { return FName; }
    TsxCustomScripter* Scripter() const { return FScripter; }
    // The class the property belongs to.
    TsxClass* sxClass() const;

    const QString& Name() const { return FName; }
    void SetName(const QString& value);
    TsxTypeKind DataType() const { return FDataType; }
    void SetDataType(TsxTypeKind value) { FDataType = value; }
    const TGenericProc& Getter() const { return FGetter; }
    void SetGetter(const TGenericProc& value) { FGetter = value; }
    const TGenericProc& Setter() const { return FSetter; }
    void SetSetter(const TGenericProc& value) { FSetter = value; }
    bool Writeable() const { return FSetter.Assigned(); }
    TClass PropertyClass() const { return FPropertyClass; }
    void SetPropertyClass(TClass value) { FPropertyClass = value; }
    const QString& PropertyClassName() const { return FPropertyClassName; }
    void SetPropertyClassName(const QString& value) { FPropertyClassName = value; }
    TsxClass* VirtualClass() const { return FVirtualClass; }
    void SetVirtualClass(TsxClass* value) { FVirtualClass = value; }
    const TPropertyInfo* PropInfo() const { return FPropInfo; }
    void SetPropInfo(const TPropertyInfo* value) { FPropInfo = value; }
    const TTypeInfo* PropType() const { return FPropType; }
    void SetPropType(const TTypeInfo* value) { FPropType = value; }
    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& value) { FValue = value; }
    bool IsClassProp() const { return FIsClassProp; }
    void SetIsClassProp(bool value) { FIsClassProp = value; }
    int IndexCount() const { return FIndexCount; }
    void SetIndexCount(int value) { FIndexCount = value; }
    const QString& LibContext() const { return FLibContext; }
    void SetLibContext(const QString& value) { FLibContext = value; }
    QString PropTypeName() const;

    // Copies everything but the record-type name, the scripter and the
    // library context; rebinds accessors bound to the source itself or to
    // the source's scripter.
    void Assign(const TsxProperty& source);
    // The class of the value as scripts see it (resolved once, then kept).
    TsxClass* UpdateObjectInfo(TsxClass*& ACurrentClass);

private:
    friend class TsxItemList<TsxProperty>;
    friend class TsxProperties;

    TsxProperties* FCollection = nullptr;
    int FIndex = 0;
    TsxCustomScripter* FScripter;
    QString FName;
    TsxTypeKind FDataType = tkNone;
    TGenericProc FGetter;
    TGenericProc FSetter;
    TClass FPropertyClass = nullptr;
    QString FPropertyClassName;
    TsxClass* FVirtualClass = nullptr;
    const TPropertyInfo* FPropInfo = nullptr;
    const TTypeInfo* FPropType = nullptr;
    Variant FValue;
    bool FIsClassProp = false;
    int FIndexCount = 0;
    QString FLibContext;
};

class TsxProperties : public TsxItemList<TsxProperty> {
public:
    explicit TsxProperties(TsxClass* AClass) : TsxItemList(true), FClass(AClass) {}

    TsxClass* sxClass() const { return FClass; }
    TsxProperty* Add();
    TsxProperty* AddCopy(const TsxProperty& source);
    // Last to first, ignoring case; -1 when none.
    int IndexOf(const QString& AName) const { return IndexOfName(AName); }
    TsxProperty* PropertyByName(const QString& AName) const;
    TsxProperty* ClassPropertyByName(const QString& AName) const;
    void Assign(const TsxProperties& source);
    void Reserve(int extra) { TsxItemList::Reserve(extra); }

private:
    friend class TsxProperty;
    TsxClass* FClass;
};

} // namespace kv
