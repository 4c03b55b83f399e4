#pragma once
// The type-information bridge: host classes and record types become
// registry entries by reading what the reflection layer says about them,
// and generic accessor routines look each member up again when a script
// touches it, converting between script values and host values.
//
// Two definitions read a class: the extended one (every declared method,
// property, indexed property and field whose visibility passes a filter)
// and the published one (the published properties of the admitted kinds,
// for forms, default instances and classes loaded on demand).

#include "engine/class_registry.h"
#include "engine/script_value.h"
#include "platform/rtl/reflection.h"

#include <QString>
#include <vector>

namespace kv {

class TsxVirtualMachine;

// What happens when a class is defined a second time.
enum TRedefineOption : std::uint8_t {
    roNone,      // a loaded entry is returned unchanged
    roInclude,   // a loaded entry gets only members whose names it lacks
    roOverwrite, // a loaded entry loses its members and is defined afresh
};

class TDefineClassOptions : public TObject {
    KV_OBJECT(TDefineClassOptions, TObject)
public:
    bool Recursive() const { return FRecursive; }
    void SetRecursive(bool value) { FRecursive = value; }
    TMemberVisibilitySet VisibilityFilter() const { return FVisibilityFilter; }
    void SetVisibilityFilter(TMemberVisibilitySet value) { FVisibilityFilter = value; }
    TRedefineOption Redefine() const { return FRedefine; }
    void SetRedefine(TRedefineOption value) { FRedefine = value; }
    // Used instead of the class's declared properties or fields when the
    // matching Custom flag is set.
    bool CustomProperties() const { return FCustomProperties; }
    void SetCustomProperties(bool value) { FCustomProperties = value; }
    std::vector<const TPropertyInfo*>& Properties() { return FProperties; }
    const std::vector<const TPropertyInfo*>& Properties() const { return FProperties; }
    bool CustomFields() const { return FCustomFields; }
    void SetCustomFields(bool value) { FCustomFields = value; }
    std::vector<const TFieldInfo*>& Fields() { return FFields; }
    const std::vector<const TFieldInfo*>& Fields() const { return FFields; }

private:
    bool FRecursive = false;
    TMemberVisibilitySet FVisibilityFilter = VisibilityBit(mvPublic) | VisibilityBit(mvPublished);
    TRedefineOption FRedefine = roNone;
    std::vector<const TPropertyInfo*> FProperties;
    std::vector<const TFieldInfo*> FFields;
    bool FCustomProperties = false;
    bool FCustomFields = false;
};

// How a host type looks to scripts: records are objects (tkClass); class
// references, pointers and procedures are nothing.
TsxTypeKind ScrTypeKind(const TTypeInfo* AType);
// The wrapper class for records, the class of class types, else the class
// registered under the type's name (or none).
TClass ScrClassOfType(const TTypeInfo* AType);
// The name of a record type, else "".
QString ScrRecordTypeName(const TTypeInfo* AType);

// A script value converted for a parameter, field or property of the type:
// objects and class values are checked, records copied out of their
// wrapper, sets cut to their size.
TScriptValue ScrPrepareValue(TsxVirtualMachine& machine, const TTypeInfo* AType, const TScriptValue& AValue);
// A host value as scripts get it: records as new wrappers, Booleans as
// Booleans, other ordinals as 64-bit integers, sets as their 32-bit mask.
TScriptValue ScriptValueOfTyped(const TTypeInfo* AType, const TScriptValue& AValue);

// The extended definition (see TsxClasses::DefineClass).
TsxClass* DefineClassByRTTI(TsxClasses& classes, TClass AClass, const TDefineClassOptions& Options,
                            const QString& AClassName = QString());
// The record entry with its Create and Free only; "" names it after the type.
TsxClass* DefineRecord(TsxClasses& classes, const TTypeInfo* ATypeInfo,
                       const QString& ARecordName = QString());
// The record entry with its fields and methods.
TsxClass* DefineRecordByRTTI(TsxClasses& classes, const TTypeInfo* ATypeInfo);
// One property from a published property's record, read and written
// through it.
TsxProperty* AddByRTTI(TsxProperties& properties, const TPropertyInfo* APropInfo);
// The published properties of the entry's host class (its ancestors'
// included) whose kinds the filter admits, static arrays left out.
void AddPublishedPropertiesOf(TsxClass& entry, TTypeKinds filter);

// The generic accessors the definitions install; their data is the scripter
// (the published ones': their TsxProperty).
void ScrGetField(TsxVirtualMachine& m, void* scripter);
void ScrSetField(TsxVirtualMachine& m, void* scripter);
void ScrGetProperty(TsxVirtualMachine& m, void* scripter);
void ScrSetProperty(TsxVirtualMachine& m, void* scripter);
void ScrGetIndexedProperty(TsxVirtualMachine& m, void* scripter);
void ScrSetIndexedProperty(TsxVirtualMachine& m, void* scripter);
void ScrCallMethod(TsxVirtualMachine& m, void* scripter);
void ScrCreateRecord(TsxVirtualMachine& m, void* scripter);
void ScrFreeRecord(TsxVirtualMachine& m, void* scripter);
void ScrGetRecordField(TsxVirtualMachine& m, void* scripter);
void ScrSetRecordField(TsxVirtualMachine& m, void* scripter);
void ScrCallRecordMethod(TsxVirtualMachine& m, void* scripter);
void GetPublishedValue(TsxVirtualMachine& m, void* property);
void SetPublishedValue(TsxVirtualMachine& m, void* property);

// Host values through the machine's argument interface.
void ReturnOutputArgValue(TsxVirtualMachine& m, const TTypeInfo* AType, const TScriptValue& AValue);
void SetInputArgValue(TsxVirtualMachine& m, int index, const TTypeInfo* AType, const TScriptValue& AValue);

} // namespace kv
