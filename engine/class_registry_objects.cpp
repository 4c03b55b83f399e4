/*
 * Binds named host objects to classes of one registry and finds the object that supplies a given
 * member. Add checks for an existing name before loading a class and appending an entry, and the
 * searches later read that class from the entry. Entries report renames to their list and detach
 * from it on destruction.
 */
#include "engine/class_registry_objects.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"

namespace kv {

TsxObject::~TsxObject() {
    if (FCollection) FCollection->Detach(this);
}

// A value that SameName treats as equal still replaces the text, but the list is not notified.
void TsxObject::SetName(const QString& value) {
    const bool renamed = !SameName(FName, value);
    const bool wasUnnamed = FName.isEmpty();
    FName = value;
    if (renamed && FCollection) FCollection->NameChanged(this, wasUnnamed);
}

void TsxObject::SetsxClass(TsxClass* value) {
    if (!value) {
        FatClass = nullptr;
        return;
    }
    // The class is looked up again by name, so a pointer from another registry is not stored.
    // Without a list there is no registry to search, and a non-null class raises.
    TsxClasses* classes = FCollection ? FCollection->Classes() : nullptr;
    TsxClass* own = classes ? classes->ClassByName(value->Name()) : nullptr;
    if (!own)
        RaiseDefinitionError(QStringLiteral("Undefined default instance class '%1'").arg(value->Name()));
    FatClass = own;
}

void TsxObject::Assign(const TsxObject& source) {
    SetName(source.FName);
    FInstance = source.FInstance;
    SetsxClass(source.FatClass);
}

TsxObject* TsxObjects::Add(TObject* AInstance, const QString& AName, const QString& AClassName) {
    if (!AInstance) RaiseDefinitionError(QStringLiteral("Invalid Morvelan default instance"));
    QString name = AName;
    if (name.isEmpty()) {
        const TsxLibraryClass& library = ScripterLibraryClass();
        name = library.Class && library.LibraryName && AInstance->InheritsFrom(library.Class)
                   ? library.LibraryName(AInstance)
                   : AInstance->ClassName();
    }
    // A name already in the list ends the call before LoadClass, and the entry found keeps its
    // instance even if AInstance is a different object.
    if (const int i = IndexOf(name); i >= 0) return Items(i);
    TsxClass* cls = FClasses ? FClasses->LoadClass(AInstance->ClassType(), AClassName) : nullptr;
    auto* o = new TsxObject;
    o->FInstance = AInstance;
    o->FatClass = cls;
    o->FName = name;
    o->FCollection = this;
    Append(o);
    return o;
}

// With matches at positions 0 and 2 the result is 2. Entries without a class are skipped, and
// AMethod is null when the result is -1.
int TsxObjects::FindInstanceByMethodName(const QString& AMethodName, TsxMethod*& AMethod) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (TsxClass* c = Materialised(i)->sxClass())
            if (TsxMethod* m = c->MethodByName(AMethodName)) {
                AMethod = m;
                return i;
            }
    AMethod = nullptr;
    return -1;
}

int TsxObjects::FindInstanceByPropertyName(const QString& APropertyName, TsxProperty*& AProperty) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (TsxClass* c = Materialised(i)->sxClass())
            if (TsxProperty* p = c->PropertyByName(APropertyName)) {
                AProperty = p;
                return i;
            }
    AProperty = nullptr;
    return -1;
}

TsxObject* TsxObjects::FindInstanceByClassName(const QString& AClassName) const {
    for (int i = Count() - 1; i >= 0; --i) {
        TsxObject* o = Materialised(i);
        if (o->sxClass() && SameName(o->sxClass()->Name(), AClassName)) return o;
    }
    return nullptr;
}

} // namespace kv
