/*
 * Manages the property entries of registry classes, whose data sits in bodies that several entries
 * can share. Copying goes through TakeBodyOf, which takes the source's body and redirects
 * accessors that were bound to the source, while AppendCopiesOf decides for each entry whether
 * plain sharing is enough. UpdateObjectInfo keeps the class it resolves in the entry itself,
 * outside the shared body.
 */
#include "engine/class_registry_property.h"

#include "engine/class_registry.h"

namespace kv {

TsxProperty::~TsxProperty() {
    // The owner's default is cleared before the entry detaches, so the class is not left pointing
    // at a destroyed property.
    if (TsxClass* owner = sxClass(); owner && owner->DefaultProperty() == this)
        owner->SetDefaultProperty(nullptr);
    if (FCollection) FCollection->Detach(this);
}

void TsxProperty::operator delete(TsxProperty* property, std::destroying_delete_t) {
    // A destroying delete is called before the destructor has run, so the arena can still be read
    // from the entry here.
    TsxArena* arena = property->Arena();
    DeleteIn(arena, property);
}

QString TsxProperty::PropTypeName() const {
    if (PropType()) return PropType()->Name;
    if (!PropertyClassName().isEmpty()) return PropertyClassName();
    if (PropInfo() && PropInfo()->PropertyType()) return PropInfo()->PropertyType()->Name;
    return QString();
}

void TsxProperty::TakeBodyOf(const TsxProperty& source) {
    // Accessors bound to the source entry are bound to this one; those bound
    // to the source's scripter to this one's.
    const bool sameRegistry = source.FRegistry == FRegistry;
    auto rebind = [&](TGenericProc proc) {
        if (proc.Data == &source)
            proc.Data = this;
        else if (!sameRegistry && source.Scripter() && proc.Data == static_cast<void*>(source.Scripter()))
            proc.Data = Scripter();
        return proc;
    };
    const TGenericProc getter = rebind(source.Getter());
    const TGenericProc setter = rebind(source.Setter());
    TakeBody(source);
    // MutableBody is called only when rebinding changed an accessor, so a copy whose accessors
    // stay the same does not give up a shared body.
    if (!(FBody->FGetter == getter)) MutableBody().FGetter = getter;
    if (!(FBody->FSetter == setter)) MutableBody().FSetter = setter;
    FKeptClass = source.FKeptClass;
}

void TsxProperty::Assign(const TsxProperty& source) {
    if (&source == this) return;
    // Both flags are taken first because TakeBodyOf replaces the body that holds the old name.
    const bool renamed = !SameName(Name(), source.Name());
    const bool wasUnnamed = Name().isEmpty();
    TakeBodyOf(source);
    if (renamed && FCollection) FCollection->NameChanged(this, wasUnnamed);
}

// A tkClass property returns its kept class if there is one. Without a property class or registry,
// or while the host defers resolution, it gets the generic class; otherwise the registry is asked
// to load the class. Variants get the generic class, and other types yield null, which also clears
// the kept class.
TsxClass* TsxProperty::UpdateObjectInfo(TsxClass*& ACurrentClass) {
    TsxClass* result = nullptr;
    if (DataType() == tkClass) {
        TsxClass* owner = sxClass();
        TsxClasses* classes = owner ? owner->Collection() : nullptr;
        if (FKeptClass) {
            result = FKeptClass;
        } else if (!PropertyClass() || !classes ||
                   (classes->Host() && classes->Host()->DeferObjectResolution())) {
            result = GenericClass();
        } else if (classes->TestCheckLoaded(PropertyClass(), result, PropertyClassName())) {
            result->SetImplicitElement(this);
        }
    } else if (DataType() == tkVariant) {
        result = GenericClass();
    }
    FKeptClass = result;
    ACurrentClass = result;
    return result;
}

TsxProperty* TsxProperty::Make(TsxClasses* registry, TsxPropertyBody* body) {
    return NewIn<TsxProperty>(ArenaOf(registry), registry, body);
}

TsxClasses* TsxProperties::Registry() const {
    return FRegistry;
}

TsxProperty* TsxProperties::Add() {
    TsxClasses* registry = Registry();
    TsxArena* arena = ArenaOf(registry);
    auto* p = NewIn<TsxProperty>(arena, registry, NewIn<TsxPropertyBody>(arena));
    p->FCollection = this;
    Append(p);
    return p;
}

TsxProperty* TsxProperties::AddCopy(const TsxProperty& source) {
    TsxClasses* registry = Registry();
    TsxArena* arena = ArenaOf(registry);
    auto* p = NewIn<TsxProperty>(arena, registry, TsxProperty::BodyFor(source, arena));
    // The body is complete before the entry joins the list, so Append sees the final name and no
    // rename has to be reported.
    p->TakeBodyOf(source);
    p->FCollection = this;
    Append(p);
    return p;
}

void TsxProperties::AppendCopiesOf(const TsxProperties& source, const QString& library, bool skipPublished) {
    const bool wasEmpty = Count() == 0;
    bool oneForOne = true;
    // A non-empty library rules out plain sharing, because the copies may need their own library
    // context.
    const bool sameArena =
        TsxProperty::CanShareBodies(ArenaOf(source.Registry()), ArenaOf(Registry())) && library.isEmpty();
    Reserve(source.Count() + kOwnMembersGuess);
    for (int i = 0; i < source.Count(); ++i) {
        if (skipPublished && source.BodyAt(i).FPropInfo) {
            oneForOne = false;
            continue;
        }
        const TsxProperty* made = source.MadeAt(i);
        // An accessor whose Data is its own entry must point to the copy afterwards. TakeBodyOf
        // does that through AddCopy, so such an entry is excluded from plain sharing.
        const bool bound = made && (made->Getter().Data == made || made->Setter().Data == made);
        AppendCopyOf(source, i, sameArena && !bound, [&](const TsxProperty& p) {
            TsxProperty* copy = AddCopy(p);
            if (copy->LibContext().isEmpty()) copy->SetLibContext(library);
        });
    }
    // The source's names fit only when positions match. If entry 1 of 4 was skipped, source entry
    // 2 sits at position 1 here, and the names are not taken over.
    if (wasEmpty && oneForOne) TakeNamesFrom(source);
}

TsxProperty* TsxProperties::PropertyByName(const QString& AName) const {
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : Materialised(i);
}

TsxProperty* TsxProperties::ClassPropertyByName(const QString& AName) const {
    // Flag and name are tested on the body, and Materialised is called for the match alone. A
    // later ordinary property of the same name does not hide a class property.
    for (int i = Count() - 1; i >= 0; --i)
        if (BodyAt(i).FIsClassProp && SameName(NameAt(i), AName)) return Materialised(i);
    return nullptr;
}

void TsxProperties::Assign(const TsxProperties& source) {
    // Without this test Clear would empty the source before it is copied.
    if (&source == this) return;
    Clear();
    AppendCopiesOf(source, QString(), false);
}

} // namespace kv
