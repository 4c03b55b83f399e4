#include "platform/ui/widget_host.h"

#include "platform/ui/control.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

namespace kv {

TWidgetHost::TWidgetHost(TControl* control, QWidget* widget)
    : FControl(control), FWidget(widget), FProxy(new QGraphicsProxyWidget(control->Item())) {
    // The control's size rules, not the widget's size hints.
    widget->setMinimumSize(0, 0);
    FProxy->setWidget(widget);
    FProxy->setMinimumSize(0, 0);
    UpdateGeometry();
}

TWidgetHost::~TWidgetHost() {
    // The proxy deletes the widget; neither may call back into the control
    // that is going away.
    if (FWidget) FWidget->disconnect();
    delete FProxy;
}

void TWidgetHost::UpdateGeometry() {
    FProxy->setGeometry(QRectF(0, 0, std::max(0.0f, FControl->Width()), std::max(0.0f, FControl->Height())));
}

void TWidgetHost::UpdateEnabled() {
    if (FWidget) FWidget->setEnabled(FControl->AbsoluteEnabled());
}

void TWidgetHost::SetFocused(bool focused) {
    if (!FWidget) return;
    if (focused) {
        FProxy->setFocus(Qt::OtherFocusReason);
        FWidget->setFocus(Qt::OtherFocusReason);
    } else {
        FProxy->clearFocus();
    }
}

void TWidgetHost::ShowPopupAsWindow(QWidget* popup) {
    if (popup) popup->setWindowFlags(popup->windowFlags() | Qt::BypassGraphicsProxyWidget);
}

} // namespace kv
