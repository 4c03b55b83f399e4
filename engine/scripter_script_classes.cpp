// The scripter's classes of script-based objects and script forms, and the
// "Create" class methods through which scripts make their instances.

#include "engine/scripter.h"

#include "engine/engine_errors.h"
#include "engine/script_based_object.h"
#include "engine/scripter_defaults.h"
#include "platform/rtl/class_list.h"

namespace kv {

namespace {

// TScriptBaseObject.Create: an object of the scripter's class for script
// objects, for the script class being called.
void CreateScriptBaseObject(TsxVirtualMachine& m, void*) {
    TsxCustomScripter* scripter = m.Scripter();
    TClass cls = scripter ? scripter->ScriptBaseObjectClass() : TScriptBaseObject::StaticClass();
    m.ReturnOutputArg(ObjectToScriptValue(TScriptBaseObject::Create(cls, m)));
}

// <script form class>.Create(AOwner): a form made by the process-wide factory.
void CreateScriptFormInstance(TsxVirtualMachine& m, void*) {
    auto* owner = static_cast<TComponent*>(m.GetInputArgAsObject(0, TComponent::StaticClass()));
    TScriptFormFactory* factory = ScriptFormFactory();
    if (!factory) RaiseNoScriptFormClass();
    m.ReturnOutputArg(ObjectToScriptValue(factory->CreateScriptForm(owner, &m)));
}

} // namespace

void TsxCustomScripter::DefineScriptClassConstructors() {
    DefineClass(TScriptBaseObject::StaticClass())
        ->DefineMethod(QStringLiteral("Create"), 0, tkClass, TScriptBaseObject::StaticClass(),
                       TMachineProc{&CreateScriptBaseObject, nullptr}, true);
    if (FScriptFormClass) DefineScriptFormConstructor();
}

void TsxCustomScripter::DefineScriptFormConstructor() {
    DefineClass(FScriptFormClass)
        ->DefineMethod(QStringLiteral("Create"), 1, tkClass, FScriptFormClass,
                       TMachineProc{&CreateScriptFormInstance, nullptr}, true, 0,
                       QStringLiteral("AOwner:TComponent"));
}

void TsxCustomScripter::SetScriptFormClass(TClass AClass) {
    if (AClass == FScriptFormClass) return;
    if (!ImplementsScriptBasedForm(AClass))
        RaiseDefinitionError(QStringLiteral("Invalid value for property ScriptFormClass. Class %1 does not "
                                            "implement interface IScriptBasedForm")
                                 .arg(AClass ? AClass->ClassName() : QStringLiteral("nil")));
    FScriptFormClass = AClass;
    // Objects of the class answer to their units' script classes now.
    FClasses->NoteChange();
    RegisterClass(AClass);
    // Scripts make forms of the new class through the factory as well.
    DefineScriptFormConstructor();
}

void TsxCustomScripter::SetScriptBaseObjectClass(TClass AClass) {
    if (AClass == FScriptBaseObjectClass) return;
    // Only its descendants can run a class unit's copy.
    if (!AClass || !AClass->InheritsFrom(TScriptBaseObject::StaticClass()))
        RaiseDefinitionError(QStringLiteral("Invalid value for property ScriptBaseObjectClass. Class %1 does "
                                            "not descend from TScriptBaseObject")
                                 .arg(AClass ? AClass->ClassName() : QStringLiteral("nil")));
    FScriptBaseObjectClass = AClass;
    RegisterClass(AClass);
}

} // namespace kv
