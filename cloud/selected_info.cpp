/*
 * Maps a record kind's number to three fields of TPSelectedInfo through a table of member
 * pointers, so that setting and clearing share one path. GroupOf finds the table row,
 * SetSelectedRecord writes through it, and ClearSelectedRecord calls SetSelectedRecord with empty
 * texts for each kind. The JSON writer has a table of its own, so a new kind that threads link to
 * must be added to both.
 */
#include "cloud/selected_info.h"

#include "platform/rtl/json_writer.h"

namespace kv {

namespace {

// The three fields of a record kind.
struct TSelectedGroup {
    QString TPSelectedInfo::*GUID;
    QString TPSelectedInfo::*Code;
    QString TPSelectedInfo::*Name;
};

// Builds the row by token pasting: Item gives Rec_Item_GUID, Rec_Item_Code and Rec_Item_Name.
#define KV_SELECTED_GROUP(kind)                                                                              \
    TSelectedGroup {                                                                                         \
        &TPSelectedInfo::Rec_##kind##_GUID, &TPSelectedInfo::Rec_##kind##_Code,                              \
            &TPSelectedInfo::Rec_##kind##_Name                                                               \
    }

// The returned pointer goes into a static table and stays valid; null means the kind has no
// fields.
const TSelectedGroup* GroupOf(int kind) {
    static const struct {
        int Kind;
        TSelectedGroup Group;
    } groups[] = {
        {1, KV_SELECTED_GROUP(Item)},        {2, KV_SELECTED_GROUP(Product)},
        {3, KV_SELECTED_GROUP(Customer)},    {4, KV_SELECTED_GROUP(Task)},
        {5, KV_SELECTED_GROUP(Employee)},    {7, KV_SELECTED_GROUP(Type)},
        {8, KV_SELECTED_GROUP(Member)},      {9, KV_SELECTED_GROUP(Group)},
        {10, KV_SELECTED_GROUP(Master)},     {11, KV_SELECTED_GROUP(Activity)},
        {13, KV_SELECTED_GROUP(BaseCustom)}, {14, KV_SELECTED_GROUP(Thread)},
        {15, KV_SELECTED_GROUP(Pollquiz)},
    };
    for (const auto& g : groups)
        if (g.Kind == kind) return &g.Group;
    return nullptr;
}

#undef KV_SELECTED_GROUP

} // namespace

void SetSelectedRecord(TPSelectedInfo& AInfo, int AFormTemplate, const QString& AGUID, const QString& AName,
                       const QString& ACode) {
    const TSelectedGroup* group = GroupOf(AFormTemplate);
    if (!group) return;
    // The arrow binds tighter than ".*", so this reads the member pointer first and then applies
    // it to AInfo. Kind 3 writes Rec_Customer_GUID.
    AInfo.*group->GUID = AGUID;
    AInfo.*group->Name = AName;
    AInfo.*group->Code = ACode;
}

void ClearSelectedRecord(TPSelectedInfo& AInfo) {
    // The bound must reach the highest kind in the table, now 15; the gaps in the numbering are
    // skipped.
    for (int kind = 0; kind <= 15; ++kind)
        if (GroupOf(kind)) SetSelectedRecord(AInfo, kind, QString(), QString(), QString());
}

QString SelectedInfoToThreadJson(const TPSelectedInfo& AInfo) {
    // Kinds 13 (BaseCustom) and 14 (Thread) have no member here, which leaves eleven of the
    // thirteen.
    const struct {
        const char* Member;
        QString TPSelectedInfo::*GUID;
    } members[] = {
        {"Thread_Customer_GUID", &TPSelectedInfo::Rec_Customer_GUID},
        {"Thread_Employee_GUID", &TPSelectedInfo::Rec_Employee_GUID},
        {"Thread_Item_GUID", &TPSelectedInfo::Rec_Item_GUID},
        {"Thread_Product_GUID", &TPSelectedInfo::Rec_Product_GUID},
        {"Thread_Task_GUID", &TPSelectedInfo::Rec_Task_GUID},
        {"Thread_Group_GUID", &TPSelectedInfo::Rec_Group_GUID},
        {"Thread_Member_GUID", &TPSelectedInfo::Rec_Member_GUID},
        {"Thread_Type_GUID", &TPSelectedInfo::Rec_Type_GUID},
        {"Thread_Master_GUID", &TPSelectedInfo::Rec_Master_GUID},
        {"Thread_Activity_GUID", &TPSelectedInfo::Rec_Activity_GUID},
        {"Thread_Pollquiz_GUID", &TPSelectedInfo::Rec_Pollquiz_GUID},
    };
    QString out;
    for (const auto& m : members) {
        // No comma before the first member. Empty GUIDs are not skipped.
        if (!out.isEmpty()) out += QLatin1Char(',');
        out += QLatin1Char('"') + QLatin1String(m.Member) + QStringLiteral("\":");
        AppendJSONString(out, AInfo.*m.GUID, jfText);
    }
    return out;
}

} // namespace kv
