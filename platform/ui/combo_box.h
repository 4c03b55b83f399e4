#pragma once
// Combo boxes on a real Qt combo box hosted in the scene. TComboBox picks
// one of its Items (ItemIndex -1: none); TComboEdit also takes typed text.
// Changing the choice, by the user or by code, raises OnChange; the items
// may be changed at any time through Items.

#include "platform/rtl/string_list.h"
#include "platform/ui/styled_control.h"
#include "platform/ui/widget_host.h"

#include <memory>

class QComboBox;

namespace kv {

class TCustomComboBox : public TStyledControl {
    KV_OBJECT(TCustomComboBox, TStyledControl)
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    int Count() const { return FItems->Count(); }
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    // The chosen item's text ('' without one).
    QString Selected() const;
    void Clear();
    void DropDown();
    bool DroppedDown() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnPopup;

    void Loaded() override;
    TWidgetHost* WidgetHost() const override;

protected:
    TCustomComboBox(TComponent* owner, bool editable);
    virtual void DoChange();
    QComboBox* Combo() const;
    bool FSetting = false;

private:
    void ItemsChanged(TObject*);
    void Picked(int index);
    std::unique_ptr<TWidgetHost> FHost;
    std::unique_ptr<TStringList> FItems;
    int FItemIndex = -1;
};

class TComboBox : public TCustomComboBox {
    KV_OBJECT(TComboBox, TCustomComboBox)
public:
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

class TComboEdit : public TCustomComboBox {
    KV_OBJECT(TComboEdit, TCustomComboBox)
public:
    explicit TComboEdit(TComponent* owner);
    QString Text() const;
    void SetText(const QString& value);
    const QString& TextPrompt() const { return FTextPrompt; }
    void SetTextPrompt(const QString& value);

    TNotifyEvent OnChangeTracking;

private:
    void Edited(const QString& text);
    QString FTextPrompt;
};

} // namespace kv
