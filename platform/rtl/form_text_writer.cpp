/*
 * Builds a form-text tree from live components, the counterpart of the reader. Write makes one
 * object per component and recurses through GetChildren; WriteProperties goes through the
 * reflected properties, then the defined ones, and weaves in those the reader kept as unread.
 * WriteProperty decides whether a value needs writing and in which form. FRoot must be set before
 * Write runs, since it decides how references, handlers and inline frames are written; the two
 * public entry methods see to that.
 */
#include "platform/rtl/form_text_writer.h"

#include "platform/rtl/form_text_printer.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/integer_consts.h"
#include "platform/rtl/method_table.h"
#include "platform/rtl/names.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/reflection_published.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace kv {

// Lists the published properties, ancestors first. One redeclared in a derived class takes the
// inherited one's slot: A and B in the base, A and C in the derived class give A, B, C with the
// derived A. The list is built once per class, so reflection data added later isn't seen.
const std::vector<const TPropertyInfo*>& StreamedProperties(TClass cls) {
    static std::mutex lock;
    static auto* cache = new std::unordered_map<TClass, std::vector<const TPropertyInfo*>>;
    std::lock_guard held(lock);
    auto it = cache->find(cls);
    if (it != cache->end()) return it->second;
    std::vector<TClass> chain;
    for (TClass c = cls; c; c = c->ClassParent()) chain.push_back(c);
    std::vector<const TPropertyInfo*> list;
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        const TClassReflection* reflection = GetReflection(*c);
        if (!reflection) continue;
        for (const TPropertyInfo& p : reflection->Properties()) {
            if (!p.IsPublished()) continue;
            auto same = std::find_if(list.begin(), list.end(),
                                     [&](const TPropertyInfo* q) { return SameName(q->Name(), p.Name()); });
            if (same != list.end())
                *same = &p;
            else
                list.push_back(&p);
        }
    }
    // Entries are never erased, and the map keeps references to its elements valid when it grows,
    // so the caller may use the list after the lock is released.
    return cache->emplace(cls, std::move(list)).first->second;
}

TFormTextObject TFormTextWriter::WriteRootComponent(TComponent* root) {
    FRoot = root;
    return Write(root);
}

TFormTextObject TFormTextWriter::WriteComponent(TComponent* component, TComponent* root) {
    FRoot = root ? root : component;
    return Write(component);
}

TFormTextObject TFormTextWriter::Write(TComponent* component) {
    TFormTextObject obj;
    // The root is written as a plain object even if it has csInline set; only a nested frame is
    // marked inline.
    obj.Kind = component != FRoot && component->HasState(csInline) ? okInline : okObject;
    obj.Name = component->Name();
    obj.ClassName = component->ClassName();
    WriteProperties(component, obj.Properties);
    // Needed by the callback below: a child marked okInherited is looked up by name when read
    // back, not created a second time.
    const bool inlined = obj.Kind == okInline;
    component->GetChildren(
        [&](TComponent* child) {
            TFormTextObject written = Write(child);
            // The children of an inline frame come from its own design; the
            // text only says what they are like here.
            if (inlined) written.Kind = okInherited;
            obj.Children.push_back(std::move(written));
        },
        FRoot);
    return obj;
}

void TFormTextWriter::WriteProperties(TPersistent* instance, std::vector<TFormTextProperty>& out,
                                      const QString& prefix) {
    // The kept properties go back after the property they followed.
    TFormTextUnread* unread = prefix.isEmpty() ? instance->FormTextUnread() : nullptr;
    // One flag per kept entry, so that none is written twice. For a sub-object unread is null,
    // because its kept properties are stored with their full path on the object the path starts
    // from.
    std::vector<bool> emitted(unread ? unread->Entries.size() : 0, false);
    std::function<void(const QString&)> emitAfter = [&](const QString& name) {
        if (!unread) return;
        for (std::size_t i = 0; i < unread->Entries.size(); ++i) {
            if (emitted[i] || !SameName(unread->Entries[i].After, name)) continue;
            // Set before the recursive call, so entries that name each other, or themselves, can't
            // recurse forever.
            emitted[i] = true;
            out.push_back(unread->Entries[i].Property);
            emitAfter(unread->Entries[i].Property.Name);
        }
    };
    emitAfter(QString());
    auto writeAndFollow = [&](auto&& write) {
        const std::size_t from = out.size();
        write();
        // Fixed before anything is emitted: kept entries are appended to out, and emitAfter has
        // already dealt with what follows them. If write adds Font.Name and Font.Size, an entry
        // kept after Font.Name lands behind Font.Size.
        const std::size_t to = out.size();
        for (std::size_t i = from; i < to; ++i) {
            const QString name = out[i].Name; // out may grow while emitting
            emitAfter(name);
        }
    };
    for (const TPropertyInfo* prop : StreamedProperties(instance->ClassType()))
        writeAndFollow([&] { WriteProperty(instance, prop, prefix, out); });
    for (const auto& entry : DefinedProperties(instance->ClassType())) {
        const QString& name = entry.first;
        const TDefinedProperty* defined = entry.second;
        if (!defined->Write) continue;
        writeAndFollow([&] {
            TFormTextValue value;
            if (defined->Write(instance, value)) out.push_back({prefix + name, std::move(value), 0});
        });
    }
    // What is left followed a property that wasn't written this time, for example one now at its
    // default. It goes last rather than being lost.
    if (unread)
        for (std::size_t i = 0; i < unread->Entries.size(); ++i)
            if (!emitted[i]) out.push_back(unread->Entries[i].Property);
}

// Gives a name in the form Finish splits at the dot: a component owned by the root by its name
// alone, one owned by Frame1 as Frame1.Edit1. An empty result means it can't be named, and the
// property is left out.
QString TFormTextWriter::ReferenceName(TComponent* component) const {
    if (component == FRoot) return component->Name();
    if (component->Name().isEmpty()) return QString();
    if (!FRoot || component->Owner() == FRoot || component->Owner() == nullptr) return component->Name();
    TComponent* owner = component->Owner();
    if (owner->Name().isEmpty()) return QString();
    return owner->Name() + u'.' + component->Name();
}

void TFormTextWriter::WriteProperty(TPersistent* instance, const TPropertyInfo* prop, const QString& prefix,
                                    std::vector<TFormTextProperty>& out) {
    if (!prop->IsReadable() || !prop->IsStored(instance)) return;
    const QString name = prefix + prop->Name();
    // A predicate decides by itself; without one a value equal to the
    // default is not written.
    const bool byPredicate = prop->FStored != nullptr;
    const TTypeInfo* type = prop->PropertyType();
    switch (prop->Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: {
        if (!prop->IsWritable()) return;
        const std::int64_t v = GetOrdProp(instance, prop);
        if (!byPredicate && prop->HasDefault() && v == prop->FDefault) return;
        QString ident;
        if (TIntToIdent convert = FindIntToIdent(type); convert && convert(v, ident))
            out.push_back({name, TFormTextValue::Ident(ident), 0});
        else
            out.push_back({name, TFormTextValue::Integer(v), 0});
        return;
    }
    case TTypeKind::tkEnumeration: {
        if (!prop->IsWritable()) return;
        const std::int64_t v = GetOrdProp(instance, prop);
        if (!byPredicate && prop->HasDefault() && v == prop->FDefault) return;
        const QString ident = GetEnumName(type, static_cast<int>(v));
        // A value without a name couldn't be read back, since the reader takes only identifiers
        // for this kind.
        if (ident.isEmpty()) return;
        out.push_back({name, TFormTextValue::Ident(ident), 0});
        return;
    }
    case TTypeKind::tkSet: {
        if (!prop->IsWritable()) return;
        const auto mask = static_cast<std::uint32_t>(GetOrdProp(instance, prop));
        if (!byPredicate && prop->HasDefault() && mask == static_cast<std::uint32_t>(prop->FDefault)) return;
        QStringList elements;
        const TEnumTypeInfo* e = type && type->SetType ? type->SetType->ElementType : nullptr;
        // Mask 5 has bits 0 and 2, so it gives the names of those two elements, or the numbers 0
        // and 2 when the type has no element list; SetMaskOf takes both forms.
        for (int bit = 0; bit < 32; ++bit)
            if (mask & (std::uint32_t(1) << bit)) elements << (e ? e->NameOf(bit) : QString::number(bit));
        out.push_back({name, TFormTextValue::Set(elements), 0});
        return;
    }
    case TTypeKind::tkFloat: {
        if (!prop->IsWritable()) return;
        const double v = GetFloatProp(instance, prop);
        if (!byPredicate && v == prop->FFloatDefault) return;
        out.push_back({name, TFormTextValue::Float(v), 0});
        return;
    }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: {
        if (!prop->IsWritable()) return;
        const QString v = GetStrProp(instance, prop);
        if (!byPredicate && v.isEmpty()) return;
        out.push_back({name, TFormTextValue::String(v), 0});
        return;
    }
    case TTypeKind::tkVariant: {
        if (!prop->IsWritable()) return;
        const Variant v = prop->GetValue(instance).Deref();
        if (v.IsEmpty()) return;
        // Null and Booleans are written as identifiers, which VariantOf turns back into the same
        // kinds.
        if (v.IsNull())
            out.push_back({name, TFormTextValue::Ident(QStringLiteral("Null")), 0});
        else if (v.VType() == varBoolean)
            out.push_back(
                {name,
                 TFormTextValue::Ident(v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False")), 0});
        else if (v.IsOrdinalKind())
            out.push_back({name, TFormTextValue::Integer(v.AsInt64()), 0});
        else if (v.IsFloatKind())
            out.push_back({name, TFormTextValue::Float(v.AsDouble()), 0});
        else
            out.push_back({name, TFormTextValue::String(v.AsString()), 0});
        return;
    }
    case TTypeKind::tkClass: {
        TObject* obj = VariantToObject(prop->GetValue(instance));
        if (!obj) return;
        // Components are tested before TPersistent because a TComponent is one too; this order
        // makes it a reference by name and not a group of dotted properties. The reader raises on
        // a reference it can't set, so read-only ones are skipped.
        if (auto* component = ObjectAs<TComponent>(obj)) {
            if (!prop->IsWritable()) return;
            const QString ref = ReferenceName(component);
            if (!ref.isEmpty()) out.push_back({name, TFormTextValue::Ident(ref), 0});
            return;
        }
        if (auto* collection = ObjectAs<TCollection>(obj)) {
            if (collection->Count() == 0) return;
            std::vector<TFormTextItem> items;
            for (int i = 0; i < collection->Count(); ++i) {
                TFormTextItem item;
                // Called without a prefix: names are relative to the item, and the item's own kept
                // properties are woven in.
                WriteProperties(collection->Items(i), item.Properties);
                items.push_back(std::move(item));
            }
            out.push_back({name, TFormTextValue::CollectionOf(std::move(items)), 0});
            return;
        }
        // A sub-object adds its properties to the same list under a longer prefix, as in
        // Font.Size, and needs no setter of its own.
        if (auto* persistent = ObjectAs<TPersistent>(obj)) WriteProperties(persistent, out, name + u'.');
        return;
    }
    case TTypeKind::tkMethod: {
        const TMethod m = prop->GetMethodValue(instance);
        // The name alone is written, and the reader binds it to its root, so a handler that
        // belongs to another object is left out.
        if (!m.Code || !FRoot || m.Data != static_cast<void*>(static_cast<TObject*>(FRoot))) return;
        const QString handler = MethodName(FRoot->ClassType(), m.Code);
        if (!handler.isEmpty()) out.push_back({name, TFormTextValue::Ident(handler), 0});
        return;
    }
    default: return;
    }
}

QString WriteFormText(TComponent* root, const QString& lineBreak) {
    TFormTextWriter writer;
    return PrintFormText(writer.WriteRootComponent(root), lineBreak);
}

} // namespace kv
