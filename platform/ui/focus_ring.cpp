/*
 * Marks a control as focused by hanging a painted outline from its graphics item. No pointer to
 * the ring is kept: it is found again by its type number among the item's children, so showing it
 * twice adds no second ring and hiding a missing one does nothing.
 */
#include "platform/ui/focus_ring.h"

#include "platform/ui/control.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QPainter>
#include <QPalette>

namespace kv {

namespace {

constexpr qreal kRingWidth = 2;

class TFocusRingItem final : public QGraphicsItem {
public:
    // RingOf casts on this number alone, so no other item class hung from a control may use it.
    enum { Type = UserType + 71 };
    TFocusRingItem(TControl* control) : QGraphicsItem(control->Item()), FControl(control) {
        setAcceptedMouseButtons(Qt::NoButton);
        // Above the control's children and its widget.
        setZValue(1e9);
    }
    int type() const override { return Type; }
    QRectF boundingRect() const override { return FControl->LocalRect().ToQt(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        // Qt centres a stroke on its path, so the path moves in by half the pen. A 100 by 30
        // control gets a path of 98 by 28 starting at 1,1, and the 2 wide line stays inside
        // boundingRect.
        const QRectF r =
            boundingRect().adjusted(kRingWidth / 2, kRingWidth / 2, -kRingWidth / 2, -kRingWidth / 2);
        if (r.width() <= 0 || r.height() <= 0) return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QApplication::palette().color(QPalette::Highlight), kRingWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(r, 3, 3);
        painter->restore();
    }

private:
    TControl* FControl;
};

TFocusRingItem* RingOf(const TControl* control) {
    if (!control || !control->Item()) return nullptr;
    for (QGraphicsItem* child : control->Item()->childItems())
        if (child->type() == TFocusRingItem::Type) return static_cast<TFocusRingItem*>(child);
    return nullptr;
}

} // namespace

void ShowFocusRing(TControl* control) {
    // The parent item owns the ring and deletes it with its other children.
    if (control && control->Item() && !RingOf(control)) new TFocusRingItem(control);
}

void HideFocusRing(TControl* control) {
    delete RingOf(control);
}

bool HasFocusRing(const TControl* control) {
    return RingOf(control) != nullptr;
}

} // namespace kv
