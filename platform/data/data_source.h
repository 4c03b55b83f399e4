#pragma once
// TDataSource: links a dataset to the controls that show it. It passes on
// the dataset's state changes (OnStateChange) and data changes, scrolling
// included (OnDataChange, with the field for a change of one field).

#include "platform/data/field_type.h"
#include "platform/rtl/component.h"
#include "platform/rtl/method.h"

namespace kv {

class TDataSet;
class TField;

using TDataChangeEvent = Event<void(TObject* Sender, TField* Field)>;
const TTypeInfo* KvTypeInfo(const TDataChangeEvent*);

class TDataSource : public TComponent {
    KV_OBJECT(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool value) { FAutoEdit = value; }
    // The dataset's state; inactive without a dataset or when disabled.
    TDataSetState State() const { return FState; }
    // Puts the dataset into edit state when AutoEdit allows it.
    void Edit();

    const TNotifyEvent& OnStateChange() const { return FOnStateChange; }
    void SetOnStateChange(const TNotifyEvent& value) { FOnStateChange = value; }
    const TDataChangeEvent& OnDataChange() const { return FOnDataChange; }
    void SetOnDataChange(const TDataChangeEvent& value) { FOnDataChange = value; }

    // Called by the dataset.
    void DataEvent(int event, TField* field);
    void DataSetDestroyed();

private:
    void UpdateState();

    TDataSet* FDataSet = nullptr;
    bool FEnabled = true;
    bool FAutoEdit = true;
    TDataSetState FState = dsInactive;
    TNotifyEvent FOnStateChange;
    TDataChangeEvent FOnDataChange;
};

} // namespace kv
