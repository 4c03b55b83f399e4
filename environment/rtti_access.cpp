/*
 * Finds methods, properties and fields through reflection, and calls, reads, writes or lists them.
 * ForEachClass walks from a class up through its parents; a lookup by name stops at the first
 * match, while a listing collects from the whole chain. For a name that is not found, the Has
 * functions answer false and the functions that use the member raise. Listings gather pairs of
 * name and declaration, which BuildListing formats, rids of duplicates and returns as a new list.
 */
#include "environment/rtti_access.h"

#include "platform/base/localization.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"

#include <QRegularExpression>
#include <functional>

namespace kv {

namespace {

[[noreturn]] void NotFound(const char* bilingual, const QString& name) {
    // The name is added after the text is localized, so LocalizeText never sees it.
    throw Exception(LocalizeText(QString::fromUtf8(bilingual)) + u'[' + name + u']');
}

const char* const kMethodNotFound = "Method Not Found | Metot Bulunamad\u0131 ";
const char* const kPropertyNotFound = "Property Not Found | Property Bulunamad\u0131 ";

// Each class of the chain, the class itself first.
template <class F> void ForEachClass(TClass cls, F visit) {
    // A class without reflection is skipped rather than ending the walk, so its parents are still
    // visited. The visitor returns false to stop.
    for (; cls; cls = cls->ClassParent())
        if (const TClassReflection* r = GetReflection(cls))
            if (!visit(*r)) return;
}

// Letter case is ignored and the object's own class comes first, so a method there hides one of
// the same name in a parent. Arguments play no part: among methods of one name in a class, the
// first listed is found. A null object gives null.
const TMethodInfo* FindMethod(TObject* object, const QString& name) {
    const TMethodInfo* found = nullptr;
    if (!object) return nullptr;
    ForEachClass(object->ClassType(), [&](const TClassReflection& r) {
        for (const TMethodInfo& m : r.Methods())
            if (m.Name().compare(name, Qt::CaseInsensitive) == 0) {
                found = &m;
                return false;
            }
        return true;
    });
    return found;
}

// Follows the same order and case rules as FindMethod, over properties.
const TPropertyInfo* FindProperty(TObject* object, const QString& name) {
    const TPropertyInfo* found = nullptr;
    if (!object) return nullptr;
    ForEachClass(object->ClassType(), [&](const TClassReflection& r) {
        for (const TPropertyInfo& p : r.Properties())
            if (p.Name().compare(name, Qt::CaseInsensitive) == 0) {
                found = &p;
                return false;
            }
        return true;
    });
    return found;
}

QString TypeName(const TTypeInfo* type) {
    return type ? TypeInfoName(type) : QString();
}

QString MethodDeclaration(const TMethodInfo& m) {
    // The constructor test comes first, so a constructor that also has a return type is not shown
    // as a function.
    QString text = QLatin1String(m.IsConstructor() ? "constructor " : m.ReturnType() ? "function " : "procedure ");
    text += m.Name();
    if (m.ParameterCount() > 0) {
        QStringList params;
        for (const TParamInfo& p : m.Parameters()) {
            // A parameter gets at most one keyword: "out" goes before "var", and "var" before
            // "const". One without a type is shown by its name alone, as in "procedure Read(var
            // Buffer; Count: Integer)".
            QString one = QLatin1String(p.IsOut() ? "out " : p.IsVar() ? "var " : p.IsConst() ? "const " : "");
            one += p.Name;
            if (p.Type) one += QStringLiteral(": ") + TypeName(p.Type);
            params << one;
        }
        text += u'(' + params.join(QStringLiteral("; ")) + u')';
    }
    if (m.ReturnType() && !m.IsConstructor()) text += QStringLiteral(": ") + TypeName(m.ReturnType());
    return text;
}

struct TMember {
    QString Name;
    QString Declaration;
};

// Nothing here frees the list it returns, so the caller has to take it over.
TStringList* BuildListing(const std::vector<TMember>& members, bool json) {
    static const QRegularExpression fmx(QStringLiteral("fmx"), QRegularExpression::CaseInsensitiveOption);
    auto* list = new TStringList();
    QStringList seen;
    for (const TMember& m : members) {
        QString item;
        if (json) {
            item = QStringLiteral("{\"R\":");
            AppendJSONString(item, m.Name, jfText);
            item += QStringLiteral(",\"D\":");
            AppendJSONString(item, m.Declaration, jfText);
            item += u'}';
        } else {
            item = m.Name + u'|' + m.Declaration;
        }
        // The replacement covers name and declaration in any letter case, so "TFmxObject" reads
        // "TNXObject". It comes before the duplicate test, so items that become equal through it
        // are listed once.
        item.replace(fmx, QStringLiteral("NX"));
        // Items are compared whole: a method redeclared with the same declaration appears once,
        // while one with other parameters is kept as well.
        if (seen.contains(item, Qt::CaseInsensitive)) continue;
        seen << item;
        // In JSON each item after the first begins with a comma, so the lines together form the
        // inside of an array; the brackets are not added here.
        list->Add(list->Count() > 0 && json ? u',' + item : item);
    }
    // JSON items keep the order of the class chain. Sorting them could move the one item without a
    // comma away from the front.
    if (!json) {
        list->SetCaseSensitive(false);
        list->Sort();
    }
    return list;
}

// The visitor always returns true, so the walk reaches the last parent. A null class gives an
// empty list.
template <class Collect> TStringList* Listing(TClass cls, bool json, Collect collect) {
    std::vector<TMember> members;
    ForEachClass(cls, [&](const TClassReflection& r) {
        collect(r, members);
        return true;
    });
    return BuildListing(members, json);
}

} // namespace

QString TkvValue::ToString() const {
    return SourceValue.IsEmpty() ? QString() : SourceValue.ToString();
}

QString TkvValue::AsString() const {
    if (SourceValue.IsEmpty()) return QString();
    // Stricter than ToString: a value that is not of a string kind raises here instead of being
    // converted. An empty value gives "" in both.
    if (!SourceValue.FValue.IsStringKind()) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return SourceValue.AsString();
}

bool HasMethod(TObject* AObject, const QString& AName) {
    return FindMethod(AObject, AName) != nullptr;
}

TRttiValue InvokeMethod(TObject* AObject, const QString& AName, std::span<Variant> AArgs) {
    const TMethodInfo* m = FindMethod(AObject, AName);
    if (!m) NotFound(kMethodNotFound, AName);
    // The count must match exactly, as no default values are filled in: two arguments for a method
    // with three parameters raise before the call.
    if (static_cast<int>(AArgs.size()) != m->ParameterCount())
        throw EInvalidOperation(QStringLiteral("Parameter count mismatch"));
    // The result is paired with the declared return type, which is null for a procedure.
    return {m->ReturnType(), m->Invoke(AObject, AArgs)};
}

bool HasProperty(TObject* AObject, const QString& AName) {
    return FindProperty(AObject, AName) != nullptr;
}

TRttiValue GetPropertyValue(TObject* AObject, const QString& AName) {
    const TPropertyInfo* p = FindProperty(AObject, AName);
    if (!p) NotFound(kPropertyNotFound, AName);
    return {p->PropertyType(), p->GetValue(AObject)};
}

void SetPropertyValue(TObject* AObject, const QString& AName, const TRttiValue& AValue) {
    const TPropertyInfo* p = FindProperty(AObject, AName);
    if (!p) NotFound(kPropertyNotFound, AName);
    // Only the bare value is passed on; the type that AValue carries is not compared with the
    // property's type here.
    p->SetValue(AObject, AValue.Value);
}

TStringList* ListMethods(TClass AClass, bool AJSON) {
    return Listing(AClass, AJSON, [](const TClassReflection& r, std::vector<TMember>& out) {
        for (const TMethodInfo& m : r.Methods()) out.push_back({m.Name(), MethodDeclaration(m)});
    });
}

TStringList* ListProperties(TClass AClass, bool AJSON) {
    return Listing(AClass, AJSON, [](const TClassReflection& r, std::vector<TMember>& out) {
        for (const TPropertyInfo& p : r.Properties())
            out.push_back({p.Name(), QStringLiteral("property ") + p.Name() + QStringLiteral(": ") +
                                         TypeName(p.PropertyType())});
    });
}

TStringList* ListFields(TClass AClass, bool AJSON) {
    // Fields have no keyword in front, so a declaration reads "Count: Integer", where a property's
    // reads "property Count: Integer".
    return Listing(AClass, AJSON, [](const TClassReflection& r, std::vector<TMember>& out) {
        for (const TFieldInfo& f : r.Fields())
            out.push_back({f.Name(), f.Name() + QStringLiteral(": ") + TypeName(f.FieldType())});
    });
}

// SourceValue is not registered, so this table offers the value only through the conversions.
KV_REFLECT(TkvValue) {
    c.Constructor<>("Create");
    c.Method("ToString", &TkvValue::ToString);
    c.Method("ToInteger", &TkvValue::ToInteger);
    c.Method("AsString", &TkvValue::AsString);
    c.Method("AsBoolean", &TkvValue::AsBoolean);
    c.Method("AsInteger", &TkvValue::AsInteger);
    c.Method("AsInt64", &TkvValue::AsInt64);
    c.Method("AsObject", &TkvValue::AsObject);
}

} // namespace kv
