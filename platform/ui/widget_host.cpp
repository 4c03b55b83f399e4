#include "platform/ui/widget_host.h"

#include "platform/ui/control.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>

namespace kv {

TWidgetHost::TWidgetHost(TControl* control, QWidget* widget)
    : FControl(control), FWidget(widget), FProxy(new QGraphicsProxyWidget(control->Item())) {
    // The widget's popups (a combo box's list, a context menu, a calendar)
    // open as windows of their own over the form. Embedded in the scene, as
    // Qt would put them, they were cut by every clipping parent (a combo in
    // a top bar showed two rows of its list) and lay where the form's mouse
    // routing does not reach. The flag is read from the popup's parents
    // when it shows, and it must be set before the widget goes into the
    // scene.
    widget->setWindowFlags(widget->windowFlags() | Qt::BypassGraphicsProxyWidget);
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

} // namespace kv
