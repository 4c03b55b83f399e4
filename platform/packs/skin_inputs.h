#pragma once
// The skinned input controls of the component packs that template screens
// are made of: plain edits, memos, date edits, a date-time picker, a
// date-time edit and a combo box. They look and behave as the platform's
// own; their class names are what the screens' binding matches by.

#include "platform/rtl/string_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/edit.h"
#include "platform/ui/memo.h"

#include <memory>
#include <vector>

namespace kv {

class TSkinFMXEdit : public TEdit {
    KV_OBJECT(TSkinFMXEdit, TEdit)
public:
    explicit TSkinFMXEdit(TComponent* AOwner) : TEdit(AOwner) {}
};

class TSkinFMXMemo : public TMemo {
    KV_OBJECT(TSkinFMXMemo, TMemo)
public:
    explicit TSkinFMXMemo(TComponent* AOwner) : TMemo(AOwner) {}
};

class TSkinFMXDateEdit : public TDateEdit {
    KV_OBJECT(TSkinFMXDateEdit, TDateEdit)
public:
    explicit TSkinFMXDateEdit(TComponent* AOwner) : TDateEdit(AOwner) {}
};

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

// A key/value combo box: Values holds the key of each item, index by index.
class TUxComboBox : public TComboBox {
    KV_OBJECT(TUxComboBox, TComboBox)
public:
    explicit TUxComboBox(TComponent* AOwner) : TComboBox(AOwner), FValues(std::make_unique<TStringList>()) {}
    TStringList* Values() const { return FValues.get(); }

private:
    std::unique_ptr<TStringList> FValues;
};

const std::vector<TClass>& SkinInputClasses();

} // namespace kv
