/*
 * Turns rows of text into runtime classes whose members can be looked up but not used.
 * Registration gives each new row a class record and a reflection, indexed by lower-cased name and
 * by class. The reflection's describe callback later finds the row again by class and parses its
 * member text. Every getter, setter and invoker installed that way ends in the same exception. The
 * tables are static and keep pointers to the rows, so the row storage must outlive any use of the
 * reflections.
 */
#include "environment/class_descriptors.h"

#include "environment/script_class_catalogue.h"
#include "platform/rtl/method.h"
#include "platform/rtl/reflection_builder.h"

#include <QHash>
#include <deque>

namespace kv {

namespace detail {
void MarkDescribedOnly(TClass cls, const QString& name);
}

namespace {

struct TDescribedClass {
    TClassInfo FInfo;
    TClassReflection FReflection;
    const TClassDescriptor* FRow;
    TDescribedClass(const TClassDescriptor& row, TClass parent, TClassReflection::TDescribe describe)
        : FInfo(row.FName, parent, nullptr, nullptr), FReflection(&FInfo, describe), FRow(&row) {}
};

struct TDescribedClasses {
    // A deque, because emplace_back leaves existing elements where they are; both hashes, the
    // registered reflections and child classes hold addresses into them.
    std::deque<TDescribedClass> FClasses;
    QHash<QString, TDescribedClass*> FByName;
    QHash<TClass, const TDescribedClass*> FByClass;
};

TDescribedClasses& Described() {
    static TDescribedClasses described;
    return described;
}

const TTypeInfo* NotifyEventType() {
    // Static, so the returned type pointer stays valid and is the same on every call.
    static const detail::TEventTypeHolder<Event<void(TObject * Sender)>> holder("TNotifyEvent", {"Sender"});
    return &holder.FType;
}

const TTypeInfo* TypeOfCode(QChar code) {
    switch (code.unicode()) {
    case 's': return TypeOf<QString>();
    case 'i': return TypeOf<int>();
    case 'f': return TypeOf<double>();
    case 'b': return TypeOf<bool>();
    case 'o': return TypeOf<TObject*>();
    case 'e': return NotifyEventType();
    default: return TypeOf<Variant>();
    }
}

// Being noreturn lets the value-returning stubs below end without a return statement. The message
// names the class whose row declares the member, which for an inherited member is the ancestor.
[[noreturn]] void Unavailable(TClass cls) {
    throw EScriptClassUnavailable(
        QStringLiteral("%1 is not available in this build").arg(cls ? cls->ClassName() : QString()));
}

Variant UnavailableCall(const TMethodInfo& m, void*, TClass, std::span<Variant>) {
    Unavailable(m.FOwnerClass);
}
Variant UnavailableGet(const TPropertyInfo& p, TObject*) {
    Unavailable(p.FOwnerClass);
}
void UnavailableSet(const TPropertyInfo& p, TObject*, const Variant&) {
    Unavailable(p.FOwnerClass);
}
TMethod UnavailableGetEvent(const TPropertyInfo& p, TObject*) {
    Unavailable(p.FOwnerClass);
}
void UnavailableSetEvent(const TPropertyInfo& p, TObject*, const TMethod&) {
    Unavailable(p.FOwnerClass);
}

// Parses one blank-free spec. "Caption:s" becomes a text property, "Find(A,B)=b" a method with two
// parameters and a Boolean result.
void AddMember(TMemberLists& members, TClass owner, QStringView spec) {
    const qsizetype open = spec.indexOf(u'(');
    if (open < 0) {
        TPropertyInfo p;
        const qsizetype colon = spec.indexOf(u':');
        // Without a colon the index is -1 and left() returns the whole spec; the type then falls
        // back to Variant.
        p.FName = spec.left(colon).toString();
        p.FVisibility = mvPublished;
        p.FOwnerClass = owner;
        p.FType = TypeOfCode(colon >= 0 && colon + 1 < spec.size() ? spec[colon + 1] : QChar());
        if (p.IsEvent()) {
            p.FGetMethod = &UnavailableGetEvent;
            p.FSetMethod = &UnavailableSetEvent;
        } else {
            p.FGet = &UnavailableGet;
            p.FSet = &UnavailableSet;
        }
        members.Properties.push_back(std::move(p));
        return;
    }
    TMethodInfo m;
    m.FName = spec.left(open).toString();
    m.FOwnerClass = owner;
    m.FInvoker = &UnavailableCall;
    const qsizetype close = spec.indexOf(u')', open);
    for (QStringView arg : spec.mid(open + 1, close - open - 1).split(u',', Qt::SkipEmptyParts))
        m.FParams.push_back(TParamInfo{arg.trimmed().toString(), nullptr, 0});
    const qsizetype result = spec.indexOf(u'=', close);
    if (result >= 0 && result + 1 < spec.size()) m.FReturnType = TypeOfCode(spec[result + 1]);
    members.Methods.push_back(std::move(m));
}

void DescribeFromRow(TClassReflection& reflection) {
    // The class must already be in FByClass when this runs, otherwise it is left without members.
    const TDescribedClass* d = Described().FByClass.value(reflection.ClassRef());
    if (!d) return;
    const QString members = QString::fromLatin1(d->FRow->FMembers);
    for (QStringView spec : QStringView(members).split(u' ', Qt::SkipEmptyParts))
        AddMember(reflection.MutableMembers(), reflection.ClassRef(), spec);
}

// Described classes win over real ones, and an unknown parent name silently becomes TObject, so a
// parent's row must come before its children's.
TClass ParentOf(const TClassDescriptor& row) {
    const QString name = QString::fromLatin1(row.FParent);
    if (TDescribedClass* d = Described().FByName.value(name.toLower())) return &d->FInfo;
    if (TClass real = ScriptClassByName(name)) return real;
    return TObject::StaticClass();
}

} // namespace

void AddDescribedScriptClasses(std::span<const TClassDescriptor> rows) {
    TDescribedClasses& all = Described();
    for (const TClassDescriptor& row : rows) {
        const QString key = QString::fromLatin1(row.FName).toLower();
        TDescribedClass* d = all.FByName.value(key);
        // A repeated name, in any case, keeps its first description; only the marking below runs
        // again.
        if (!d) {
            d = &all.FClasses.emplace_back(row, ParentOf(row), &DescribeFromRow);
            all.FByName.insert(key, d);
            all.FByClass.insert(&d->FInfo, d);
            RegisterReflection(&d->FInfo, &d->FReflection);
        }
        detail::MarkDescribedOnly(&d->FInfo, d->FInfo.ClassName());
    }
}

} // namespace kv
