#pragma once
// The default instances of a scripter: named host objects whose members a
// script may use without naming the object.

#include "engine/class_registry_collection.h"
#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"

#include <QString>

namespace kv {

class TsxObject {
public:
    TsxObject() = default;
    TsxObject(const TsxObject&) = delete;
    TsxObject& operator=(const TsxObject&) = delete;
    ~TsxObject();

    TsxObjects* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    QString DisplayName() const { return FName; }

    const QString& Name() const { return FName; }
    std::uint32_t NameHash() const { return kv::NameHash(FName); }
    void SetName(const QString& value);
    TObject* Instance() const { return FInstance; }
    void SetInstance(TObject* value) { FInstance = value; }
    TsxClass* sxClass() const { return FatClass; }
    // Binds to this registry's entry of the same name as the given class.
    void SetsxClass(TsxClass* value);
    // Copies name, instance and class (bound by name in this registry).
    void Assign(const TsxObject& source);

private:
    template <class, class> friend class TsxItemList;
    friend class TsxObjects;
    TsxObjects* FCollection = nullptr;
    int FIndex = 0;
    QString FName;
    TObject* FInstance = nullptr;
    TsxClass* FatClass = nullptr;
};

class TsxObjects : public TsxItemList<TsxObject> {
public:
    explicit TsxObjects(TsxClasses* AClasses) : TsxItemList(false), FClasses(AClasses) {}

    TsxClasses* Classes() const { return FClasses; }
    // The default instance of that name (the instance's library or class
    // name when empty); an existing one is returned unchanged.
    TsxObject* Add(TObject* AInstance, const QString& AName = QString(),
                   const QString& AClassName = QString());
    // First to last, ignoring case; -1 when none.
    int IndexOf(const QString& AName) const { return IndexOfName(AName); }
    // Last to first: the latest default instance whose class has the member.
    int FindInstanceByMethodName(const QString& AMethodName, TsxMethod*& AMethod) const;
    int FindInstanceByPropertyName(const QString& APropertyName, TsxProperty*& AProperty) const;
    TsxObject* FindInstanceByClassName(const QString& AClassName) const;

private:
    friend class TsxObject;
    TsxClasses* FClasses;
};

} // namespace kv
