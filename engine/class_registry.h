#pragma once
// The host class registry of a scripter: every class, method, property,
// constant, variable and object a script can name on the host side.
//
// Classes are searched first to last; the members of a class last to first,
// so a member added later shadows an older one of the same name. A class
// finds only its own members: linking a class to its ancestor copies the
// ancestor's members into it, and members added to a host class later are
// passed down to its descendants that lack them.

#include "engine/class_ref.h"
#include "engine/class_registry_arena.h"
#include "engine/class_registry_host.h"
#include "engine/class_registry_method.h"
#include "engine/class_registry_property.h"
#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection_types.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <span>
#include <vector>

namespace kv {

class TDefineClassOptions;

class TsxClass {
public:
    // A class outside every registry (the generic class).
    TsxClass();
    TsxClass(const TsxClass&) = delete;
    TsxClass& operator=(const TsxClass&) = delete;
    // Unlinks its descendants (they keep their copied members) and leaves
    // its ancestor and its registry.
    ~TsxClass();

    TsxClasses* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    QString DisplayName() const { return FName; }

    const QString& Name() const { return FName; }
    std::uint32_t NameHash() const { return FNameHash; }
    void SetName(const QString& value);
    TsxProperties& Properties() { return FProperties; }
    const TsxProperties& Properties() const { return FProperties; }
    void SetProperties(const TsxProperties& value) { FProperties.Assign(value); }
    TsxMethods& Methods() { return FMethods; }
    const TsxMethods& Methods() const { return FMethods; }
    void SetMethods(const TsxMethods& value) { FMethods.Assign(value); }
    const QString& AncestorName() const { return FAncestorName; }
    void SetAncestorName(const QString& value) { FAncestorName = value; }
    TClass ClassRef() const { return FClassRef; }
    void SetClassRef(TClass value);
    const TTypeInfo* RecordRef() const { return FRecordRef; }
    void SetRecordRef(const TTypeInfo* value) { FRecordRef = value; }
    TsxClass* Ancestor() const { return FAncestor; }
    const std::vector<TsxClass*>& Descendants() const { return FDescendants; }
    TsxProperty* DefaultProperty() const { return FDefaultProperty; }
    // Stores the default property and passes it down to the descendants
    // that have none.
    void SetDefaultProperty(TsxProperty* value);
    TsxScript* BaseScript() const { return FBaseScript; }
    void SetBaseScript(TsxScript* value) { FBaseScript = value; }
    bool IsImplicit() const { return FImplicitClassRef != nullptr; }
    const TsxClassRef* ImplicitClassRef() const { return FImplicitClassRef.get(); }
    const QString& LibContext() const { return FLibContext; }
    void SetLibContext(const QString& value) { FLibContext = value; }
    // Host class derived from the internal object class, or from the script
    // library base class.
    bool IsInternalClass() const;
    bool IsLibraryClass() const;

    // ---------------------------------------------------------- properties
    TsxProperty* AddProp(const QString& AName, TsxTypeKind ADataType, const TGenericProc& AGetter,
                         const TGenericProc& ASetter, TClass APropertyClass = nullptr,
                         bool AIsClassProp = false, int AIndexCount = 0);
    TsxProperty* SetProp(const QString& AName, TsxTypeKind ADataType, const TGenericProc& AGetter,
                         const TGenericProc& ASetter, TClass APropertyClass = nullptr,
                         bool AIsClassProp = false, int AIndexCount = 0);
    // None (and nothing registered) for a variant without accessors or class.
    TsxProperty* DefineProp(const QString& AName, TsxTypeKind ADataType, const TMachineProc& AGetter,
                            const TMachineProc& ASetter, TClass APropertyClass = nullptr,
                            bool AIsClassProp = false, int AIndexCount = 0);
    TsxProperty* DefineNewProp(const QString& AName, TsxTypeKind ADataType, const TMachineProc& AGetter,
                               const TMachineProc& ASetter, TClass APropertyClass = nullptr,
                               bool AIsClassProp = false, int AIndexCount = 0);

    TsxProperty* AddIntegerProp(const QString& AName, const TGenericProc& AGetter,
                                const TGenericProc& ASetter, bool AIsClassProp = false);
    TsxProperty* AddStringProp(const QString& AName, const TGenericProc& AGetter, const TGenericProc& ASetter,
                               bool AIsClassProp = false);
    TsxProperty* AddBooleanProp(const QString& AName, const TGenericProc& AGetter,
                                const TGenericProc& ASetter, bool AIsClassProp = false);
    TsxProperty* AddFloatProp(const QString& AName, const TGenericProc& AGetter, const TGenericProc& ASetter,
                              bool AIsClassProp = false);
    TsxProperty* AddVariantProp(const QString& AName, const TGenericProc& AGetter,
                                const TGenericProc& ASetter, bool AIsClassProp = false);
    TsxProperty* AddObjectProp(const QString& AName, const TGenericProc& AGetter, const TGenericProc& ASetter,
                               TClass APropertyClass, bool AIsClassProp = false);
    TsxProperty* DefineIntegerProp(const QString& AName, const TMachineProc& AGetter,
                                   const TMachineProc& ASetter, bool AIsClassProp = false);
    TsxProperty* DefineStringProp(const QString& AName, const TMachineProc& AGetter,
                                  const TMachineProc& ASetter, bool AIsClassProp = false);
    TsxProperty* DefineBooleanProp(const QString& AName, const TMachineProc& AGetter,
                                   const TMachineProc& ASetter, bool AIsClassProp = false);
    TsxProperty* DefineFloatProp(const QString& AName, const TMachineProc& AGetter,
                                 const TMachineProc& ASetter, bool AIsClassProp = false);
    TsxProperty* DefineVariantProp(const QString& AName, const TMachineProc& AGetter,
                                   const TMachineProc& ASetter, bool AIsClassProp = false);
    TsxProperty* DefineObjectProp(const QString& AName, const TMachineProc& AGetter,
                                  const TMachineProc& ASetter, TClass APropertyClass,
                                  bool AIsClassProp = false);

    // A read-only member holding the object.
    TsxProperty* AddNorvikObjectProp(const QString& AName, TObject* AObject);
    TsxProperty* AddObject(const QString& AName, TObject* AObject) {
        return AddNorvikObjectProp(AName, AObject);
    }
    // A read-only member holding a copy of the value.
    TsxProperty* AddConstant(const QString& AName, const Variant& AValue);
    // The element names of an enumeration as integer constants.
    void AddEnumeration(const TTypeInfo* ATypeInfo);
    // A member reading and writing the host variable, which must outlive the
    // registration (keep it static, or unregister it before it dies).
    TsxProperty* AddVariable(const QString& AName, Variant& AVar);
    TsxProperty* AddVariable(const QString& AName, double& AVar); // Extended and Double
    TsxProperty* AddVariable(const QString& AName, float& AVar);
    TsxProperty* AddVariable(const QString& AName, QString& AVar);
    TsxProperty* AddVariable(const QString& AName, ShortString& AVar);
    TsxProperty* AddVariable(const QString& AName, WideString& AVar);
    TsxProperty* AddVariable(const QString& AName, std::int32_t& AVar);
    TsxProperty* AddVariable(const QString& AName, bool& AVar);
    // Frees the latest property of the name; descendants keep theirs.
    void RemoveProperty(const QString& AName);

    // ---------------------------------------------------------- methods
    TsxMethod* AddProc(const QString& AName, void* ACode, int AArgCount, TsxTypeKind AResultDataType,
                       const TGenericProc& AProc, TClass AResultClass = nullptr, bool AIsClassMethod = false,
                       int ADefArgCount = 0);
    TsxMethod* SetProc(const QString& AName, void* ACode, int AArgCount, TsxTypeKind AResultDataType,
                       const TGenericProc& AProc, TClass AResultClass = nullptr, bool AIsClassMethod = false,
                       int ADefArgCount = 0, const QString& AParameterHints = QString());
    TsxMethod* AddMethod(const QString& AName, int AArgCount, TsxTypeKind AResultDataType,
                         TClass AResultClass, const TMachineProc& AProc, bool AIsClassMethod = false,
                         int ADefArgCount = 0);
    TsxMethod* DefineNewMethod(const QString& AName, int AArgCount, TsxTypeKind AResultDataType,
                               TClass AResultClass, const TMachineProc& AProc, bool AIsClassMethod = false,
                               int ADefArgCount = 0);
    TsxMethod* DefineMethod(const QString& AName, int AArgCount, TsxTypeKind AResultDataType,
                            TClass AResultClass, const TMachineProc& AProc, bool AIsClassMethod = false,
                            int ADefArgCount = 0, const QString& AParameterHints = QString());

    // ---------------------------------------------------------- lookups
    TsxMethod* MethodByName(const QString& AName) const { return FMethods.MethodByName(AName); }
    TsxProperty* PropertyByName(const QString& AName) const { return FProperties.PropertyByName(AName); }
    TsxMethod* ClassMethodByName(const QString& AName) const { return FMethods.ClassMethodByName(AName); }
    TsxProperty* ClassPropertyByName(const QString& AName) const {
        return FProperties.ClassPropertyByName(AName);
    }
    // This entry or its nearest ancestor of that name.
    TsxClass* CastFromString(const QString& AClassName) const;
    // A default instance of the owning scripter has this class.
    bool IsDefaultInstance() const;

    // Records the member through which the class was loaded implicitly.
    void SetImplicitElement(TsxMethod* Value);
    void SetImplicitElement(TsxProperty* Value);
    // Links the entry to its ancestor by name, copying all of the ancestor's
    // members, whichever way the ancestor was defined.
    void LinkAncestor(const QString& AAncestorName);

private:
    template <class, class> friend class TsxItemList;
    friend class TsxClasses;
    explicit TsxClass(TsxClasses* collection);

    // The registry passes members down to this class's descendants.
    bool PassesMembersDown() const { return FClassRef && !IsInternalClass() && !IsLibraryClass(); }
    static bool TakesMembersFromAbove(const TsxClass* c) {
        return !c->IsInternalClass() && !c->IsLibraryClass();
    }
    QString LibraryNameUnderRegistration() const;
    // With ARereadsPublished the caller registers the published properties
    // of the class and its ancestors itself, and the ancestor's copies of
    // them are left out.
    void LinkAncestor(const QString& AAncestorName, bool ARereadsPublished);
    void StoreProp(TsxProperty* p, const QString& AName, TsxTypeKind ADataType, const TGenericProc& AGetter,
                   const TGenericProc& ASetter, TClass APropertyClass, bool AIsClassProp, int AIndexCount);
    void StoreProc(TsxMethod* m, const QString& AName, void* ACode, int AArgCount,
                   TsxTypeKind AResultDataType, const TGenericProc& AProc, TClass AResultClass,
                   bool AIsClassMethod, int ADefArgCount);
    // Sets getter, setter and value of the named property here and on the
    // same-named property of every descendant, each bound to its property.
    void InstallValueAccessors(const QString& AName, TMachineProcCode AGetter, TMachineProcCode ASetter,
                               const Variant& AValue);
    template <class T> TsxProperty* RegisterVariable(const QString& AName, T& AVar);
    void SetImplicitElement(int elementIndex, bool isMethod, const QString& elementName,
                            const TsxClass* owner);

    TsxClasses* FCollection = nullptr;
    int FIndex = 0;
    QString FName;
    std::uint32_t FNameHash = 0;
    bool FIsInternal = false;
    TsxProperties FProperties;
    TsxMethods FMethods;
    TClass FClassRef = nullptr;
    const TTypeInfo* FRecordRef = nullptr;
    QString FAncestorName;
    TsxClass* FAncestor = nullptr;
    std::vector<TsxClass*> FDescendants;
    TsxProperty* FDefaultProperty = nullptr;
    TsxScript* FBaseScript = nullptr;
    std::unique_ptr<TsxClassRef> FImplicitClassRef;
    QString FLibContext;
};

class TsxClasses : public TsxItemList<TsxClass> {
public:
    explicit TsxClasses(TsxCustomScripter* AScripter, TsxRegistryHost* AHost = nullptr);
    ~TsxClasses();

    TsxCustomScripter* Scripter() const { return FScripter; }
    TsxRegistryHost* Host() const { return FHost; }
    // Where the members of this registry's classes live.
    TsxArena* Arena() { return &FArena; }

    // A number that changes whenever what a lookup by name may find has
    // changed (a class or member added, removed or renamed, a class bound to
    // its host class), each time to one that no registry had before: what
    // a late-bound record found stays good while the stamp stays.
    std::uint64_t Stamp() const {
        if (FChanged) TakeNewStamp();
        return FStamp;
    }
    void NoteChange() { FChanged = true; }

    // A new, unnamed entry at the end.
    TsxClass* Add();
    // First to last, ignoring case; -1 when none.
    int IndexOf(const QString& AName) const { return IndexOfName(AName); }
    TsxClass* ClassByName(const QString& AName) const;
    // The entry of the class (by AClassName, or its own name): loads it when
    // there is none yet or the one there is not bound to a host class, and
    // then answers true.
    bool TestCheckLoaded(TClass AClass, TsxClass*& ACurrentClass, const QString& AClassName = QString());
    int ImplicitClassCount() const;

    // On-demand loading: through the host when there is one, else the
    // published-property definition.
    TsxClass* LoadClass(TClass AClass, const QString& AClassName = QString());
    // The published-property definition: the entry of the class (and its
    // ancestors) bound to the host class; never redefines a loaded entry.
    TsxClass* DefinePublishedClass(TClass AClass, const QString& AClassName = QString());
    // The extended definition from the reflection layer (type_info_bridge.cpp).
    TsxClass* DefineClass(TClass AClass, const TDefineClassOptions& Options, const QString& AClassName = QString());

    // Nesting depth of class definitions under way.
    int RegLevel() const { return FRegLevel; }
    // The library-context rule for an entry a class definition creates or finds.
    void ApplyLibContext(TsxClass* entry) const;
    QString LibraryNameUnderRegistration() const;

    // Raises the nesting depth for the lifetime of the guard.
    class TRegLevelGuard {
    public:
        explicit TRegLevelGuard(TsxClasses& classes) : FClasses(classes) { ++FClasses.FRegLevel; }
        ~TRegLevelGuard() { --FClasses.FRegLevel; }
        TRegLevelGuard(const TRegLevelGuard&) = delete;
        TRegLevelGuard& operator=(const TRegLevelGuard&) = delete;

    private:
        TsxClasses& FClasses;
    };

private:
    friend class TsxClass;
    TsxArena FArena;
    TsxCustomScripter* FScripter;
    TsxRegistryHost* FHost;
    int FRegLevel = 0;
    // Registration changes the registry in long runs: the new stamp is
    // drawn when one is next asked for.
    void TakeNewStamp() const;
    mutable std::uint64_t FStamp = 0;
    mutable bool FChanged = true;
};

// The class of values whose class is known only at run time: one entry
// outside every registry.
TsxClass* GenericClass();

} // namespace kv
