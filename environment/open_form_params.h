#pragma once
// How scripts and the shell ask for a built-in business screen: the
// screen's template, its display type, what it may do with records and
// how it filters, or a parameter object with all of it.

#include "platform/rtl/method.h"
#include "platform/rtl/object.h"
#include "platform/rtl/object_ref.h"
#include "platform/rtl/reflection_types.h"

#include <QString>
#include <cstdint>

namespace kv {

class TComponent;
class TKvJSONQuery;

enum TFormTemplate : std::uint8_t {
    ftNone,
    ftItems,
    ftProducts,
    ftCustomers,
    ftTasks,
    ftEmployees,
    ftThreads,
    ftTypes,
    ftMembers,
    ftGroups,
    ftMasters,
    ftActivities,
    ftThreadDetails,
    ftBaseCustoms,
    ftThreadsView,
    ftPollquizs
};
enum TFormDisplayType : std::uint8_t {
    fdtNone,
    fdtSingle,
    fdtBasket,
    fdtGuide,
    fdtBasketPopup,
    fdtBasketCheckList,
    fdtBasketWithMaster
};
enum TFormRecordOption : std::uint8_t { froReadOnly, froAddNew, froAddNewDetail, froUpdate };
enum TFormFilterOption : std::uint8_t { ffoNoFilter, ffoDoFilter, ffoDoFilterWithEmpty };
enum TFormListObject : std::uint8_t { loDefault, loProListView, loAlListView, loTmListView };

const TTypeInfo* KvTypeInfo(const TFormTemplate*);
const TTypeInfo* KvTypeInfo(const TFormDisplayType*);
const TTypeInfo* KvTypeInfo(const TFormRecordOption*);
const TTypeInfo* KvTypeInfo(const TFormFilterOption*);
const TTypeInfo* KvTypeInfo(const TFormListObject*);

// The data source and the owner form are objects of the script's: each
// reads nil once it has been freed.
class TOpenFormParams : public TObject {
    KV_OBJECT(TOpenFormParams, TObject)
public:
    TFormTemplate OpenFormTemplate = ftNone;
    TFormDisplayType OpenDisplayType = fdtNone;
    TFormListObject OpenListObject = loDefault;
    TFormRecordOption RecordOption = froReadOnly;
    TFormFilterOption FilterOption = ffoNoFilter;
    QString QueryFilter;
    TObjectRef<TKvJSONQuery> CustomDataSource;
    bool CustomDataSourceDirectRefreshable = false;
    QString CustomDataProcedureName;
    QString CustomFormName;
    QString CustomFormDisplayName;
    QString CustomFormGUIDFieldName;
    QString CustomFormNameFieldName;
    QString CustomFormCodeFieldName;
    QString CustomBackFormGUIDFiledValue;
    QString CustomBackFormSelectedFilter;
    QString CustomFormReferenceFieldName;
    QString CustomParamID;
    bool CustomBackFormValuesOverWrite = false;
    TObjectRef<TComponent> OwnerForm;
};

using TOpenFormEvent = Event<void(TFormTemplate OpenFormTemplate, TFormDisplayType OpenDisplayType,
                                  TFormRecordOption RecordOption, TFormFilterOption FilterOption)>;
using TRunFormEvent = Event<void(TOpenFormParams* OpenFormParams)>;
const TTypeInfo* KvTypeInfo(const TOpenFormEvent*);
const TTypeInfo* KvTypeInfo(const TRunFormEvent*);

} // namespace kv
