/*
 * Describes the form-opening enums, events and parameter object to the reflection layer, so they
 * can be reached by name at run time. The enum and event descriptions supply the names their C++
 * types lack, and the parameter class binds each name to a member pointer. It holds no logic of
 * its own: defaults come from the header's initializers.
 */
#include "environment/open_form_params.h"

#include "platform/data/json_query.h"
#include "platform/rtl/reflection_builder.h"

namespace kv {

// The strings carry no values, so their order must follow the enumerators in the header: ftNone
// comes first for 0, ftItems second for 1, and ftPollquizs sixteenth for 15. An enumerator
// inserted there needs its name at the same place here.
KV_REFLECT_ENUM(TFormTemplate, "ftNone", "ftItems", "ftProducts", "ftCustomers", "ftTasks", "ftEmployees",
                "ftThreads", "ftTypes", "ftMembers", "ftGroups", "ftMasters", "ftActivities",
                "ftThreadDetails", "ftBaseCustoms", "ftThreadsView", "ftPollquizs")
KV_REFLECT_ENUM(TFormDisplayType, "fdtNone", "fdtSingle", "fdtBasket", "fdtGuide", "fdtBasketPopup",
                "fdtBasketCheckList", "fdtBasketWithMaster")
KV_REFLECT_ENUM(TFormRecordOption, "froReadOnly", "froAddNew", "froAddNewDetail", "froUpdate")
KV_REFLECT_ENUM(TFormFilterOption, "ffoNoFilter", "ffoDoFilter", "ffoDoFilterWithEmpty")
KV_REFLECT_ENUM(TFormListObject, "loDefault", "loProListView", "loAlListView", "loTmListView")
KV_REFLECT_EVENT(TOpenFormEvent, "OpenFormTemplate", "OpenDisplayType", "RecordOption", "FilterOption")
KV_REFLECT_EVENT(TRunFormEvent, "OpenFormParams")

KV_REFLECT(TOpenFormParams) {
    // The string is separate from the member pointer, so renaming the C++ member leaves the
    // reflected name as it was.
    c.Field("OpenFormTemplate", &TOpenFormParams::OpenFormTemplate);
    c.Field("OpenDisplayType", &TOpenFormParams::OpenDisplayType);
    c.Field("OpenListObject", &TOpenFormParams::OpenListObject);
    c.Field("RecordOption", &TOpenFormParams::RecordOption);
    c.Field("FilterOption", &TOpenFormParams::FilterOption);
    c.Field("QueryFilter", &TOpenFormParams::QueryFilter);
    c.Field("CustomDataSource", &TOpenFormParams::CustomDataSource);
    c.Field("CustomDataSourceDirectRefreshable", &TOpenFormParams::CustomDataSourceDirectRefreshable);
    c.Field("CustomDataProcedureName", &TOpenFormParams::CustomDataProcedureName);
    c.Field("CustomFormName", &TOpenFormParams::CustomFormName);
    c.Field("CustomFormDisplayName", &TOpenFormParams::CustomFormDisplayName);
    c.Field("CustomFormGUIDFieldName", &TOpenFormParams::CustomFormGUIDFieldName);
    c.Field("CustomFormNameFieldName", &TOpenFormParams::CustomFormNameFieldName);
    c.Field("CustomFormCodeFieldName", &TOpenFormParams::CustomFormCodeFieldName);
    c.Field("CustomBackFormGUIDFiledValue", &TOpenFormParams::CustomBackFormGUIDFiledValue);
    c.Field("CustomBackFormSelectedFilter", &TOpenFormParams::CustomBackFormSelectedFilter);
    c.Field("CustomFormReferenceFieldName", &TOpenFormParams::CustomFormReferenceFieldName);
    c.Field("CustomParamID", &TOpenFormParams::CustomParamID);
    c.Field("CustomBackFormValuesOverWrite", &TOpenFormParams::CustomBackFormValuesOverWrite);
    c.Field("OwnerForm", &TOpenFormParams::OwnerForm);
}

} // namespace kv
