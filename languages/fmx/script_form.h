#pragma once
// The form class on which form units run, and the factory of the form
// instances that scripts create.
//
// A script form never reads a form resource compiled into the program: its
// form text comes from its unit, read by the script form loader. Settings
// and event bindings that the form text cannot hold itself travel in
// SaveProps and SaveEvents and are applied once the text is read. The
// framework's own placing properties are redeclared as not stored, so a
// script form's text carries them only through SaveProps.

#include "engine/script_based_object.h"
#include "platform/rtl/object_ref.h"
#include "platform/ui/form.h"

#include <memory>

namespace kv {

class TStringList;
class TStrings;

class TScriptForm : public TForm, public IScriptBasedForm {
    KV_OBJECT(TScriptForm, TForm)
public:
    // Create(AOwner): the same as CreateNew, and nothing else. The form of a
    // form unit at compile time is made this way.
    explicit TScriptForm(TComponent* AOwner);
    // CreateNew(AOwner, Dummy): starts hidden, with the one saved setting
    // "Visible=False".
    TScriptForm(TComponent* AOwner, int Dummy);
    ~TScriptForm() override;

    // Create(AOwner, AMachine): a form of AClass (TScriptForm or a
    // descendant) for the form class the machine is calling, running its
    // own copy of the form unit and filled from the unit's form text; a
    // failure frees the half-built form and raises.
    static TScriptForm* Create(TClass AClass, TComponent* AOwner, TsxVirtualMachine* AMachine);

    void ReadState(TFormTextReader& Reader) override;
    // While a routine of its run unit runs (its own handlers).
    bool CodeRunning() const override { return InstanceUnitRunning(FRunScript); }

    // Kept for a designer; nothing here uses it.
    TsxScript* DesignScript() const { return FDesignScript; }
    void SetDesignScript(TsxScript* AScript);
    TStrings* SaveProps() const;
    void SetSaveProps(TStrings* AValue);
    TStrings* SaveEvents() const;
    void SetSaveEvents(TStrings* AValue);

    // IScriptBasedForm
    TsxScript* GetRunScript() override { return FRunScript; }
    TStrings* GetSaveProps() override;
    TStrings* GetSaveEvents() override;
    TComponent* GetFormComponent() override { return this; }
    TsxScript* GetFormRunScript() override { return FRunScript; }
    void SetFormRunScript(TsxScript* AScript) override { FRunScript = AScript; }
    void SetOnReadState(const TNotifyEvent& AHandler) override { FOnReadState = AHandler; }

protected:
    // The construction proper of Create(AOwner, AMachine), after CreateNew;
    // descendants extend it.
    virtual void CreateForMachine(TsxVirtualMachine* AMachine);

private:
    TsxScript* FRunScript = nullptr; // owned
    TObjectRef<TsxScript> FDesignScript;
    std::unique_ptr<TStringList> FSaveProps;
    std::unique_ptr<TStringList> FSaveEvents;
    TNotifyEvent FOnReadState;
};

class TFrameworkScriptFormFactory : public TScriptFormFactory {
    KV_OBJECT(TFrameworkScriptFormFactory, TScriptFormFactory)
public:
    // A form of the machine's scripter's script form class; that class must
    // be TScriptForm or a descendant ("Assertion failure" otherwise).
    TComponent* CreateScriptForm(TComponent* AOwner, TsxVirtualMachine* AMachine) override;
};

} // namespace kv
