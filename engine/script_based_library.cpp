// A script unit used as a library, and the unit's side of registering
// itself as one.

#include "engine/script_based_library.h"

#include "engine/class_registry.h"
#include "engine/engine_errors.h"
#include "engine/script.h"
#include "engine/script_based_object.h"
#include "engine/scripter.h"

#include <algorithm>

namespace kv {

namespace {
// Init skips the routine of this name, so it never becomes a method of the registered class.
const QString kMainRoutineName = QStringLiteral("___MAIN___");

// Names the compiler gives its own routines and variables ("#3" for a
// forward prototype, "@2" for an external one, "#With1"): no caller can
// write them.
bool IsCompilerName(const QString& name) {
    return name.startsWith(u'#') || name.startsWith(u'@');
}
} // namespace

// Only stores its arguments; nothing is registered before Init runs. A null ARegClass or an empty
// ARegClassName is accepted, because Init fills in both.
TsxScriptBasedLibrary::TsxScriptBasedLibrary(TsxCustomScripter* AScripter, TsxScript* AInternalScript,
                                             const QString& AName, TClass ARegClass,
                                             const QString& ARegClassName)
    : TsxScripterLibrary(AScripter), FInternalScript(AInternalScript), FName(AName), FRegClass(ARegClass),
      FRegClassName(ARegClassName) {}

// Publishes the unit as a registry class. The published routines share the CallMethod handler, and
// the published globals share GetProperty and SetProperty. All are bound to this object, so a
// handler tells members apart only by the name the machine reports during the call.
void TsxScriptBasedLibrary::Init() {
    if (!FRegClass) FRegClass = ClassType();
    // Needs FRegClass, so the class fallback has to come first.
    if (FRegClassName.isEmpty()) FRegClassName = FRegClass->ClassName();
    FNewClass = FScripter->DefineClass(FRegClass, FRegClassName);
    FNewClass->SetBaseScript(FInternalScript);
    const TMachineProc method = TMachineProc::Of<&TsxScriptBasedLibrary::CallMethod>(this);
    const TsxScriptInfo* info = FInternalScript->ScriptInfo();
    for (int i = 0; i < info->Routines().Count(); ++i) {
        const TsxRoutineInfo* routine = info->Routines().Items(i);
        // A skipped routine gets no method at all, so scripts cannot reach it through this class,
        // while the unit itself still has it.
        if (routine->Name == kMainRoutineName || routine->Visibility == rvPrivate ||
            IsCompilerName(routine->Name))
            continue;
        // A known result class makes the method return tkClass and ties it to that class;
        // otherwise the result is declared as a variant.
        TsxClass* resultClass = routine->ResultClass;
        TsxMethod* m =
            FNewClass->DefineNewMethod(routine->Name, routine->ArgCount, resultClass ? tkClass : tkVariant,
                                       resultClass ? resultClass->ClassRef() : nullptr, method);
        if (resultClass) m->SetResultVirtualClass(resultClass);
        FMethodList.push_back(m);
        // Every var parameter is passed by reference, so its value can
        // flow back to the caller's variable.
        std::vector<std::uint8_t> byRef;
        // The method may hold fewer argument definitions than the routine has arguments; this
        // bound keeps the naming below inside both lists.
        const int defs = std::min(routine->ArgCount, m->ArgDefs().Count());
        // The first ArgCount entries of Variables() are taken as the parameters, in order. The
        // second bound covers a routine that lists fewer variables than arguments.
        for (int j = 0; j < routine->ArgCount && j < routine->Variables().Count(); ++j) {
            const TsxVariableInfo* v = routine->Variables().Items(j);
            // Positions are kept in one byte, hence the limit of 256. For parameters (var A; B;
            // var C) the list becomes 0 and 2.
            if (v->Modifier == moVar && j < 256) byRef.push_back(static_cast<std::uint8_t>(j));
            if (j < defs) {
                TsxDataDef* def = m->MutableArgDefs().Items(j);
                def->SetName(v->VarName);
                def->SetDataTypeName(v->TypeDecl);
            }
        }
        if (!byRef.empty()) m->SetVarArgs(std::span<const std::uint8_t>(byRef));
    }
    const TMachineProc getter = TMachineProc::Of<&TsxScriptBasedLibrary::GetProperty>(this);
    const TMachineProc setter = TMachineProc::Of<&TsxScriptBasedLibrary::SetProperty>(this);
    for (int i = 0; i < info->Globals().Count(); ++i) {
        const TsxVariableInfo* v = info->Globals().Items(i);
        if (v->Visibility == vvPrivate || IsCompilerName(v->VarName)) continue;
        // A global declared with the generic class counts as having no class, so its property is a
        // variant like that of an untyped global.
        TsxClass* declared =
            v->DeclaredClass && v->DeclaredClass != GenericClass() ? v->DeclaredClass : nullptr;
        TsxProperty* p = FNewClass->DefineNewProp(v->VarName, declared ? tkClass : tkVariant, getter, setter,
                                                  declared ? declared->ClassRef() : nullptr);
        // No property came back for this name, so there is nothing to set up or to delete later in
        // Finalize.
        if (!p) continue;
        if (declared) p->SetVirtualClass(declared);
        FPropList.push_back(p);
    }
}

// Undoes Init: the methods and properties made there are owned by this object and deleted here.
// Emptying the lists keeps a second call from deleting them again.
void TsxScriptBasedLibrary::Finalize() {
    for (TsxMethod* m : FMethodList) delete m;
    for (TsxProperty* p : FPropList) delete p;
    FMethodList.clear();
    FPropList.clear();
    // The class stays registered; it must not point at a unit that may go.
    if (FNewClass && FNewClass->BaseScript() == FInternalScript) FNewClass->SetBaseScript(nullptr);
}

// Chooses the unit from the machine's current object, in order: a library gives its own unit, a
// script object or form gives its run unit, and anything else falls back to the unit this library
// was built on, unless that is a class or form unit.
TsxScript* TsxScriptBasedLibrary::TargetUnit(TsxVirtualMachine& machine) const {
    TObject* current = machine.CurrentObject();
    if (auto* library = ObjectAs<TsxScriptBasedLibrary>(current)) return library->FInternalScript;
    // An object or a form runs its own copy of the class unit.
    if (auto* object = ObjectAs<TScriptBaseObject>(current))
        if (TsxScript* unit = object->GetRunScript()) return unit;
    // The form class may be null when the scripter has none; the form step is then passed over.
    const TClass formClass = FScripter->ScriptFormClass();
    if (current && formClass && current->InheritsFrom(formClass)) {
        IScriptBasedForm* form = ScriptBasedFormOf(current);
        if (!form) FInternalScript->RuntimeError(QStringLiteral("IScriptBasedForm not found in ScriptFormClass"));
        // The form is tested again in case RuntimeError returns. A form without a run unit falls
        // through to the behaviour check below.
        if (form && form->GetFormRunScript()) return form->GetFormRunScript();
    }
    const TsxScriptBehavior behavior = FInternalScript->ScriptInfo()->Behavior;
    // A member of a class or form unit needs its object.
    if (behavior == sbClass || behavior == sbForm)
        throw EAccessViolation(QStringLiteral("Access Violation: Object reference in null"));
    return FInternalScript;
}

// Reads the global by name in the target unit, so two objects of one class unit each give their
// own value. A name that is not found gives Null instead of an error.
void TsxScriptBasedLibrary::GetProperty(TsxVirtualMachine& machine) {
    TsxScript* unit = TargetUnit(machine);
    const TsxVariableInfo* v = unit->ScriptInfo()->Globals().FindByName(machine.CurrentPropertyName());
    machine.ReturnOutputArg(v ? v->Value() : TScriptValue::Null());
}

// Argument 0 is the new value. A name that the target unit does not have is ignored without an
// error.
void TsxScriptBasedLibrary::SetProperty(TsxVirtualMachine& machine) {
    TsxScript* unit = TargetUnit(machine);
    if (TsxVariableInfo* v = unit->ScriptInfo()->Globals().FindByName(machine.CurrentPropertyName()))
        v->SetValue(machine.GetInputArg(0));
}

// Runs the named routine in the target unit's machine and hands its result and changed arguments
// back to the calling machine.
void TsxScriptBasedLibrary::CallMethod(TsxVirtualMachine& machine) {
    const int count = machine.InputArgCount();
    std::vector<TScriptValue> args;
    args.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) args.push_back(machine.GetInputArg(i));
    QString routine = machine.CurrentMethodName();
    // A call can arrive under a property name instead of a method name; the routine is then looked
    // up by that name.
    if (routine.isEmpty()) routine = machine.CurrentPropertyName();
    if (routine.isEmpty()) {
        FInternalScript->RuntimeError(
            QStringLiteral("Could not execute script-based method. Property/method not specified."));
        return;
    }
    TsxScript* unit = TargetUnit(machine);
    // The routine writes its var parameters into the values, which go back
    // to the caller's variables afterwards.
    std::vector<TVarRec> input(args.size());
    // Each entry is built from the address of an element of args, so args must not be resized
    // until the values have been copied back.
    for (std::size_t i = 0; i < args.size(); ++i) input[i] = TVarRec(&args[i]);
    const TScriptValue result = unit->VirtualMachine()->ExecuteSubroutine(routine, input);
    machine.ReturnOutputArg(result);
    // After a halt the caller's variables keep their old values, though the result has already
    // been handed over.
    if (machine.Halted()) return;
    for (int i = 0; i < count; ++i) machine.SetInputArgIfByRef(i, args[static_cast<std::size_t>(i)]);
}

// ---------------------------------------------------------------- the unit's side

TsxScripterLibrary* TsxScript::LoadLibrary(const QString& name, bool isDefault) {
    if (!FScripter) RaiseInternalError(QStringLiteral("Library '%1' not found").arg(name));
    return FScripter->LoadLibrary(name, isDefault, FSilentCompilation);
}

// Registers this unit with the given scripter, compiling it if needed, and returns the library,
// which FLibraries owns. If adding it fails, the new library is dropped and the exception passes
// on.
TsxScripterLibrary* TsxScript::SelfRegisterAsLibrary(TsxCustomScripter* scripter, const QString& name) {
    if (!scripter)
        RaiseInternalError(QStringLiteral("Cannot register unit %1 as a library without scripter").arg(name));
    FUnitName = name;
    // Must come before the switch, which reads the behaviour and class name from FScriptInfo.
    if (!FCompiled) Compile();
    TClass regClass = nullptr;
    QString regClassName;
    bool isDefault = false, addMethods = false;
    switch (FScriptInfo->Behavior) {
    case sbNormal:
        regClass = TsxScriptBasedLibrary::StaticClass();
        // The library name is appended to keep class names apart: a unit registered as Utils gets
        // TsxScriptBasedLibraryUtils.
        regClassName = QStringLiteral("TsxScriptBasedLibrary") + name;
        // Only a normal unit sets these two flags; class and form units are added with both false.
        isDefault = addMethods = true;
        break;
    case sbClass:
        regClass = scripter->ScriptBaseObjectClass();
        regClassName = FScriptInfo->ScriptClassName;
        break;
    case sbForm:
        if (!scripter->ScriptFormClass()) RaiseNoScriptFormClass();
        regClass = scripter->ScriptFormClass();
        regClassName = FScriptInfo->ScriptClassName;
        break;
    }
    for (const auto& library : FLibraries)
        if (library->Scripter() == scripter) {
            // A unit has one library per scripter, so an earlier one goes even if its name
            // differs. The call erases from the list being walked, so the loop must stop right
            // after it.
            SelfUnregisterAsLibrary(scripter, library->Name());
            break;
        }
    auto library = std::make_unique<TsxScriptBasedLibrary>(scripter, this, name, regClass, regClassName);
    TsxScriptBasedLibrary* added = library.get();
    FLibraries.push_back(std::move(library));
    try {
        scripter->AddLibraryInstance(added, name, isDefault, addMethods, regClassName);
    } catch (...) {
        // Relies on the new library still being the last entry of the list.
        FLibraries.pop_back();
        throw;
    }
    if (scripter != FScripter && FScripter) FScripter->FreeNotification(scripter);
    return added;
}

// An empty name matches whichever library belongs to the scripter. At most one is removed, and
// nothing happens when none matches.
void TsxScript::SelfUnregisterAsLibrary(TsxCustomScripter* scripter, const QString& name) {
    for (auto it = FLibraries.begin(); it != FLibraries.end(); ++it) {
        if ((*it)->Scripter() != scripter || (!name.isEmpty() && (*it)->Name() != name)) continue;
        // Out of the list first: removing it clears units, this one
        // included when it belongs to another scripter.
        std::unique_ptr<TsxScriptBasedLibrary> library = std::move(*it);
        // This invalidates the iterator, so the function returns without advancing it. The local
        // pointer keeps the library alive through the removal call.
        FLibraries.erase(it);
        scripter->RemoveLibraryInstance(library.get(), library->Name());
        return;
    }
}

void TsxScript::UnregisterAllLibraries() {
    // The list is read afresh on each pass and the entry is taken out before the removal call, so
    // changes made to the list during that call do no harm to the loop.
    while (!FLibraries.empty()) {
        std::unique_ptr<TsxScriptBasedLibrary> library = std::move(FLibraries.back());
        FLibraries.pop_back();
        library->Scripter()->RemoveLibraryInstance(library.get(), library->Name());
    }
}

bool TsxScript::IsRegisteredAsLibrary(const TsxCustomScripter* scripter) const {
    return std::any_of(FLibraries.begin(), FLibraries.end(),
                       [scripter](const auto& library) { return library->Scripter() == scripter; });
}

// Sets the output in both cases: to the library found, which the unit still owns, or to null along
// with a false result.
bool TsxScript::FindLibraryFor(const TsxCustomScripter* scripter, TsxScripterLibrary*& library) const {
    for (const auto& item : FLibraries)
        if (item->Scripter() == scripter) {
            library = item.get();
            return true;
        }
    library = nullptr;
    return false;
}

} // namespace kv
