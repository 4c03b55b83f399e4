#include "platform/ui/control_item.h"

#include "platform/ui/canvas.h"
#include "platform/ui/control.h"
#include "platform/ui/ui_guard.h"

#include <QPainter>

namespace kv {

TControlItem::TControlItem(TControl* control) : FControl(control) {
    // Hit tests and mouse routing are the form's; Qt only paints.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

QRectF TControlItem::boundingRect() const {
    return FControl->PaintRect().ToQt();
}

QPainterPath TControlItem::shape() const {
    QPainterPath path;
    path.addRect(FControl->LocalRect().ToQt());
    return path;
}

TCanvas& TControlItem::SharedCanvas() {
    static TCanvas* canvas = new TCanvas;
    return *canvas;
}

void TControlItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    TCanvas& canvas = SharedCanvas();
    const TCanvas::TBinding outer = canvas.Binding();
    painter->save();
    // Controls pass their absolute opacity to the canvas themselves.
    painter->setOpacity(1);
    canvas.Attach(painter, FControl->Width(), FControl->Height(), sceneTransform());
    GuardUi(FControl, [&] { FControl->PaintItem(canvas); });
    painter->restore();
    canvas.Rebind(outer);
}

} // namespace kv
