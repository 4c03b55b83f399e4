#pragma once
// Methods of registry classes and their argument definitions.
//
// What Assign copies of a method lives in a body that the copies inheritance
// makes share until one of them changes, so linking a class to its ancestor
// copies neither names nor argument lists. A body is shared only inside one
// registry, which is used by one thread at a time.

#include "engine/class_registry_member.h"
#include "engine/class_registry_types.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection_types.h"

#include <QString>
#include <initializer_list>
#include <memory_resource>
#include <new>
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
    explicit TsxDataDefs(std::pmr::memory_resource* resource = std::pmr::get_default_resource())
        : FItems(resource) {}
    // The class is not kept.
    explicit TsxDataDefs(TsxClass*) : TsxDataDefs() {}
    TsxDataDefs(const TsxDataDefs& other, std::pmr::memory_resource* resource);
    TsxDataDefs(const TsxDataDefs& other) : TsxDataDefs(other, std::pmr::get_default_resource()) {}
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
    void Renumber();
    std::pmr::vector<TsxDataDef> FItems;
};

// What a method and its copies share.
struct TsxMethodBody {
    explicit TsxMethodBody(std::pmr::memory_resource* resource) : FArgDefs(resource) {}
    TsxMethodBody(const TsxMethodBody& other, std::pmr::memory_resource* resource);

    int FRefs = 1;
    QString FName;
    std::uint32_t FNameHash = 0;
    TGenericProc FProc;
    TsxTypeKind FResultDataType = tkNone;
    bool FIsClassMethod = false;
    const TTypeInfo* FResultType = nullptr;
    int FArgCount = 0;
    int FDefArgCount = 0;
    std::uint32_t FByRefArgMask = 0;
    void* FCode = nullptr;
    TClass FResultClass = nullptr;
    TsxDataDefs FArgDefs;
};

// A method of a class, or a global routine when it belongs to the internal
// class.
class TsxMethod : public TsxMember<TsxMethod, TsxMethods, TsxMethodBody> {
public:
    // Leaves its collection.
    ~TsxMethod();
    void operator delete(TsxMethod* method, std::destroying_delete_t);

    const TGenericProc& Proc() const { return FBody->FProc; }
    void SetProc(const TGenericProc& value) { MutableBody().FProc = value; }
    TsxTypeKind ResultDataType() const { return FBody->FResultDataType; }
    void SetResultDataType(TsxTypeKind value) { MutableBody().FResultDataType = value; }
    const TTypeInfo* ResultType() const { return FBody->FResultType; }
    void SetResultType(const TTypeInfo* value) { MutableBody().FResultType = value; }
    int ArgCount() const { return FBody->FArgCount; }
    // Resizes the argument definitions to the count.
    void SetArgCount(int value);
    int DefArgCount() const { return FBody->FDefArgCount; }
    void SetDefArgCount(int value) { MutableBody().FDefArgCount = value; }
    const TsxDataDefs& ArgDefs() const { return FBody->FArgDefs; }
    // The definitions for changing them.
    TsxDataDefs& MutableArgDefs() { return MutableBody().FArgDefs; }
    void SetArgDefs(const TsxDataDefs& value) { MutableBody().FArgDefs = value; }
    bool IsClassMethod() const { return FBody->FIsClassMethod; }
    void SetIsClassMethod(bool value) { MutableBody().FIsClassMethod = value; }
    void* Code() const { return FBody->FCode; }
    void SetCode(void* value) { MutableBody().FCode = value; }
    std::uint32_t ByRefArgMask() const { return FBody->FByRefArgMask; }
    void SetByRefArgMask(std::uint32_t value) { MutableBody().FByRefArgMask = value; }
    TClass ResultClass() const { return FBody->FResultClass; }
    void SetResultClass(TClass value) { MutableBody().FResultClass = value; }
    const QString& ResultClassName() const { return ClassNameText(); }
    void SetResultClassName(const QString& value) { SetClassNameText(value); }
    TsxClass* ResultVirtualClass() const { return KeptClass(); }
    void SetResultVirtualClass(TsxClass* value) { SetKeptClass(value); }

    // Copies everything but the record-type name, the scripter and the
    // library context; rebinds an implementation bound to the source's
    // scripter or to the source itself.
    void Assign(const TsxMethod& source);
    // The class of the result as scripts see it (resolved once, then kept).
    TsxClass* UpdateObjectInfo(TsxClass*& ACurrentClass);
    // Marks the arguments at these positions as passed by reference.
    void SetVarArgs(std::span<const std::uint8_t> argi);
    void SetVarArgs(std::initializer_list<std::uint8_t> argi) {
        SetVarArgs(std::span(argi.begin(), argi.size()));
    }
    bool IsByRefArg(int n) const;
    // "A: Extended; B: Extended; Epsilon: Extended = 0" gives names, type
    // names and default texts of the first definitions.
    void UpdateParameterHints(const QString& AParameterHints);
    QString ResultTypeName() const;
    bool ReturnsLibrary() const;

private:
    template <class, class> friend class TsxItemList;
    friend class TsxMethods;
    friend class TsxMember<TsxMethod, TsxMethods, TsxMethodBody>;
    template <class T, class... Args> friend T* NewIn(TsxArena*, Args&&...);
    TsxMethod(TsxClasses* registry, TsxMethodBody* body) : TsxMember(registry, body) {}
    // An item taking over one reference to the body.
    static TsxMethod* Make(TsxClasses* registry, TsxMethodBody* body);
};

class TsxMethods : public TsxItemList<TsxMethod, TsxMethodBody> {
public:
    explicit TsxMethods(TsxClass* AClass) : TsxItemList(AClass) {}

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
    // Appends copies of all the source's methods; a copy whose library
    // context is empty gets `library`.
    void AppendCopiesOf(const TsxMethods& source, const QString& library);

private:
    friend class TsxMethod;
    friend class TsxClass;
    TsxClasses* Registry() const;
};

} // namespace kv
