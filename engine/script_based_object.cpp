/*
 * Creates and destroys objects whose behaviour comes from script units, and finds the script class
 * behind such an object. Create allocates the host object, then CreateFromScript gives it a run
 * unit and executes that unit's main block. From then on the object owns the unit and frees it in
 * its destructor. Form classes are kept in one process-wide list, which class checks consult
 * without needing an instance.
 */
#include "engine/script_based_object.h"

#include "engine/script.h"
#include "engine/scripter.h"

#include <algorithm>
#include <vector>

namespace kv {

namespace {
// Being a local static, the list is built on first use, so classes can register during static
// initialisation in whatever order the files run.
std::vector<TClass>& ScriptBasedFormClasses() {
    static std::vector<TClass> classes;
    return classes;
}
} // namespace

void RegisterScriptBasedFormClass(TClass AClass) {
    auto& classes = ScriptBasedFormClasses();
    // A null class or one already listed is ignored, so registering twice is harmless.
    if (AClass && std::find(classes.begin(), classes.end(), AClass) == classes.end())
        classes.push_back(AClass);
}

bool ImplementsScriptBasedForm(TClass AClass) {
    const auto& classes = ScriptBasedFormClasses();
    return AClass && std::any_of(classes.begin(), classes.end(),
                                 [AClass](TClass registered) { return AClass->InheritsFrom(registered); });
}

// AClass must not be null. Without a scripter or a form class, only descendants of
// TScriptBaseObject qualify.
bool MayHaveScriptClass(TsxVirtualMachine& AMachine, TClass AClass) {
    const TsxCustomScripter* scripter = AMachine.Scripter();
    return AClass->InheritsFrom(TScriptBaseObject::StaticClass()) ||
           (scripter && scripter->ScriptFormClass() && AClass->InheritsFrom(scripter->ScriptFormClass()));
}

QString ScriptClassNameOf(TsxVirtualMachine& AMachine, TObject* AObject) {
    if (!AObject || !MayHaveScriptClass(AMachine, AObject->ClassType())) return QString();
    TsxScript* unit = nullptr;
    if (auto* object = ObjectAs<TScriptBaseObject>(AObject)) {
        unit = object->GetRunScript();
    } else {
        IScriptBasedForm* form = ScriptBasedFormOf(AObject);
        if (!form) AMachine.RuntimeError(QStringLiteral("IScriptBasedForm not found in ScriptFormClass"));
        // An object that has no run unit, such as one whose unit was detached, gives an empty
        // name.
        if (form) unit = form->GetFormRunScript();
    }
    return unit ? unit->ScriptInfo()->ScriptClassName : QString();
}

// ---------------------------------------------------------------- TScriptBaseObject

TScriptBaseObject* TScriptBaseObject::Create(TClass AClass, TsxVirtualMachine& AMachine) {
    TObject* made = AClass ? AClass->NewInstance() : nullptr;
    auto* object = ObjectAs<TScriptBaseObject>(made);
    if (!object) {
        // The instance may be null or of an unrelated class; deleting null does nothing.
        delete made;
        throw EsxRuntimeError(QStringLiteral("Class %1 cannot be created")
                                  .arg(AClass ? AClass->ClassName() : QStringLiteral("nil")));
    }
    return ConstructInstance(object, [&](TScriptBaseObject& o) { o.CreateFromScript(AMachine); });
}

void TScriptBaseObject::CreateFromScript(TsxVirtualMachine& AMachine) {
    // The unit is stored before its main block runs: if the block raises, ConstructInstance frees
    // the object and the destructor frees the unit.
    FRunScript = TsxScript::CreateInstanceUnit(AMachine, this, false);
    // The class unit's main block initialises the object's fields.
    FRunScript->VirtualMachine()->Execute();
}

void TScriptBaseObject::BeforeDestruction() {
    FDestroying = true;
    TPersistent::BeforeDestruction();
}

TScriptBaseObject::~TScriptBaseObject() {
    FDestroying = true;
    FreeInstanceUnit(FRunScript);
}

bool TScriptBaseObject::CodeRunning() const {
    return InstanceUnitRunning(FRunScript);
}

bool InstanceUnitRunning(const TsxScript* AUnit) {
    return AUnit && AUnit->InUse();
}

void FreeInstanceUnit(TsxScript*& AUnit) {
    TsxScript* unit = AUnit;
    if (!unit) return;
    // The caller's reference is cleared before the unit goes, so it never points at a freed unit.
    AUnit = nullptr;
    if (TsxCustomScripter* scripter = unit->Scripter())
        scripter->RemoveScript(unit);
    else
        delete unit;
}

// ---------------------------------------------------------------- TScriptFormFactory

TComponent* TScriptFormFactory::CreateScriptForm(TComponent*, TsxVirtualMachine*) {
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

} // namespace kv
