#pragma once
// The scripts' combo box that keeps a hidden value beside each shown text.

#include "platform/rtl/string_list.h"
#include "platform/ui/combo_box.h"
#include "wrappers/ui/wrapper_tags.h"

#include <memory>

namespace kv {

class TKvComboBox : public TComboBox {
    KV_OBJECT(TKvComboBox, TComboBox)
public:
    explicit TKvComboBox(TComponent* AOwner);
    ~TKvComboBox() override;
    // Both trimmed; the first item is selected afterwards.
    void AddItem(const QString& keyStr, const QString& valueStr);
    // "" for an index outside the items (or the values).
    QString GetItemIndex(int selectedIndex) const;
    QString GetValueIndex(int selectedIndex) const;
    void ClearItems();
    TStringList* ValueList() const { return FValueList.get(); }

    KV_WRAPPER_TAGS

private:
    std::unique_ptr<TStringList> FValueList;
};

const std::vector<TClass>& ValueComboBoxClasses();

} // namespace kv
