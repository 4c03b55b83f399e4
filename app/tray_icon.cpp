/*
 * Mirrors the form's menu items as actions of a tray menu under an icon painted in code; a click
 * runs the item's own handler through raw pointers, so form and items must outlive this object.
 */
#include "app/tray_icon.h"

#include "app/main_form.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_guard.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace kv {

namespace {

QIcon ProductIcon() {
    QPixmap pixmap(32, 32);
    // A new pixmap's pixels are uninitialised, so the corners outside the disc need this.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x3c, 0xb1, 0x87));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 30, 30);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("K"));
    return QIcon(pixmap);
}

} // namespace

bool TTrayIcon::Available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TTrayIcon::TTrayIcon(TFrmMain* form) {
    if (!Available()) return;
    FMenu = std::make_unique<QMenu>();
    for (TTrayMenuItem* item : form->MenuItems) {
        QAction* action = FMenu->addAction(item->Text);
        if (item == &form->MnuAutoHide) action->setCheckable(true);
        QObject::connect(action, &QAction::triggered, [form, item, action] {
            GuardUi(form, [&] {
                item->OnClick(form);
                // Qt has already toggled a checkable action before triggered fires; this puts the
                // mark back to the item's state.
                action->setChecked(item->IsChecked);
            });
        });
    }
    FIcon = std::make_unique<QSystemTrayIcon>(ProductIcon());
    FIcon->setToolTip(QStringLiteral("Kavrena"));
    // The icon does not own the menu; FMenu, declared first, is destroyed after it.
    FIcon->setContextMenu(FMenu.get());
    FIcon->show();
}

TTrayIcon::~TTrayIcon() = default;

} // namespace kv
