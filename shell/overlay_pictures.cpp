/*
 * Paints the overlay pictures into transparent-capable images and returns each as a new TBitmap.
 * Both strips share DrawStrip, which places the frames and calls a drawing function with a
 * progress from 0 to 1; the ring starts first and the tick or cross follows from 0.4.
 */
#include "shell/overlay_pictures.h"

#include "platform/ui/bitmap.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>

namespace kv {

namespace {

constexpr int FrameSide = 100;

TBitmap* DrawStrip(int count, int rows, const std::function<void(QPainter&, double)>& drawFrame) {
    // Rounded up: 10 frames in 3 rows need (10 + 2) / 3 = 4 columns, and the last two cells stay
    // transparent. The division requires rows to be above zero.
    const int columns = (count + rows - 1) / rows;
    QImage image(columns * FrameSide, rows * FrameSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        p.save();
        // Frames run left to right, then down: with 4 columns, frame 5 starts at (100, 100).
        p.translate((i % columns) * FrameSide, (i / columns) * FrameSide);
        // The last frame gets exactly 1. A single frame also gets 1, which shows the finished
        // picture and avoids dividing by zero.
        drawFrame(p, count > 1 ? double(i) / (count - 1) : 1.0);
        p.restore();
    }
    p.end();
    auto* bitmap = new TBitmap;
    bitmap->SetImage(image);
    return bitmap;
}

void DrawRing(QPainter& p, const QColor& color, double share) {
    p.setPen(QPen(color, 6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree; the arc starts at the top and the negative span
    // runs clockwise. A share of 0.5 draws 270 degrees, and the ring is closed from two thirds on.
    p.drawArc(QRectF(10, 10, 80, 80), 90 * 16, -int(360 * 16 * std::min(1.0, share * 1.5)));
}

} // namespace

TBitmap* NewLoadingLogo() {
    QImage image(300, 250, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Clear mode makes the painted pixels transparent, so the colour given to fillPath has no
    // effect.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QFont font;
    font.setBold(true);
    font.setPixelSize(54);
    QPainterPath path;
    path.addText(0, 0, font, QStringLiteral("KAVRENA"));
    const QRectF box = path.boundingRect();
    // Centres the letters' real outline, not their baseline, in the 300 x 250 picture.
    p.translate(150 - box.center().x(), 125 - box.center().y());
    p.fillPath(path, Qt::black);
    p.end();
    auto* bitmap = new TBitmap;
    bitmap->SetImage(image);
    return bitmap;
}

TBitmap* NewSuccessStrip(int count, int rows) {
    return DrawStrip(count, rows, [](QPainter& p, double t) {
        const QColor green(0x27, 0xAE, 0x60);
        DrawRing(p, green, t);
        const double tick = std::clamp((t - 0.4) / 0.6, 0.0, 1.0);
        // Without this, the round pen cap could leave a dot before the tick begins.
        if (tick <= 0) return;
        QPainterPath path;
        path.moveTo(30, 52);
        path.lineTo(45, 67);
        path.lineTo(72, 38);
        p.setPen(QPen(green, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal length = path.length() * tick;
        QPainterPath part;
        part.moveTo(path.pointAtPercent(0));
        // Follows the path up to the wanted length in 20 short lines, so the tick grows at an even
        // pace around its corner.
        for (int k = 1; k <= 20; ++k) part.lineTo(path.pointAtPercent(path.percentAtLength(length * k / 20)));
        p.drawPath(part);
    });
}

TBitmap* NewFailureStrip(int count, int rows) {
    return DrawStrip(count, rows, [](QPainter& p, double t) {
        const QColor red(0xEB, 0x57, 0x57);
        DrawRing(p, red, t);
        const double cross = std::clamp((t - 0.4) / 0.6, 0.0, 1.0);
        if (cross <= 0) return;
        p.setPen(QPen(red, 8, Qt::SolidLine, Qt::RoundCap));
        // Both strokes grow from the middle together: at t = 0.7 cross is 0.5 and they span 40 to
        // 60, at the end 30 to 70.
        const double d = 20 * cross;
        p.drawLine(QPointF(50 - d, 50 - d), QPointF(50 + d, 50 + d));
        p.drawLine(QPointF(50 + d, 50 - d), QPointF(50 - d, 50 + d));
    });
}

} // namespace kv
