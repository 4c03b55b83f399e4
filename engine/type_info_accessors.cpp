// The generic accessors of the type-information bridge: at every touch the
// member is looked up again by the name the script used, on the actual
// class of the object, and values are converted on the way in and out.

#include "engine/engine_errors.h"
#include "engine/machine_ops.h"
#include "engine/record_wrapper.h"
#include "engine/scripter.h"
#include "engine/type_info_bridge.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/variant_ops.h"

namespace kv {

namespace {

// Reports the message to the machine and then throws, so control does not come back to the
// accessor. Callers lean on that: they dereference a looked-up member right after the null test,
// and ChooseOverload ends on a Fail without a return. If it returned, those lookups would run into
// a null pointer.
[[noreturn]] void Fail(TsxVirtualMachine& m, const QString& message) {
    m.RuntimeError(message);
    throw EsxRuntimeError(message);
}

// Objects the accessors work on are live (the machine checked the value)
// and must be of the class the member belongs to.
TObject* RequireObject(TsxVirtualMachine& m, TClass owner, const QString& name, bool method) {
    TObject* obj = m.CurrentObject();
    if (!obj)
        Fail(m, QStringLiteral("Object or Record required to access %1: '%2'")
                    .arg(method ? QStringLiteral("method") : QStringLiteral("property"), name));
    // A null owner skips the class test. CurrentTarget passes null because its callers look the
    // member up on the object's own class afterwards; the published accessors pass the declaring
    // class, since they use a stored TPropertyInfo and make no such lookup.
    if (owner && !obj->InheritsFrom(owner))
        Fail(m, QStringLiteral("Object is not of expected class '%1'").arg(owner->ClassName()));
    return obj;
}

TObject* CurrentTarget(TsxVirtualMachine& m, const QString& name, bool method) {
    return RequireObject(m, nullptr, name, method);
}

// The record wrapper a member of a record entry works on: the object the
// call took, or the interface value it took from the stack.
TGenericRecordWrapper* CurrentWrapper(TsxVirtualMachine& m) {
    // The current object is tried first, the interface value is the fallback. A null result is
    // left to the callers: the field accessors fail on it, while ScrCallRecordMethod goes on to
    // look for a static method.
    if (auto* w = ObjectAs<TGenericRecordWrapper>(m.CurrentObject())) return w;
    return ScriptValueToRecordWrapper(m.CurrentOleObject());
}

QString MemberName(TsxVirtualMachine& m) {
    QString name = m.CurrentMethodName();
    return name.isEmpty() ? m.CurrentPropertyName() : name;
}

// The overload that takes n arguments; a count no overload takes is an
// error, never a call with arguments missing.
const TMethodInfo* ChooseOverload(TsxVirtualMachine& m, const std::vector<const TMethodInfo*>& overloads,
                                  const QString& name, int n) {
    // The match is by count alone and the first overload with that count wins; argument types play
    // no part. With overloads of 1 and 3 parameters, a call with 2 arguments reaches the second
    // Fail, although the signature DefineClass registers lets 1 to 3 through.
    for (const TMethodInfo* method : overloads)
        if (method->ParameterCount() == n) return method;
    if (overloads.empty()) Fail(m, QStringLiteral("Unknown method: '%1'").arg(name));
    Fail(m, QStringLiteral("No overload of '%1' takes %2 arguments").arg(name).arg(n));
}

// Calls the method with the machine's arguments, returns its result and
// writes by-reference arguments back.
void CallWithMachineArgs(TsxVirtualMachine& m, const TMethodInfo& method, TObject* instance, TClass cls,
                         void* record) {
    // The order is fixed: convert the inputs, invoke, return the result, write back. The args
    // vector is handed to the call and read again afterwards, with slot i belonging to parameter i
    // throughout. Both callers choose the overload by InputArgCount, so GetInputArg(i) stays
    // within the arguments passed.
    const int n = method.ParameterCount();
    std::vector<TScriptValue> args(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TParamInfo& p = method.Parameters()[static_cast<std::size_t>(i)];
        // An out parameter's input is not read.
        if (!p.IsOut()) args[static_cast<std::size_t>(i)] = ScrPrepareValue(m, p.Type, m.GetInputArg(i));
    }
    TScriptValue result;
    // The record test comes first, so a static record method goes through InvokeOnRecord too, with
    // a null record when ScrCallRecordMethod found no wrapper. For class methods IsStatic decides
    // whether the class or the instance is handed over.
    if (method.FOwnerRecord)
        result = method.InvokeOnRecord(record, args);
    else if (method.IsStatic())
        result = method.InvokeOnClass(cls, args);
    else
        result = method.Invoke(instance, args);
    // A constructor hands its result back even when its declared return type maps to tkNone;
    // without the second test the script would get nothing from it. A plain procedure leaves the
    // output untouched.
    if (ScrTypeKind(method.ReturnType()) != tkNone || method.IsConstructor())
        ReturnOutputArgValue(m, method.ReturnType(), result);
    for (int i = 0; i < n; ++i) {
        const TParamInfo& p = method.Parameters()[static_cast<std::size_t>(i)];
        if (p.IsByRef()) SetInputArgValue(m, i, p.Type, args[static_cast<std::size_t>(i)]);
    }
}

std::vector<TScriptValue> IndexValues(TsxVirtualMachine& m, const TMethodInfo& accessor, int count) {
    std::vector<TScriptValue> indices;
    // The count is -1 when ScrSetIndexedProperty meets a writer without parameters. The clamp
    // keeps the cast to an unsigned size from becoming huge, and the loop below then does not run.
    indices.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        indices.push_back(
            ScrPrepareValue(m, accessor.Parameters()[static_cast<std::size_t>(i)].Type, m.GetArrayIndex(i)));
    return indices;
}

// Event properties are read and written through the scripter's event
// support; without it an event reads Null and takes nothing.
void ReadEvent(TsxVirtualMachine& m, TObject* obj, const TPropertyInfo* prop) {
    TScriptValue value = TScriptValue::Null();
    TsxCustomScripter* scripter = m.Scripter();
    if (scripter && scripter->OnTranslateMethodGetter.Assigned())
        scripter->OnTranslateMethodGetter(m, obj, prop, value);
    m.ReturnOutputArg(value);
}
void WriteEvent(TsxVirtualMachine& m, TObject* obj, const TPropertyInfo* prop) {
    TsxCustomScripter* scripter = m.Scripter();
    if (scripter && scripter->OnTranslateMethodSetter.Assigned())
        scripter->OnTranslateMethodSetter(m, obj, prop, m.GetInputArg(0));
}

// An element name or an ordinal; an unknown name is an error, never a
// value outside the enumeration.
std::int32_t EnumOrdinal(const TScriptValue& value, const TTypeInfo* type) {
    const TEnumTypeInfo* e = type ? type->EnumType : nullptr;
    const std::int32_t ordinal = ScriptValueToEnum(value, e);
    // A negative result counts as unknown just for text. A number goes on as ScriptValueToEnum
    // converts it, so the range of a numeric ordinal is not established here.
    if (value.Deref().IsStringKind() && ordinal < 0)
        throw EConvertError(
            QStringLiteral("'%1' is not an element of %2").arg(value.Deref().AsString(), TypeInfoName(type)));
    return ordinal;
}

// A character member as scripts read and write it: a one-character text
// (a number given for one is its code).
TScriptValue CharValue(const TScriptValue& value) {
    return TScriptValue(QString(QChar(ScriptValueToWideChar(value))));
}

std::int64_t SetMask(const TTypeInfo* type, std::int64_t value) {
    // The mask is cut to the storage size of the set, with 4 bytes assumed when the type gives
    // none. For a 1-byte set 0x1FF becomes 0xFF. Sizes other than 1 and 2 keep the low 32 bits as
    // a signed number, so a mask with bit 31 set comes out negative.
    const int size = type && type->SetType ? type->SetType->Size : 4;
    if (size == 1) return value & 0xFF;
    if (size == 2) return value & 0xFFFF;
    return static_cast<std::int32_t>(value);
}

} // namespace

// ------------------------------------------------------------ values

TScriptValue ScrPrepareValue(TsxVirtualMachine& machine, const TTypeInfo* AType, const TScriptValue& AValue) {
    // Inbound half of the conversion: turns what the script holds into what a member of AType
    // takes, for arguments, indices and assigned values alike. Dereferencing first lets a
    // by-reference variable count as the value it refers to. Without a type, and for kinds not
    // listed, the value goes on as it is.
    const TScriptValue& v = AValue.Deref();
    if (!AType) return v;
    switch (AType->Kind) {
    case TTypeKind::tkClass: return ObjectToScriptValue(ScriptValueToObject(v, AType->ClassType));
    case TTypeKind::tkEnumeration:
        // Boolean is an enumeration kind as well, so it must be caught before the ordinal branch.
        // Whatever does not equal 0 counts as true: 2 and -1 both give true.
        if (AType->IsBoolean()) return TScriptValue(!VarEquals(v, TScriptValue(0)));
        // Scripts name elements as often as they give ordinals.
        return TScriptValue::FromInt64(EnumOrdinal(v, AType));
    case TTypeKind::tkRecord:
        if (TGenericRecordWrapper* w = ScriptValueToRecordWrapper(v))
            return RecordToVariant(w->RecordValue());
        return v;
    case TTypeKind::tkClassRef: {
        // A value that yields no class becomes a null class reference here rather than an error.
        TsxClass* cls = TsxMachineOps::ClassOfValue(machine, v);
        return cls ? ClassToVariant(cls->ClassRef()) : ClassToVariant(nullptr);
    }
    // A set literal is the array of its elements; a number is the mask.
    case TTypeKind::tkSet:
        return TScriptValue(static_cast<int>(SetMask(AType, ScriptValueToSet(v, AType->SetType))));
    case TTypeKind::tkWString: return TScriptValue::FromOleStr(ScriptValueToString(v));
    default: return v;
    }
}

TScriptValue ScriptValueOfTyped(const TTypeInfo* AType, const TScriptValue& AValue) {
    // Outbound counterpart of ScrPrepareValue. Records are recognised by the value itself, before
    // the type is looked at, so a record is wrapped for the script even when AType is null.
    const TScriptValue& v = AValue.Deref();
    if (const TRecordValue* record = VariantRecord(v)) return RecordToScriptValue(*record);
    if (!AType) return v;
    switch (AType->Kind) {
    case TTypeKind::tkClass: return v;
    case TTypeKind::tkEnumeration:
        if (AType->IsBoolean()) return TScriptValue(ScriptValueToBoolean(v));
        return TScriptValue::FromInt64(ScriptValueToInt64(v));
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: return TScriptValue::FromInt64(ScriptValueToInt64(v));
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: return CharValue(v);
    case TTypeKind::tkSet: return SetToScriptValue(ScriptValueToInt64(v), AType->SetType);
    default: return v;
    }
}

void ReturnOutputArgValue(TsxVirtualMachine& m, const TTypeInfo* AType, const TScriptValue& AValue) {
    m.ReturnOutputArg(ScriptValueOfTyped(AType, AValue));
}

void SetInputArgValue(TsxVirtualMachine& m, int index, const TTypeInfo* AType, const TScriptValue& AValue) {
    const TScriptValue& v = AValue.Deref();
    // Written-back arguments follow other rules than returned results. A type named exactly
    // Integer goes back through the integer conversion, other ordinals as 64-bit numbers, while
    // Booleans, sets and characters keep the form the call left in the slot. The name test has to
    // come before the ordinal test, which would otherwise take Integer as well.
    TScriptValue value = v;
    if (const TRecordValue* record = VariantRecord(v))
        value = RecordToScriptValue(*record);
    else if (AType && AType->Kind == TTypeKind::tkInteger && AType->Name == QLatin1String("Integer"))
        value = TScriptValue(ScriptValueToInteger(v));
    else if (AType && AType->Kind != TTypeKind::tkClass && AType->IsOrdinal() && !AType->IsBoolean() &&
             AType->Kind != TTypeKind::tkSet && AType->Kind != TTypeKind::tkChar &&
             AType->Kind != TTypeKind::tkWChar)
        value = TScriptValue::FromInt64(ScriptValueToInt64(v));
    m.SetInputArg(index, value);
}

// ------------------------------------------------------------ fields and properties

void ScrGetField(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TObject* obj = CurrentTarget(m, name, false);
    const TFieldInfo* field = GetField(obj->ClassType(), name);
    if (!field) Fail(m, QStringLiteral("Unknown property: '%1'").arg(name));
    ReturnOutputArgValue(m, field->FieldType(), field->GetValue(obj));
}

void ScrSetField(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TObject* obj = CurrentTarget(m, name, false);
    const TFieldInfo* field = GetField(obj->ClassType(), name);
    if (!field) Fail(m, QStringLiteral("Unknown property: '%1'").arg(name));
    // The value is converted before SetValue is called, so a conversion that throws leaves the
    // field with its old value.
    field->SetValue(obj, ScrPrepareValue(m, field->FieldType(), m.GetInputArg(0)));
}

void ScrGetProperty(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TObject* obj = CurrentTarget(m, name, false);
    const TPropertyInfo* prop = GetProperty(obj->ClassType(), name);
    if (!prop) Fail(m, QStringLiteral("Unknown property: '%1'").arg(name));
    if (prop->IsEvent()) {
        // Events do not go through GetValue; the scripter's handler supplies their value. Just
        // published events are offered to it, and another event reads as Null without an error.
        if (prop->IsPublished())
            ReadEvent(m, obj, prop);
        else
            m.ReturnOutputArg(TScriptValue::Null());
        return;
    }
    ReturnOutputArgValue(m, prop->PropertyType(), prop->GetValue(obj));
}

void ScrSetProperty(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TObject* obj = CurrentTarget(m, name, false);
    const TPropertyInfo* prop = GetProperty(obj->ClassType(), name);
    if (!prop) Fail(m, QStringLiteral("Unknown property: '%1'").arg(name));
    if (prop->IsEvent()) {
        // An assignment to an event that is not published is ignored without an error, matching
        // the Null that ScrGetProperty returns for it.
        if (prop->IsPublished()) WriteEvent(m, obj, prop);
        return;
    }
    prop->SetValue(obj, ScrPrepareValue(m, prop->PropertyType(), m.GetInputArg(0)));
}

void ScrGetIndexedProperty(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TObject* obj = CurrentTarget(m, name, false);
    const TIndexedPropertyInfo* prop = GetIndexedProperty(obj->ClassType(), name);
    if (prop && prop->PropertyType() && prop->PropertyType()->Kind == TTypeKind::tkMethod) {
        m.ReturnOutputArg(TScriptValue::Null());
        return;
    }
    const TMethodInfo* reader = prop ? prop->ReadMethod() : nullptr;
    // An unknown name and a property without a read method end in the same message, since both
    // leave reader null.
    if (!reader) Fail(m, QStringLiteral("Could not find getter or setter for indexed property."));
    const std::vector<TScriptValue> indices = IndexValues(m, *reader, reader->ParameterCount());
    ReturnOutputArgValue(m, prop->PropertyType(), prop->GetValue(obj, indices));
}

void ScrSetIndexedProperty(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TObject* obj = CurrentTarget(m, name, false);
    const TIndexedPropertyInfo* prop = GetIndexedProperty(obj->ClassType(), name);
    if (prop && prop->PropertyType() && prop->PropertyType()->Kind == TTypeKind::tkMethod) return;
    const TMethodInfo* writer = prop ? prop->WriteMethod() : nullptr;
    if (!writer) Fail(m, QStringLiteral("Could not find getter or setter for indexed property."));
    // The writer takes the indices first and the new value last, so one parameter is left out of
    // the count. A writer with (row, column, value) has 3 parameters and yields 2 indices; the
    // value comes from input argument 0, not from the index list.
    const std::vector<TScriptValue> indices = IndexValues(m, *writer, writer->ParameterCount() - 1);
    prop->SetValue(obj, indices, ScrPrepareValue(m, prop->PropertyType(), m.GetInputArg(0)));
}

void ScrCallMethod(TsxVirtualMachine& m, void*) {
    const QString name = MemberName(m);
    TObject* obj = m.CurrentObject();
    TsxClass* entry = m.CurrentClass();
    // An object decides the class when there is one, so overloads are searched on its actual
    // class. Otherwise the registry entry decides, which is how a static method is called on a
    // class name.
    const TClass cls = obj ? obj->ClassType() : (entry ? entry->ClassRef() : nullptr);
    const TMethodInfo* method = ChooseOverload(m, GetMethods(cls, name), name, m.InputArgCount());
    // Reached for an instance method called without an object. RequireObject reads the same
    // missing object again and so fails with the usual message. The test follows the overload
    // choice because IsStatic belongs to the chosen overload.
    if (!method->IsStatic() && !obj) RequireObject(m, nullptr, name, true);
    CallWithMachineArgs(m, *method, obj, cls, nullptr);
}

// ------------------------------------------------------------ records

void ScrCreateRecord(TsxVirtualMachine& m, void*) {
    TsxClass* entry = m.CurrentClass();
    const TTypeInfo* type = entry ? entry->RecordRef() : nullptr;
    if (!type || !type->RecordType)
        Fail(m, QStringLiteral("Cannot execute record method. No type info available."));
    m.ReturnOutputArg(RecordToScriptValue(TRecordValue(type->RecordType)));
}

// A wrapper goes with the last value that holds it: freeing it from a
// script would leave the other values dangling.
void ScrFreeRecord(TsxVirtualMachine&, void*) {}

void ScrGetRecordField(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TGenericRecordWrapper* w = CurrentWrapper(m);
    if (!w) Fail(m, QStringLiteral("Object or Record required to access property: '%1'").arg(name));
    const TFieldInfo* field = w->RecordType()->GetField(name);
    if (!field) Fail(m, QStringLiteral("Unknown property: '%1'").arg(name));
    ReturnOutputArgValue(m, field->FieldType(), field->GetRecordValue(w->Rec()));
}

void ScrSetRecordField(TsxVirtualMachine& m, void*) {
    const QString name = m.CurrentPropertyName();
    TGenericRecordWrapper* w = CurrentWrapper(m);
    if (!w) Fail(m, QStringLiteral("Object or Record required to access property: '%1'").arg(name));
    const TFieldInfo* field = w->RecordType()->GetField(name);
    if (!field) Fail(m, QStringLiteral("Unknown property: '%1'").arg(name));
    // Writes into the record the wrapper holds, so other script values that share the wrapper see
    // the change.
    field->SetRecordValue(w->Rec(), ScrPrepareValue(m, field->FieldType(), m.GetInputArg(0)));
}

void ScrCallRecordMethod(TsxVirtualMachine& m, void*) {
    TGenericRecordWrapper* w = CurrentWrapper(m);
    const QString name = MemberName(m);
    if (!w) {
        // A class function runs on the record's name, without a record
        // (the path routines are such functions).
        const TsxClass* entry = m.CurrentClass();
        const TTypeInfo* type = entry ? entry->RecordRef() : nullptr;
        if (type && type->RecordType) {
            const TMethodInfo* method =
                ChooseOverload(m, type->RecordType->GetMethods(name), name, m.InputArgCount());
            // An instance method found here falls through to the Fail below, as there is no record
            // for it to work on. A static one is called with null for instance, class and record.
            if (method->IsStatic()) {
                CallWithMachineArgs(m, *method, nullptr, nullptr, nullptr);
                return;
            }
        }
        Fail(m, QStringLiteral("Cannot execute record method. No type info available."));
    }
    const TMethodInfo* method = ChooseOverload(m, w->RecordType()->GetMethods(name), name, m.InputArgCount());
    CallWithMachineArgs(m, *method, nullptr, nullptr, w->Rec());
}

// ------------------------------------------------------------ published properties

void GetPublishedValue(TsxVirtualMachine& m, void* data) {
    // The data pointer is the TsxProperty that AddByRTTI stored with the getter; binding this
    // accessor with Bound would put a scripter there and break the cast. The stored TPropertyInfo
    // takes the place of the lookup by name.
    const auto* property = static_cast<const TsxProperty*>(data);
    const TPropertyInfo* info = property->PropInfo();
    TObject* obj = RequireObject(m, info->FOwnerClass, property->Name(), false);
    if (property->DataType() == tkMethod) {
        ReadEvent(m, obj, info);
        return;
    }
    const TScriptValue v = info->GetValue(obj);
    const TTypeInfo* type = info->PropertyType();
    switch (property->DataType()) {
    case tkInteger:
    case tkClass:
    case tkInt64: m.ReturnOutputArg(TScriptValue::FromInt64(ScriptValueToInt64(v))); break;
    case tkSet: m.ReturnOutputArg(SetToScriptValue(ScriptValueToInt64(v), type ? type->SetType : nullptr)); break;
    case tkChar:
    case tkWChar: m.ReturnOutputArg(CharValue(v)); break;
    case tkEnumeration:
        if (type && type->IsBoolean())
            m.ReturnOutputArg(TScriptValue(ScriptValueToBoolean(v)));
        else
            m.ReturnOutputArg(TScriptValue::FromInt64(ScriptValueToInt64(v)));
        break;
    case tkFloat: m.ReturnOutputArg(TScriptValue(ScriptValueToFloat(v))); break;
    case tkString:
    case tkLString:
    case tkUString: m.ReturnOutputArg(TScriptValue(ScriptValueToString(v))); break;
    case tkWString: m.ReturnOutputArg(TScriptValue::FromOleStr(ScriptValueToString(v))); break;
    case tkVariant: m.ReturnOutputArg(v); break;
    // Kinds without a branch read as Null, and so does a property without type information, whose
    // kind is tkNone.
    default: m.ReturnOutputArg(TScriptValue::Null()); break;
    }
}

void SetPublishedValue(TsxVirtualMachine& m, void* data) {
    const auto* property = static_cast<const TsxProperty*>(data);
    const TPropertyInfo* info = property->PropInfo();
    TObject* obj = RequireObject(m, info->FOwnerClass, property->Name(), false);
    const TTypeInfo* type = info->PropertyType();
    TScriptValue value;
    switch (property->DataType()) {
    // Returns at once because the scripter's handler does the writing; going on to SetValue would
    // store the empty value declared above.
    case tkMethod: WriteEvent(m, obj, info); return;
    case tkInteger: value = TScriptValue(m.GetInputArgAsInteger(0)); break;
    case tkChar:
    case tkWChar: value = CharValue(m.GetInputArg(0)); break;
    case tkEnumeration:
        value = TScriptValue(EnumOrdinal(m.GetInputArg(0), type));
        // Reduces the ordinal to a Boolean, so that SetValue gets that form and not a number: 0
        // gives false, 2 gives true.
        if (type && type->IsBoolean()) value = TScriptValue(value.AsInteger() != 0);
        break;
    case tkSet:
        value = TScriptValue(ScriptValueToSet(m.GetInputArg(0), type ? type->SetType : nullptr));
        break;
    case tkClass: value = ObjectToScriptValue(m.GetInputArgAsObject(0, property->PropertyClass())); break;
    case tkFloat: value = TScriptValue(m.GetInputArgAsFloat(0)); break;
    case tkString:
    case tkLString:
    case tkUString: value = TScriptValue(m.GetInputArgAsString(0)); break;
    case tkWString: value = TScriptValue::FromOleStr(m.GetInputArgAsWideString(0)); break;
    case tkVariant: value = m.GetInputArg(0); break;
    case tkInt64: value = TScriptValue::FromInt64(m.GetInputArgAsInt64(0)); break;
    // A kind without a branch leaves the property untouched. Breaking out instead would assign a
    // default-constructed value.
    default: return;
    }
    info->SetValue(obj, value);
}

} // namespace kv
