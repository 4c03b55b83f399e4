#pragma once
// Methods of registry classes and their argument definitions.
//
// The argument definitions of a method are shared with the copies that
// inheritance makes of it and copied when one of them changes, so linking a
// class to its ancestor copies no argument lists.

#include "engine/class_registry_collection.h"
#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection_types.h"

#include <QString>
#include <atomic>
#include <initializer_list>
#include <span>
#include <vector>

namespace kv {

// One argument definition.
class TsxDataDef {
public:
    TsxDataDef() = default;
    TsxDataDefs* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    QString DisplayName() const { return FName; }

    const QString& Name() const { return FName; }
    void SetName(const QString& value) { FName = value; }
    TsxTypeKind DataType() const { return FDataType; }
    void SetDataType(TsxTypeKind value) { FDataType = value; }
    const QString& DataTypeName() const { return FDataTypeName; }
    void SetDataTypeName(const QString& value) { FDataTypeName = value; }
    const QString& DefaultValueText() const { return FDefaultValueText; }
    void SetDefaultValueText(const QString& value) { FDefaultValueText = value; }
    TsxArgumentModifier Modifier() const { return FModifier; }
    void SetModifier(TsxArgumentModifier value) { FModifier = value; }

    // Copies all five fields.
    void Assign(const TsxDataDef& source);

private:
    friend class TsxDataDefs;
    TsxDataDefs* FCollection = nullptr;
    int FIndex = 0;
    QString FName;
    TsxTypeKind FDataType = tkNone;
    TsxArgumentModifier FModifier = moNone;
    QString FDataTypeName;
    QString FDefaultValueText;
};

// The argument definitions of one method, in order. Definitions are held
// by value: their positions are stable, their addresses change when the
// count changes.
class TsxDataDefs {
public:
    TsxDataDefs() = default;
    // The class is not kept.
    explicit TsxDataDefs(TsxClass*) {}
    TsxDataDefs(const TsxDataDefs& other);
    TsxDataDefs& operator=(const TsxDataDefs& other);

    int Count() const { return static_cast<int>(FItems.size()); }
    TsxDataDef* GetItem(int index);
    const TsxDataDef* GetItem(int index) const;
    TsxDataDef* Items(int index) { return GetItem(index); }
    const TsxDataDef* Items(int index) const { return GetItem(index); }

    TsxDataDef* Add(const QString& AName, TsxTypeKind ADataType, TsxArgumentModifier AModifier);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    void Assign(const TsxDataDefs& source) { *this = source; }
    // Appends empty definitions or deletes the last ones until there are `count`.
    void Resize(int count);

private:
    template <class> friend class TsxShared;
    void Renumber();
    std::vector<TsxDataDef> FItems;
    mutable std::atomic<int> FRefs{0};
};

// A reference-counted pointer to definitions that are copied before a
// change when shared.
template <class T> class TsxShared {
public:
    TsxShared() = default;
    explicit TsxShared(T* p) : FPtr(p) { Acquire(); }
    TsxShared(const TsxShared& other) : FPtr(other.FPtr) { Acquire(); }
    TsxShared& operator=(const TsxShared& other) {
        TsxShared copy(other);
        std::swap(FPtr, copy.FPtr);
        return *this;
    }
    ~TsxShared() { Release(); }

    const T& Get() const { return *FPtr; }
    // The definitions, copied first when others share them.
    T& Mutable() {
        if (FPtr->FRefs.load(std::memory_order_acquire) > 1) *this = TsxShared(new T(*FPtr));
        return *FPtr;
    }

private:
    void Acquire() {
        if (FPtr) FPtr->FRefs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() {
        if (FPtr && FPtr->FRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FPtr;
        FPtr = nullptr;
    }
    T* FPtr = nullptr;
};

// A method of a class, or a global routine when it belongs to the internal
// class.
class TsxMethod {
public:
    explicit TsxMethod(TsxCustomScripter* scripter);
    TsxMethod(const TsxMethod&) = delete;
    TsxMethod& operator=(const TsxMethod&) = delete;
    // Leaves its collection.
    ~TsxMethod();

    TsxMethods* Collection() const { return FCollection; }
    int Index() const { return FIndex; }
    QString DisplayName() const { return FName; }
    TsxCustomScripter* Scripter() const { return FScripter; }
    // The class the method belongs to.
    TsxClass* sxClass() const;

    const QString& Name() const { return FName; }
    void SetName(const QString& value);
    const TGenericProc& Proc() const { return FProc; }
    void SetProc(const TGenericProc& value) { FProc = value; }
    TsxTypeKind ResultDataType() const { return FResultDataType; }
    void SetResultDataType(TsxTypeKind value) { FResultDataType = value; }
    const TTypeInfo* ResultType() const { return FResultType; }
    void SetResultType(const TTypeInfo* value) { FResultType = value; }
    int ArgCount() const { return FArgCount; }
    // Resizes the argument definitions to the count.
    void SetArgCount(int value);
    int DefArgCount() const { return FDefArgCount; }
    void SetDefArgCount(int value) { FDefArgCount = value; }
    const TsxDataDefs& ArgDefs() const { return FArgDefs.Get(); }
    // The definitions for changing them.
    TsxDataDefs& MutableArgDefs() { return FArgDefs.Mutable(); }
    void SetArgDefs(const TsxDataDefs& value) { FArgDefs.Mutable() = value; }
    bool IsClassMethod() const { return FIsClassMethod; }
    void SetIsClassMethod(bool value) { FIsClassMethod = value; }
    void* Code() const { return FCode; }
    void SetCode(void* value) { FCode = value; }
    std::uint32_t ByRefArgMask() const { return FByRefArgMask; }
    void SetByRefArgMask(std::uint32_t value) { FByRefArgMask = value; }
    const QString& LibContext() const { return FLibContext; }
    void SetLibContext(const QString& value) { FLibContext = value; }
    TClass ResultClass() const { return FResultClass; }
    void SetResultClass(TClass value) { FResultClass = value; }
    const QString& ResultClassName() const { return FResultClassName; }
    void SetResultClassName(const QString& value) { FResultClassName = value; }
    TsxClass* ResultVirtualClass() const { return FResultVirtualClass; }
    void SetResultVirtualClass(TsxClass* value) { FResultVirtualClass = value; }

    // Copies everything but the record-type name, the scripter and the
    // library context; rebinds an implementation bound to the source's
    // scripter or to the source itself.
    void Assign(const TsxMethod& source);
    // The class of the result as scripts see it (resolved once, then kept).
    TsxClass* UpdateObjectInfo(TsxClass*& ACurrentClass);
    // Marks the arguments at these positions as passed by reference.
    void SetVarArgs(std::span<const std::uint8_t> argi);
    void SetVarArgs(std::initializer_list<std::uint8_t> argi) { SetVarArgs(std::span(argi.begin(), argi.size())); }
    bool IsByRefArg(int n) const;
    // "A: Extended; B: Extended; Epsilon: Extended = 0" gives names, type
    // names and default texts of the first definitions.
    void UpdateParameterHints(const QString& AParameterHints);
    QString ResultTypeName() const;
    bool ReturnsLibrary() const;

private:
    friend class TsxItemList<TsxMethod>;
    friend class TsxMethods;

    TsxMethods* FCollection = nullptr;
    int FIndex = 0;
    TsxCustomScripter* FScripter;
    QString FName;
    TGenericProc FProc;
    TsxTypeKind FResultDataType = tkNone;
    const TTypeInfo* FResultType = nullptr;
    int FArgCount = 0;
    void* FCode = nullptr;
    TsxShared<TsxDataDefs> FArgDefs;
    bool FIsClassMethod = false;
    std::uint32_t FByRefArgMask = 0;
    int FDefArgCount = 0;
    TClass FResultClass = nullptr;
    QString FResultClassName;
    TsxClass* FResultVirtualClass = nullptr;
    QString FLibContext;
};

class TsxMethods : public TsxItemList<TsxMethod> {
public:
    explicit TsxMethods(TsxClass* AClass) : TsxItemList(true), FClass(AClass) {}

    TsxClass* sxClass() const { return FClass; }
    // A new, empty method at the end.
    TsxMethod* Add();
    // A new method at the end that is a copy (Assign) of the source.
    TsxMethod* AddCopy(const TsxMethod& source);
    // Last to first, ignoring case; -1 when none.
    int IndexOf(const QString& AName) const { return IndexOfName(AName); }
    TsxMethod* MethodByName(const QString& AName) const;
    TsxMethod* ClassMethodByName(const QString& AName) const;
    // Replaces the whole list with copies of the source's methods.
    void Assign(const TsxMethods& source);
    void Reserve(int extra) { TsxItemList::Reserve(extra); }

private:
    friend class TsxMethod;
    TsxClass* FClass;
};

} // namespace kv
