/*
 * Paints the designer's tool pictures in code, so no image files are read. Every picture starts
 * from the same blank canvas and pen, and a small drawing function adds the shape. The place of
 * each picture in the returned list is its index for the callers, so a new one belongs at the end.
 */
#include "designer/designer_tool_images.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace kv {

namespace {

// Hands draw a painter with a pen 2 wide and no fill, so closed shapes come out as outlines unless
// draw sets a brush.
QImage DrawToolImage(const QColor& ink, const std::function<void(QPainter&)>& draw) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return image;
}

} // namespace

std::vector<QImage> DesignerToolImages(bool light) {
    // The light set still reads on a light tool bar.
    const QColor ink = light ? QColor(0x8C, 0x9B, 0xAB) : QColor(0x33, 0x33, 0x33);
    std::vector<QImage> images;
    images.push_back(DrawToolImage(ink, [&](QPainter& p) {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(7, 4), QPointF(20, 12), QPointF(7, 20)}));
    }));
    images.push_back(DrawToolImage(ink, [](QPainter& p) {
        p.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(5, 21)}));
        p.drawLine(QPointF(12, 10), QPointF(12, 18));
        p.drawLine(QPointF(8, 14), QPointF(16, 14));
    }));
    images.push_back(DrawToolImage(ink, [](QPainter& p) {
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
    }));
    images.push_back(DrawToolImage(ink, [](QPainter& p) {
        p.drawRect(QRectF(4, 4, 16, 16));
        p.drawRect(QRectF(8, 4, 8, 5));
        p.drawRect(QRectF(7, 13, 10, 7));
    }));
    images.push_back(DrawToolImage(ink, [&](QPainter& p) {
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(18, 14), QPointF(12, 14), QPointF(9, 21)}));
    }));
    images.push_back(DrawToolImage(ink, [](QPainter& p) {
        p.drawEllipse(QPointF(12, 12), 4, 4);
        // Eight teeth, 45 degrees apart, run from 6 to 9 out from the centre: the first goes from
        // (12, 18) to (12, 21), and i = 2 puts one at the left, from (6, 12) to (3, 12).
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(12, 12);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 6), QPointF(0, 9));
            p.restore();
        }
    }));
    return images;
}

} // namespace kv
