/*
 * Ties external routines to methods of one library class and keeps an ordered list of their
 * declarations, in which the later entry of a name wins. PrepareExternalClass loads the library
 * into the scripter and passes the routine to DefineRoutine, which records it and defines its
 * method. RemoveUnit undoes this by unit id. FScriptId and FFileName follow the newest entry left,
 * and Init must have set FatClass before anything is defined.
 */
#include "engine/dll_library.h"

#include "engine/class_registry.h"
#include "engine/external_call.h"
#include "engine/script.h"
#include "engine/script_info.h"
#include "engine/scripter.h"
#include "engine/unit_registry.h"
#include "platform/rtl/names.h"

#include <algorithm>

namespace kv {

namespace {

QString MethodNameOf(const TsxRoutineInfo& routine) {
    return routine.Name.startsWith(u'@') ? routine.Name.mid(1) : routine.Name;
}

TsxDLL* DllLibraryOf(const TsxCustomScripter& scripter) {
    return static_cast<TsxDLL*>(scripter.FindLibraryByClass(LibraryClassOf<TsxDLL>()));
}

} // namespace

void TsxDLL::Init() {
    FatClass = FScripter->DefineClass(StaticClass());
}

// Several entries can share one method, so each step looks the name up afresh instead of keeping
// method pointers.
void TsxDLL::Finalize() {
    if (FatClass)
        for (auto d = FDeclarations.rbegin(); d != FDeclarations.rend(); ++d)
            if (TsxMethod* method = FatClass->MethodByName(d->MethodName)) delete method;
    FDeclarations.clear();
    TsxScripterLibrary::Finalize();
}

TsxScript* TsxDLL::Script() const {
    return FScriptId ? FindScriptUnit(FScriptId) : nullptr;
}

void TsxDLL::Define(const TDeclaration& declaration) {
    const TsxRoutineInfo& routine = *declaration.Routine;
    // A function's variables include one for its result, which is not an argument: three variables
    // make a method of two arguments.
    const int variables = routine.Variables().Count();
    const TClass resultClass =
        routine.IsFunction && routine.ResultClass ? routine.ResultClass->ClassRef() : nullptr;
    // The routine pointer travels as the method's Data; RemoveDeclarationsOf compares it to learn
    // whose declaration the method runs.
    TsxMethod* method =
        FatClass->DefineMethod(declaration.MethodName, routine.IsFunction ? variables - 1 : variables,
                               routine.IsFunction ? tkVariant : tkNone, resultClass,
                               TMachineProc{&CallExternalFunction, declaration.Routine});
    method->SetByRefArgMask(0);
    for (int i = 0; i < variables; ++i)
        if (routine.Variables().Items(i)->Modifier == moVar)
            method->SetVarArgs({static_cast<std::uint8_t>(i)});
}

void TsxDLL::DefineRoutine(TsxRoutineInfo& routine) {
    TsxScript* unit = routine.ScriptInfo() ? routine.ScriptInfo()->Script() : nullptr;
    // A routine without a unit is recorded under id 0, which Script() reads as none.
    const TDeclaration declaration{unit ? unit->UnitId() : 0, MethodNameOf(routine), &routine};
    // A routine prepared again (its unit's code loaded) replaces its earlier
    // declaration.
    std::erase_if(FDeclarations, [&](const TDeclaration& d) { return d.Routine == &routine; });
    FDeclarations.push_back(declaration);
    FScriptId = declaration.UnitId;
    FFileName = routine.ExternalDll;
    Define(declaration);
}

void TsxDLL::RemoveDeclarationsOf(std::int64_t unitId) {
    // Going backwards, an erase shifts only entries already visited. The entry is copied first
    // because the erase would invalidate a reference to it.
    for (int i = static_cast<int>(FDeclarations.size()) - 1; i >= 0; --i) {
        const TDeclaration gone = FDeclarations[static_cast<std::size_t>(i)];
        if (gone.UnitId != unitId) continue;
        FDeclarations.erase(FDeclarations.begin() + i);
        TsxMethod* method = FatClass->MethodByName(gone.MethodName);
        // Units 1 and 2 both declare Beep, 2 last: removing 1 stops here and leaves the method
        // alone, while removing 2 goes on and hands the method back to unit 1's routine.
        if (!method || method->Proc().Data != gone.Routine) continue;
        // The method of that name goes to the latest other declaration of
        // it, or goes itself.
        const auto other =
            std::find_if(FDeclarations.rbegin(), FDeclarations.rend(),
                         [&](const TDeclaration& d) { return SameName(d.MethodName, gone.MethodName); });
        if (other != FDeclarations.rend())
            Define(*other);
        else
            delete method;
    }
    if (FScriptId == unitId) {
        FScriptId = FDeclarations.empty() ? 0 : FDeclarations.back().UnitId;
        FFileName = FDeclarations.empty() ? QString() : FDeclarations.back().Routine->ExternalDll;
    }
}

void TsxDLL::RemoveUnit(TsxScript& unit) {
    TsxCustomScripter* scripter = unit.Scripter();
    TsxDLL* library = scripter ? DllLibraryOf(*scripter) : nullptr;
    if (!library) return;
    library->RemoveDeclarationsOf(unit.UnitId());
    if (!library->FDeclarations.empty()) return;
    // The scripter is told while the library still exists; the delete comes last, and nothing may
    // use the library after it.
    scripter->RemoveLibraryInstance(library, ClassLibraryName());
    delete library;
}

// ---------------------------------------------------------------- routines

void TsxRoutineInfo::PrepareExternalClass() {
    TsxScript* unit = FScriptInfo ? FScriptInfo->Script() : nullptr;
    TsxCustomScripter* scripter = unit ? unit->Scripter() : nullptr;
    // Without a scripter there is nowhere to define the method, so the routine stays undefined and
    // no error is raised.
    if (!scripter) return;
    auto* library = static_cast<TsxDLL*>(scripter->LoadLibrary(TsxDLL::ClassLibraryName(), true, false));
    unit->SetLoadedDLL(true);
    // A unit loaded from its compiled code loads "_DLL_" again through its
    // uses list; one entry says so.
    TsxUsedUnits& uses = unit->UsedUnits();
    bool listed = false;
    for (int i = 0; i < uses.Count() && !listed; ++i)
        listed = SameName(uses.Items(i)->UnitName, TsxDLL::ClassLibraryName());
    if (!listed) {
        TsxUsedUnit* used = uses.Add();
        used->UnitName = TsxDLL::ClassLibraryName();
        used->IsDefault = true;
        used->IsScript = false;
        used->DeclSourcePos = -1;
    }
    library->DefineRoutine(*this);
}

} // namespace kv
