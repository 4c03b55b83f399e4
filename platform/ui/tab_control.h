#pragma once
// TTabControl: pages with a row of tabs above them. Each TTabItem is a
// tab of the row (its Text is the caption); the controls put into an item
// live on its page, which the tab control lays out under the row and
// shows for the active tab only. A hidden item has neither tab nor page.
// Choosing a tab, by a click or by code, raises OnChange.

#include "platform/ui/styled_control.h"

namespace kv {

class TTabControl;

// The page of a tab item: the area under the row of tabs.
class TTabItemContent : public TControl {
    KV_OBJECT(TTabItemContent, TControl)
public:
    explicit TTabItemContent(TComponent* owner);
};

class TTabItem : public TTextControl {
    KV_OBJECT(TTabItem, TTextControl)
public:
    explicit TTabItem(TComponent* owner);
    ~TTabItem() override;

    TTabControl* TabControl() const { return ObjectAs<TTabControl>(Parent()); }
    TTabItemContent* Content() const { return FContent; }
    bool IsSelected() const;
    void SetIsSelected(bool value);
    // Its place among the tab control's items; -1 outside one.
    int TabIndex() const;

    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    void DoAddObject(TFmxObject* object) override;
    void Paint() override;
    void VisibleChanged() override;
    void DoTextChanged() override;

private:
    TTabItemContent* FContent = nullptr;
};

class TTabControl : public TStyledControl {
    KV_OBJECT(TTabControl, TStyledControl)
public:
    explicit TTabControl(TComponent* owner);

    int TabCount() const;
    TTabItem* Tabs(int index) const;
    int TabIndex() const { return FTabIndex; }
    void SetTabIndex(int value);
    TTabItem* ActiveTab() const { return Tabs(FTabIndex); }
    void SetActiveTab(TTabItem* value);
    float TabHeight() const { return FTabHeight; }
    void SetTabHeight(float value);
    // Makes a new item with this caption at the end.
    TTabItem* Add(const QString& text);

    void Loaded() override;

    TNotifyEvent OnChange;

protected:
    void DoRealign() override;
    void Paint() override;
    void ChildrenChanged() override;

private:
    friend class TTabItem;
    std::vector<TTabItem*> ItemList() const;
    float FTabHeight = 24;
    int FTabIndex = -1;
};

} // namespace kv
