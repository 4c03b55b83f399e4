/*
 * Lets scripts read and write the event properties of host objects as if they held routine names.
 * Each published event gets a registry property whose accessors carry its property record and hand
 * the work to the scripter's two translation handlers. Reading turns the bound method into text;
 * writing binds a routine through the event broker, or clears the event in the way EventUnsetMode
 * selects. Switching event support on installs these handlers, and without them a read gives Null
 * and a write does nothing.
 */
#include "engine/event_properties.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/event_broker.h"
#include "engine/scripter.h"
#include "platform/rtl/format.h"

namespace kv {

namespace {

TsxCustomScripter& ScripterOf(void* data) {
    // The data pointer is the scripter that SetEventSupport passed when it installed the handlers.
    return *static_cast<TsxCustomScripter*>(data);
}

void CheckTarget(TObject* instance, const TPropertyInfo* prop) {
    if (!instance || !prop)
        RaiseScripterFatal(
            QStringLiteral("Cannot set event without an instance and a published property name"));
}

// Values that clear an event: Empty, Null, '' and integer 0. Script
// integer literals are 64-bit here, so 0 of every integer kind clears (nil
// is an 8-bit 0).
bool ClearsEvent(const TScriptValue& value) {
    // References are followed first, so a variable passed by reference that holds 0 clears the
    // event like the literal.
    const TScriptValue& v = value.Deref();
    if (v.IsEmpty() || v.IsNull()) return true;
    // For text only emptiness counts: '0' is taken as a routine name.
    if (v.IsStringKind()) return v.AsString().isEmpty();
    switch (v.VType()) {
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varShortInt:
    case varLongWord:
    case varInt64:
    case varUInt64: return v.AsInt64() == 0;
    // Other kinds, a floating-point 0.0 among them, do not clear; the setter turns them into text
    // and binds that.
    default: return false;
    }
}

TsxEventPlacement PlacementOf(TEventSetMode mode) {
    switch (mode) {
    case esAddEventOnTop: return epTopCall;
    case esAddEventOnBottom: return epBottomCall;
    default: return epReplaceCall;
    }
}

// The registry's accessors of published event properties: their data is
// the property's record.
void GetPublishedEvent(TsxVirtualMachine& machine, void* data) {
    // Null is the answer when no handler is assigned, so the machine gets a result in either case.
    TScriptValue value = TScriptValue::Null();
    TsxCustomScripter* scripter = machine.Scripter();
    if (scripter && scripter->OnTranslateMethodGetter.Assigned())
        scripter->OnTranslateMethodGetter(machine, machine.CurrentObject(),
                                          static_cast<const TPropertyInfo*>(data), value);
    machine.ReturnOutputArg(value);
}

void SetPublishedEvent(TsxVirtualMachine& machine, void* data) {
    TsxCustomScripter* scripter = machine.Scripter();
    if (scripter && scripter->OnTranslateMethodSetter.Assigned())
        scripter->OnTranslateMethodSetter(machine, machine.CurrentObject(),
                                          static_cast<const TPropertyInfo*>(data), machine.GetInputArg(0));
}

} // namespace

void TranslateEventGetter(void* data, TsxVirtualMachine&, TObject* AInstance, const TPropertyInfo* APropInfo,
                          TScriptValue& AValue) {
    CheckTarget(AInstance, APropInfo);
    const TMethod m = TsxScripterEventBroker::GetEventValue(AInstance, APropInfo);
    TsxEventDispatcher* d = TsxScripterEventBroker::DispatcherOf(m);
    if (d && d->Scripter() == &ScripterOf(data)) {
        // The name includes its unit, as in "[7]Click". Written back, it is kept unchanged by
        // DoSetEvent and so still means the same unit's routine.
        AValue = TScriptValue(d->RoutineName());
        return;
    }
    // Host handlers and other scripters' bindings are shown by their two addresses, with at least
    // four hex digits each. An unassigned event therefore reads as "@0000-0000", not as an empty
    // string.
    const auto address = [](const void* p) { return Variant::FromInt64(reinterpret_cast<std::intptr_t>(p)); };
    AValue = TScriptValue(Format(QStringLiteral("@%.4X-%.4X"),
                                 {address(m.Data), address(reinterpret_cast<const void*>(m.Code))}));
}

void TranslateEventSetter(void* data, TsxVirtualMachine&, TObject* AInstance, const TPropertyInfo* APropInfo,
                          const TScriptValue& AValue) {
    CheckTarget(AInstance, APropInfo);
    TsxCustomScripter& scripter = ScripterOf(data);
    TsxScripterEventBroker& broker = scripter.EventBroker();
    // No unit is passed on, so a name without a prefix belongs to the scripter's current unit.
    if (!ClearsEvent(AValue)) {
        broker.DoSetEvent(AInstance, APropInfo, ScriptValueToString(AValue.Deref()), &scripter,
                          PlacementOf(scripter.EventSetMode), nullptr);
        return;
    }
    // Take two script bindings above a host handler. euReplaceNil puts a silent third one on top,
    // euOriginalEvent removes both and leaves the host handler, euClearEvent empties the property,
    // host handler included, and euPreviousEvent removes this scripter's newest binding.
    switch (scripter.EventUnsetMode) {
    case euReplaceNil:
        // A binding without a routine: the event is silent, the chain below
        // it kept.
        broker.DoSetEvent(AInstance, APropInfo, QString(), &scripter, epReplaceCall, nullptr);
        break;
    case euOriginalEvent: broker.UnsetAllOf(AInstance, APropInfo); break;
    case euClearEvent: TsxScripterEventBroker::SetEventValue(AInstance, APropInfo, TMethod{}); break;
    case euPreviousEvent: broker.DoUnsetEvent(AInstance, APropInfo, QString(), &scripter); break;
    }
}

void AddPublishedEventProperties(TsxClass& entry) {
    if (!entry.ClassRef()) return;
    for (const TPropertyInfo* p : GetPropList(entry.ClassRef(), TypeKindBit(TTypeKind::tkMethod))) {
        // The accessors take plain void* data, hence the const_cast; they turn it back into a
        // const record and do not change it. The record is how two shared functions can serve many
        // properties.
        void* record = const_cast<TPropertyInfo*>(p);
        const TMachineProc getter =
            p->IsReadable() ? TMachineProc{&GetPublishedEvent, record} : TMachineProc{};
        const TMachineProc setter =
            p->IsWritable() ? TMachineProc{&SetPublishedEvent, record} : TMachineProc{};
        TsxProperty* prop = entry.AddProp(p->Name(), tkMethod, getter, setter);
        prop->SetPropInfo(p);
        prop->SetPropType(p->PropertyType());
    }
}

// ---------------------------------------------------------------- scripter

void TsxCustomScripter::SetEventSupport(bool value) {
    // Setting the same value again changes nothing, so translation handlers assigned since then
    // are kept.
    if (value == FEventSupport) return;
    FEventSupport = value;
    const TTypeKinds method = TypeKindBit(TTypeKind::tkMethod);
    if (value) {
        // The filter bit and the two handlers change together. Switching off removes just the
        // method bit and leaves existing bindings in place.
        TypeInfoFilter |= method;
        OnTranslateMethodGetter = TTranslateMethodGetterProc(&TranslateEventGetter, this);
        OnTranslateMethodSetter = TTranslateMethodSetterProc(&TranslateEventSetter, this);
    } else {
        TypeInfoFilter &= ~method;
        OnTranslateMethodGetter.Clear();
        OnTranslateMethodSetter.Clear();
    }
}

} // namespace kv
