// The scripter's registration facade: classes and records through the
// type-information bridge, forms and data modules with the components they
// own, and the global members of the internal class.

#include "engine/engine_errors.h"
#include "engine/scripter.h"
#include "engine/type_info_bridge.h"
#include "platform/rtl/component.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/streams.h"

namespace kv {

namespace {

// The getter of a component property of a form or data module class: the
// component owned by whatever object the script reads it on, so it works
// for every instance of the class.
void GetOwnedComponent(TsxVirtualMachine& m, void* data) {
    // The object comes from the machine at each read, so the class entry holds no pointer to a
    // particular form.
    auto* owner = ObjectAs<TComponent>(m.CurrentObject());
    if (!owner) {
        // Read on something that is not a component, the property yields a zero byte value and no
        // lookup takes place.
        m.ReturnOutputArg(TScriptValue::FromByte(0));
        return;
    }
    QString name = m.CurrentPropertyName();
    // Without a current property name from the machine, the name of the property itself is used;
    // AddComponentProperties passed it as the data pointer.
    if (name.isEmpty()) name = static_cast<const TsxProperty*>(data)->Name();
    m.ReturnOutputArg(ObjectToScriptValue(owner->FindComponent(name)));
}

// Takes only the components the owner holds at this moment; one added later gets no property until
// the class is defined again. Unnamed components are skipped, as a script would have no name to
// reach them by.
void AddComponentProperties(TsxClass& entry, const TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        const TComponent* c = owner.Components(i);
        if (c->Name().isEmpty()) continue;
        // The getter needs the property as its data, so it can be set only once DefineProp has
        // returned it. When no property comes back there is nothing to set.
        if (TsxProperty* p = entry.DefineProp(c->Name(), tkClass, {}, {}, c->ClassType(), false, 0))
            p->SetGetter({&GetOwnedComponent, p});
    }
}

} // namespace

TsxClass* TsxCustomScripter::SystemLibrary() const {
    return ClassByName(QStringLiteral("TsxSystemLibrary"));
}

TsxClass* TsxCustomScripter::AddNorvikClass(TClass AClass) {
    return FClasses->DefinePublishedClass(AClass, QString());
}

// Packs the separate arguments into one options object for the class registry; the overload below
// ends here as well.
TsxClass* TsxCustomScripter::DefineClassByRTTI(TClass AClass, const QString& AClassName,
                                               TMemberVisibilitySet AVisibilityFilter, bool ARecursive,
                                               TRedefineOption ARedefine) {
    TDefineClassOptions options;
    options.SetVisibilityFilter(AVisibilityFilter);
    options.SetRecursive(ARecursive);
    options.SetRedefine(ARedefine);
    return FClasses->DefineClass(AClass, options, AClassName);
}

// The same definition with the arguments in another order. The type of the second argument, a name
// or a redefine option, selects the overload.
TsxClass* TsxCustomScripter::DefineClassByRTTI(TClass AClass, TRedefineOption ARedefine, bool ARecursive,
                                               const QString& AClassName,
                                               TMemberVisibilitySet AVisibilityFilter) {
    return DefineClassByRTTI(AClass, AClassName, AVisibilityFilter, ARecursive, ARedefine);
}

TsxClass* TsxCustomScripter::DefineRecord(const TTypeInfo* ATypeInfo, const QString& ARecordName) {
    // The qualifier is needed: inside the class the bare name finds this member and hides the
    // namespace function. The same holds for the other calls written with kv:: below.
    return kv::DefineRecord(*FClasses, ATypeInfo, ARecordName);
}

TsxClass* TsxCustomScripter::DefineRecordByRTTI(const TTypeInfo* ATypeInfo) {
    return kv::DefineRecordByRTTI(*FClasses, ATypeInfo);
}

// The entry describes the form's class, while its component properties are taken from this one
// instance. Their getter looks the component up by name, so they work on other instances that own
// components of the same names.
TsxClass* TsxCustomScripter::DefineFormClass(TComponent* AForm, const QString& AFormClassName) {
    if (!AForm) return nullptr;
    TsxClass* entry = DefineClass(AForm->ClassType(), AFormClassName);
    AddComponentProperties(*entry, *AForm);
    return entry;
}

// A null component is passed over silently; otherwise the component's name becomes the name
// scripts use for the object.
void TsxCustomScripter::AddComponent(TComponent* AComp) {
    if (AComp) AddObject(AComp->Name(), AComp);
}

// Goes one level deep: components owned by these components are not added.
void TsxCustomScripter::AddComponents(TComponent* AComp) {
    if (!AComp) return;
    for (int i = 0; i < AComp->ComponentCount(); ++i) AddComponent(AComp->Components(i));
}

void TsxCustomScripter::AddForm(TComponent* AForm, const QString& AFormClassName) {
    // Checked before anything is registered, so a refused form leaves neither an object nor a
    // class behind. The name is required because AddComponent registers the object under it.
    if (!AForm || AForm->Name().isEmpty())
        RaiseDefinitionError(QStringLiteral("Cannot add form without a name"));
    AddComponent(AForm);
    DefineFormClass(AForm, AFormClassName);
}

// Follows the same two steps as AddForm, the object first and then its class, and differs only in
// the error text.
void TsxCustomScripter::AddDataModule(TComponent* ADataModule, const QString& ADataModuleClassName) {
    if (!ADataModule || ADataModule->Name().isEmpty())
        RaiseDefinitionError(QStringLiteral("Cannot add data module without a name"));
    AddComponent(ADataModule);
    DefineFormClass(ADataModule, ADataModuleClassName);
}

void TsxCustomScripter::AddEnumeration(const TTypeInfo* ATypeInfo) {
    InternalClass()->AddEnumeration(ATypeInfo);
}

// Answers false while there is no internal class, and looks only at that class, not at properties
// of other classes.
bool TsxCustomScripter::PropertyExists(const QString& AName) const {
    const TsxClass* internal = InternalClass();
    return internal && internal->PropertyByName(AName);
}

// This and the two methods below act on whatever machine is current when they are called.
TScriptValue TsxCustomScripter::ScrPrepareValue(const TTypeInfo* AType, const TScriptValue& AValue) {
    return kv::ScrPrepareValue(*Machine(), AType, AValue);
}

void TsxCustomScripter::ReturnOutputArgValue(const TTypeInfo* AType, const TScriptValue& AValue) {
    kv::ReturnOutputArgValue(*Machine(), AType, AValue);
}

void TsxCustomScripter::SetInputArgValue(int index, const TTypeInfo* AType, const TScriptValue& AValue) {
    kv::SetInputArgValue(*Machine(), index, AType, AValue);
}

TsxClass* TsxCustomScripter::LoadClass(TsxClasses& classes, TClass cls, const QString& className) {
    // The flag chooses between a definition with default type-information options and the class's
    // published definition. Both branches pass on the requested name.
    if (AutoLoadClassUsingRTTI) {
        TDefineClassOptions options;
        // Under the name asked for (a form unit's class is its form's).
        return classes.DefineClass(cls, options, className);
    }
    return classes.DefinePublishedClass(cls, className);
}

void TsxCustomScripter::AddPublishedProperties(TsxClass& entry) {
    // The method kind is masked out for the first step and handled in the second. With a filter of
    // integers and methods, the first call sees integers only, then the event properties are
    // added; without the method bit the second step is left out.
    const TTypeKinds method = TypeKindBit(TTypeKind::tkMethod);
    AddPublishedPropertiesOf(entry, TypeInfoFilter & ~method);
    // Event properties read and assign routine names through the broker.
    if (TypeInfoFilter & method) AddPublishedEventProperties(entry);
}

KV_REFLECT(TScripterLibraryOptions) {
    using T = TScripterLibraryOptions;
    // The strings are the published names. Renaming a C++ accessor leaves them alone, but changing
    // a string breaks text that already uses the old name.
    c.Published("UseScriptFiles", &T::UseScriptFiles, &T::SetUseScriptFiles);
    c.Published("CompiledFileExt", &T::CompiledFileExt, &T::SetCompiledFileExt);
    c.Published("SourceFileExt", &T::SourceFileExt, &T::SetSourceFileExt);
    c.Published("FormFileExt", &T::FormFileExt, &T::SetFormFileExt);
    c.Published("SearchPath", &T::SearchPath, &T::SetSearchPath);
}

KV_REFLECT_ENUM(TEventSetMode, "esReplaceEvent", "esAddEventOnTop", "esAddEventOnBottom")
KV_REFLECT_ENUM(TEventUnsetMode, "euReplaceNil", "euOriginalEvent", "euClearEvent", "euPreviousEvent")

namespace {

// The "PCode" binary value: a 32-bit count, then the current unit's code.
void ReadPCodeValue(TObject* instance, const TFormTextValue& value, TFormTextReader&) {
    // Only a binary value is accepted. ReadPCode then checks the count against the bytes that
    // follow it before it loads code into the current unit.
    if (value.Kind != fvBinary) throw EReadError(QStringLiteral("Invalid property value"));
    TBytesStream stream(value.Bytes);
    static_cast<TsxCustomScripter*>(instance)->ReadPCode(&stream);
}

bool WritePCodeValue(TObject* instance, TFormTextValue& value) {
    auto* scripter = static_cast<TsxCustomScripter*>(instance);
    // PCodeStored is asked first because WritePCode needs a current script. On false the value is
    // left untouched.
    if (!scripter->PCodeStored()) return false;
    TMemoryStream stream;
    scripter->WritePCode(&stream);
    // For 100 bytes of code the value holds 104: the four-byte little-endian count, then the code,
    // as ReadPCode expects.
    value = TFormTextValue::Binary(stream.Bytes());
    return true;
}

// The initialiser registers the property during static initialisation. The comma operator discards
// the call's result and gives the constant the value true, so the constant exists only to make the
// call happen.
[[maybe_unused]] const bool kPCodeDefined = (DefineFormTextProperty(TsxCustomScripter::StaticClass(),
                                                                     QStringLiteral("PCode"),
                                                                     {&ReadPCodeValue, &WritePCodeValue}),
                                              true);

// Ties the "Compiled" property to the same switch that PCodeStored tests, so neither is stored
// while SaveCompiledCode is off.
bool CompiledStored(const TsxCustomScripter* scripter) {
    return scripter->SaveCompiledCode;
}

} // namespace

KV_REFLECT_ENUM(TDataOperation, "doRead", "doWrite", "doExec", "doAddr")
// The registry class is the script's to find again by name, not a value.
KV_REFLECT_RECORD(TElementContext) {
    using E = TElementContext;
    r.Field("HasArgList", &E::HasArgList).Field("HasUpnode", &E::HasUpnode).Field("HasSubNode", &E::HasSubNode);
    r.Field("IsNewClause", &E::IsNewClause).Field("Operation", &E::Operation).Field("ArgCount", &E::ArgCount);
    r.Field("IdxCount", &E::IdxCount).Field("RepeatChecking", &E::RepeatChecking);
    r.Field("ElementName", &E::ElementName);
}
KV_REFLECT_EVENT(TScriptErrorEvent, "Sender", "Msg", "Row", "Col", "ShowException")
KV_REFLECT_EVENT(TUnknownElementEvent, "Sender", "Context")

// What form text and scripts may set on a scripter, in the order it is
// streamed.
KV_REFLECT(TsxCustomScripter) {
    using S = TsxCustomScripter;
    // Reading gives a list filled from the current unit, and a later change to that list is
    // written back through SourceLinesChanged. Assigning replaces the whole source.
    c.Published("SourceCode", &S::SourceLines, &S::SetSourceLines);
    c.Published("Compiled", &S::Compiled, &S::SetCompiled);
    // StoredIf and the Default calls below qualify the property published just before them, so
    // each must stay directly after its property when lines are moved.
    c.StoredIf(&CompiledStored);
    c.Published("SaveCompiledCode", &S::SaveCompiledCode, &S::SaveCompiledCode);
    c.Published("EventSupport", &S::EventSupport, &S::SetEventSupport);
    c.Default(true);
    c.Published("EventSetMode", &S::EventSetMode, &S::EventSetMode);
    c.Default(esReplaceEvent);
    c.Published("EventUnsetMode", &S::EventUnsetMode, &S::EventUnsetMode);
    c.Default(euReplaceNil);
    c.Event("OnDebugHook", &S::OnDebugHook);
    // The machine's hook is not a notify event, so this pair converts between the two. A host hook
    // that is read and later written back is restored as it was, not wrapped again.
    c.Published("OnExecHook", &S::ExecHookEvent, &S::SetExecHookEvent);
    c.Event("OnCompileError", &S::OnCompileError);
    c.Event("OnRuntimeError", &S::OnRuntimeError);
    c.Published("OnExecuteEvent", &S::OnExecuteEvent, &S::SetOnExecuteEvent);
    c.Published("OnSettingEvent", &S::OnSettingEvent, &S::SetOnSettingEvent);
    c.Published("OnSetEvent", &S::OnSetEvent, &S::SetOnSetEvent);
    c.Published("OnUnsettingEvent", &S::OnUnsettingEvent, &S::SetOnUnsettingEvent);
    c.Published("ShortBooleanEval", &S::ShortBooleanEval, &S::ShortBooleanEval);
    c.Published("LibOptions", &S::LibOptions, &S::SetLibOptions);
    c.Published("CallExecHookEvent", &S::CallExecHookEvent, &S::SetCallExecHookEvent);
    c.Event("OnUnknownElement", &S::OnUnknownElement);
    c.Event("OnBreakpointStop", &S::OnBreakpointStop);
    // Given a getter and no setter, so the broker can be read but not replaced through this
    // property.
    c.Property("EventBroker", &S::EventBrokerObject);
}

} // namespace kv
