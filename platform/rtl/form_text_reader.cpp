/*
 * Walks a form-text tree and applies it to live components in two passes. ReadState calls back
 * into ReadData, which sets the current object's properties and then reads its children the same
 * way; FCurrent, FOwner and FParent carry the position in the tree and are put back on leaving a
 * level. References to components are only noted in FFixups during the walk; Finish resolves them
 * once the whole tree exists, then calls Loaded. An exception during the walk leads to Abandon
 * instead. A registry per class, guarded by a lock, adds properties that classes read and write
 * themselves.
 */
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/component_label.h"

#include "platform/rtl/class_list.h"
#include "platform/rtl/form_text_parser.h"
#include "platform/rtl/integer_consts.h"
#include "platform/rtl/method_table.h"
#include "platform/rtl/names.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/reflection_published.h"
#include "platform/rtl/string_list.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace kv {

// ------------------------------------------------------------ defined properties

namespace {

struct TDefinedEntry {
    QString Name;
    TDefinedProperty Property;
};

// Replaces all lines with the items of the list. The kind of the value is checked before anything
// is touched; a bad item is met after Clear, so the lines added before it stay.
void ReadStrings(TObject* instance, const TFormTextValue& value, TFormTextReader&) {
    if (value.Kind != fvList) throw EReadError(QStringLiteral("Invalid property value"));
    auto* strings = static_cast<TStrings*>(instance);
    strings->BeginUpdate();
    try {
        strings->Clear();
        for (const TFormTextValue& item : value.Items) {
            if (item.Kind != fvString) throw EReadError(QStringLiteral("Invalid property value"));
            strings->Add(item.Text);
        }
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

// An empty list yields false, so the writer leaves the property out.
bool WriteStrings(TObject* instance, TFormTextValue& value) {
    auto* strings = static_cast<TStrings*>(instance);
    if (strings->Count() == 0) return false;
    std::vector<TFormTextValue> items;
    items.reserve(static_cast<std::size_t>(strings->Count()));
    for (int i = 0; i < strings->Count(); ++i) items.push_back(TFormTextValue::String(strings->Strings(i)));
    value = TFormTextValue::List(std::move(items));
    return true;
}

// Entries are stored under the exact class that defined them; the lookups walk the ancestors. Lock
// guards Classes.
struct TDefinedRegistry {
    std::mutex Lock;
    std::unordered_map<TClass, std::vector<TDefinedEntry>> Classes;
    TDefinedRegistry() {
        // The platform's string lists stream their lines this way.
        Classes[TStrings::StaticClass()].push_back(
            {QStringLiteral("Strings"), {&ReadStrings, &WriteStrings}});
    }
};

// Created on first use and never deleted, so it can still be used while static objects are
// destroyed at exit.
TDefinedRegistry& Defined() {
    static TDefinedRegistry* registry = new TDefinedRegistry;
    return *registry;
}

} // namespace

// Defining a name again for the same class replaces its functions instead of adding a second
// entry. A null class is ignored.
void DefineFormTextProperty(TClass cls, const QString& name, TDefinedProperty property) {
    if (!cls) return;
    TDefinedRegistry& r = Defined();
    std::lock_guard held(r.Lock);
    auto& entries = r.Classes[cls];
    for (TDefinedEntry& e : entries)
        if (SameName(e.Name, name)) {
            e.Property = property;
            return;
        }
    entries.push_back({name, property});
}

const TDefinedProperty* FindDefinedProperty(TClass cls, QStringView name) {
    TDefinedRegistry& r = Defined();
    std::lock_guard held(r.Lock);
    // Goes from the class up to its ancestors, so a definition in a derived class hides one of the
    // same name further up.
    for (TClass c = cls; c; c = c->ClassParent()) {
        auto it = r.Classes.find(c);
        if (it == r.Classes.end()) continue;
        for (const TDefinedEntry& e : it->second)
            if (SameName(e.Name, name)) return &e.Property;
    }
    return nullptr;
}

std::vector<std::pair<QString, const TDefinedProperty*>> DefinedProperties(TClass cls) {
    std::vector<TClass> chain;
    for (TClass c = cls; c; c = c->ClassParent()) chain.push_back(c);
    std::vector<std::pair<QString, const TDefinedProperty*>> result;
    TDefinedRegistry& r = Defined();
    std::lock_guard held(r.Lock);
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        auto it = r.Classes.find(*c);
        if (it == r.Classes.end()) continue;
        for (const TDefinedEntry& e : it->second) result.emplace_back(e.Name, &e.Property);
    }
    return result;
}

// ------------------------------------------------------------ TComponent

void TComponent::ReadState(TFormTextReader& reader) {
    reader.ReadData(this);
}

// ------------------------------------------------------------ reader

namespace {

[[noreturn]] void InvalidValue() {
    throw EReadError(QStringLiteral("Invalid property value"));
}

// Numbers are tried first, then identifiers registered for the property's type. Without a
// converter, or when it doesn't know the name, the value is invalid.
std::int64_t OrdinalOf(const TPropertyInfo* prop, const TFormTextValue& value) {
    std::int64_t n = 0;
    if (value.ToInt64(n)) return n;
    if (value.Kind == fvIdent) {
        if (TIdentToInt convert = FindIdentToInt(prop->PropertyType()))
            if (convert(value.Text, n)) return n;
    }
    InvalidValue();
}

// Builds a mask with one bit per element ordinal: elements with ordinals 0 and 2 give 1 | 4 = 5.
// Ordinals outside 0 to 31 don't fit the mask and are rejected.
std::uint32_t SetMaskOf(const TPropertyInfo* prop, const TFormTextValue& value) {
    if (value.Kind != fvSet) InvalidValue();
    const TTypeInfo* type = prop->PropertyType();
    const TEnumTypeInfo* elements = type && type->SetType ? type->SetType->ElementType : nullptr;
    std::uint32_t mask = 0;
    for (const QString& name : value.Elements) {
        std::int64_t ordinal = -1;
        if (elements) ordinal = elements->OrdinalOf(name);
        // A name the type doesn't know may still be a plain number, which is the form the writer
        // uses when the type has no element list.
        if (ordinal < 0 && !FormTextToInt64(name, ordinal)) InvalidValue();
        if (ordinal < 0 || ordinal > 31) InvalidValue();
        mask |= std::uint32_t(1) << ordinal;
    }
    return mask;
}

// The text carries no variant type, so it follows from the value: 5 becomes an int, while
// 3000000000 exceeds INT32_MAX and becomes a 64-bit integer. Of the identifiers only the four
// below are accepted; sets, lists, collections and binary data are not.
Variant VariantOf(const TFormTextValue& value) {
    std::int64_t n = 0;
    double d = 0;
    switch (value.Kind) {
    case fvInteger:
        if (!value.ToInt64(n)) InvalidValue();
        if (n >= INT32_MIN && n <= INT32_MAX) return Variant(static_cast<int>(n));
        return Variant::FromInt64(n);
    case fvFloat:
        if (!value.ToDouble(d)) InvalidValue();
        return Variant(d);
    case fvString: return Variant(value.Text);
    case fvIdent:
        if (value.IsIdent(u"True")) return Variant(true);
        if (value.IsIdent(u"False")) return Variant(false);
        if (value.IsIdent(u"Null")) return Variant::Null();
        if (value.IsIdent(u"Unassigned")) return Variant();
        InvalidValue();
    default: InvalidValue();
    }
}

} // namespace

// Makes root the scope for ownership, references and handler lookup, and drops what an earlier
// read left. root enters FLoaded first, so its Loaded is called before those of its children.
void TFormTextReader::Begin(TComponent* root) {
    FRoot = root;
    FOwner = root;
    FParent = nullptr;
    FLoaded.clear();
    FFixups.clear();
    root->IncludeState(csLoading | csReading);
    FLoaded.push_back(root);
}

// The order matters: references are set first, then csReading is cleared on all components, and
// only then is the first Loaded called, so it already finds the references in place and the other
// components out of csReading.
void TFormTextReader::Finish() {
    std::vector<TFixup> fixups;
    fixups.swap(FFixups);
    for (const TFixup& f : fixups) {
        // A setter or an event may have freed the object since the reference was noted.
        if (!IsLiveObject(f.Instance)) continue;
        // "Name" is a component of the root (or the root), "A.B" the
        // component B of A.
        TComponent* target = nullptr;
        TComponent* scope = FRoot;
        const QStringList parts = f.Name.split(u'.');
        for (int i = 0; i < parts.size() && scope; ++i) {
            // For "Form1.Edit1", part 0 matches the root's own name and gives the root, and part 1
            // is then looked up in it. Only the first part can mean the root; a part that isn't
            // found ends the loop with target null.
            target = i == 0 && SameName(FRoot->Name(), parts[i]) ? FRoot : scope->FindComponent(parts[i]);
            scope = target;
        }
        // A name that matches nothing leaves the reference empty, as the
        // platform leaves an unresolved reference.
        if (!target) continue;
        try {
            f.Property->SetValue(f.Instance, ObjectToVariant(target));
        } catch (const Exception& e) {
            // FLoaded is still filled at this point, so if the error isn't handled, the caller's
            // Abandon can clear the states.
            HandleError(f.Component, f.Property->Name(), e.Message());
        }
    }
    std::vector<TComponent*> loaded;
    loaded.swap(FLoaded);
    for (TComponent* c : loaded)
        if (IsLiveObject(c)) c->ExcludeState(csReading);
    for (TComponent* c : loaded)
        if (IsLiveObject(c)) c->Loaded();
}

// Clears both states without calling Loaded, because the components were read only in part.
void TFormTextReader::Abandon() {
    for (TComponent* c : FLoaded)
        if (IsLiveObject(c)) c->ExcludeState(csReading | csLoading);
    FLoaded.clear();
    FFixups.clear();
}

void TFormTextReader::ReadRootComponent(const TFormTextObject& object, TComponent* root) {
    if (!root) throw EReadError(QStringLiteral("No component to read into"));
    Begin(root);
    const TFormTextObject* saved = FCurrent;
    FCurrent = &object;
    try {
        // A running program names the root after the text, made unique
        // beside its siblings (a second Form1 becomes Form1_1); a design
        // keeps its own name.
        if (!object.Name.isEmpty() && !root->HasState(csDesigning) && !SameName(root->Name(), object.Name)) {
            QString name = object.Name;
            TComponent* owner = root->Owner();
            // Tries Form1, Form1_1, Form1_2 and so on until the name is free or belongs to root
            // itself. Without an owner there are no siblings, and the first name is taken.
            for (int n = 1; owner && owner->FindComponent(name) && owner->FindComponent(name) != root; ++n)
                name = object.Name + u'_' + QString::number(n);
            root->SetName(name);
        }
        root->ReadState(*this);
        FCurrent = saved;
        Finish();
    } catch (...) {
        FCurrent = saved;
        Abandon();
        throw;
    }
}

void TFormTextReader::ReadRootComponent(const QString& text, TComponent* root) {
    // Parsing is finished before root is touched, so text that fails to parse leaves it as it was.
    const TFormTextObject object = ParseFormText(text);
    ReadRootComponent(object, root);
}

// The new component becomes FRoot, so references and handler names in the text are resolved
// against it, not against owner. If reading fails it is freed again, after Abandon has emptied the
// lists that point to it.
TComponent* TFormTextReader::ReadComponent(const TFormTextObject& object, TComponent* owner,
                                           TComponent* parent) {
    TComponent* c = CreateComponent(FindComponentClass(object.ClassName), owner);
    const TFormTextObject* saved = FCurrent;
    try {
        if (!object.Name.isEmpty()) c->SetName(object.Name);
        Begin(c);
        c->SetParentComponent(parent);
        FCurrent = &object;
        c->ReadState(*this);
        FCurrent = saved;
        Finish();
    } catch (...) {
        FCurrent = saved;
        Abandon();
        TObject::Free(c);
        throw;
    }
    return c;
}

void TFormTextReader::ReadData(TComponent* instance) {
    const TFormTextObject* node = FCurrent;
    if (!node || !instance) return;
    QString after;
    // after is the path of the property just before this one, empty for the first. The writer uses
    // it to put an unread property back in its place.
    for (const TFormTextProperty& p : node->Properties) {
        ReadProperty(instance, p, instance, after);
        after = p.Name;
    }
    TComponent* savedOwner = FOwner;
    TComponent* savedParent = FParent;
    FParent = instance->GetChildParent();
    TComponent* childOwner = instance->GetChildOwner();
    // A component can name the owner of its children; if it names none, they belong to the root.
    FOwner = childOwner ? childOwner : FRoot;
    try {
        for (const TFormTextObject& child : node->Children) ReadChild(child);
    } catch (...) {
        FOwner = savedOwner;
        FParent = savedParent;
        throw;
    }
    // Siblings of instance are read after it and need the owner and parent of their own level.
    FOwner = savedOwner;
    FParent = savedParent;
}

// The event is given the registered class, if there is one, and may replace it. The checks come
// afterwards, so its choice must also be a component class that can be created.
TClass TFormTextReader::FindComponentClass(const QString& className) {
    TClass cls = GetClass(className);
    if (OnFindComponentClass) OnFindComponentClass(this, className, cls);
    if (!cls || !cls->InheritsFrom(TComponent::StaticClass()) || !cls->FCreateComponent)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
    return cls;
}

TComponent* TFormTextReader::CreateChild(const TFormTextObject& node, TComponent* owner) {
    TComponent* c = CreateComponent(FindComponentClass(node.ClassName), owner);
    try {
        if (!node.Name.isEmpty()) c->SetName(node.Name);
    } catch (...) {
        TObject::Free(c);
        throw;
    }
    return c;
}

// An okInherited node describes a component that already exists in FOwner: it is found by name,
// keeps its parent and isn't freed on failure. Other nodes create a new component.
void TFormTextReader::ReadChild(const TFormTextObject& node) {
    TComponent* c = nullptr;
    const bool existing = node.Kind == okInherited;
    if (existing) {
        c = FOwner ? FOwner->FindComponent(node.Name) : nullptr;
        if (!c) throw EReadError(QStringLiteral("Ancestor for '%1' not found").arg(node.Name));
    } else {
        c = CreateChild(node, FOwner);
    }
    c->IncludeState(csLoading | csReading);
    if (node.Kind == okInline) c->IncludeState(csInline);
    FLoaded.push_back(c);
    const TFormTextObject* saved = FCurrent;
    try {
        // The parent is set before the properties are read, so their setters already find it.
        if (!existing) c->SetParentComponent(FParent);
        FCurrent = &node;
        c->ReadState(*this);
        FCurrent = saved;
    } catch (...) {
        FCurrent = saved;
        if (!existing) {
            // Taken off the list before it is freed, so Abandon meets no dangling pointer. An
            // existing component stays listed, and Abandon resets its states.
            FLoaded.erase(std::remove(FLoaded.begin(), FLoaded.end(), c), FLoaded.end());
            TObject::Free(c);
        }
        throw;
    }
}

// Returns only if OnError marked the error as handled; reading then goes on with the next
// property.
void TFormTextReader::HandleError(TComponent* component, const QString& propName, const QString& reason) {
    const QString label = ComponentLabel(component);
    const QString message = QStringLiteral("Error reading %1.%2: %3").arg(label, propName, reason);
    bool handled = false;
    if (OnError) {
        // The destructor clears the names, so they are empty again even if OnError itself throws.
        struct TNaming {
            TFormTextReader& R;
            ~TNaming() {
                R.FErrorComponent.clear();
                R.FErrorProperty.clear();
            }
        } naming{*this};
        FErrorComponent = label;
        FErrorProperty = propName;
        OnError(this, message, handled);
    }
    if (!handled) throw EReadError(message);
}

void TFormTextReader::ReadProperty(TPersistent* instance, const TFormTextProperty& prop,
                                   TComponent* component, const QString& after) {
    try {
        // The full dotted path is kept on instance, not on the sub-object it leads into;
        // WriteProperties looks for it there.
        if (!SetPath(instance, prop, component))
            instance->MutableFormTextUnread().Entries.push_back({after, prop});
    } catch (const Exception& e) {
        HandleError(component, prop.Name, e.Message());
    } catch (const std::exception& e) {
        HandleError(component, prop.Name, QString::fromUtf8(e.what()));
    }
}

// Follows the path segment by segment: for "Font.Style", Font is read as an object and Style is
// then set on it. A value that doesn't fit raises instead of returning false, so it isn't kept as
// unread.
bool TFormTextReader::SetPath(TObject* instance, const TFormTextProperty& prop, TComponent* component) {
    QStringView rest(prop.Name);
    TObject* target = instance;
    for (;;) {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0) break;
        const QStringView segment = rest.left(dot);
        rest = rest.mid(dot + 1);
        const TPropertyInfo* p = GetPropInfo(target->ClassType(), segment);
        if (!p || p->Kind() != TTypeKind::tkClass || !p->IsReadable()) return false;
        TObject* sub = VariantToObject(p->GetValue(target));
        // A path goes into sub-objects, not into other components.
        if (!sub || (sub->Is<TComponent>() && sub != instance)) return false;
        target = sub;
    }
    // Checked before the published properties, so a defined one wins if both have the name.
    if (const TDefinedProperty* defined = FindDefinedProperty(target->ClassType(), rest)) {
        if (!defined->Read) return false;
        defined->Read(target, prop.Value, *this);
        return true;
    }
    const TPropertyInfo* p = GetPropInfo(target->ClassType(), rest);
    if (!p) return false;
    SetValue(target, p, prop.Value, component);
    return true;
}

void TFormTextReader::SetValue(TObject* instance, const TPropertyInfo* prop, const TFormTextValue& value,
                               TComponent* component) {
    const TTypeKind kind = prop->Kind();
    if (kind == TTypeKind::tkClass) {
        // A collection is filled in place, so the property needs a getter but no setter.
        if (value.Kind == fvCollection) {
            auto* collection = ObjectAs<TCollection>(
                prop->IsReadable() ? VariantToObject(prop->GetValue(instance)) : nullptr);
            if (!collection) InvalidValue();
            ReadCollection(collection, value, component);
            return;
        }
        if (value.Kind != fvIdent) InvalidValue();
        if (!prop->IsWritable()) throw EReadError(QStringLiteral("Property is read-only"));
        if (value.IsIdent(u"nil")) {
            prop->SetValue(instance, ObjectToVariant(nullptr));
            return;
        }
        // The named component may not have been created yet, so only its name is kept until
        // Finish. component is kept for the error label, as instance may be a sub-object or a
        // collection item.
        FFixups.push_back({instance, prop, value.Text, component});
        return;
    }
    if (!prop->IsWritable()) throw EReadError(QStringLiteral("Property is read-only"));
    switch (kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: prop->SetValue(instance, Variant::FromInt64(OrdinalOf(prop, value))); return;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        // Takes the character itself or its number: 'A' and 65 stand for the same value.
        if (value.Kind == fvString && value.Text.size() == 1) {
            prop->SetValue(instance, Variant(value.Text));
            return;
        }
        SetOrdProp(instance, prop, OrdinalOf(prop, value));
        return;
    case TTypeKind::tkEnumeration: {
        if (value.Kind != fvIdent) InvalidValue();
        const int ordinal = GetEnumValue(prop->PropertyType(), value.Text);
        if (ordinal < 0) InvalidValue();
        if (prop->PropertyType()->IsBoolean())
            prop->SetValue(instance, Variant(ordinal != 0));
        else
            prop->SetValue(instance, Variant(ordinal));
        return;
    }
    case TTypeKind::tkSet:
        // The mask travels as a signed int with the same bits; ordinal 31 makes it negative.
        prop->SetValue(instance, Variant(static_cast<int>(SetMaskOf(prop, value))));
        return;
    case TTypeKind::tkFloat: {
        double d = 0;
        if (!value.ToDouble(d)) InvalidValue();
        prop->SetValue(instance, Variant(d));
        return;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        if (value.Kind != fvString) InvalidValue();
        prop->SetValue(instance, Variant(value.Text));
        return;
    case TTypeKind::tkVariant: prop->SetValue(instance, VariantOf(value)); return;
    case TTypeKind::tkMethod:
        if (value.Kind != fvIdent) InvalidValue();
        prop->SetMethodValue(instance, value.IsIdent(u"nil") ? TMethod{} : FindMethod(value.Text));
        return;
    default: InvalidValue();
    }
}

// The text replaces the items already there. after starts empty for each item, because unread
// properties are kept on the item itself.
void TFormTextReader::ReadCollection(TCollection* collection, const TFormTextValue& value,
                                     TComponent* component) {
    collection->BeginUpdate();
    try {
        collection->Clear();
        for (const TFormTextItem& item : value.Collection) {
            TCollectionItem* made = collection->Add();
            QString after;
            for (const TFormTextProperty& p : item.Properties) {
                ReadProperty(made, p, component, after);
                after = p.Name;
            }
        }
    } catch (...) {
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

TMethod TFormTextReader::FindMethod(const QString& name) {
    if (FRoot) {
        // The data pointer must be the TObject address of FRoot, because WriteProperty compares
        // with the same cast to recognise the root's handlers.
        if (TMethodCode code = MethodAddress(FRoot->ClassType(), name))
            return TMethod{code, static_cast<void*>(static_cast<TObject*>(FRoot))};
    }
    TMethod method;
    // Starts as an error, so without OnFindMethod, or with one that doesn't clear it, the property
    // fails.
    bool error = true;
    if (OnFindMethod) OnFindMethod(this, name, method, error);
    if (error) InvalidValue();
    return method;
}

void ReadFormText(TComponent* root, const QString& text) {
    TFormTextReader reader;
    reader.ReadRootComponent(text, root);
}

} // namespace kv
