/*
 * Paints the drawing form's small pictures in code. Each Make function passes a callback to
 * PaintDrawFormPicture, which prepares a transparent image, runs the callback on it and returns
 * the result as a new bitmap. The callbacks pick a drawing by index and use fixed pixel
 * coordinates, so they fit only the side their Make function passes: 48 for stamps, 32 for tool
 * icons. Nothing is kept between calls.
 */
#include "shell/forms/draw_form_pictures.h"

#include "platform/ui/bitmap.h"

#include <QPainter>
#include <QPainterPath>

namespace kv {

namespace {

// The position here is also the case number in PaintDrawFormStamp, so both must change together. A
// surplus name fails to compile, but raising the count without adding a name leaves a null pointer
// at the end.
constexpr const char* kDrawFormStampNames[kDrawFormStampCount] = {
    "Heart", "Flame", "Dragon", "Castle", "Unicorn", "Sword", "Face", "Diamond", "Text"};

// Paints into a new transparent bitmap of side x side.
template <class F> TBitmap* PaintDrawFormPicture(int side, F&& paint) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this fill the unpainted parts would show
    // garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // The painter must let go of the image before its pixels are handed to the bitmap.
    p.end();
    auto* bitmap = new TBitmap;
    bitmap->SetImage(image);
    return bitmap;
}

// addPolygon leaves the path open. Filling would close it anyway, but the pen would miss the last
// edge: for the castle, the ground line from (42,44) back to (6,44).
QPainterPath DrawFormPolygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

void PaintDrawFormStamp(QPainter& p, int index) {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    switch (index) {
    case 0: { // heart
        // Starts at the bottom tip, climbs the left side to the notch at (24,16) and returns on
        // the right. The control points mirror about x = 24 (4 becomes 44), and the path ends
        // where it began, so it needs no closing.
        QPainterPath heart(QPointF(24, 42));
        heart.cubicTo(4, 28, 4, 8, 24, 16);
        heart.cubicTo(44, 8, 44, 28, 24, 42);
        p.fillPath(heart, QColor(220, 30, 60));
        p.drawPath(heart);
        break;
    }
    case 1: { // flame
        QPainterPath flame(QPointF(24, 44));
        // The second curve stops at (36,40), so closeSubpath adds the straight edge back to
        // (24,44). The core is filled afterwards to lie on top.
        flame.cubicTo(6, 40, 10, 22, 22, 4);
        flame.cubicTo(26, 18, 42, 24, 36, 40);
        flame.closeSubpath();
        p.fillPath(flame, QColor(250, 140, 20));
        QPainterPath core(QPointF(24, 42));
        core.cubicTo(16, 38, 18, 28, 24, 20);
        core.cubicTo(28, 30, 34, 34, 24, 42);
        p.fillPath(core, QColor(255, 220, 60));
        break;
    }
    case 2: // dragon: a green head with a horn and an eye
        p.setBrush(QColor(40, 160, 70));
        p.drawPath(DrawFormPolygon({{6, 30}, {18, 14}, {34, 12}, {44, 22}, {40, 34}, {20, 38}}));
        p.drawPath(DrawFormPolygon({{20, 14}, {24, 2}, {28, 13}}));
        p.setBrush(Qt::yellow);
        p.drawEllipse(QPointF(32, 20), 3, 3);
        break;
    case 3: // castle
        p.setBrush(QColor(150, 150, 160));
        p.drawPath(DrawFormPolygon({{6, 44}, {6, 12}, {12, 12}, {12, 18}, {18, 18}, {18, 12}, {30, 12},
                                    {30, 18}, {36, 18}, {36, 12}, {42, 12}, {42, 44}}));
        p.setBrush(QColor(70, 50, 30));
        p.drawRect(QRectF(20, 30, 8, 14));
        break;
    case 4: // unicorn: a white head with a golden horn
        p.setBrush(Qt::white);
        p.drawPath(DrawFormPolygon({{10, 44}, {14, 20}, {26, 12}, {40, 24}, {34, 30}, {24, 26}, {26, 44}}));
        p.setBrush(QColor(230, 190, 40));
        p.drawPath(DrawFormPolygon({{24, 14}, {34, 2}, {28, 16}}));
        p.setBrush(QColor(230, 100, 200));
        p.drawPath(DrawFormPolygon({{14, 20}, {8, 34}, {12, 40}}));
        break;
    case 5: // sword
        p.setBrush(QColor(200, 205, 215));
        p.drawPath(DrawFormPolygon({{22, 4}, {26, 4}, {26, 32}, {22, 32}}));
        p.setBrush(QColor(140, 90, 30));
        p.drawRect(QRectF(14, 32, 20, 4));
        p.drawRect(QRectF(22, 36, 4, 9));
        break;
    case 6: // face
        p.setBrush(QColor(255, 210, 40));
        p.drawEllipse(QPointF(24, 24), 19, 19);
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(QPointF(17, 19), 2.5, 3);
        p.drawEllipse(QPointF(31, 19), 2.5, 3);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From
        // 200 degrees a span of 140 ends at 340, passing the bottom at 270, which makes a smile.
        p.drawArc(QRectF(14, 18, 20, 16), 200 * 16, 140 * 16);
        break;
    case 7: // diamond
        p.setBrush(QColor(80, 210, 240));
        p.drawPath(DrawFormPolygon({{24, 44}, {4, 18}, {12, 8}, {36, 8}, {44, 18}}));
        p.drawLine(QPointF(4, 18), QPointF(44, 18));
        break;
    default: { // text
        QFont font(QStringLiteral("Sans"), 26, QFont::Bold);
        p.setFont(font);
        p.setPen(QColor(150, 150, 150));
        p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("T"));
        break;
    }
    }
}

void PaintDrawFormToolIcon(QPainter& p, int index) {
    // Mid grey shows on the dark and on the light book's menu.
    const QColor ink(150, 150, 150);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    // Centred in the 32 pixel icon: 7 + 18 / 2 = 16 and 9 + 14 / 2 = 16. A new painter has no
    // brush, so shapes stay hollow unless their case sets one or calls fillRect.
    const QRectF box(7, 9, 18, 14);
    switch (index) {
    case 0: // none: a crossed circle
        p.drawEllipse(QPointF(16, 16), 10, 10);
        p.drawLine(QPointF(9, 23), QPointF(23, 9));
        break;
    case 1: { // pen: a squiggle
        QPainterPath s(QPointF(5, 22));
        s.cubicTo(10, 4, 16, 28, 27, 10);
        p.drawPath(s);
        break;
    }
    case 2: p.drawLine(QPointF(6, 26), QPointF(26, 6)); break;
    case 3: p.fillRect(box, ink); break;
    case 4: p.drawRect(box); break;
    case 5:
        p.setBrush(ink);
        p.drawEllipse(box);
        break;
    case 6: p.drawEllipse(box); break;
    case 7: // erase: a black rectangle outlined white
        p.setBrush(Qt::black);
        p.drawRect(box);
        p.drawLine(box.topLeft(), box.bottomRight());
        break;
    default: // clear: a bucket
        p.drawPath(DrawFormPolygon({{8, 10}, {24, 10}, {21, 27}, {11, 27}}));
        break;
    }
}

} // namespace

// An index outside the table gives a null string instead of reading past its end.
QString DrawFormStampName(int index) {
    return index >= 0 && index < kDrawFormStampCount ? QString::fromLatin1(kDrawFormStampNames[index])
                                                     : QString();
}

// The index is not checked here: any value outside 0 to 7 ends in the default case and gives the
// letter picture.
TBitmap* MakeDrawFormStamp(int index) {
    return PaintDrawFormPicture(48, [index](QPainter& p) { PaintDrawFormStamp(p, index); });
}

TBitmap* MakeDrawFormToolIcon(int index) {
    return PaintDrawFormPicture(32, [index](QPainter& p) { PaintDrawFormToolIcon(p, index); });
}

} // namespace kv
