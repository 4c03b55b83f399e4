/*
 * Makes the forms on which form units run and fills them from the unit's form text. The factory
 * takes the form class from the machine's scripter and hands it to the static Create, which
 * constructs the component first and then lets CreateForMachine attach a run unit and load the
 * text into it. A missing or unsuitable class, interface or machine ends in an exception.
 */
#include "languages/fmx/script_form.h"

#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/script_form_loader.h"
#include "engine/scripter.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"

namespace kv {

void TScriptForm::SetDesignScript(TsxScript* AScript) {
    FDesignScript = AScript;
}

TScriptForm::TScriptForm(TComponent* AOwner) : TScriptForm(AOwner, 0) {}

TScriptForm::TScriptForm(TComponent* AOwner, int Dummy)
    : TForm(AOwner, Dummy), FSaveProps(std::make_unique<TStringList>()),
      FSaveEvents(std::make_unique<TStringList>()) {
    SetVisible(false);
    // Visible is declared as not stored in the reflection block below, so the setting is recorded
    // here as well as applied.
    FSaveProps->SetValues(QStringLiteral("Visible"), QStringLiteral("False"));
}

TScriptForm::~TScriptForm() {
    // Still null when the form was made without a machine, or when creation failed before the run
    // unit was attached.
    FreeInstanceUnit(FRunScript);
}

TScriptForm* TScriptForm::Create(TClass AClass, TComponent* AOwner, TsxVirtualMachine* AMachine) {
    TComponent* made = AClass && AClass->FCreateComponent ? AClass->FCreateComponent(AOwner) : nullptr;
    auto* form = ObjectAs<TScriptForm>(made);
    // Null both when nothing was made and when the component is of another class; made keeps the
    // pointer so that the latter can be freed before raising.
    if (!form) {
        TObject::Free(made);
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
    }
    // CreateForMachine is virtual and runs after construction has finished, so a descendant's
    // override is reached; called from the TScriptForm constructor it would stop at this class's
    // version.
    return ConstructInstance(form, [&](TScriptForm& f) { f.CreateForMachine(AMachine); });
}

void TScriptForm::CreateForMachine(TsxVirtualMachine* AMachine) {
    IScriptBasedForm* intf = ScriptBasedFormOf(this);
    if (!intf) {
        const QString message = QStringLiteral("IScriptBasedForm not found in ScriptFormClass");
        // The script gets to report the error first; the throw below covers a null machine, a
        // machine without a script and a RuntimeError that returns.
        if (TsxScript* script = AMachine ? AMachine->Script() : nullptr) script->RuntimeError(message);
        throw EsxRuntimeError(message);
    }
    if (!AMachine) throw EsxRuntimeError(QStringLiteral("Cannot create script form without a machine"));
    TsxScript* unit = AMachine->CreateFormRunScript(this);
    // Attached before loading, so that a load that throws leaves the unit with the form, whose
    // destructor frees it.
    intf->SetFormRunScript(unit);
    TScriptFormLoader loader(intf);
    loader.LoadFormResource(unit->ScriptInfo()->FormResource, unit->Scripter()->LoadFormEvents);
}

void TScriptForm::ReadState(TFormTextReader& Reader) {
    TForm::ReadState(Reader);
    // Runs after the inherited reading, so the handler sees what that has already set.
    if (FOnReadState) FOnReadState(this);
}

TStrings* TScriptForm::SaveProps() const {
    return FSaveProps.get();
}
void TScriptForm::SetSaveProps(TStrings* AValue) {
    // The list object itself stays, so pointers handed out by SaveProps and GetSaveProps remain
    // valid.
    FSaveProps->Assign(AValue);
}
TStrings* TScriptForm::SaveEvents() const {
    return FSaveEvents.get();
}
void TScriptForm::SetSaveEvents(TStrings* AValue) {
    FSaveEvents->Assign(AValue);
}
TStrings* TScriptForm::GetSaveProps() {
    return FSaveProps.get();
}
TStrings* TScriptForm::GetSaveEvents() {
    return FSaveEvents.get();
}

KV_REFLECT(TScriptForm) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("DesignScript", &TScriptForm::DesignScript, &TScriptForm::SetDesignScript);
    c.Published("SaveProps", &TScriptForm::SaveProps, &TScriptForm::SetSaveProps);
    c.Published("SaveEvents", &TScriptForm::SaveEvents, &TScriptForm::SetSaveEvents);
    // The framework's own settings, never in a script form's text.
    c.Published("Visible", &TScriptForm::Visible, &TScriptForm::SetVisible).Stored(false);
    c.Published("Left", &TScriptForm::Left, &TScriptForm::SetLeft).Stored(false);
    c.Published("Top", &TScriptForm::Top, &TScriptForm::SetTop).Stored(false);
    c.Published("WindowState", &TScriptForm::WindowState, &TScriptForm::SetWindowState).Stored(false);
    c.Published("BorderStyle", &TScriptForm::BorderStyle, &TScriptForm::SetBorderStyle).Stored(false);
    c.Published("ActiveControl", &TScriptForm::ActiveControl, &TScriptForm::SetActiveControl).Stored(false);
}

// ---------------------------------------------------------------- the factory

TComponent* TFrameworkScriptFormFactory::CreateScriptForm(TComponent* AOwner, TsxVirtualMachine* AMachine) {
    TsxCustomScripter* scripter = AMachine ? AMachine->Scripter() : nullptr;
    const TClass formClass = scripter ? scripter->ScriptFormClass() : nullptr;
    // A null machine or scripter leaves formClass null and ends here too.
    if (!formClass || !formClass->InheritsFrom(TScriptForm::StaticClass()))
        throw EAssertionFailed(QStringLiteral("Assertion failure"));
    return TScriptForm::Create(formClass, AOwner, AMachine);
}

} // namespace kv
