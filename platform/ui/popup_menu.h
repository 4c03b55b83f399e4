#pragma once
// TPopupMenu: a context menu of TMenuItem children (an item's own children
// form its submenu). Popup shows it at a screen point and returns once it
// closes; the chosen item's Click raises its OnClick.

#include "platform/ui/fmx_object.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_events.h"

class QMenu;

namespace kv {

class TMenuItem : public TFmxObject {
    KV_OBJECT(TMenuItem, TFmxObject)
public:
    explicit TMenuItem(TComponent* owner) : TFmxObject(owner) {}

    const QString& Text() const { return FText; }
    void SetText(const QString& value) { FText = value; }
    virtual void Click() { OnClick(this); }

    TNotifyEvent OnClick;

private:
    QString FText;
};

class TPopupMenu : public TFmxObject {
    KV_OBJECT(TPopupMenu, TFmxObject)
public:
    explicit TPopupMenu(TComponent* owner) : TFmxObject(owner) {}

    void Popup(float x, float y);
    // Adds the items among the children of items to menu, a submenu for
    // each item with children of its own.
    static void FillMenu(QMenu* menu, TFmxObject* items);
};

} // namespace kv
