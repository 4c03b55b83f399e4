/*
 * Keeps the classes scripts can use: entries with their properties and methods, held in a registry
 * that adds them on demand. Members registered one by one go through AddProp, SetProp, AddProc or
 * SetProc, which also hand them to descendants already linked. Whole native classes come in
 * through DefinePublishedClass, which has LinkAncestor register the parent first and then copy its
 * members down. Descendants hold copies, so a later addition above reaches them only by being
 * passed on. Entries also point at their registry, ancestor and descendants, so destroying one
 * includes unlinking it.
 */
#include "engine/class_registry.h"

#include "engine/class_registry_accessors.h"
#include "engine/class_registry_objects.h"
#include "engine/engine_errors.h"
#include "engine/internal_object.h"
#include "platform/rtl/reflection_values.h"

#include <algorithm>
#include <atomic>

namespace kv {

// ------------------------------------------------------------ hooks

TsxClass* TsxRegistryHost::LoadClass(TsxClasses& classes, TClass cls, const QString& className) {
    return classes.DefinePublishedClass(cls, className);
}

namespace {
TsxLibraryClass& LibraryClass() {
    static TsxLibraryClass library;
    return library;
}
} // namespace

void SetScripterLibraryClass(const TsxLibraryClass& library) {
    LibraryClass() = library;
}
const TsxLibraryClass& ScripterLibraryClass() {
    return LibraryClass();
}

// An entry made without a registry, such as GenericClass, has no collection; this lookup and the
// two below answer null for null, so they can be chained.
TsxClasses* RegistryOf(const TsxClass* cls) {
    return cls ? cls->Collection() : nullptr;
}
TsxArena* ArenaOf(TsxClasses* registry) {
    return registry ? registry->Arena() : nullptr;
}
TsxCustomScripter* ScripterOf(TsxClasses* registry) {
    return registry ? registry->Scripter() : nullptr;
}
void NoteRegistryChange(TsxClasses* registry) {
    registry->NoteChange();
}

// A single entry outside any registry; being static, it must not be deleted.
TsxClass* GenericClass() {
    static TsxClass generic;
    return &generic;
}

// ------------------------------------------------------------ class entries

TsxClass::TsxClass() : FProperties(this), FMethods(this) {}

TsxClass::TsxClass(TsxClasses* collection) : FCollection(collection), FProperties(this), FMethods(this) {}

// Takes the entry out of its neighbours first, so that none keeps a pointer to it. Descendants
// lose the link but keep the members copied from here. The registry is told last; its own
// destructor clears FCollection beforehand to skip that step.
TsxClass::~TsxClass() {
    for (TsxClass* d : FDescendants)
        if (d->FAncestor == this) d->FAncestor = nullptr;
    if (FAncestor) {
        auto& list = FAncestor->FDescendants;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Points into FProperties, so it goes before the properties do.
    FDefaultProperty = nullptr;
    FMethods.Clear();
    FProperties.Clear();
    FImplicitClassRef.reset();
    if (FCollection) FCollection->Detach(this);
}

// A spelling that SameName holds equal is stored, but the hash stays and the registry is not told.
void TsxClass::SetName(const QString& value) {
    const bool renamed = !SameName(FName, value);
    const bool wasUnnamed = FName.isEmpty();
    FName = value;
    if (!renamed) return;
    FNameHash = kv::NameHash(value);
    if (FCollection) FCollection->NameChanged(this, wasUnnamed);
}

void TsxClass::SetClassRef(TClass value) {
    FClassRef = value;
    if (FCollection) FCollection->NoteChange();
    // Worked out once here, so that IsInternalClass need not walk the native ancestry at each
    // call; a null class gives false.
    FIsInternal = value && value->InheritsFrom(TsxInternalObject::StaticClass());
}

bool TsxClass::IsInternalClass() const {
    return FIsInternal;
}

// Worked out at each call, since the library class may be set after the entry is registered; false
// while either class is missing.
bool TsxClass::IsLibraryClass() const {
    const TClass library = ScripterLibraryClass().Class;
    return FClassRef && library && FClassRef->InheritsFrom(library);
}

QString TsxClass::LibraryNameUnderRegistration() const {
    return FCollection ? FCollection->LibraryNameUnderRegistration() : QString();
}

// ------------------------------------------------------------ properties

void TsxClass::StoreProp(TsxProperty* p, const QString& AName, TsxTypeKind ADataType,
                         const TGenericProc& AGetter, const TGenericProc& ASetter, TClass APropertyClass,
                         bool AIsClassProp, int AIndexCount) {
    // Filled only while empty, so a property that SetProp redefines keeps the library that first
    // registered it.
    if (p->LibContext().isEmpty()) p->SetLibContext(LibraryNameUnderRegistration());
    p->SetName(AName);
    p->SetDataType(ADataType);
    p->SetGetter(AGetter);
    p->SetSetter(ASetter);
    p->SetPropertyClass(APropertyClass);
    p->SetIsClassProp(AIsClassProp);
    p->SetIndexCount(AIndexCount);
}

TsxProperty* TsxClass::AddProp(const QString& AName, TsxTypeKind ADataType, const TGenericProc& AGetter,
                               const TGenericProc& ASetter, TClass APropertyClass, bool AIsClassProp,
                               int AIndexCount) {
    TsxProperty* p = FProperties.Add();
    StoreProp(p, AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    // Each step down decides anew: a descendant that has the name keeps its own property, and the
    // walk does not go below it.
    if (PassesMembersDown())
        for (TsxClass* d : FDescendants)
            if (TakesMembersFromAbove(d) && d->FProperties.IndexOf(AName) < 0)
                d->AddProp(AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    return p;
}

TsxProperty* TsxClass::SetProp(const QString& AName, TsxTypeKind ADataType, const TGenericProc& AGetter,
                               const TGenericProc& ASetter, TClass APropertyClass, bool AIsClassProp,
                               int AIndexCount) {
    // Redefining the property found, rather than replacing it, keeps its address and its place in
    // the list. Descendants that have the name already keep their settings.
    const int i = FProperties.IndexOf(AName);
    TsxProperty* p = i >= 0 ? FProperties.Items(i) : FProperties.Add();
    StoreProp(p, AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    if (PassesMembersDown())
        for (TsxClass* d : FDescendants)
            if (TakesMembersFromAbove(d) && d->FProperties.IndexOf(AName) < 0)
                d->SetProp(AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
    return p;
}

TsxProperty* TsxClass::DefineProp(const QString& AName, TsxTypeKind ADataType, const TMachineProc& AGetter,
                                  const TMachineProc& ASetter, TClass APropertyClass, bool AIsClassProp,
                                  int AIndexCount) {
    // A variant with neither accessors nor class is not registered and gives null. SetProp itself
    // has no such check; AddConstant relies on that, as it makes such a property first and
    // installs its getter afterwards.
    if (ADataType == tkVariant && !IsProcAssigned(AGetter) && !IsProcAssigned(ASetter) && !APropertyClass)
        return nullptr;
    return SetProp(AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
}

TsxProperty* TsxClass::DefineNewProp(const QString& AName, TsxTypeKind ADataType, const TMachineProc& AGetter,
                                     const TMachineProc& ASetter, TClass APropertyClass, bool AIsClassProp,
                                     int AIndexCount) {
    if (ADataType == tkVariant && !IsProcAssigned(AGetter) && !IsProcAssigned(ASetter) && !APropertyClass)
        return nullptr;
    return AddProp(AName, ADataType, AGetter, ASetter, APropertyClass, AIsClassProp, AIndexCount);
}

// This and the other typed Add forms end in SetProp with an index count of 0, so a name used again
// is redefined.
TsxProperty* TsxClass::AddIntegerProp(const QString& AName, const TGenericProc& AGetter,
                                      const TGenericProc& ASetter, bool AIsClassProp) {
    return SetProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::AddStringProp(const QString& AName, const TGenericProc& AGetter,
                                     const TGenericProc& ASetter, bool AIsClassProp) {
    return SetProp(AName, tkLString, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
// Booleans register as integers.
TsxProperty* TsxClass::AddBooleanProp(const QString& AName, const TGenericProc& AGetter,
                                      const TGenericProc& ASetter, bool AIsClassProp) {
    return SetProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::AddFloatProp(const QString& AName, const TGenericProc& AGetter,
                                    const TGenericProc& ASetter, bool AIsClassProp) {
    return SetProp(AName, tkFloat, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::AddVariantProp(const QString& AName, const TGenericProc& AGetter,
                                      const TGenericProc& ASetter, bool AIsClassProp) {
    return SetProp(AName, tkVariant, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::AddObjectProp(const QString& AName, const TGenericProc& AGetter,
                                     const TGenericProc& ASetter, TClass APropertyClass, bool AIsClassProp) {
    return SetProp(AName, tkClass, AGetter, ASetter, APropertyClass, AIsClassProp, 0);
}
// The typed Define forms go through DefineProp; of these only DefineVariantProp can meet its null
// result, as the others do not pass tkVariant.
TsxProperty* TsxClass::DefineIntegerProp(const QString& AName, const TMachineProc& AGetter,
                                         const TMachineProc& ASetter, bool AIsClassProp) {
    return DefineProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::DefineStringProp(const QString& AName, const TMachineProc& AGetter,
                                        const TMachineProc& ASetter, bool AIsClassProp) {
    return DefineProp(AName, tkLString, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::DefineBooleanProp(const QString& AName, const TMachineProc& AGetter,
                                         const TMachineProc& ASetter, bool AIsClassProp) {
    return DefineProp(AName, tkInteger, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::DefineFloatProp(const QString& AName, const TMachineProc& AGetter,
                                       const TMachineProc& ASetter, bool AIsClassProp) {
    return DefineProp(AName, tkFloat, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::DefineVariantProp(const QString& AName, const TMachineProc& AGetter,
                                         const TMachineProc& ASetter, bool AIsClassProp) {
    return DefineProp(AName, tkVariant, AGetter, ASetter, nullptr, AIsClassProp, 0);
}
TsxProperty* TsxClass::DefineObjectProp(const QString& AName, const TMachineProc& AGetter,
                                        const TMachineProc& ASetter, TClass APropertyClass,
                                        bool AIsClassProp) {
    return DefineProp(AName, tkClass, AGetter, ASetter, APropertyClass, AIsClassProp, 0);
}

// Runs after SetProp has made the property here and in the descendants. Each property found by
// name gets the accessors with itself as their data and its own copy of the value, so a descendant
// does not depend on the ancestor's property.
void TsxClass::InstallValueAccessors(const QString& AName, TMachineProcCode AGetter, TMachineProcCode ASetter,
                                     const Variant& AValue) {
    if (TsxProperty* p = PropertyByName(AName)) {
        p->SetGetter({AGetter, AGetter ? p : nullptr});
        p->SetSetter({ASetter, ASetter ? p : nullptr});
        p->SetValue(AValue);
    }
    for (TsxClass* d : FDescendants) d->InstallValueAccessors(AName, AGetter, ASetter, AValue);
}

// Goes in two steps because the getter needs the finished property as its data. A null object
// leaves the property class null, and no setter is installed.
TsxProperty* TsxClass::AddNorvikObjectProp(const QString& AName, TObject* AObject) {
    TsxProperty* p = SetProp(AName, tkClass, {}, {}, AObject ? AObject->ClassType() : nullptr, false, 0);
    InstallValueAccessors(AName, &TsxInstalledAccessors::GetValue, nullptr, ObjectToVariant(AObject));
    return p;
}

TsxProperty* TsxClass::AddConstant(const QString& AName, const Variant& AValue) {
    TsxProperty* p = SetProp(AName, tkVariant, {}, {}, nullptr, false, 0);
    InstallValueAccessors(AName, &TsxInstalledAccessors::GetValue, nullptr, AValue);
    return p;
}

// Example: an enumeration with MinValue 0 and the names Red and Green gives the constants Red = 0
// and Green = 1. Missing or other type information raises an error before any constant is added.
void TsxClass::AddEnumeration(const TTypeInfo* ATypeInfo) {
    if (!ATypeInfo || ATypeInfo->Kind != TTypeKind::tkEnumeration || !ATypeInfo->EnumType)
        RaiseInternalError(QStringLiteral("Invalid type information on call to AddEnumeration"));
    const TEnumTypeInfo* e = ATypeInfo->EnumType;
    if (e->IsBoolean()) return;
    for (int ordinal = e->MinValue; ordinal <= e->MaxValue(); ++ordinal) {
        const QString name = e->NameOf(ordinal);
        // Matters for types IsBoolean does not report: a member with one of these names is left
        // out, and the rest keep their ordinals.
        if (SameName(name, u"False") || SameName(name, u"True")) continue;
        AddConstant(name, Variant(ordinal));
    }
}

// The property holds the variable's address as an integer, not its value, so the variable must
// stay where it is for as long as the property or a descendant's copy can be used. T picks the
// accessors; the data type stays variant for every T.
template <class T> TsxProperty* TsxClass::RegisterVariable(const QString& AName, T& AVar) {
    try {
        TsxProperty* p = SetProp(AName, tkVariant, {}, {}, nullptr, false, 0);
        InstallValueAccessors(
            AName, &TsxInstalledAccessors::GetVariable<T>, &TsxInstalledAccessors::SetVariable<T>,
            Variant::FromInt64(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(&AVar))));
        return p;
    } catch (...) {
        // Whatever failed, the caller sees this one definition error; the cause is not passed on.
        RaiseDefinitionError(QStringLiteral("Variable is unassigned or not a variant"));
    }
}

// RegisterVariable is a template defined in this file, so each type that can be bound needs its
// own overload here.
TsxProperty* TsxClass::AddVariable(const QString& AName, Variant& AVar) {
    return RegisterVariable(AName, AVar);
}
TsxProperty* TsxClass::AddVariable(const QString& AName, double& AVar) {
    return RegisterVariable(AName, AVar);
}
TsxProperty* TsxClass::AddVariable(const QString& AName, float& AVar) {
    return RegisterVariable(AName, AVar);
}
TsxProperty* TsxClass::AddVariable(const QString& AName, QString& AVar) {
    return RegisterVariable(AName, AVar);
}
TsxProperty* TsxClass::AddVariable(const QString& AName, ShortString& AVar) {
    return RegisterVariable(AName, AVar);
}
TsxProperty* TsxClass::AddVariable(const QString& AName, WideString& AVar) {
    return RegisterVariable(AName, AVar);
}
TsxProperty* TsxClass::AddVariable(const QString& AName, std::int32_t& AVar) {
    return RegisterVariable(AName, AVar);
}
TsxProperty* TsxClass::AddVariable(const QString& AName, bool& AVar) {
    return RegisterVariable(AName, AVar);
}

void TsxClass::RemoveProperty(const QString& AName) {
    delete PropertyByName(AName);
}

// ------------------------------------------------------------ methods

void TsxClass::StoreProc(TsxMethod* m, const QString& AName, void* ACode, int AArgCount,
                         TsxTypeKind AResultDataType, const TGenericProc& AProc, TClass AResultClass,
                         bool AIsClassMethod, int ADefArgCount) {
    if (m->LibContext().isEmpty()) m->SetLibContext(LibraryNameUnderRegistration());
    m->SetName(AName);
    m->SetCode(ACode);
    m->SetArgCount(AArgCount);
    m->SetDefArgCount(ADefArgCount);
    m->SetResultDataType(AResultDataType);
    m->SetProc(AProc);
    m->SetResultClass(AResultClass);
    m->SetIsClassMethod(AIsClassMethod);
}

// Does not look for the name in this entry: two calls with "Show" leave two methods here, while
// two calls of SetProc leave one with the second call's settings. AddProp and SetProp differ in
// the same way.
TsxMethod* TsxClass::AddProc(const QString& AName, void* ACode, int AArgCount, TsxTypeKind AResultDataType,
                             const TGenericProc& AProc, TClass AResultClass, bool AIsClassMethod,
                             int ADefArgCount) {
    TsxMethod* m = FMethods.Add();
    StoreProc(m, AName, ACode, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod, ADefArgCount);
    if (PassesMembersDown())
        for (TsxClass* d : FDescendants)
            if (TakesMembersFromAbove(d) && d->FMethods.IndexOf(AName) < 0)
                d->AddProc(AName, ACode, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod,
                           ADefArgCount);
    return m;
}

TsxMethod* TsxClass::SetProc(const QString& AName, void* ACode, int AArgCount, TsxTypeKind AResultDataType,
                             const TGenericProc& AProc, TClass AResultClass, bool AIsClassMethod,
                             int ADefArgCount, const QString& AParameterHints) {
    const int i = FMethods.IndexOf(AName);
    TsxMethod* m = i >= 0 ? FMethods.Items(i) : FMethods.Add();
    StoreProc(m, AName, ACode, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod, ADefArgCount);
    m->UpdateParameterHints(AParameterHints);
    if (PassesMembersDown())
        for (TsxClass* d : FDescendants)
            if (TakesMembersFromAbove(d) && d->FMethods.IndexOf(AName) < 0)
                d->SetProc(AName, ACode, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod,
                           ADefArgCount, AParameterHints);
    return m;
}

// Passes a null code address and leaves the method to AProc. As with AddProc, a name used again
// gives a further method.
TsxMethod* TsxClass::AddMethod(const QString& AName, int AArgCount, TsxTypeKind AResultDataType,
                               TClass AResultClass, const TMachineProc& AProc, bool AIsClassMethod,
                               int ADefArgCount) {
    return AddProc(AName, nullptr, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod,
                   ADefArgCount);
}

TsxMethod* TsxClass::DefineNewMethod(const QString& AName, int AArgCount, TsxTypeKind AResultDataType,
                                     TClass AResultClass, const TMachineProc& AProc, bool AIsClassMethod,
                                     int ADefArgCount) {
    return AddProc(AName, nullptr, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod,
                   ADefArgCount);
}

// The redefining counterpart of DefineNewMethod: it ends in SetProc, which also takes the
// parameter hints.
TsxMethod* TsxClass::DefineMethod(const QString& AName, int AArgCount, TsxTypeKind AResultDataType,
                                  TClass AResultClass, const TMachineProc& AProc, bool AIsClassMethod,
                                  int ADefArgCount, const QString& AParameterHints) {
    return SetProc(AName, nullptr, AArgCount, AResultDataType, AProc, AResultClass, AIsClassMethod,
                   ADefArgCount, AParameterHints);
}

// ------------------------------------------------------------ lookups and links

TsxClass* TsxClass::CastFromString(const QString& AClassName) const {
    // Starts with the entry itself, then climbs: from a TButton entry linked to TControl,
    // "TControl" gives the ancestor, and a class off this line gives null.
    for (const TsxClass* c = this; c; c = c->FAncestor)
        if (SameName(c->FName, AClassName)) return const_cast<TsxClass*>(c);
    return nullptr;
}

bool TsxClass::IsDefaultInstance() const {
    const TsxObjects* instances =
        FCollection && FCollection->Host() ? FCollection->Host()->DefaultInstances() : nullptr;
    if (!instances) return false;
    for (const TsxObject* o : *instances)
        if (o->sxClass() == this) return true;
    return false;
}

void TsxClass::SetImplicitElement(int elementIndex, bool isMethod, const QString& elementName,
                                  const TsxClass* owner) {
    // This entry is the class reached, owner the class holding the element, with an empty name and
    // index -1 when there is none. The indices are those of this moment, which is why the names
    // are stored beside them for CheckLoaded. An earlier reference is replaced.
    FImplicitClassRef =
        std::make_unique<TsxClassRef>(FIndex, elementIndex, isMethod, elementName, FName,
                                      owner ? owner->FName : QString(), owner ? owner->FIndex : -1);
}

void TsxClass::SetImplicitElement(TsxMethod* Value) {
    SetImplicitElement(Value->Index(), true, Value->Name(), Value->sxClass());
}

void TsxClass::SetImplicitElement(TsxProperty* Value) {
    SetImplicitElement(Value->Index(), false, Value->Name(), Value->sxClass());
}

void TsxClass::LinkAncestor(const QString& AAncestorName) {
    LinkAncestor(AAncestorName, false);
}

void TsxClass::LinkAncestor(const QString& AAncestorName, bool ARereadsPublished) {
    // The parent is registered first, so that the lookup by name can find it; this recurses up to
    // the root class.
    if (FClassRef && FClassRef->ClassParent() && FCollection)
        FCollection->DefinePublishedClass(FClassRef->ClassParent(), QString());
    FAncestor = FCollection ? FCollection->ClassByName(AAncestorName) : nullptr;
    // A class named as its own ancestor has none (copying its own members
    // into itself would never end well).
    if (FAncestor == this) FAncestor = nullptr;
    if (!FAncestor) return;
    auto& siblings = FAncestor->FDescendants;
    // Already linked: a second round would copy the members again.
    if (std::find(siblings.begin(), siblings.end(), this) != siblings.end()) return;
    siblings.push_back(this);
    // An internal class is linked but takes no copies.
    if (IsInternalClass()) return;

    const QString library = LibraryNameUnderRegistration();
    FMethods.AppendCopiesOf(FAncestor->FMethods, library);
    FProperties.AppendCopiesOf(FAncestor->FProperties, library, ARereadsPublished);
    // Comes after the copying, so that the name is looked up among this entry's own properties;
    // the ancestor's is not shared.
    if (TsxProperty* inherited = FAncestor->FDefaultProperty)
        SetDefaultProperty(PropertyByName(inherited->Name()));
}

// Each descendant's default is its own property of the same name. One that has a default keeps it,
// also when value is null, and the walk stops there.
void TsxClass::SetDefaultProperty(TsxProperty* value) {
    FDefaultProperty = value;
    if (!PassesMembersDown()) return;
    for (TsxClass* d : FDescendants)
        if (!d->FDefaultProperty && TakesMembersFromAbove(d))
            d->SetDefaultProperty(value ? d->PropertyByName(value->Name()) : nullptr);
}

// ------------------------------------------------------------ the registry

TsxClasses::TsxClasses(TsxCustomScripter* AScripter, TsxRegistryHost* AHost)
    : TsxItemList(false), FScripter(AScripter), FHost(AHost) {
    FRegistry = this;
}

TsxClasses::~TsxClasses() {
    // Entries go together: nothing to unlink between them.
    for (TsxClass* c : *this) {
        // Done for all entries before the first is freed: without these links ~TsxClass neither
        // calls Detach on the list being cleared nor touches an entry already gone.
        c->FCollection = nullptr;
        c->FDescendants.clear();
        c->FAncestor = nullptr;
    }
    Clear();
    // The list's own destructor finds it empty: nothing left to note.
    FRegistry = nullptr;
}

void TsxClasses::TakeNewStamp() const {
    // Registries of scripters prepared on other threads draw from the same
    // counter.
    static std::atomic<std::uint64_t> stamps{0};
    // Relaxed order is enough, since only the numbers must differ. fetch_add gives the old value,
    // so the first stamp is 1 and the next 2, whichever registry asks.
    FStamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
    FChanged = false;
}

TsxClass* TsxClasses::Add() {
    auto* c = new TsxClass(this);
    Append(c);
    return c;
}

TsxClass* TsxClasses::ClassByName(const QString& AName) const {
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : Materialised(i);
}

// True means the class had to be loaded now, false that it was there. An entry without a native
// class counts as not loaded. ACurrentClass is set either way and can be null after a load.
bool TsxClasses::TestCheckLoaded(TClass AClass, TsxClass*& ACurrentClass, const QString& AClassName) {
    const QString name = AClassName.isEmpty() && AClass ? AClass->ClassName() : AClassName;
    TsxClass* entry = ClassByName(name);
    if (!entry || !entry->ClassRef()) {
        ACurrentClass = LoadClass(AClass, AClassName);
        return true;
    }
    ACurrentClass = entry;
    return false;
}

int TsxClasses::ImplicitClassCount() const {
    return static_cast<int>(std::count_if(begin(), end(), [](const TsxClass* c) { return c->IsImplicit(); }));
}

TsxClass* TsxClasses::LoadClass(TClass AClass, const QString& AClassName) {
    // A host decides how classes are loaded; the default hook comes back to DefinePublishedClass
    // with the same arguments.
    return FHost ? FHost->LoadClass(*this, AClass, AClassName) : DefinePublishedClass(AClass, AClassName);
}

QString TsxClasses::LibraryNameUnderRegistration() const {
    return FHost ? FHost->LibraryNameUnderRegistration() : QString();
}

void TsxClasses::ApplyLibContext(TsxClass* entry) const {
    // At level 1, for the class asked for itself, the current library replaces even a context
    // already set. A class reached further in, such as an ancestor, keeps the one it has.
    if (entry->FLibContext.isEmpty() || FRegLevel == 1) entry->FLibContext = LibraryNameUnderRegistration();
}

// Registers the class and, through LinkAncestor, its ancestors: TButton under TControl adds
// TButton, then TControl, and copies TControl's members once that entry is complete. Calling it
// again for a known class gives the same entry back. A null class gives null.
TsxClass* TsxClasses::DefinePublishedClass(TClass AClass, const QString& AClassName) {
    if (!AClass) return nullptr;
    TRegLevelGuard level(*this);
    const QString ownName = AClass->ClassName();
    const QString name = AClassName.isEmpty() ? ownName : AClassName;
    TsxClass* entry = ClassByName(name);
    if (!entry) entry = Add();
    ApplyLibContext(entry);
    if (entry->ClassRef()) return entry;
    entry->SetName(name);
    // Set before linking: LinkAncestor reads the parent from it, and a nested call for this name
    // stops at the check above.
    entry->SetClassRef(AClass);
    // A class under another name becomes a descendant of the same class under its own name:
    // "MyEdit" for TEdit is linked to the TEdit entry and takes its members from there.
    if (!SameName(name, ownName)) {
        DefinePublishedClass(AClass, QString());
        entry->SetAncestorName(ownName);
        entry->LinkAncestor(ownName, FHost != nullptr);
    } else if (TClass parent = AClass->ClassParent()) {
        entry->SetAncestorName(parent->ClassName());
        if (!entry->AncestorName().isEmpty()) entry->LinkAncestor(entry->AncestorName(), FHost != nullptr);
    }
    // The host registers the published properties of the class and of its
    // ancestors, so linking left out the ancestor's copies of them.
    if (FHost) FHost->AddPublishedProperties(*entry);
    return entry;
}

} // namespace kv
