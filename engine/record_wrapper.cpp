/*
 * Turns host records into counted script values and finds the wrapper again when such a value, or
 * an object reference held as a number, comes back.
 */
#include "engine/record_wrapper.h"

namespace kv {

TScriptValue TGenericRecordWrapper::GetFieldValue(const QString& AName) const {
    const TFieldInfo* field = RecordType() ? RecordType()->GetField(AName) : nullptr;
    return field ? field->GetRecordValue(FRecordValue.Data()) : TScriptValue();
}

TScriptValue RecordToScriptValue(const TRecordValue& record) {
    return Variant::FromInterface(new TGenericRecordWrapper(record), varUnknown);
}

TObject* InterfacedObjectOf(const TScriptValue& value) {
    const TScriptValue& v = value.Deref();
    if (v.VType() != varUnknown && v.VType() != varDispatch) return nullptr;
    auto* intf = dynamic_cast<IatInterfacedObject*>(v.RawInterface());
    return intf ? intf->GetObjectReference() : nullptr;
}

TGenericRecordWrapper* ScriptValueToRecordWrapper(const TScriptValue& value) {
    // An interface value that yields an object is decided here; otherwise only an ordinal is tried
    // as an object reference, and it goes through LiveObject before the cast.
    if (TObject* o = InterfacedObjectOf(value)) return ObjectAs<TGenericRecordWrapper>(o);
    const TScriptValue& v = value.Deref();
    if (!v.IsOrdinalKind()) return nullptr;
    return ObjectAs<TGenericRecordWrapper>(LiveObject(v.AsInt64()));
}

} // namespace kv
