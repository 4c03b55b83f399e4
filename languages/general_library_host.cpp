// The machine, dialogs, errors, the current folder and host objects of the
// "General" library.

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/script_dialogs.h"
#include "engine/script_library.h"
#include "engine/scripter.h"
#include "languages/general_library_routines.h"
#include "platform/rtl/text_file.h"

namespace kv::general {

void Beep(TsxVirtualMachine&, void*) {
    if (TsxScriptDialogs* dialogs = ScriptDialogs()) dialogs->Beep();
}

void ShowMessage(TsxVirtualMachine& m, void*) {
    m.DoShowMessage(m.GetInputArgAsString(0));
}

void InputQuery(TsxVirtualMachine& m, void*) {
    QString value = m.GetInputArgAsString(2);
    const QString caption = m.GetInputArgAsString(0);
    const QString prompt = m.GetInputArgAsString(1);
    m.ReturnOutputArg(m.DoInputQuery(caption, prompt, value));
    // Also when cancelled: the variable gets the text back as it stands.
    m.SetInputArg(2, value);
}

void Raise(TsxVirtualMachine& m, void*) {
    throw EsxRuntimeError(m.GetInputArgAsString(0));
}

void CreateOleObject(TsxVirtualMachine& m, void*) {
    throw EsxRuntimeError(
        QStringLiteral("Cannot create automation object '%1': OLE automation is not available")
            .arg(m.GetInputArgAsString(0)));
}

void GetActiveOleObject(TsxVirtualMachine& m, void*) {
    throw EsxRuntimeError(
        QStringLiteral("Cannot find automation object '%1': OLE automation is not available")
            .arg(m.GetInputArgAsString(0)));
}

void Machine(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(ObjectToScriptValue(&m));
}
void Scripter(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(ObjectToScriptValue(m.Scripter()));
}
void Interpret(TsxVirtualMachine& m, void*) {
    m.InProcessExecute(m.GetInputArgAsString(0));
}

void Chdir(TsxVirtualMachine& m, void*) {
    const QString path = m.GetInputArgAsString(0);
    ChDir(path);
    if (const int code = IOResult()) RaiseInOutError(code);
}

void GetLastExceptionMessage(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(m.LastExceptionMessage());
}
void GetLastExceptionHelpContext(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(m.LastExceptionHelpContext());
}
void GetLastExceptionClassName(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(m.LastExceptionClassName());
}
void GetLastExceptionLine(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(m.LastExceptionLine());
}
void GetLastExceptionCol(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(m.LastExceptionCol());
}

void TObjectCreate(TsxVirtualMachine& m, void*) {
    // Only a class that can be made whole by its own parameterless
    // constructor is made here; the others register their own Create.
    TsxClass* cls = m.CurrentClass();
    const TClass host = cls ? cls->ClassRef() : nullptr;
    if (!host || !host->FCreate)
        throw EsxRuntimeError(
            QStringLiteral("Class %1 cannot be created").arg(cls ? cls->Name() : QString()));
    TObject* object = host->NewInstance();
    object->AfterConstruction();
    m.ReturnOutputArg(ObjectToScriptValue(object));
}

namespace {
// Objects the running scripts stand on: freeing one would pull the
// ground from under the machine.
bool ScriptDependsOn(TsxVirtualMachine& m, TObject* object) {
    if (object == &m || object == m.Scripter()) return true;
    // One walk up the object's classes answers for all four kinds: the
    // objects scripts free are mostly of none of them.
    const TClass machineClass = TsxVirtualMachine::StaticClass();
    const TClass scripterClass = TsxCustomScripter::StaticClass();
    const TClass unitClass = TsxScript::StaticClass();
    const TClass libraryClass = TsxScripterLibrary::StaticClass();
    for (TClass c = object->ClassType(); c; c = c->ClassParent()) {
        if (c == machineClass) return static_cast<TsxVirtualMachine*>(object)->Running();
        if (c == scripterClass) return static_cast<TsxCustomScripter*>(object)->Running();
        if (c == unitClass) return static_cast<TsxScript*>(object)->Scripter() != nullptr;
        if (c == libraryClass) return static_cast<TsxScripterLibrary*>(object)->Scripter() != nullptr;
    }
    return false;
}

// Why a script may not free the object: "%1" stands for the object.
const char* WhyNotFreeable(TsxVirtualMachine& m, TObject* object) {
    if (ScriptDependsOn(m, object)) return "the scripter depends on %1";
    // Only what a script made is the script's: anything else has an owner
    // that would free it again.
    TsxCustomScripter* scripter = m.Scripter();
    if (!scripter || !scripter->IsScriptObject(object)) return "the script does not own %1";
    return nullptr;
}
} // namespace

void TObjectFree(TsxVirtualMachine& m, void*) {
    TObject* object = m.CurrentObject();
    if (!object) return;
    if (const char* why = WhyNotFreeable(m, object))
        throw EsxRuntimeError(QStringLiteral("Cannot free %1: ").arg(object->ClassName()) +
                              QString::fromLatin1(why).arg(QStringLiteral("it")));
    m.Scripter()->ForgetScriptObject(object);
    TObject::Free(object);
}

// Frees each owned component as Free would, and only when it may free
// them all: the components of a host object (the application object's
// scripters, a form's own controls) are the host's.
void TComponentDestroyComponents(TsxVirtualMachine& m, void*) {
    auto* owner = ObjectAs<TComponent>(m.CurrentObject());
    if (!owner) return;
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* component = owner->Components(i);
        if (const char* why = WhyNotFreeable(m, component))
            throw EsxRuntimeError(QStringLiteral("Cannot free the components of %1: ").arg(owner->ClassName()) +
                                  QString::fromLatin1(why).arg(QStringLiteral("its ") + component->ClassName()));
    }
    for (int i = 0; i < owner->ComponentCount(); ++i) m.Scripter()->ForgetScriptObject(owner->Components(i));
    owner->DestroyComponents();
}

} // namespace kv::general
