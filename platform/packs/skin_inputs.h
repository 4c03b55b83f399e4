#pragma once
// The skinned input controls of the component packs that template screens
// are made of: plain edits, memos, date edits, a date-time picker, a
// date-time edit and a combo box. The edit, memo, date edit
// (skin_controls.h) and combo box (ux_controls.h) are the skin kit's and the
// UI extras'; their class names are what the screens' binding matches by.

#include "platform/packs/skin_controls.h"
#include "platform/packs/ux_controls.h"
#include "platform/ui/date_edit.h"

#include <vector>

namespace kv {

class TUxDateTimeEdit : public TDateEdit {
    KV_OBJECT(TUxDateTimeEdit, TDateEdit)
public:
    explicit TUxDateTimeEdit(TComponent* AOwner) : TDateEdit(AOwner) {}
};

// A date and a time in one control: SelectedDateTime is its value.
class TUxDateTimePicker : public TDateEdit {
    KV_OBJECT(TUxDateTimePicker, TDateEdit)
public:
    explicit TUxDateTimePicker(TComponent* AOwner) : TDateEdit(AOwner) {}
    TDateTime SelectedDateTime() const { return DateTime(); }
    void SetSelectedDateTime(TDateTime value) { SetDateTime(value); }
};

const std::vector<TClass>& SkinInputClasses();

} // namespace kv
