/*
 * Carries out calls and value access through member descriptors, and finds those descriptors by
 * name. Each access checks for nil, and for class members the class too, before it reaches the
 * generated function pointer, which casts the untyped instance without a check of its own. Member
 * lists are filled by the describe callback when Members() is first asked for, and Finish then
 * indexes them; lookups hand out pointers into these lists, so they must not change afterwards.
 * Class lookups walk from the class up through its ancestors and pass over those without a
 * description.
 */
#include "platform/rtl/reflection.h"

#include <algorithm>

namespace kv {

// The root class describes itself in its own file; keep that file linked
// wherever the layer is used.
extern const bool kObjectReflected;
// The attribute keeps the compiler from discarding a pointer that nothing reads; the reference it
// holds makes the linker take in the file that defines the flag.
[[gnu::used]] static const bool* const kKeepObjectReflection = &kObjectReflected;

namespace {

[[noreturn]] void RaiseNilInstance(const QString& member) {
    throw EAccessViolation(QStringLiteral("Access violation: '%1' called on nil").arg(member));
}

// A null owner skips the class test and leaves just the nil test.
void CheckInstance(const TObject* instance, TClass owner, const QString& member) {
    if (!instance) RaiseNilInstance(member);
    if (owner && !instance->InheritsFrom(owner))
        throw EInvalidCast(QStringLiteral("Object is not of expected class '%1'").arg(owner->ClassName()));
}

} // namespace

// ------------------------------------------------------------ methods

Variant TMethodInfo::Invoke(TObject* instance, std::span<Variant> args) const {
    // Nil is refused even for a static member, because the class to run on is read from the
    // instance; InvokeOnClass is the way to call without one.
    if (IsStatic()) {
        if (!instance) RaiseNilInstance(FName);
        return InvokeOnClass(instance->ClassType(), args);
    }
    CheckInstance(instance, FOwnerClass, FName);
    return FInvoker(*this, static_cast<void*>(instance), instance->ClassType(), args);
}

Variant TMethodInfo::InvokeOnClass(TClass cls, std::span<Variant> args) const {
    if (!IsStatic()) throw EInvalidOperation(QStringLiteral("Method '%1' needs an instance").arg(FName));
    if (FOwnerClass) {
        // No class given means the declaring class, so a virtual constructor called that way
        // builds the class that described it.
        if (!cls) cls = FOwnerClass;
        if (!cls->InheritsFrom(FOwnerClass))
            throw EInvalidCast(QStringLiteral("Class '%1' does not derive from '%2'")
                                   .arg(cls->ClassName(), FOwnerClass->ClassName()));
    }
    return FInvoker(*this, nullptr, cls, args);
}

Variant TMethodInfo::InvokeOnRecord(void* data, std::span<Variant> args) const {
    // Constructors count as static, so they ignore data and hand back the new record as the
    // result.
    if (IsStatic()) return FInvoker(*this, nullptr, nullptr, args);
    if (!data) RaiseNilInstance(FName);
    return FInvoker(*this, data, nullptr, args);
}

// ------------------------------------------------------------ properties

Variant TPropertyInfo::GetValue(TObject* instance) const {
    CheckInstance(instance, FOwnerClass, FName);
    // An event has FGetMethod in place of FGet, so it ends here although IsReadable() is true;
    // GetMethodValue reads it.
    if (!FGet) throw EPropertyError(QStringLiteral("Property '%1' cannot be read").arg(FName));
    return FGet(*this, instance);
}

void TPropertyInfo::SetValue(TObject* instance, const Variant& value) const {
    CheckInstance(instance, FOwnerClass, FName);
    if (!FSet) throw EPropertyError(QStringLiteral("Property '%1' is read-only").arg(FName));
    FSet(*this, instance, value);
}

TMethod TPropertyInfo::GetMethodValue(TObject* instance) const {
    CheckInstance(instance, FOwnerClass, FName);
    if (!FGetMethod) throw EPropertyError(QStringLiteral("Property '%1' is not a readable event").arg(FName));
    return FGetMethod(*this, instance);
}

void TPropertyInfo::SetMethodValue(TObject* instance, const TMethod& value) const {
    CheckInstance(instance, FOwnerClass, FName);
    if (!FSetMethod) throw EPropertyError(QStringLiteral("Property '%1' is not a writable event").arg(FName));
    FSetMethod(*this, instance, value);
}

Variant TIndexedPropertyInfo::GetValue(TObject* instance, std::span<const Variant> indices) const {
    if (!IsReadable()) throw EPropertyError(QStringLiteral("Property '%1' cannot be read").arg(FName));
    // Invoke takes a mutable span because it writes by-reference arguments back, so the const
    // indices are copied first.
    std::vector<Variant> args(indices.begin(), indices.end());
    return FReadMethod.Invoke(instance, args);
}

void TIndexedPropertyInfo::SetValue(TObject* instance, std::span<const Variant> indices,
                                    const Variant& value) const {
    if (!IsWritable()) throw EPropertyError(QStringLiteral("Property '%1' is read-only").arg(FName));
    std::vector<Variant> args(indices.begin(), indices.end());
    // The value must come last to match the write method's parameters: with one index the call
    // passes two arguments, and the invoker raises an error on any other count.
    args.push_back(value);
    FWriteMethod.Invoke(instance, args);
}

// ------------------------------------------------------------ fields

Variant TFieldInfo::GetValue(TObject* instance) const {
    CheckInstance(instance, FOwnerClass, FName);
    return FGet(*this, static_cast<void*>(instance));
}

void TFieldInfo::SetValue(TObject* instance, const Variant& value) const {
    CheckInstance(instance, FOwnerClass, FName);
    // The builder leaves FSet empty for a plain object pointer kept in an object, so writing such
    // a field stops here.
    if (!IsWritable()) throw EPropertyError(QStringLiteral("Field '%1' is read-only").arg(FName));
    FSet(*this, static_cast<void*>(instance), value);
}

Variant TFieldInfo::GetRecordValue(const void* data) const {
    if (!data) RaiseNilInstance(FName);
    // Getters share one untyped signature for objects and records, hence the cast; the generated
    // getter only reads through the pointer.
    return FGet(*this, const_cast<void*>(data));
}

void TFieldInfo::SetRecordValue(void* data, const Variant& value) const {
    if (!data) RaiseNilInstance(FName);
    FSet(*this, data, value);
}

// ------------------------------------------------------------ member lists

namespace {
template <class T> void BuildIndex(TNameIndex& index, const std::vector<T>& items) {
    // The false flag lets the first of several equal names keep the entry, which FindMethods
    // relies on as the head of the overload chain.
    index.Rebuild(static_cast<int>(items.size()), false,
                  [&](int i) -> QStringView { return items[i].FName; });
}
template <class T> const T* FindIn(const TNameIndex& index, const std::vector<T>& items, QStringView name) {
    const int i = index.Find(name, [&](int k) -> QStringView { return items[k].FName; });
    return i < 0 ? nullptr : &items[i];
}
} // namespace

// Runs after the last member is added, since the indexes and the overload chain hold positions in
// the vectors.
void TMemberLists::Finish() {
    BuildIndex(FMethodIndex, Methods);
    BuildIndex(FPropertyIndex, Properties);
    BuildIndex(FIndexedIndex, IndexedProperties);
    BuildIndex(FFieldIndex, Fields);
    // Chains overloads in declaration order, walking back to front so each
    // method points at the next one of its name.
    FNextOverload.assign(Methods.size(), -1);
    TNameIndex latest;
    // For methods A, B, A the walk finds nothing after index 2 or 1, and finds 2 when it reaches
    // 0, giving {2, -1, -1}; FindMethods("A") then yields 0 and 2.
    for (int i = static_cast<int>(Methods.size()) - 1; i >= 0; --i) {
        auto nameAt = [&](int k) -> QStringView { return Methods[k].FName; };
        const int next = latest.Find(Methods[i].FName, nameAt);
        FNextOverload[i] = next;
        // The true flag replaces an earlier entry, so the table names the nearest following
        // overload for the next step down.
        latest.Insert(Methods[i].FName, i, true, nameAt);
    }
}

const TMethodInfo* TMemberLists::FindMethod(QStringView name) const {
    return FindIn(FMethodIndex, Methods, name);
}

void TMemberLists::FindMethods(QStringView name, std::vector<const TMethodInfo*>& out) const {
    int i = FMethodIndex.Find(name, [&](int k) -> QStringView { return Methods[k].FName; });
    for (; i >= 0; i = FNextOverload[i]) out.push_back(&Methods[i]);
}

const TPropertyInfo* TMemberLists::FindProperty(QStringView name) const {
    return FindIn(FPropertyIndex, Properties, name);
}

const TIndexedPropertyInfo* TMemberLists::FindIndexedProperty(QStringView name) const {
    return FindIn(FIndexedIndex, IndexedProperties, name);
}

const TFieldInfo* TMemberLists::FindField(QStringView name) const {
    return FindIn(FFieldIndex, Fields, name);
}

const TIndexedPropertyInfo* TMemberLists::DefaultIndexedProperty() const {
    for (const auto& p : IndexedProperties)
        if (p.FIsDefault) return &p;
    return nullptr;
}

// ------------------------------------------------------------ descriptions

void TClassReflection::Describe() const {
    // Members() is const and runs this under call_once, so the cast is what lets the callback fill
    // the lists. The callback must work through MutableMembers(), because Members() would enter
    // the same call_once again.
    auto& self = const_cast<TClassReflection&>(*this);
    if (FDescribe) FDescribe(self);
    self.FMembers.Finish();
}

const std::vector<const TPropertyInfo*>& TClassReflection::PublishedProperties() const {
    std::call_once(FPublishedBuilt, [this] {
        // Most derived first, so a redeclared property is taken as the
        // class that redeclares it describes it.
        std::vector<const TPropertyInfo*> list;
        TNameIndex seen;
        auto nameAt = [&](int k) -> QStringView { return list[k]->FName; };
        for (TClass c = FClass; c; c = c->ClassParent()) {
            const TClassReflection* r = GetReflection(c);
            if (!r) continue;
            for (const TPropertyInfo& p : r->Properties()) {
                if (!p.IsPublished() || seen.Find(p.FName, nameAt) >= 0) continue;
                // The address stays valid because Properties() has already finished describing
                // that class, and its list no longer changes.
                list.push_back(&p);
                seen.Insert(p.FName, static_cast<int>(list.size()) - 1, false, nameAt);
            }
        }
        // Sorting waits until the walk is over, because seen holds positions in list that nameAt
        // reads back.
        std::stable_sort(list.begin(), list.end(), [](const TPropertyInfo* a, const TPropertyInfo* b) {
            return CompareNames(a->FName, b->FName) < 0;
        });
        FPublished = std::move(list);
    });
    return FPublished;
}

void TRecordInfo::Describe() const {
    auto& self = const_cast<TRecordInfo&>(*this);
    if (FDescribe) FDescribe(self);
    self.FMembers.Finish();
}

std::vector<const TMethodInfo*> TRecordInfo::GetMethods(QStringView name) const {
    std::vector<const TMethodInfo*> out;
    Members().FindMethods(name, out);
    return out;
}

// The class keeps the bare pointer, so the reflection must live as long as the class does;
// KV_REFLECT passes a function-local static. The describe callback does not run here but on the
// first use of Members().
void RegisterReflection(TClass cls, TClassReflection* reflection) {
    if (!cls || cls->FReflection) return;
    cls->FReflection = reflection;
    detail::NoteDescribedClass(cls);
}

// ------------------------------------------------------------ lookups

std::vector<const TMethodInfo*> GetMethods(TClass cls, QStringView name) {
    std::vector<const TMethodInfo*> out;
    // Nothing is filtered out: a method described by both a class and its ancestor is listed
    // twice, the derived one first.
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TClassReflection* r = GetReflection(c)) r->Members().FindMethods(name, out);
    return out;
}

// The nearest declaration wins whatever its visibility, so callers that want published properties
// alone use GetPropInfo.
const TPropertyInfo* GetProperty(TClass cls, QStringView name) {
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TClassReflection* r = GetReflection(c))
            if (const TPropertyInfo* p = r->Members().FindProperty(name)) return p;
    return nullptr;
}

const TIndexedPropertyInfo* GetIndexedProperty(TClass cls, QStringView name) {
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TClassReflection* r = GetReflection(c))
            if (const TIndexedPropertyInfo* p = r->Members().FindIndexedProperty(name)) return p;
    return nullptr;
}

const TFieldInfo* GetField(TClass cls, QStringView name) {
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TClassReflection* r = GetReflection(c))
            if (const TFieldInfo* f = r->Members().FindField(name)) return f;
    return nullptr;
}

const TIndexedPropertyInfo* GetDefaultIndexedProperty(TClass cls) {
    for (TClass c = cls; c; c = c->ClassParent())
        if (const TClassReflection* r = GetReflection(c))
            if (const TIndexedPropertyInfo* p = r->Members().DefaultIndexedProperty()) return p;
    return nullptr;
}

std::vector<const TPropertyInfo*> GetPropList(TClass cls, TTypeKinds kinds) {
    std::vector<const TPropertyInfo*> out;
    // A class that did not describe itself still lists what its ancestors publish.
    TClass c = cls;
    while (c && !GetReflection(c)) c = c->ClassParent();
    // Reached for a null class, or when neither the class nor an ancestor has a description.
    if (!c) return out;
    // The nearest described class already merges in its ancestors, so one list is enough. A filter
    // of TypeKindBit(tkMethod) keeps just the events, for example.
    for (const TPropertyInfo* p : GetReflection(c)->PublishedProperties())
        if (kinds & TypeKindBit(p->Kind())) out.push_back(p);
    return out;
}

const TPropertyInfo* GetPropInfo(TClass cls, QStringView name) {
    // The nearest declaration decides: when it is not published the result is none, even if an
    // ancestor publishes the same name.
    const TPropertyInfo* p = GetProperty(cls, name);
    return p && p->IsPublished() ? p : nullptr;
}

} // namespace kv
