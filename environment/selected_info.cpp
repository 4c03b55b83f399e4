/*
 * Keeps one program-wide pointer to a selection object and registers that object's fields by name.
 * Code that reads or changes the selection goes through the accessor, which hands out the pointer
 * itself and not a copy. The reflection block pairs a text name with a member pointer, so a lookup
 * by name reaches the same storage as C++ code using the member.
 */
#include "environment/selected_info.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

// The reference lets a caller assign the slot as well as read it: after GlobalSelectedInfo() = p
// the next call gives p. It starts null and nothing here creates or frees the object, so test for
// null before use.
TPSelectedInfo*& GlobalSelectedInfo() {
    static TPSelectedInfo* info = nullptr;
    return info;
}

// The strings are independent of the member names: renaming a member leaves its registered name as
// it was. The fields form thirteen triples of GUID, Code and Name, so a new kind takes three
// entries.
KV_REFLECT(TPSelectedInfo) {
    c.Field("Rec_Customer_GUID", &TPSelectedInfo::Rec_Customer_GUID);
    c.Field("Rec_Customer_Code", &TPSelectedInfo::Rec_Customer_Code);
    c.Field("Rec_Customer_Name", &TPSelectedInfo::Rec_Customer_Name);
    c.Field("Rec_Employee_GUID", &TPSelectedInfo::Rec_Employee_GUID);
    c.Field("Rec_Employee_Code", &TPSelectedInfo::Rec_Employee_Code);
    c.Field("Rec_Employee_Name", &TPSelectedInfo::Rec_Employee_Name);
    c.Field("Rec_Item_GUID", &TPSelectedInfo::Rec_Item_GUID);
    c.Field("Rec_Item_Code", &TPSelectedInfo::Rec_Item_Code);
    c.Field("Rec_Item_Name", &TPSelectedInfo::Rec_Item_Name);
    c.Field("Rec_Product_GUID", &TPSelectedInfo::Rec_Product_GUID);
    c.Field("Rec_Product_Code", &TPSelectedInfo::Rec_Product_Code);
    c.Field("Rec_Product_Name", &TPSelectedInfo::Rec_Product_Name);
    c.Field("Rec_Task_GUID", &TPSelectedInfo::Rec_Task_GUID);
    c.Field("Rec_Task_Code", &TPSelectedInfo::Rec_Task_Code);
    c.Field("Rec_Task_Name", &TPSelectedInfo::Rec_Task_Name);
    c.Field("Rec_Group_GUID", &TPSelectedInfo::Rec_Group_GUID);
    c.Field("Rec_Group_Code", &TPSelectedInfo::Rec_Group_Code);
    c.Field("Rec_Group_Name", &TPSelectedInfo::Rec_Group_Name);
    c.Field("Rec_Type_GUID", &TPSelectedInfo::Rec_Type_GUID);
    c.Field("Rec_Type_Code", &TPSelectedInfo::Rec_Type_Code);
    c.Field("Rec_Type_Name", &TPSelectedInfo::Rec_Type_Name);
    c.Field("Rec_Member_GUID", &TPSelectedInfo::Rec_Member_GUID);
    c.Field("Rec_Member_Code", &TPSelectedInfo::Rec_Member_Code);
    c.Field("Rec_Member_Name", &TPSelectedInfo::Rec_Member_Name);
    c.Field("Rec_Master_GUID", &TPSelectedInfo::Rec_Master_GUID);
    c.Field("Rec_Master_Code", &TPSelectedInfo::Rec_Master_Code);
    c.Field("Rec_Master_Name", &TPSelectedInfo::Rec_Master_Name);
    c.Field("Rec_BaseCustom_GUID", &TPSelectedInfo::Rec_BaseCustom_GUID);
    c.Field("Rec_BaseCustom_Code", &TPSelectedInfo::Rec_BaseCustom_Code);
    c.Field("Rec_BaseCustom_Name", &TPSelectedInfo::Rec_BaseCustom_Name);
    c.Field("Rec_Activity_GUID", &TPSelectedInfo::Rec_Activity_GUID);
    c.Field("Rec_Activity_Code", &TPSelectedInfo::Rec_Activity_Code);
    c.Field("Rec_Activity_Name", &TPSelectedInfo::Rec_Activity_Name);
    c.Field("Rec_Thread_GUID", &TPSelectedInfo::Rec_Thread_GUID);
    c.Field("Rec_Thread_Code", &TPSelectedInfo::Rec_Thread_Code);
    c.Field("Rec_Thread_Name", &TPSelectedInfo::Rec_Thread_Name);
    c.Field("Rec_Pollquiz_GUID", &TPSelectedInfo::Rec_Pollquiz_GUID);
    c.Field("Rec_Pollquiz_Code", &TPSelectedInfo::Rec_Pollquiz_Code);
    c.Field("Rec_Pollquiz_Name", &TPSelectedInfo::Rec_Pollquiz_Name);
}

} // namespace kv
