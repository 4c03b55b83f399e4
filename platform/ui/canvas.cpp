#include "platform/ui/canvas.h"

#include "platform/rtl/reflection_builder.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

QTransform ToQTransform(const TMatrix& m) {
    return QTransform(m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
}

TMatrix FromQTransform(const QTransform& t) {
    TMatrix m;
    m.m11 = float(t.m11());
    m.m12 = float(t.m12());
    m.m13 = float(t.m13());
    m.m21 = float(t.m21());
    m.m22 = float(t.m22());
    m.m23 = float(t.m23());
    m.m31 = float(t.m31());
    m.m32 = float(t.m32());
    m.m33 = float(t.m33());
    return m;
}

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

Qt::Alignment HorzAlignment(TTextAlign a) {
    switch (a) {
    case TTextAlign::Leading: return Qt::AlignLeft;
    case TTextAlign::Trailing: return Qt::AlignRight;
    case TTextAlign::Center: break;
    }
    return Qt::AlignHCenter;
}

Qt::Alignment VertAlignment(TTextAlign a) {
    switch (a) {
    case TTextAlign::Leading: return Qt::AlignTop;
    case TTextAlign::Trailing: return Qt::AlignBottom;
    case TTextAlign::Center: break;
    }
    return Qt::AlignVCenter;
}

// The Qt brush of a solid or gradient fill; bitmaps are drawn apart.
QBrush QtBrushOf(const TBrush* brush) {
    switch (brush->Kind()) {
    case TBrushKind::Solid: return QBrush(ToQColor(brush->Color()));
    case TBrushKind::Gradient: {
        const TGradient* g = brush->Gradient();
        QGradientStops stops;
        for (int i = 0; i < g->Points()->Count(); ++i) {
            const TGradientPoint* p = g->Points()->Points(i);
            stops.append({Clamp01(p->Offset()), ToQColor(p->Color())});
        }
        std::stable_sort(stops.begin(), stops.end(),
                         [](const QGradientStop& a, const QGradientStop& b) { return a.first < b.first; });
        if (g->Style() == TGradientStyle::Radial) {
            QRadialGradient radial(0.5, 0.5, 0.5);
            radial.setCoordinateMode(QGradient::ObjectBoundingMode);
            radial.setStops(stops);
            return QBrush(radial);
        }
        // Start and stop points are relative to the filled area.
        QLinearGradient linear(g->StartPosition()->X(), g->StartPosition()->Y(), g->StopPosition()->X(),
                               g->StopPosition()->Y());
        linear.setCoordinateMode(QGradient::ObjectBoundingMode);
        linear.setStops(stops);
        return QBrush(linear);
    }
    case TBrushKind::Bitmap: {
        const TBitmap* bitmap = brush->Bitmap()->Bitmap();
        if (bitmap->IsEmpty()) return QBrush(Qt::NoBrush);
        return QBrush(bitmap->Image());
    }
    case TBrushKind::None:
    case TBrushKind::Resource: break;
    }
    return QBrush(Qt::NoBrush);
}

// The path runs clockwise on screen; Qt's angles run counter-clockwise, so
// a corner sweeps -90 degrees from startAngle.
void AddCorner(QPainterPath& path, const QPointF& corner, const QPointF& from, const QPointF& to,
               TCornerType type, const QRectF& ellipse, qreal startAngle) {
    switch (type) {
    case TCornerType::Round: path.arcTo(ellipse, startAngle, -90); return;
    case TCornerType::Bevel: path.lineTo(to); return;
    case TCornerType::InnerRound: {
        // A quarter ellipse around the corner point, bulging inwards.
        const QRectF around(corner.x() - ellipse.width() / 2, corner.y() - ellipse.height() / 2,
                            ellipse.width(), ellipse.height());
        path.arcTo(around, startAngle + 90, 90);
        return;
    }
    case TCornerType::InnerLine:
        path.lineTo(from.x() + to.x() - corner.x(), from.y() + to.y() - corner.y());
        path.lineTo(to);
        return;
    }
}

} // namespace

QPainterPath RoundRectPath(const TRectF& rect, float xRadius, float yRadius, TCorners corners,
                           TCornerType type) {
    QPainterPath path;
    const QRectF r = rect.ToQt().normalized();
    const qreal xr = std::min<qreal>(std::abs(xRadius), r.width() / 2);
    const qreal yr = std::min<qreal>(std::abs(yRadius), r.height() / 2);
    if (xr <= 0 || yr <= 0 || corners.IsEmpty()) {
        path.addRect(r);
        return path;
    }
    const qreal l = r.left(), t = r.top(), ri = r.right(), b = r.bottom();
    const bool tl = corners.Contains(TCorner::TopLeft), tr = corners.Contains(TCorner::TopRight);
    const bool br = corners.Contains(TCorner::BottomRight), bl = corners.Contains(TCorner::BottomLeft);
    path.moveTo(tl ? l + xr : l, t);
    if (tr) {
        path.lineTo(ri - xr, t);
        AddCorner(path, {ri, t}, {ri - xr, t}, {ri, t + yr}, type, QRectF(ri - 2 * xr, t, 2 * xr, 2 * yr),
                  90);
    } else {
        path.lineTo(ri, t);
    }
    if (br) {
        path.lineTo(ri, b - yr);
        AddCorner(path, {ri, b}, {ri, b - yr}, {ri - xr, b}, type,
                  QRectF(ri - 2 * xr, b - 2 * yr, 2 * xr, 2 * yr), 0);
    } else {
        path.lineTo(ri, b);
    }
    if (bl) {
        path.lineTo(l + xr, b);
        AddCorner(path, {l, b}, {l + xr, b}, {l, b - yr}, type, QRectF(l, b - 2 * yr, 2 * xr, 2 * yr), 270);
    } else {
        path.lineTo(l, b);
    }
    if (tl) {
        path.lineTo(l, t + yr);
        AddCorner(path, {l, t}, {l, t + yr}, {l + xr, t}, type, QRectF(l, t, 2 * xr, 2 * yr), 180);
    } else {
        path.lineTo(l, t);
    }
    path.closeSubpath();
    return path;
}

// ------------------------------------------------------------ TPathData

void TPathData::MoveTo(const TPointF& p) {
    FPath.moveTo(p.ToQt());
    OnChanged(this);
}

void TPathData::LineTo(const TPointF& p) {
    FPath.lineTo(p.ToQt());
    OnChanged(this);
}

void TPathData::CurveTo(const TPointF& c1, const TPointF& c2, const TPointF& end) {
    FPath.cubicTo(c1.ToQt(), c2.ToQt(), end.ToQt());
    OnChanged(this);
}

void TPathData::QuadCurveTo(const TPointF& c, const TPointF& end) {
    FPath.quadTo(c.ToQt(), end.ToQt());
    OnChanged(this);
}

void TPathData::ClosePath() {
    FPath.closeSubpath();
    OnChanged(this);
}

void TPathData::AddEllipse(const TRectF& rect) {
    FPath.addEllipse(rect.ToQt());
    OnChanged(this);
}

void TPathData::AddRectangle(const TRectF& rect, float xRadius, float yRadius, TCorners corners) {
    FPath.addPath(RoundRectPath(rect, xRadius, yRadius, corners, TCornerType::Round));
    OnChanged(this);
}

void TPathData::Clear() {
    FPath = QPainterPath();
    OnChanged(this);
}

TRectF TPathData::GetBounds() const {
    return TRectF::FromQt(FPath.boundingRect());
}

TPointF TPathData::LastPoint() const {
    return TPointF::FromQt(FPath.currentPosition());
}

void TPathData::Assign(TPersistent* source) {
    if (auto* p = ObjectAs<TPathData>(source)) {
        FPath = p->FPath;
        OnChanged(this);
    } else {
        TPersistent::Assign(source);
    }
}

QString TPathData::Data() const {
    QString out;
    auto num = [](qreal v) { return QString::number(v, 'g', 8); };
    for (int i = 0; i < FPath.elementCount(); ++i) {
        const QPainterPath::Element e = FPath.elementAt(i);
        if (!out.isEmpty()) out += u' ';
        switch (e.type) {
        case QPainterPath::MoveToElement: out += QStringLiteral("M ") + num(e.x) + u',' + num(e.y); break;
        case QPainterPath::LineToElement: out += QStringLiteral("L ") + num(e.x) + u',' + num(e.y); break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = FPath.elementAt(i + 1);
            const QPainterPath::Element end = FPath.elementAt(i + 2);
            out += QStringLiteral("C ") + num(e.x) + u',' + num(e.y) + u' ' + num(c2.x) + u',' + num(c2.y) +
                   u' ' + num(end.x) + u',' + num(end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement: break;
        }
    }
    return out;
}

void TPathData::SetData(const QString& value) {
    static const QRegularExpression token(
        QStringLiteral("([MmLlHhVvCcSsQqTtZz])|([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)"));
    QPainterPath path;
    QChar command;
    std::vector<qreal> args;
    QPointF current, start, lastControl;
    QChar lastCommand;
    auto fail = [&] { throw EArgumentException(QStringLiteral("Invalid path data")); };
    auto flush = [&](bool final) {
        if (command.isNull()) {
            if (!args.empty()) fail();
            return;
        }
        const bool rel = command.isLower();
        const char16_t c = command.toUpper().unicode();
        auto take = [&](std::size_t n, std::size_t& at) -> bool { return at + n <= args.size(); };
        std::size_t at = 0;
        auto pt = [&](std::size_t i) { return QPointF(args[i], args[i + 1]) + (rel ? current : QPointF()); };
        if (c == u'Z') {
            path.closeSubpath();
            current = start;
            lastCommand = command;
            return;
        }
        const std::size_t need = c == u'H' || c == u'V' ? 1 : c == u'C' ? 6 : c == u'S' || c == u'Q' ? 4 : 2;
        if (args.empty() || args.size() % need != 0) {
            if (final || !args.empty()) fail();
            return;
        }
        while (take(need, at)) {
            switch (c) {
            case u'M':
                current = pt(at);
                if (at == 0) {
                    path.moveTo(current);
                    start = current;
                } else {
                    path.lineTo(current);
                }
                break;
            case u'L':
                current = pt(at);
                path.lineTo(current);
                break;
            case u'H':
                current.setX(args[at] + (rel ? current.x() : 0));
                path.lineTo(current);
                break;
            case u'V':
                current.setY(args[at] + (rel ? current.y() : 0));
                path.lineTo(current);
                break;
            case u'C': {
                const QPointF c1 = pt(at), c2 = pt(at + 2), end = pt(at + 4);
                path.cubicTo(c1, c2, end);
                lastControl = c2;
                current = end;
                break;
            }
            case u'S': {
                const QPointF c1 = (lastCommand.toUpper() == u'C' || lastCommand.toUpper() == u'S')
                                       ? 2 * current - lastControl
                                       : current;
                const QPointF c2 = pt(at), end = pt(at + 2);
                path.cubicTo(c1, c2, end);
                lastControl = c2;
                current = end;
                break;
            }
            case u'Q': {
                const QPointF c1 = pt(at), end = pt(at + 2);
                path.quadTo(c1, end);
                lastControl = c1;
                current = end;
                break;
            }
            case u'T': {
                const QPointF c1 = (lastCommand.toUpper() == u'Q' || lastCommand.toUpper() == u'T')
                                       ? 2 * current - lastControl
                                       : current;
                const QPointF end = pt(at);
                path.quadTo(c1, end);
                lastControl = c1;
                current = end;
                break;
            }
            default: fail();
            }
            lastCommand = command;
            at += need;
        }
    };
    qsizetype pos = 0;
    while (pos < value.size()) {
        const QChar ch = value[pos];
        if (ch.isSpace() || ch == u',') {
            ++pos;
            continue;
        }
        const QRegularExpressionMatch m = token.match(value, pos, QRegularExpression::NormalMatch,
                                                      QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) fail();
        if (m.capturedLength(1) > 0) {
            flush(true);
            command = m.captured(1)[0];
            args.clear();
        } else {
            args.push_back(m.captured(2).toDouble());
        }
        pos = m.capturedEnd(0);
    }
    flush(true);
    FPath = path;
    OnChanged(this);
}

// ------------------------------------------------------------ TCanvas

TCanvas::TCanvas()
    : FFill(std::make_unique<TBrush>(TBrushKind::Solid, TAlphaColors::Black)),
      FStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, TAlphaColors::Black)),
      FFont(std::make_unique<TFont>()) {}

TCanvas::TCanvas(TBitmap* bitmap) : TCanvas() {
    FBitmap = bitmap;
    if (bitmap) {
        FWidth = float(bitmap->Width());
        FHeight = float(bitmap->Height());
    }
}

TCanvas::~TCanvas() {
    if (FOwnPainter) FOwnPainter->end();
}

void TCanvas::Attach(QPainter* painter, float width, float height, const QTransform& localToScene) {
    FPainter = painter;
    FWidth = width;
    FHeight = height;
    FBase = painter ? localToScene.inverted() * painter->worldTransform() : QTransform();
}

void TCanvas::Detach() {
    FPainter = nullptr;
}

bool TCanvas::BeginScene() {
    if (FBitmap) {
        if (FSceneCount == 0) {
            if (FBitmap->IsEmpty()) return false;
            FWidth = float(FBitmap->Width());
            FHeight = float(FBitmap->Height());
            FOwnPainter = std::make_unique<QPainter>(&FBitmap->FImage);
            FOwnPainter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                        QPainter::SmoothPixmapTransform);
            FPainter = FOwnPainter.get();
            FBase = QTransform();
        }
    }
    ++FSceneCount;
    return true;
}

void TCanvas::EndScene() {
    if (FSceneCount == 0) return;
    if (--FSceneCount == 0 && FBitmap && FOwnPainter) {
        FOwnPainter->end();
        FOwnPainter.reset();
        FPainter = nullptr;
        FBitmap->Changed();
    }
}

void TCanvas::Clear(TAlphaColor color) {
    ClearRect(TRectF(0, 0, FWidth, FHeight), color);
}

void TCanvas::ClearRect(const TRectF& rect, TAlphaColor color) {
    if (!Ready()) return;
    FPainter->save();
    FPainter->setCompositionMode(QPainter::CompositionMode_Source);
    FPainter->fillRect(rect.ToQt(), ToQColor(color));
    FPainter->restore();
}

void TCanvas::FillWith(const QPainterPath& path, const QRectF& bounds, const TBrush* brush, float opacity) {
    if (!Ready() || !brush || brush->IsNone() || opacity <= 0) return;
    FPainter->save();
    FPainter->setOpacity(FPainter->opacity() * Clamp01(opacity));
    if (brush->Kind() == TBrushKind::Bitmap) {
        const TBitmap* bitmap = brush->Bitmap()->Bitmap();
        if (!bitmap->IsEmpty()) {
            FPainter->setClipPath(path, Qt::IntersectClip);
            const QImage& image = bitmap->Image();
            switch (brush->Bitmap()->WrapMode()) {
            case TWrapMode::TileStretch: FPainter->drawImage(bounds, image); break;
            case TWrapMode::TileOriginal: FPainter->drawImage(bounds.topLeft(), image); break;
            case TWrapMode::Tile: {
                QBrush tiles(image);
                tiles.setTransform(QTransform::fromTranslate(bounds.left(), bounds.top()));
                FPainter->fillPath(path, tiles);
                break;
            }
            }
        }
    } else {
        FPainter->fillPath(path, QtBrushOf(brush));
    }
    FPainter->restore();
}

void TCanvas::StrokeWith(const QPainterPath& path, const QRectF& bounds, const TStrokeBrush* brush,
                         float opacity) {
    if (!Ready() || !brush || brush->IsNone() || opacity <= 0 || brush->Thickness() <= 0) return;
    QBrush penBrush = QtBrushOf(brush);
    if (brush->Kind() == TBrushKind::Bitmap)
        penBrush.setTransform(QTransform::fromTranslate(bounds.left(), bounds.top()));
    QPen pen(penBrush, brush->Thickness());
    pen.setCapStyle(brush->Cap() == TStrokeCap::Round ? Qt::RoundCap : Qt::FlatCap);
    switch (brush->Join()) {
    case TStrokeJoin::Miter: pen.setJoinStyle(Qt::MiterJoin); break;
    case TStrokeJoin::Round: pen.setJoinStyle(Qt::RoundJoin); break;
    case TStrokeJoin::Bevel: pen.setJoinStyle(Qt::BevelJoin); break;
    }
    const std::vector<float> dash = brush->DashArray();
    if (!dash.empty()) {
        QList<qreal> pattern;
        for (float d : dash) pattern << std::max(0.01f, d);
        if (pattern.size() % 2) pattern << pattern.back();
        pen.setDashPattern(pattern);
        pen.setDashOffset(brush->DashOffset());
    }
    FPainter->save();
    FPainter->setOpacity(FPainter->opacity() * Clamp01(opacity));
    FPainter->strokePath(path, pen);
    FPainter->restore();
}

void TCanvas::FillQtPath(const QPainterPath& path, const QRectF& bounds, const TBrush* brush, float opacity) {
    FillWith(path, bounds, brush, opacity);
}

void TCanvas::StrokeQtPath(const QPainterPath& path, const QRectF& bounds, const TStrokeBrush* brush,
                           float opacity) {
    StrokeWith(path, bounds, brush, opacity);
}

void TCanvas::FillRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                       TCornerType cornerType) {
    FillRect(rect, xRadius, yRadius, corners, opacity, FFill.get(), cornerType);
}

void TCanvas::FillRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                       const TBrush* brush, TCornerType cornerType) {
    FillWith(RoundRectPath(rect, xRadius, yRadius, corners, cornerType), rect.ToQt(), brush, opacity);
}

void TCanvas::DrawRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                       TCornerType cornerType) {
    DrawRect(rect, xRadius, yRadius, corners, opacity, FStroke.get(), cornerType);
}

void TCanvas::DrawRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                       const TStrokeBrush* brush, TCornerType cornerType) {
    StrokeWith(RoundRectPath(rect, xRadius, yRadius, corners, cornerType), rect.ToQt(), brush, opacity);
}

void TCanvas::DrawRectSides(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                            TSides sides, const TStrokeBrush* brush, TCornerType cornerType) {
    if (sides == kAllSides) {
        DrawRect(rect, xRadius, yRadius, corners, opacity, brush, cornerType);
        return;
    }
    if (sides.IsEmpty()) return;
    // Each side runs between its corners; a corner is drawn only where both
    // of its sides are.
    const QRectF r = rect.ToQt().normalized();
    const qreal xr = corners.IsEmpty() ? 0 : std::min<qreal>(std::abs(xRadius), r.width() / 2);
    const qreal yr = corners.IsEmpty() ? 0 : std::min<qreal>(std::abs(yRadius), r.height() / 2);
    auto rounded = [&](TCorner c) { return xr > 0 && yr > 0 && corners.Contains(c); };
    const qreal l = r.left(), t = r.top(), ri = r.right(), b = r.bottom();
    QPainterPath path;
    if (sides.Contains(TSide::Top)) {
        path.moveTo(rounded(TCorner::TopLeft) && sides.Contains(TSide::Left) ? l + xr : l, t);
        path.lineTo(rounded(TCorner::TopRight) && sides.Contains(TSide::Right) ? ri - xr : ri, t);
        if (rounded(TCorner::TopRight) && sides.Contains(TSide::Right))
            path.arcTo(QRectF(ri - 2 * xr, t, 2 * xr, 2 * yr), 90, -90);
    }
    if (sides.Contains(TSide::Right)) {
        path.moveTo(ri, rounded(TCorner::TopRight) && sides.Contains(TSide::Top) ? t + yr : t);
        path.lineTo(ri, rounded(TCorner::BottomRight) && sides.Contains(TSide::Bottom) ? b - yr : b);
        if (rounded(TCorner::BottomRight) && sides.Contains(TSide::Bottom))
            path.arcTo(QRectF(ri - 2 * xr, b - 2 * yr, 2 * xr, 2 * yr), 0, -90);
    }
    if (sides.Contains(TSide::Bottom)) {
        path.moveTo(rounded(TCorner::BottomRight) && sides.Contains(TSide::Right) ? ri - xr : ri, b);
        path.lineTo(rounded(TCorner::BottomLeft) && sides.Contains(TSide::Left) ? l + xr : l, b);
        if (rounded(TCorner::BottomLeft) && sides.Contains(TSide::Left))
            path.arcTo(QRectF(l, b - 2 * yr, 2 * xr, 2 * yr), 270, -90);
    }
    if (sides.Contains(TSide::Left)) {
        path.moveTo(l, rounded(TCorner::BottomLeft) && sides.Contains(TSide::Bottom) ? b - yr : b);
        path.lineTo(l, rounded(TCorner::TopLeft) && sides.Contains(TSide::Top) ? t + yr : t);
        if (rounded(TCorner::TopLeft) && sides.Contains(TSide::Top))
            path.arcTo(QRectF(l, t, 2 * xr, 2 * yr), 180, -90);
    }
    StrokeWith(path, r, brush, opacity);
}

void TCanvas::FillEllipse(const TRectF& rect, float opacity, const TBrush* brush) {
    QPainterPath path;
    path.addEllipse(rect.ToQt());
    FillWith(path, rect.ToQt(), brush ? brush : FFill.get(), opacity);
}

void TCanvas::DrawEllipse(const TRectF& rect, float opacity, const TStrokeBrush* brush) {
    QPainterPath path;
    path.addEllipse(rect.ToQt());
    StrokeWith(path, rect.ToQt(), brush ? brush : FStroke.get(), opacity);
}

void TCanvas::DrawLine(const TPointF& p1, const TPointF& p2, float opacity, const TStrokeBrush* brush) {
    if (!brush) brush = FStroke.get();
    if (p1.X == p2.X && p1.Y == p2.Y) {
        // A line of no length shows its round caps as a dot; Qt's stroker
        // draws nothing for it.
        if (brush->Cap() != TStrokeCap::Round || !(brush->Thickness() > 0)) return;
        const float r = brush->Thickness() / 2;
        QPainterPath dot;
        dot.addEllipse(p1.ToQt(), r, r);
        FillWith(dot, dot.boundingRect(), brush, opacity);
        return;
    }
    QPainterPath path(p1.ToQt());
    path.lineTo(p2.ToQt());
    StrokeWith(path, QRectF(p1.ToQt(), p2.ToQt()).normalized(), brush ? brush : FStroke.get(), opacity);
}

void TCanvas::DrawArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle,
                      float opacity, const TStrokeBrush* brush) {
    const QRectF box(center.X - radius.X, center.Y - radius.Y, 2 * radius.X, 2 * radius.Y);
    QPainterPath path;
    // Qt counts angles counter-clockwise; the platform clockwise on screen.
    path.arcMoveTo(box, -startAngle);
    path.arcTo(box, -startAngle, -sweepAngle);
    StrokeWith(path, box, brush ? brush : FStroke.get(), opacity);
}

void TCanvas::FillArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle,
                      float opacity, const TBrush* brush) {
    const QRectF box(center.X - radius.X, center.Y - radius.Y, 2 * radius.X, 2 * radius.Y);
    QPainterPath path(center.ToQt());
    path.arcTo(box, -startAngle, -sweepAngle);
    path.closeSubpath();
    FillWith(path, box, brush ? brush : FFill.get(), opacity);
}

void TCanvas::FillPath(const TPathData* path, float opacity, const TBrush* brush) {
    if (!path) return;
    FillWith(path->Path(), path->Path().boundingRect(), brush ? brush : FFill.get(), opacity);
}

void TCanvas::DrawPath(const TPathData* path, float opacity, const TStrokeBrush* brush) {
    if (!path) return;
    StrokeWith(path->Path(), path->Path().boundingRect(), brush ? brush : FStroke.get(), opacity);
}

void TCanvas::FillText(const TRectF& rect, const QString& text, bool wordWrap, float opacity,
                       TFillTextFlags flags, TTextAlign horzAlign, TTextAlign vertAlign) {
    if (!Ready() || text.isEmpty() || opacity <= 0 || FFill->IsNone()) return;
    FPainter->save();
    FPainter->setOpacity(FPainter->opacity() * Clamp01(opacity));
    FPainter->setFont(FFont->ToQFont(FPainter->device()));
    QPen pen(QtBrushOf(FFill.get()), 1);
    FPainter->setPen(pen);
    // The platform lays the text out around the rectangle's alignment
    // point and does not cut what overflows it.
    int qtFlags = int(HorzAlignment(horzAlign) | VertAlignment(vertAlign)) | Qt::TextDontClip;
    if (wordWrap) qtFlags |= Qt::TextWordWrap;
    if (flags.Contains(ftRightToLeft)) FPainter->setLayoutDirection(Qt::RightToLeft);
    FPainter->drawText(rect.ToQt(), qtFlags, text);
    FPainter->restore();
}

TRectF TCanvas::MeasureText(const TRectF& rect, const QString& text, bool wordWrap, TTextAlign horzAlign,
                            TTextAlign vertAlign) const {
    const QFontMetricsF metrics(FFont->ToQFont(FPainter ? FPainter->device() : nullptr));
    int qtFlags = int(HorzAlignment(horzAlign) | VertAlignment(vertAlign));
    if (wordWrap) qtFlags |= Qt::TextWordWrap;
    return TRectF::FromQt(metrics.boundingRect(rect.ToQt(), qtFlags, text));
}

float TCanvas::TextWidth(const QString& text) const {
    const QFontMetricsF metrics(FFont->ToQFont(FPainter ? FPainter->device() : nullptr));
    return float(metrics.horizontalAdvance(text));
}

float TCanvas::TextHeight(const QString& text) const {
    const QFontMetricsF metrics(FFont->ToQFont(FPainter ? FPainter->device() : nullptr));
    return float(text.contains(u'\n') ? metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), 0, text).height()
                                      : metrics.height());
}

void TCanvas::DrawBitmap(const TBitmap* bitmap, const TRectF& source, const TRectF& dest, float opacity,
                         bool highSpeed) {
    if (!Ready() || !bitmap || bitmap->IsEmpty() || opacity <= 0) return;
    FPainter->save();
    FPainter->setOpacity(FPainter->opacity() * Clamp01(opacity));
    FPainter->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    FPainter->drawImage(dest.ToQt(), bitmap->Image(), source.ToQt());
    FPainter->restore();
}

TCanvasSaveState* TCanvas::SaveState() {
    auto* state = new TCanvasSaveState;
    state->FFill.Assign(FFill.get());
    state->FStroke.Assign(FStroke.get());
    state->FFont.Assign(FFont.get());
    if (Ready()) {
        FPainter->save();
        state->FDepth = 1;
    }
    return state;
}

void TCanvas::RestoreState(TCanvasSaveState* state) {
    if (!state) return;
    FFill->Assign(&state->FFill);
    FStroke->Assign(&state->FStroke);
    FFont->Assign(&state->FFont);
    if (Ready() && state->FDepth) FPainter->restore();
    state->FDepth = 0;
}

void TCanvas::IntersectClipRect(const TRectF& rect) {
    if (Ready())
        FPainter->setClipRect(rect.ToQt(), FPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TCanvas::ExcludeClipRect(const TRectF& rect) {
    if (!Ready()) return;
    QPainterPath area;
    if (FPainter->hasClipping())
        area = FPainter->clipPath();
    else
        area.addRect(QRectF(-1e6, -1e6, 2e6, 2e6));
    QPainterPath hole;
    hole.addRect(rect.ToQt());
    FPainter->setClipPath(area.subtracted(hole));
}

TMatrix TCanvas::Matrix() const {
    if (!Ready()) return TMatrix::Identity();
    return FromQTransform(FPainter->worldTransform() * FBase.inverted());
}

void TCanvas::SetMatrix(const TMatrix& matrix) {
    if (Ready()) FPainter->setWorldTransform(ToQTransform(matrix) * FBase);
}

void TCanvas::MultiplyMatrix(const TMatrix& matrix) {
    if (Ready()) FPainter->setWorldTransform(ToQTransform(matrix) * FPainter->worldTransform());
}

KV_REFLECT_ENUM(TFillTextFlag, "ftRightToLeft")
KV_REFLECT_SET(TFillTextFlags)

KV_REFLECT(TPathData) {
    c.Constructor<>("Create");
    c.Published("Data", &TPathData::Data, &TPathData::SetData);
    c.Method("MoveTo", &TPathData::MoveTo, {"P"});
    c.Method("LineTo", &TPathData::LineTo, {"P"});
    c.Method("CurveTo", &TPathData::CurveTo, {"ControlPoint1", "ControlPoint2", "EndPoint"});
    c.Method("QuadCurveTo", &TPathData::QuadCurveTo, {"ControlPoint", "EndPoint"});
    c.Method("ClosePath", &TPathData::ClosePath);
    c.Method("AddEllipse", &TPathData::AddEllipse, {"ARect"});
    c.Method("AddRectangle", &TPathData::AddRectangle, {"ARect", "XRadius", "YRadius", "ACorners"});
    c.Method("Clear", &TPathData::Clear);
    c.Method("IsEmpty", &TPathData::IsEmpty);
    c.Method("GetBounds", &TPathData::GetBounds);
    c.Method("LastPoint", &TPathData::LastPoint);
}

KV_REFLECT(TCanvas) {
    c.Property("Fill", &TCanvas::Fill, &TCanvas::SetFill);
    c.Property("Stroke", &TCanvas::Stroke, &TCanvas::SetStroke);
    c.Property("Font", &TCanvas::Font, &TCanvas::SetFont);
    c.Property("Width", &TCanvas::Width);
    c.Property("Height", &TCanvas::Height);
    c.Property("Scale", &TCanvas::Scale);
    c.Property("BeginSceneCount", &TCanvas::BeginSceneCount);
    c.Method("BeginScene", &TCanvas::BeginScene);
    c.Method("EndScene", &TCanvas::EndScene);
    c.Method("Clear", &TCanvas::Clear, {"Color"});
    c.Method("ClearRect", &TCanvas::ClearRect, {"ARect", "AColor"});
    c.Method("FillRect",
             static_cast<void (TCanvas::*)(const TRectF&, float, float, TCorners, float, TCornerType)>(
                 &TCanvas::FillRect),
             {"ARect", "XRadius", "YRadius", "ACorners", "AOpacity", "ACornerType"});
    c.Method("FillRect",
             static_cast<void (TCanvas::*)(const TRectF&, float, float, TCorners, float, const TBrush*,
                                           TCornerType)>(&TCanvas::FillRect),
             {"ARect", "XRadius", "YRadius", "ACorners", "AOpacity", "ABrush", "ACornerType"});
    c.Method("DrawRect",
             static_cast<void (TCanvas::*)(const TRectF&, float, float, TCorners, float, TCornerType)>(
                 &TCanvas::DrawRect),
             {"ARect", "XRadius", "YRadius", "ACorners", "AOpacity", "ACornerType"});
    c.Method("DrawRectSides", &TCanvas::DrawRectSides,
             {"ARect", "XRadius", "YRadius", "ACorners", "AOpacity", "ASides", "ABrush", "ACornerType"});
    c.Method("FillEllipse", &TCanvas::FillEllipse, {"ARect", "AOpacity", "ABrush"});
    c.Method("DrawEllipse", &TCanvas::DrawEllipse, {"ARect", "AOpacity", "ABrush"});
    c.Method("DrawLine", &TCanvas::DrawLine, {"APt1", "APt2", "AOpacity", "ABrush"});
    c.Method("DrawArc", &TCanvas::DrawArc,
             {"Center", "Radius", "StartAngle", "SweepAngle", "AOpacity", "ABrush"});
    c.Method("FillArc", &TCanvas::FillArc,
             {"Center", "Radius", "StartAngle", "SweepAngle", "AOpacity", "ABrush"});
    c.Method("FillPath", &TCanvas::FillPath, {"APath", "AOpacity", "ABrush"});
    c.Method("DrawPath", &TCanvas::DrawPath, {"APath", "AOpacity", "ABrush"});
    c.Method("FillText", &TCanvas::FillText,
             {"ARect", "AText", "WordWrap", "AOpacity", "Flags", "ATextAlign", "AVTextAlign"});
    c.Method("TextWidth", &TCanvas::TextWidth, {"AText"});
    c.Method("TextHeight", &TCanvas::TextHeight, {"AText"});
    c.Method("DrawBitmap", &TCanvas::DrawBitmap, {"ABitmap", "SrcRect", "DstRect", "AOpacity", "HighSpeed"});
    c.Method("SaveState", &TCanvas::SaveState);
    c.Method("RestoreState", &TCanvas::RestoreState, {"AState"});
    c.Method("IntersectClipRect", &TCanvas::IntersectClipRect, {"ARect"});
    c.Method("ExcludeClipRect", &TCanvas::ExcludeClipRect, {"ARect"});
    c.Method("SetMatrix", &TCanvas::SetMatrix, {"M"});
    c.Method("MultiplyMatrix", &TCanvas::MultiplyMatrix, {"M"});
    c.Property("Matrix", &TCanvas::Matrix, &TCanvas::SetMatrix);
}

} // namespace kv
