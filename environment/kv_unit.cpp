/*
 * Lets a script start another unit by name: the unit is looked up in the active scripter, the
 * caller's objects are added to that scripter, and only then does the unit's machine execute.
 */
#include "environment/kv_unit.h"

#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/fmx_object.h"

namespace kv {

void TkvUnit::Run() {
    if (fCallerFormNameAs.isEmpty()) fCallerFormNameAs = QStringLiteral("CallerForm");
    TKvaApp* app = AppObject();
    NXOScripter* scripter = app ? app->FActiveScripter : nullptr;
    TsxScript* unit = scripter ? scripter->FindScriptByUnitName(fUnitName) : nullptr;
    // A missing application, scripter or unit ends the run quietly, before any object is added.
    if (!unit) return;
    if (TComponent* caller = fCallerForm) {
        scripter->AddObject(fCallerFormNameAs, caller);
        // A caller that is no TFmxObject is still added, but without children; nameless children
        // are skipped.
        if (auto* form = dynamic_cast<TFmxObject*>(caller))
            for (TFmxObject* child : form->ChildList())
                if (!child->Name().isEmpty()) scripter->AddObject(child->Name(), child);
    }
    unit->VirtualMachine()->Execute();
}

KV_REFLECT(TkvUnit) {
    c.Published("UnitName", &TkvUnit::fUnitName, &TkvUnit::fUnitName);
    c.Published("CallerForm", &TkvUnit::fCallerForm, &TkvUnit::fCallerForm);
    c.Published("CallerFormNameAs", &TkvUnit::fCallerFormNameAs, &TkvUnit::fCallerFormNameAs);
    c.Field("fUnitName", &TkvUnit::fUnitName);
    c.Field("fCallerForm", &TkvUnit::fCallerForm);
    c.Field("fCallerFormNameAs", &TkvUnit::fCallerFormNameAs);
    c.Method("Run", &TkvUnit::Run);
}

} // namespace kv
