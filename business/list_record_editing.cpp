// Adding and editing records from a list screen: the add button opens the
// quick add panel or the detail form for a new record, an item's edit
// button the detail form for its record. Both forms are reached through
// the list's routes.
#include "business/list_screen_routes.h"
#include "business/list_template_form.h"

#include "environment/selected_info.h"
#include "platform/base/text_helpers.h"
#include "platform/ui/list_view.h"

namespace kv {

void T_FrmBaseTemplateForm::BtnAddNewRecordClick(TObject*) {
    const TListScreenRoutes& routes = ListScreenRoutes();
    if (CallRecordOption == froAddNew) {
        TRecordOptions options;
        options.FormReferenceFieldName = FormReferenceFieldName;
        options.BackFormGUIDFiledValue = BackFormGUIDFiledValue;
        options.FormCodeFieldName = FormCodeFieldName;
        options.FormNameFieldName = FormNameFieldName;
        options.FieldNamePrefixStr = FieldNamePrefixStr;
        options.CallTemplate = CallTemplate;
        options.GlobalSelectedInfo = GlobalSelectedInfo();
        options.CallDisplayType = CallDisplayType;
        options.ParamAddNewImageIsActive = ParamAddNewImageIsActive;
        if (routes.ShowAddNewRecordPanel) routes.ShowAddNewRecordPanel(this, options);
    } else if (CallRecordOption == froAddNewDetail) {
        EditGUIDFieldValue.clear();
        if (routes.ShowTemplateDetail) routes.ShowTemplateDetail(this, false);
    }
}

void T_FrmBaseTemplateForm::OpenRecordForEdit(const QString& AGuid) {
    EditGUIDFieldValue = AGuid.trimmed();
    const TListScreenRoutes& routes = ListScreenRoutes();
    if (routes.ForgetTemplateDetail) routes.ForgetTemplateDetail();
    if (routes.ShowTemplateDetail) routes.ShowTemplateDetail(this, false);
}

void T_FrmBaseTemplateForm::FormListViewDeletingItem(TObject*, int AIndex, bool& ACanDelete) {
    ACanDelete = false;
    if (AIndex < 0 || AIndex >= FormListView->Items()->Count()) return;
    const QString key = FormListView->Items()->Item(AIndex)->Detail().trimmed();
    OpenRecordForEdit(TextBefore(key, QStringLiteral(";")));
}

} // namespace kv
