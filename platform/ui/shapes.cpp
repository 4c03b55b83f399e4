/*
 * Paints rectangles, ellipses, circles and lines with a fill and a stroke brush that each shape
 * owns. Property setters and brush changes just store the value and ask for a repaint; Paint then
 * computes the figure afresh from the current size and stroke thickness, so no geometry is cached.
 * Closed figures are filled first and stroked second, which lays the stroke's inner half over the
 * edge of the fill. Ellipses and circles also test points against their own outline instead of the
 * bounding rectangle.
 */
#include "platform/ui/shapes.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <algorithm>

namespace kv {

TShape::TShape(TComponent* owner)
    : TControl(owner), FFill(std::make_unique<TBrush>(TBrushKind::Solid, AlphaColor(0xFFE0E0E0))),
      FStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, TAlphaColors::Black)) {
    // A change made directly on a brush, without going through SetFill or SetStroke, repaints the
    // shape through these handlers.
    FFill->OnChanged = TNotifyEvent::Bind<&TShape::BrushChanged>(this);
    FStroke->OnChanged = TNotifyEvent::Bind<&TShape::BrushChanged>(this);
}

// A stroke is centred on its path, so the path moves in by half the thickness. A 100 by 50 control
// with a stroke of 4 gives (2, 2) to (98, 48), and the stroke's outer edge meets the bounds.
TRectF TShape::ShapeRect() const {
    TRectF r = LocalRect();
    if (HasStroke()) {
        const float half = FStroke->Thickness() / 2;
        r.Inflate(-half, -half);
    }
    return r;
}

TRectF TShape::PaintRect() const {
    // Antialiasing touches half a pixel outside the figure.
    TRectF r = LocalRect();
    r.Inflate(1, 1);
    return r;
}

void TRectangle::SetXRadius(float value) {
    FXRadius = value;
    Repaint();
}
void TRectangle::SetYRadius(float value) {
    FYRadius = value;
    Repaint();
}
void TRectangle::SetCorners(TCorners value) {
    FCorners = value;
    Repaint();
}
void TRectangle::SetCornerType(TCornerType value) {
    FCornerType = value;
    Repaint();
}
void TRectangle::SetSides(TSides value) {
    FSides = value;
    Repaint();
}

void TRectangle::Paint() {
    TCanvas* canvas = TempCanvas();
    const TRectF r = ShapeRect();
    const float opacity = AbsoluteOpacity();
    canvas->FillRect(r, FXRadius, FYRadius, FCorners, opacity, Fill(), FCornerType);
    // FSides limits the stroke alone; the fill covers the whole rectangle whichever sides are
    // drawn.
    if (HasStroke())
        canvas->DrawRectSides(r, FXRadius, FYRadius, FCorners, opacity, FSides, Stroke(), FCornerType);
}

void TEllipse::Paint() {
    TCanvas* canvas = TempCanvas();
    const TRectF r = ShapeRect();
    canvas->FillEllipse(r, AbsoluteOpacity(), Fill());
    if (HasStroke()) canvas->DrawEllipse(r, AbsoluteOpacity(), Stroke());
}

bool TEllipse::PointInObjectLocal(float x, float y) const {
    const float rx = Width() / 2, ry = Height() / 2;
    // An empty control contains no point, and leaving here avoids dividing by a zero radius.
    if (rx <= 0 || ry <= 0) return false;
    // Distances are scaled by the radii, so the test is against a unit circle. In a 100 by 50
    // control the point (90, 45) gives 0.8 and 0.8, a sum of 1.28, and lies outside.
    const float dx = (x - rx) / rx, dy = (y - ry) / ry;
    return dx * dx + dy * dy <= 1;
}

// The smaller side sets the diameter and the rest is split evenly. A 100 by 60 control gives a
// square of 60 at (20, 0); a stroke of 2 reduces it to 58 at (21, 1).
TRectF TCircle::CircleRect() const {
    const float d = std::min(Width(), Height());
    TRectF r = TRectF::FromSize((Width() - d) / 2, (Height() - d) / 2, d, d);
    if (HasStroke()) r.Inflate(-Stroke()->Thickness() / 2, -Stroke()->Thickness() / 2);
    return r;
}

void TCircle::Paint() {
    TCanvas* canvas = TempCanvas();
    const TRectF r = CircleRect();
    canvas->FillEllipse(r, AbsoluteOpacity(), Fill());
    if (HasStroke()) canvas->DrawEllipse(r, AbsoluteOpacity(), Stroke());
}

bool TCircle::PointInObjectLocal(float x, float y) const {
    // The full diameter is used, without CircleRect's inset, so the stroke counts as part of the
    // circle.
    const float d = std::min(Width(), Height());
    if (d <= 0) return false;
    const float r = d / 2, dx = x - Width() / 2, dy = y - Height() / 2;
    return dx * dx + dy * dy <= r * r;
}

void TLine::SetLineType(TLineType value) {
    FLineType = value;
    Repaint();
}

void TLine::Paint() {
    if (!HasStroke()) return;
    TCanvas* canvas = TempCanvas();
    // Edge lines are shifted inwards by half the thickness to stay within the control: with a
    // height of 20 and a stroke of 4, Bottom runs at 18 and covers 16 to 20. The diagonal goes
    // from corner to corner without a shift.
    const float w = Width(), h = Height(), half = Stroke()->Thickness() / 2;
    TPointF a, b;
    switch (FLineType) {
    case TLineType::Diagonal:
        a = {0, 0};
        b = {w, h};
        break;
    case TLineType::Top:
        a = {0, half};
        b = {w, half};
        break;
    case TLineType::Bottom:
        a = {0, h - half};
        b = {w, h - half};
        break;
    case TLineType::Left:
        a = {half, 0};
        b = {half, h};
        break;
    case TLineType::Right:
        a = {w - half, 0};
        b = {w - half, h};
        break;
    }
    canvas->DrawLine(a, b, AbsoluteOpacity(), Stroke());
}

KV_REFLECT(TShape) {
    c.Published("Fill", &TShape::Fill, &TShape::SetFill);
    c.Published("Stroke", &TShape::Stroke, &TShape::SetStroke);
}

KV_REFLECT(TRectangle) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("XRadius", &TRectangle::XRadius, &TRectangle::SetXRadius);
    c.Published("YRadius", &TRectangle::YRadius, &TRectangle::SetYRadius);
    c.Published("Corners", &TRectangle::Corners, &TRectangle::SetCorners).Default(kAllCorners);
    c.Published("CornerType", &TRectangle::CornerType, &TRectangle::SetCornerType)
        .Default(TCornerType::Round);
    c.Published("Sides", &TRectangle::Sides, &TRectangle::SetSides).Default(kAllSides);
}

KV_REFLECT(TEllipse) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TCircle) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TLine) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The default has to match FLineType's initial value.
    c.Published("LineType", &TLine::LineType, &TLine::SetLineType).Default(TLineType::Diagonal);
}

} // namespace kv
