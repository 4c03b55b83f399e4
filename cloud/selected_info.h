#pragma once
// TPSelectedInfo: the selected-record context of the open project. For
// each kind of business record it holds the GUID, code and name of the
// record the user last picked on a list screen; the record writers splice
// the GUIDs into the JSON of a thread record. Scripts see it as
// "kvTemplateValues". The application object owns the one instance.

#include "platform/rtl/object.h"

#include <QString>

namespace kv {

class TPSelectedInfo : public TObject {
    KV_OBJECT(TPSelectedInfo, TObject)
public:
    QString Rec_Customer_GUID, Rec_Customer_Code, Rec_Customer_Name;
    QString Rec_Employee_GUID, Rec_Employee_Code, Rec_Employee_Name;
    QString Rec_Item_GUID, Rec_Item_Code, Rec_Item_Name;
    QString Rec_Product_GUID, Rec_Product_Code, Rec_Product_Name;
    QString Rec_Task_GUID, Rec_Task_Code, Rec_Task_Name;
    QString Rec_Group_GUID, Rec_Group_Code, Rec_Group_Name;
    QString Rec_Type_GUID, Rec_Type_Code, Rec_Type_Name;
    QString Rec_Member_GUID, Rec_Member_Code, Rec_Member_Name;
    QString Rec_Master_GUID, Rec_Master_Code, Rec_Master_Name;
    QString Rec_BaseCustom_GUID, Rec_BaseCustom_Code, Rec_BaseCustom_Name;
    QString Rec_Activity_GUID, Rec_Activity_Code, Rec_Activity_Name;
    QString Rec_Thread_GUID, Rec_Thread_Code, Rec_Thread_Name;
    QString Rec_Pollquiz_GUID, Rec_Pollquiz_Code, Rec_Pollquiz_Name;
};

// The kind's GUID, name and code fields (TFormTemplate values; kinds 0, 6
// and 12 have none and change nothing).
void SetSelectedRecord(TPSelectedInfo& AInfo, int AFormTemplate, const QString& AGUID, const QString& AName,
                       const QString& ACode);
// Empties all 39 fields.
void ClearSelectedRecord(TPSelectedInfo& AInfo);
// The thread's link members, without braces and without a leading comma:
//   "Thread_Customer_GUID":"...","Thread_Employee_GUID":"...",...
// eleven members in a fixed order, each GUID as a JSON string (escaped:
// scripts can write the fields).
QString SelectedInfoToThreadJson(const TPSelectedInfo& AInfo);

} // namespace kv
