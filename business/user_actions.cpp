/*
 * Turns the application's global project parameters into combo entries, filtered by module name
 * and deletion mark.
 */
#include "business/user_actions.h"

#include "cloud/project_params.h"
#include "environment/application_object.h"
#include "platform/packs/ux_controls.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/strings.h"

namespace kv {

bool FillUserActionCombo(TUxComboBox* ACombo, const QString& AModule) {
    // Emptied before the application object is checked, so a false result leaves no old entries
    // behind.
    ACombo->Items()->Clear();
    ACombo->Values()->Clear();
    TKvaApp* app = AppObject();
    if (!app) return false;
    const QString wanted = UpperCase(AModule);
    const TProjectParamRecords records = ParseProjectParamArray(app->Global_ProjectParamJSON);
    for (const TJSONObject* record : records) {
        if (UpperCase(ParamMemberText(*record, QStringLiteral("Module_Name"))) != wanted) continue;
        if (IsDeletedParam(*record)) continue;
        // Caption and value are added as a pair, so one index fits both lists.
        ACombo->Items()->Add(ParamMemberText(*record, QStringLiteral("Value_Str")));
        ACombo->Values()->Add(ParamMemberText(*record, QStringLiteral("Param_Name")));
    }
    return ACombo->Count() > 0;
}

} // namespace kv
