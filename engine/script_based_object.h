#pragma once
// Objects and forms defined by script units.
//
// A class unit (behaviour sbClass) or a form unit (sbForm) is instantiated
// by calling Create on its class name. Every instance gets a run unit of its
// own: a copy of the class unit, with the same source and compiled code,
// whose globals are the instance's fields and whose routines are its
// methods. The engine reaches that run unit through the two interfaces
// below; the form class and its factory live with the user-interface
// binding, which installs them as the process-wide defaults
// (scripter_defaults.h).

#include "platform/rtl/method.h"
#include "platform/rtl/persistent.h"

namespace kv {

class TComponent;
class TStrings;
class TsxScript;
class TsxVirtualMachine;

// Found on an object with dynamic_cast; reference counting does nothing
// here, so the interfaces carry only their own operations.
class IScriptBasedObject {
public:
    // The unit that runs this object.
    virtual TsxScript* GetRunScript() = 0;

protected:
    ~IScriptBasedObject() = default;
};

class IScriptBasedForm : public IScriptBasedObject {
public:
    // Property settings applied after the form text: "Name=Value" lines.
    virtual TStrings* GetSaveProps() = 0;
    // Event bindings applied after the form text: "Component.Event=Routine".
    virtual TStrings* GetSaveEvents() = 0;
    virtual TComponent* GetFormComponent() = 0;
    virtual TsxScript* GetFormRunScript() = 0;
    virtual void SetFormRunScript(TsxScript* AScript) = 0;
    // Called by the form when it has read its state from form text.
    virtual void SetOnReadState(const TNotifyEvent& AHandler) = 0;

protected:
    ~IScriptBasedForm() = default;
};

inline IScriptBasedForm* ScriptBasedFormOf(TObject* object) {
    return dynamic_cast<IScriptBasedForm*>(object);
}

// Form classes register here that their instances offer IScriptBasedForm
// (a class check without making an instance); descendants inherit it.
void RegisterScriptBasedFormClass(TClass AClass);
bool ImplementsScriptBasedForm(TClass AClass);

// The script class an object of a class or form unit is registered under
// (its run unit's class name); "" for any other object.
QString ScriptClassNameOf(TsxVirtualMachine& AMachine, TObject* AObject);
// Whether objects of the host class can be objects of class or form units,
// whose script class is their own; others answer to their host class alone.
bool MayHaveScriptClass(TsxVirtualMachine& AMachine, TClass AClass);

// Frees an instance's run unit (which takes it out of its scripter's units)
// and clears the reference.
void FreeInstanceUnit(TsxScript*& AUnit);
// Whether a routine of an instance's run unit is running.
bool InstanceUnitRunning(const TsxScript* AUnit);

// Ends the construction of an instance: `construct` gives it its run unit;
// when that raises the half-built instance is freed (with a run unit made
// so far), else it gets its AfterConstruction.
template <class T, class F> T* ConstructInstance(T* AInstance, F&& construct) {
    try {
        construct(*AInstance);
    } catch (...) {
        TObject::Free(AInstance);
        throw;
    }
    AInstance->AfterConstruction();
    return AInstance;
}

// The host class of objects of script-defined classes.
class TScriptBaseObject : public TPersistent, public IScriptBasedObject {
    KV_OBJECT(TScriptBaseObject, TPersistent)
public:
    TScriptBaseObject() = default;
    ~TScriptBaseObject() override;

    // Makes an object of the class (TScriptBaseObject or a descendant) for
    // the script class the machine is calling, running its own copy of the
    // class unit; a failure frees the half-built object and raises.
    static TScriptBaseObject* Create(TClass AClass, TsxVirtualMachine& AMachine);

    void BeforeDestruction() override;
    // While a routine of its run unit runs (one of its methods).
    bool CodeRunning() const override;
    TsxScript* GetRunScript() override { return FRunScript; }
    bool Destroying() const { return FDestroying; }
    // The run unit lets go of its object when it is destroyed first.
    void DetachRunScript() { FRunScript = nullptr; }

protected:
    // The construction proper, after allocation; descendants extend it.
    virtual void CreateFromScript(TsxVirtualMachine& AMachine);

private:
    bool FDestroying = false;
    TsxScript* FRunScript = nullptr; // owned: freeing the object frees it
};

// Makes the form instances that scripts ask for; the user-interface binding
// installs the implementation.
class TScriptFormFactory : public TObject {
    KV_OBJECT(TScriptFormFactory, TObject)
public:
    // Abstract here: raises EAbstractError.
    virtual TComponent* CreateScriptForm(TComponent* AOwner, TsxVirtualMachine* AMachine);
};

} // namespace kv
