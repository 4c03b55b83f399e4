/*
 * Keeps one fixed table that ties each editable record kind to its input names, tab and barcode
 * button, and finds a kind's row by scanning it. The table is built on first use and not changed
 * afterwards, so the row pointers handed out stay valid while the program runs.
 */
#include "business/record_detail_kinds.h"

namespace kv {

const std::vector<TRecordDetailKind>& RecordDetailKinds() {
    static const std::vector<TRecordDetailKind> kinds = [] {
        const auto row = [](TFormTemplate kind, const char* stem, const char* tab, const char* barcode) {
            return TRecordDetailKind{kind, QLatin1String(stem), QLatin1String(tab), QLatin1String(barcode)};
        };
        // The stem can't be derived from the tab name: ftTypes has stem "TType", giving
        // "TType_GUID", yet its tab is "TabType".
        return std::vector<TRecordDetailKind>{
            row(ftActivities, "Activity", "TabActivity", "BtnBarcode_Activity"),
            row(ftCustomers, "Customer", "TabCustomer", "BtnBarcode_Customer"),
            row(ftEmployees, "Employee", "TabEmployee", "BtnBarcode_Employee"),
            row(ftGroups, "Group", "TabGroup", "BtnBarcode_Group"),
            row(ftItems, "Item", "TabItem", "BtnBarcode_Item"),
            row(ftProducts, "Product", "TabProduct", "BtnBarcode_Product"),
            row(ftTasks, "Task", "TabTask", "BtnBarcode_Task"),
            row(ftMasters, "Master", "TabMaster", "BtnBarcode_Master"),
            row(ftTypes, "TType", "TabType", "BtnBarcode_Type"),
            row(ftThreadDetails, "Detail", "TabThreadDetail", "BtnBarcode_ThreadDetail"),
            row(ftMembers, "PMember", "TabMember", "BtnBarcode_Member"),
        };
    }();
    return kinds;
}

const TRecordDetailKind* RecordDetailKind(TFormTemplate AKind) {
    // The first match wins, so a second row for the same kind would never be reached.
    for (const TRecordDetailKind& kind : RecordDetailKinds())
        if (kind.Kind == AKind) return &kind;
    return nullptr;
}

} // namespace kv
