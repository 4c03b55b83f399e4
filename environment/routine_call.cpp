/*
 * Finds the unit that holds a named routine and runs the routine there. CallScriptRoutine gets the
 * unit from the strict finder for a plain name, or from UnitByName and UnitHasRoutine for a dotted
 * one, and each failed step raises before the routine starts.
 */
#include "environment/routine_call.h"

#include "engine/script.h"
#include "engine/virtual_machine.h"
#include "environment/application_object.h"
#include "environment/project_units.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exceptions.h"

namespace kv {

namespace {

[[noreturn]] void Fail(const QString& text) {
    throw Exception(text);
}

TsxScript* UnitByName(NXOScripter* scripter, const QString& name) {
    for (int i = 0; i < scripter->ScriptCount(); ++i)
        if (scripter->Scripts(i)->UnitName().compare(name, Qt::CaseInsensitive) == 0) return scripter->Scripts(i);
    return nullptr;
}

} // namespace

void CallScriptRoutine(const QString& ARoutine) {
    // An empty name is no error: it returns even when there is no active scripter.
    if (ARoutine.isEmpty()) return;
    TKvaApp* app = AppObject();
    NXOScripter* scripter = app ? app->FActiveScripter : nullptr;
    // Never touch a scripter that is not there.
    if (!scripter) Fail(QStringLiteral("ActiveScripter is Nil"));

    TsxScript* unit = nullptr;
    QString routine;
    const qsizetype dot = ARoutine.indexOf(u'.');
    if (dot < 0) {
        routine = ARoutine;
        bool ambiguous = false;
        unit = app->FindScriptByRoutineStrict(routine, ambiguous);
        // Tested before the null check, because the finder also returns null for an ambiguous
        // name.
        if (ambiguous)
            Fail(QStringLiteral("Ambiguous routine \"%1\". Use UnitName.%1").arg(routine));
        if (!unit) Fail(QStringLiteral("Routine not found: ") + routine);
    } else {
        const QString unitName = ARoutine.left(dot);
        // Only the first dot splits, so "Main.A.B" means routine "A.B" in unit "Main".
        routine = ARoutine.mid(dot + 1);
        unit = UnitByName(scripter, unitName);
        if (!unit) Fail(QStringLiteral("Script unit not found: ") + unitName);
        // This check also compiles the unit if it is not compiled yet.
        if (!UnitHasRoutine(unit, routine))
            Fail(QStringLiteral("Routine not found: ") + unit->UnitName() + u'.' + routine);
    }
    unit->VirtualMachine()->ExecuteSubroutine(routine);
}

} // namespace kv
