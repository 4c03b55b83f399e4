// Class and form units: what their directives prepare, and the run units
// that each of their instances gets.

#include "engine/script.h"

#include "engine/engine_errors.h"
#include "engine/script_based_object.h"
#include "engine/script_form_loader.h"
#include "engine/script_line_breaks.h"
#include "engine/scripter.h"
#include "platform/rtl/component.h"

#include <algorithm>

namespace kv {

namespace {

// Class units and form units register their object under this one name, so UnprepareInstanceClass
// can remove it without knowing which kind it has.
const QString kSelf = QStringLiteral("Self");

// "Self" of a class unit: the object that runs the unit (none for the
// class unit itself).
void GetUnitSelf(TsxVirtualMachine& m, void* data) {
    // The data pointer is the unit that was bound when the property was defined. The object is
    // fetched at each read, so Self may be defined before the unit knows its object, as
    // CreateInstanceUnit does.
    m.ReturnOutputArg(ObjectToScriptValue(static_cast<TsxScript*>(data)->OriginalObject()));
}

// The machine's report when it has a unit to report through; raised here
// when it has none.
[[noreturn]] void InstanceError(TsxVirtualMachine& machine, const QString& message) {
    machine.RuntimeError(message);
    throw EsxRuntimeError(message);
}

} // namespace

// ---------------------------------------------------------------- members of the unit

TsxClass* TsxScript::UsesObject(TObject* AObject, const QString& AName, const QString& AClassName) {
    // Default instances belong to units with a scripter. Adding to them without one raises an
    // error, while the removing counterparts quietly do nothing, so teardown may call those in any
    // state.
    if (!FDefInstances) RaiseInternalError(QStringLiteral("Unit without scripter has no default instances"));
    return FDefInstances->Add(AObject, AName, AClassName)->sxClass();
}

void TsxScript::UnuseObject(const QString& AClassName) {
    if (FDefInstances)
        if (TsxObject* o = FDefInstances->FindInstanceByClassName(AClassName)) delete o;
}

TsxProperty* TsxScript::AddObject(const QString& AName, TObject* AObject) {
    if (!FIntInstance) RaiseInternalError(QStringLiteral("Unit without scripter has no internal instance"));
    return FIntInstance->sxClass()->AddObject(AName, AObject);
}

void TsxScript::RemoveObject(const QString& AName) {
    if (FIntInstance) FIntInstance->sxClass()->RemoveProperty(AName);
}

TsxProperty* TsxScript::DefineProp(const QString& AName, TsxTypeKind ADataType, const TMachineProc& AGetter,
                                   const TMachineProc& ASetter, TClass APropertyClass, bool AIsClassProp,
                                   int AIndexCount) {
    if (!FIntInstance) RaiseInternalError(QStringLiteral("Unit without scripter has no internal instance"));
    return FIntInstance->sxClass()->DefineProp(AName, ADataType, AGetter, ASetter, APropertyClass,
                                               AIsClassProp, AIndexCount);
}

// Keeps both directions of the link in step: this unit's pointer to its original and the
// original's list of derived units. The unit leaves the old list first, so it is never listed
// under two originals; null only unlinks.
void TsxScript::SetOriginalScript(TsxScript* AScript) {
    if (FOriginalScript) {
        auto& list = FOriginalScript->FDerivedScripts;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FOriginalScript = AScript;
    if (!AScript) return;
    AScript->FDerivedScripts.push_back(this);
    // The original's line breaks reach this unit too.
    FBreaks->ApplyAll();
}

// ---------------------------------------------------------------- directives

void TsxScript::DeclareAsClass(const QString& className) {
    // The name must be stored first, because PrepareScriptClass registers the class under it.
    FScriptInfo->ScriptClassName = className;
    FScriptInfo->Behavior = sbClass;
    PrepareScriptClass();
}

void TsxScript::DeclareAsForm(const QString& className, const QString& formFileName, int position) {
    FScriptInfo->ScriptClassName = className;
    // A resource supplied by the designer takes precedence, and then the form file is not loaded
    // at all.
    FScriptInfo->FormResource =
        !FDesignFormResource.isEmpty() ? FDesignFormResource : LoadFormFile(formFileName, position);
    FScriptInfo->Behavior = sbForm;
    // A silent compile that found no form file records the unit without
    // making a form of nothing.
    if (FSilentCompilation && FScriptInfo->FormResource.isEmpty()) return;
    PrepareScriptForm();
}

void TsxScript::PrepareScriptClass() {
    if (!FScripter) return;
    // The base script set here is what CreateInstanceUnit later follows from the class back to
    // this unit.
    FScripter->DefineClass(FScripter->ScriptBaseObjectClass(), FScriptInfo->ScriptClassName)
        ->SetBaseScript(this);
    // Preparing the same unit again keeps the existing property, whose getter is already bound to
    // this unit.
    if (!FIntInstance->sxClass()->PropertyByName(kSelf))
        DefineProp(kSelf, tkVariant, TMachineProc{&GetUnitSelf, this});
}

void TsxScript::PrepareScriptForm() {
    if (!FScripter) return;
    const TClass formClass = FScripter->ScriptFormClass();
    if (!formClass) RaiseNoScriptFormClass();
    // A form supplied by the designer is used as it stands; only a form created here is loaded
    // from the resource.
    TComponent* form = FDesignScriptForm;
    if (!form) {
        if (FScriptForm) {
            // Self refers to the old form, so it goes before the form is freed. Its absence also
            // makes the check at the end of this method add the new form.
            RemoveObject(kSelf);
            FreeAndNil(FScriptForm);
        }
        FScriptForm = CreateComponent(formClass, nullptr);
        IScriptBasedForm* intf = ScriptBasedFormOf(FScriptForm);
        if (!intf) RaiseInternalError(QStringLiteral("IScriptBasedForm not found in ScriptFormClass"));
        TScriptFormLoader loader(intf);
        loader.LoadFormResource(FScriptInfo->FormResource, FScripter->LoadFormEvents);
        form = FScriptForm;
    }
    const QString& className = FScriptInfo->ScriptClassName;
    FScripter->DefineFormClass(form, className)->SetBaseScript(this);
    UsesObject(form, QString(), className);
    if (!FIntInstance->sxClass()->PropertyByName(kSelf)) AddObject(kSelf, form);
}

// Takes back what preparing added: the Self member, the default instance and the class's link to
// this unit. The link is cut only if it still points here, so a class that another unit has since
// taken over keeps its base script.
void TsxScript::UnprepareInstanceClass() {
    RemoveObject(kSelf);
    const QString& className = FScriptInfo->ScriptClassName;
    UnuseObject(className);
    // The entry stays registered, so that code bound to it elsewhere never
    // holds a freed class; it no longer makes instances of this unit.
    if (TsxClass* cls = FindScripterClass(className); cls && cls->BaseScript() == this)
        cls->SetBaseScript(nullptr);
}

void TsxScript::UnprepareScriptClass() {
    UnprepareInstanceClass();
}

void TsxScript::UnprepareScriptForm() {
    UnprepareInstanceClass();
}

// ---------------------------------------------------------------- instances

TsxScript* TsxScript::CreateInstanceUnit(TsxVirtualMachine& AMachine, TObject* AInstance, bool AForm) {
    // Builds the unit that runs one instance. The scripter comes from the script the machine is
    // running, and the unit to copy comes from the machine's current class. A class whose unit was
    // unprepared has no base script and ends in an error here.
    TsxScript* caller = AMachine.Script();
    TsxCustomScripter* scripter = caller ? caller->Scripter() : nullptr;
    if (!scripter)
        InstanceError(AMachine,
                      AForm ? QStringLiteral("Cannot creat script form: Scripter property of machine is "
                                             "not specified.")
                            : QStringLiteral("Cannot creat script-based object: Scripter property of "
                                             "machine is not specified."));
    const QString what = AForm ? QStringLiteral("script form") : QStringLiteral("script-based object");
    TsxClass* cls = AMachine.GetCurrentClass();
    if (!cls)
        InstanceError(AMachine, QStringLiteral("Cannot create %1: CurrentClass not specified.").arg(what));
    TsxScript* base = cls->BaseScript();
    if (!base)
        InstanceError(AMachine, QStringLiteral("Cannot create %1: BaseScript not assigned.").arg(what));

    TsxScript* unit = scripter->AddScript();
    try {
        unit->SetSourceCode(base->SourceCode());
        // Taken as a copy and set again after the code is read, so the unit carries the class name
        // of its base whatever the reading leaves there.
        const QString className = base->ScriptInfo()->ScriptClassName;
        // The instance's members are the unit's own, unqualified.
        unit->UsesObject(AInstance, QString(), className);
        if (AForm)
            unit->AddObject(kSelf, AInstance);
        else
            unit->DefineProp(kSelf, tkVariant, TMachineProc{&GetUnitSelf, unit});
        // The class's compiled code, not compiled again.
        base->CodeStream()->SetPosition(0);
        unit->ReadCompiledCode(base->CodeStream(), false);
        unit->FScriptInfo->Behavior = AForm ? sbForm : sbClass;
        unit->FScriptInfo->ScriptClassName = className;
        unit->SetOriginalScript(base);
        // The instance is recorded last. A unit that failed earlier holds no pointer to it, so
        // DetachInstances on that unit would not free an object whose creation is still under way.
        if (AForm) {
            unit->FOriginalForm = static_cast<TComponent*>(AInstance);
            unit->FScriptInfo->FormResource = base->ScriptInfo()->FormResource;
        } else {
            unit->FOriginalObject = static_cast<TScriptBaseObject*>(AInstance);
        }
    } catch (...) {
        // The half-built unit is already in the scripter's list and must leave it before the error
        // travels on.
        scripter->RemoveScript(unit);
        throw;
    }
    return unit;
}

TsxScript* TsxVirtualMachine::CreateFormRunScript(TComponent* AForm) {
    return TsxScript::CreateInstanceUnit(*this, AForm, true);
}

// Cuts the links to other units first, then those to the instance. A form merely loses its run
// unit, while a script-based object is freed along with it.
void TsxScript::DetachInstances() {
    SetOriginalScript(nullptr);
    // Clears the pointers directly, since SetOriginalScript would erase entries from the list this
    // loop is walking.
    for (TsxScript* derived : FDerivedScripts) derived->FOriginalScript = nullptr;
    FDerivedScripts.clear();
    if (TComponent* form = FOriginalForm) {
        // Cleared before the form is called, so a call back into this unit finds no form left to
        // detach.
        FOriginalForm = nullptr;
        if (!form->HasState(csDestroying)) {
            if (IScriptBasedForm* intf = ScriptBasedFormOf(form)) intf->SetFormRunScript(nullptr);
        }
    }
    if (TScriptBaseObject* object = FOriginalObject) {
        FOriginalObject = nullptr;
        // The object drops its reference to this unit before it is freed. One already being
        // destroyed is only detached, as freeing it again would destroy it twice.
        object->DetachRunScript();
        if (!object->Destroying()) TObject::Free(object);
    }
}

} // namespace kv
