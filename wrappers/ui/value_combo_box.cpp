/*
 * Keeps a hidden list of values parallel to the combo box's items, so one index finds both the
 * shown text and its value. AddItem and ClearItems change both lists together; code that changes
 * Items or ValueList directly must keep them in step itself.
 */
#include "wrappers/ui/value_combo_box.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

TKvComboBox::TKvComboBox(TComponent* AOwner) : TComboBox(AOwner), FValueList(std::make_unique<TStringList>()) {}

TKvComboBox::~TKvComboBox() = default;

void TKvComboBox::AddItem(const QString& keyStr, const QString& valueStr) {
    Items()->Add(keyStr.trimmed());
    FValueList->Add(valueStr.trimmed());
    // Each add selects the first item again, so a script that wants another selection must set it
    // after its last AddItem.
    SetItemIndex(0);
}

QString TKvComboBox::GetItemIndex(int selectedIndex) const {
    // An index of -1, meaning no selection, gives an empty string.
    return selectedIndex >= 0 && selectedIndex < Items()->Count() ? Items()->Strings(selectedIndex) : QString();
}

QString TKvComboBox::GetValueIndex(int selectedIndex) const {
    // The bound is the value list's own count, as the two lists can differ in length.
    return selectedIndex >= 0 && selectedIndex < FValueList->Count() ? FValueList->Strings(selectedIndex)
                                                                      : QString();
}

void TKvComboBox::ClearItems() {
    Items()->Clear();
    FValueList->Clear();
    SetItemIndex(-1);
}

const std::vector<TClass>& ValueComboBoxClasses() {
    static const std::vector<TClass> classes = {TKvComboBox::StaticClass()};
    return classes;
}

KV_REFLECT(TKvComboBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("AddItem", &TKvComboBox::AddItem, {"keyStr", "valueStr"});
    c.Method("GetItemIndex", &TKvComboBox::GetItemIndex, {"selectedIndex"});
    c.Method("GetValueIndex", &TKvComboBox::GetValueIndex, {"selectedIndex"});
    c.Method("ClearItems", &TKvComboBox::ClearItems);
    KV_REFLECT_WRAPPER_TAGS(TKvComboBox);
}

} // namespace kv
