/*
 * Builds a temporary QMenu from the tree of items by recursion and blocks in it until it closes.
 */
#include "platform/ui/popup_menu.h"

#include <QMenu>
#include <QPointer>

namespace kv {

void TPopupMenu::FillMenu(QMenu* menu, TFmxObject* items) {
    for (TFmxObject* child : items->ChildList()) {
        auto* item = ObjectAs<TMenuItem>(child);
        if (!item) continue;
        if (item->ChildrenCount() > 0) {
            FillMenu(menu->addMenu(item->Text()), item);
            continue;
        }
        QAction* action = menu->addAction(item->Text());
        QObject::connect(action, &QAction::triggered, menu, [item] {
            // The action holds a bare pointer, so an item freed while the menu is open is skipped.
            if (IsLiveObject(item)) item->Click();
        });
    }
}

void TPopupMenu::Popup(float x, float y) {
    QMenu menu;
    FillMenu(&menu, this);
    menu.exec(QPoint(int(x), int(y)));
}

} // namespace kv
