#pragma once
// Records as scripts hold them: a wrapper object with a private copy of the
// record. A script value holds the wrapper as an interface value (kind 13),
// counted, so a wrapper lives while some value refers to it and goes with
// the last one; reading a record member in a loop does not pile wrappers up.
// Every read of a record member makes a new wrapper with a copy, and the
// host's record changes only when a wrapper is written back to it.

#include "engine/script_value.h"
#include "platform/rtl/object.h"
#include "platform/rtl/reflection.h"

#include <QString>

namespace kv {

// The host object behind an interface value.
class IatInterfacedObject {
public:
    static constexpr const char* IID = "{44284F76-2152-4326-9CB7-DEC05852B5CA}";
    virtual ~IatInterfacedObject() = default;
    virtual TObject* GetObjectReference() = 0;
};

class TsxRecordWrapper : public TObject, public IInterface, public IatInterfacedObject {
    KV_OBJECT(TsxRecordWrapper, TObject)
public:
    TObject* GetObjectReference() override { return this; }
};

class TGenericRecordWrapper : public TsxRecordWrapper {
    KV_OBJECT(TGenericRecordWrapper, TsxRecordWrapper)
public:
    // Takes a copy of the value.
    explicit TGenericRecordWrapper(const TRecordValue& AValue) : FRecordValue(AValue) {}

    const TRecordInfo* RecordType() const { return FRecordValue.Type(); }
    void* Rec() { return FRecordValue.Data(); }
    const TRecordValue& RecordValue() const { return FRecordValue; }
    QString RecordTypeName() const { return RecordType() ? RecordType()->Name() : QString(); }
    // Empty when the record has no field of that name.
    TScriptValue GetFieldValue(const QString& AName) const;

private:
    TRecordValue FRecordValue;
};

// A new wrapper with a copy of the record, as a script value.
TScriptValue RecordToScriptValue(const TRecordValue& record);
// The wrapper a value holds: an interface value, or the reference of a live
// wrapper object; none for anything else.
TGenericRecordWrapper* ScriptValueToRecordWrapper(const TScriptValue& value);
// The host object behind an interface value that offers it, else none.
TObject* InterfacedObjectOf(const TScriptValue& value);

} // namespace kv
