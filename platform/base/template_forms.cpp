/*
 * Compares a form's class name with a fixed list of names; as only the name counts, a descendant
 * with a class name of its own is not recognised.
 */
#include "platform/base/template_forms.h"

#include "platform/rtl/strings.h"

namespace kv {

bool IsTemplateForm(const TObject* Form) {
    if (!Form) return false;
    static const char* const kTemplateClasses[] = {
        "TFrmItem",     "TFrmProduct",     "TFrmCustomer", "TFrmTask",     "TFrmEmployee",
        "TFrmMember",   "TFrmType",        "TFrmGroup",    "TFrmActivity", "TFrmBaseCustom",
        "TFrmPollquiz", "TFrmThreadsView", "TFrmMaster"};
    const QString name = Form->ClassName();
    for (const char* cls : kTemplateClasses)
        if (SameText(name, QLatin1String(cls))) return true;
    return false;
}

} // namespace kv
