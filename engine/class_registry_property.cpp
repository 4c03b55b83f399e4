#include "engine/class_registry_property.h"

#include "engine/class_registry.h"

namespace kv {

TsxProperty::~TsxProperty() {
    if (TsxClass* owner = sxClass(); owner && owner->DefaultProperty() == this) owner->SetDefaultProperty(nullptr);
    if (FCollection) FCollection->Detach(this);
}

TsxClass* TsxProperty::sxClass() const { return FCollection ? FCollection->sxClass() : nullptr; }

void TsxProperty::SetName(const QString& value) {
    const QString old = FName;
    FName = value;
    if (FCollection) FCollection->NameChanged(this, old);
}

QString TsxProperty::PropTypeName() const {
    if (FPropType) return FPropType->Name;
    if (!FPropertyClassName.isEmpty()) return FPropertyClassName;
    if (FPropInfo && FPropInfo->PropertyType()) return FPropInfo->PropertyType()->Name;
    return QString();
}

void TsxProperty::Assign(const TsxProperty& source) {
    auto rebind = [&](TGenericProc proc) {
        if (proc.Data == &source)
            proc.Data = this;
        else if (source.FScripter && proc.Data == static_cast<void*>(source.FScripter))
            proc.Data = FScripter;
        return proc;
    };
    SetName(source.FName);
    FDataType = source.FDataType;
    FGetter = rebind(source.FGetter);
    FSetter = rebind(source.FSetter);
    FPropertyClass = source.FPropertyClass;
    FVirtualClass = source.FVirtualClass;
    FPropInfo = source.FPropInfo;
    FPropType = source.FPropType;
    FValue = source.FValue;
    FIsClassProp = source.FIsClassProp;
    FIndexCount = source.FIndexCount;
}

TsxClass* TsxProperty::UpdateObjectInfo(TsxClass*& ACurrentClass) {
    TsxClass* result = nullptr;
    if (FDataType == tkClass) {
        TsxClass* owner = sxClass();
        TsxClasses* classes = owner ? owner->Collection() : nullptr;
        if (FVirtualClass) {
            result = FVirtualClass;
        } else if (!FPropertyClass || !classes || (classes->Host() && classes->Host()->DeferObjectResolution())) {
            result = GenericClass();
        } else if (classes->TestCheckLoaded(FPropertyClass, result, FPropertyClassName)) {
            result->SetImplicitElement(this);
        }
    } else if (FDataType == tkVariant) {
        result = GenericClass();
    }
    FVirtualClass = result;
    ACurrentClass = result;
    return result;
}

namespace {
TsxCustomScripter* ScripterOf(const TsxClass* cls) {
    return cls && cls->Collection() ? cls->Collection()->Scripter() : nullptr;
}
} // namespace

TsxProperty* TsxProperties::Add() {
    auto* p = new TsxProperty(ScripterOf(FClass));
    p->FCollection = this;
    Append(p);
    return p;
}

TsxProperty* TsxProperties::AddCopy(const TsxProperty& source) {
    auto* p = new TsxProperty(ScripterOf(FClass));
    p->Assign(source);
    p->FCollection = this;
    Append(p);
    return p;
}

TsxProperty* TsxProperties::PropertyByName(const QString& AName) const {
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : FItems[static_cast<std::size_t>(i)];
}

TsxProperty* TsxProperties::ClassPropertyByName(const QString& AName) const {
    for (int i = Count() - 1; i >= 0; --i) {
        TsxProperty* p = FItems[static_cast<std::size_t>(i)];
        if (p->IsClassProp() && SameName(p->Name(), AName)) return p;
    }
    return nullptr;
}

void TsxProperties::Assign(const TsxProperties& source) {
    if (&source == this) return;
    Clear();
    Reserve(source.Count());
    for (const TsxProperty* p : source) AddCopy(*p);
}

} // namespace kv
