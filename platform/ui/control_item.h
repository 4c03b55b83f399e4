#pragma once
// The Qt graphics item behind a control: it carries the control's
// transform, visibility, opacity and clipping for Qt, and paints the
// control through a canvas. Mouse and keys do not go through it: the form
// routes them by its own hit test.

#include <QGraphicsItem>

namespace kv {

class TCanvas;
class TControl;

class TControlItem final : public QGraphicsItem {
public:
    explicit TControlItem(TControl* control);

    TControl* Control() const { return FControl; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void GeometryWillChange() { prepareGeometryChange(); }

    // The canvas every control paints with while a scene renders (painting
    // happens on the main thread only, one item at a time).
    static TCanvas& SharedCanvas();

private:
    TControl* FControl;
};

// The item a control's children hang from when it is not the control's
// own (a scroll box's moving content, a scaled layout's scale).
class TContentItem final : public QGraphicsItem {
public:
    explicit TContentItem(QGraphicsItem* parent) : QGraphicsItem(parent) { setFlag(ItemHasNoContents); }
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

} // namespace kv
