#pragma once
// The pick list: a base form that lists the records of a dataset so the
// user can pick one for an edit field. The script names the data field
// whose value is wanted (ReturnItemData) and the edit to fill
// (ReturnItemObject), then calls CallGuide with the dataset. A click on a
// record runs the script's item-click routine, writes the record's value
// into the edit, focuses the edit and closes (frees) the list.

#include "platform/rtl/object_ref.h"
#include "shell/forms/basis_form.h"

namespace kv {

class TDataSet;

class TFrmKavrenaBasisGuide : public TFrmKavrenaBasisForm {
    KV_OBJECT(TFrmKavrenaBasisGuide, TFrmKavrenaBasisForm)
public:
    explicit TFrmKavrenaBasisGuide(TComponent* AOwner);

    // Fills the list from the dataset and shows the form (not modally).
    void CallGuide(TDataSet* SourceDS);
    void FormKvListViewItemClick(TObject* Sender, TListViewItem* AItem);

    QString ReturnItemData;
    TObjectRef<TObject> ReturnItemObject;
};

// The same pick list under the name scripts of newer projects use.
class TkvGuideForm : public TFrmKavrenaBasisGuide {
    KV_OBJECT(TkvGuideForm, TFrmKavrenaBasisGuide)
public:
    explicit TkvGuideForm(TComponent* AOwner);
};

} // namespace kv
