/*
 * Paints a fixed scene with QPainter into an in-memory image and hands it over as a newly
 * allocated bitmap.
 */
#include "business/thread_picture_placeholder.h"

#include "platform/ui/bitmap.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace kv {

TBitmap* NewThreadPicturePlaceholder() {
    QImage image(240, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEE, 0xF1, 0xF4));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB8, 0xC2, 0xCC), 3));
    p.drawRoundedRect(QRectF(70, 45, 100, 90), 8, 8);
    // Set only after the frame is drawn, so the frame stays an outline while the dot and the hills
    // are filled.
    p.setBrush(QColor(0xB8, 0xC2, 0xCC));
    p.drawEllipse(QPointF(145, 70), 9, 9);
    QPainterPath hills;
    hills.moveTo(76, 128);
    hills.lineTo(106, 88);
    hills.lineTo(128, 112);
    hills.lineTo(140, 100);
    hills.lineTo(164, 128);
    hills.closeSubpath();
    p.drawPath(hills);
    // Painting ends before the image is passed on.
    p.end();
    auto* bitmap = new TBitmap;
    bitmap->SetImage(image);
    return bitmap;
}

} // namespace kv
