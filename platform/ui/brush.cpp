/*
 * Keeps the settings that fills and strokes are drawn with, and passes changes inside them up to
 * the brush's OnChanged. A brush owns a gradient and a bitmap part for its whole life, whatever
 * its kind, so switching the kind loses neither. Notices climb in steps: a gradient point tells
 * its collection, whose Update tells the gradient, which tells the brush; a picture reaches the
 * brush through TBrushBitmap. Assign copies into the existing parts instead of replacing them,
 * which keeps these links and the pointers given out by the getters valid.
 */
#include "platform/ui/brush.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"

#include <algorithm>

namespace kv {

// ------------------------------------------------------------ gradient

void TGradientPoint::SetColor(TAlphaColor value) {
    if (FColor == value) return;
    FColor = value;
    // The item does not know the gradient; the notice reaches it through the collection's Update.
    Changed(false);
}

void TGradientPoint::SetOffset(float value) {
    if (FOffset == value) return;
    FOffset = value;
    Changed(false);
}

void TGradientPoint::Assign(TPersistent* source) {
    if (auto* p = ObjectAs<TGradientPoint>(source)) {
        // Both fields are set directly, so one notice covers them and no listener sees the new
        // colour with the old offset.
        FColor = p->FColor;
        FOffset = p->FOffset;
        Changed(false);
    } else {
        TCollectionItem::Assign(source);
    }
}

TGradientPoints::TGradientPoints(TGradient* owner)
    : TCollection(TGradientPoint::StaticClass()), FGradient(owner) {}

TPersistent* TGradientPoints::GetOwner() const {
    return FGradient;
}

// The item is ignored, as a change to one point alters the look of the whole gradient. A
// collection made with a null owner stays silent.
void TGradientPoints::Update(TCollectionItem*) {
    if (FGradient) FGradient->Changed();
}

TGradient::TGradient()
    : FPoints(new TGradientPoints(this)), FStartPosition(new TPosition(TPointF(0, 0))),
      FStopPosition(new TPosition(TPointF(0, 1))) {
    // Builds the starting gradient, black at 0 to white at 1, as one batch. With the stop position
    // at (0, 1) it runs from top to bottom. The casts hold because the collection was created with
    // TGradientPoint as its item class.
    FPoints->BeginUpdate();
    auto* first = static_cast<TGradientPoint*>(FPoints->Add());
    first->SetColor(TAlphaColors::Black);
    first->SetOffset(0);
    auto* last = static_cast<TGradientPoint*>(FPoints->Add());
    last->SetColor(TAlphaColors::White);
    last->SetOffset(1);
    FPoints->EndUpdate();
    // From here on, moving either end by X, Y or Point counts as a change of the gradient.
    FStartPosition->OnChange = TNotifyEvent::Bind<&TGradient::PositionChanged>(this);
    FStopPosition->OnChange = TNotifyEvent::Bind<&TGradient::PositionChanged>(this);
}

TGradient::~TGradient() {
    delete FPoints;
    delete FStartPosition;
    delete FStopPosition;
}

void TGradient::Changed() {
    OnChanged(this);
}

void TGradient::SetStyle(TGradientStyle value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}

TAlphaColor TGradient::Color() const {
    return FPoints->Count() > 0 ? FPoints->Points(0)->Color() : TAlphaColors::Null;
}

void TGradient::SetColor(TAlphaColor value) {
    // No Changed() is needed here: the point's own setter sends the notice up. Without points the
    // call does nothing, and with a single point Color and Color1 are the same one.
    if (FPoints->Count() > 0) FPoints->Points(0)->SetColor(value);
}

TAlphaColor TGradient::Color1() const {
    return FPoints->Count() > 0 ? FPoints->Points(FPoints->Count() - 1)->Color() : TAlphaColors::Null;
}

void TGradient::SetColor1(TAlphaColor value) {
    if (FPoints->Count() > 0) FPoints->Points(FPoints->Count() - 1)->SetColor(value);
}

// Walks the points in collection order and mixes the two neighbours of the offset. Nothing is
// sorted here, so offsets are expected to ascend. Outside the range the nearest end colour is
// returned, and without points the null colour.
TAlphaColor TGradient::InterpolateColor(float offset) const {
    const int n = FPoints->Count();
    if (n == 0) return TAlphaColors::Null;
    const TGradientPoint* before = FPoints->Points(0);
    if (offset <= before->Offset()) return before->Color();
    for (int i = 1; i < n; ++i) {
        const TGradientPoint* after = FPoints->Points(i);
        // The first point at or above the offset ends the search. With two points at 0.5 there is
        // a hard edge: 0.5 gives the colour of the first, while anything above it mixes on from
        // the second.
        if (offset <= after->Offset()) {
            const float span = after->Offset() - before->Offset();
            // The position between the neighbours as a share of their distance: between points at
            // 0.2 and 0.6, offset 0.3 gives 0.25.
            const float t = span > 0 ? (offset - before->Offset()) / span : 0;
            // Adding 0.5 before the cut to int rounds to the nearest step, as channels are not
            // negative. From black to white at t = 0.25 a channel is 63.75 + 0.5, cut to 64, and
            // alpha stays 255, so the result is $FF404040.
            auto mix = [t](int a, int b) { return int(a + (b - a) * t + 0.5f); };
            const TAlphaColor a = before->Color(), b = after->Color();
            return MakeAlphaColor(mix(AlphaOf(a), AlphaOf(b)), mix(RedOf(a), RedOf(b)),
                                  mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
        }
        before = after;
    }
    // The offset lies past the last point, or there is only one.
    return before->Color();
}

void TGradient::Assign(TPersistent* source) {
    if (auto* g = ObjectAs<TGradient>(source)) {
        FPoints->Assign(g->FPoints);
        FStyle = g->FStyle;
        // The positions are set without their own notices; the single Changed() below reports them
        // once the style and both ends are in place.
        FStartPosition->SetPointNoChange(g->FStartPosition->Point());
        FStopPosition->SetPointNoChange(g->FStopPosition->Point());
        Changed();
    } else {
        TPersistent::Assign(source);
    }
}

// ------------------------------------------------------------ bitmap fill

TBrushBitmap::TBrushBitmap() : FBitmap(new TBitmap) {
    FBitmap->OnChange = TNotifyEvent::Bind<&TBrushBitmap::BitmapChanged>(this);
}

TBrushBitmap::~TBrushBitmap() {
    delete FBitmap;
}

void TBrushBitmap::SetBitmap(TBitmap* value) {
    // The own bitmap object stays, with its OnChange link; the caller's pointer is not stored
    // here.
    FBitmap->Assign(value);
}

void TBrushBitmap::SetWrapMode(TWrapMode value) {
    if (FWrapMode == value) return;
    FWrapMode = value;
    OnChanged(this);
}

void TBrushBitmap::Assign(TPersistent* source) {
    if (auto* b = ObjectAs<TBrushBitmap>(source)) {
        // Set before the picture, so that a notice raised by the bitmap's Assign already finds the
        // new wrap mode.
        FWrapMode = b->FWrapMode;
        FBitmap->Assign(b->FBitmap);
    } else {
        TPersistent::Assign(source);
    }
}

// ------------------------------------------------------------ brushes

TBrush::TBrush(TBrushKind defaultKind, TAlphaColor defaultColor)
    : FKind(defaultKind), FColor(defaultColor), FDefaultKind(defaultKind), FDefaultColor(defaultColor),
      FGradient(new TGradient), FBitmap(new TBrushBitmap) {
    // Bound once, since the parts live exactly as long as the brush. An edit made directly on
    // Gradient() or Bitmap() thus reaches the brush's OnChanged too.
    FGradient->OnChanged = TNotifyEvent::Bind<&TBrush::PartChanged>(this);
    FBitmap->OnChanged = TNotifyEvent::Bind<&TBrush::PartChanged>(this);
}

TBrush::~TBrush() {
    delete FGradient;
    delete FBitmap;
}

void TBrush::Changed() {
    OnChanged(this);
}

void TBrush::SetKind(TBrushKind value) {
    if (FKind == value) return;
    FKind = value;
    Changed();
}

void TBrush::SetColor(TAlphaColor value) {
    if (FColor == value) return;
    FColor = value;
    Changed();
}

void TBrush::Assign(TPersistent* source) {
    if (auto* b = ObjectAs<TBrush>(source)) {
        // Kind and colour come first because assigning the parts below sends notices of its own. A
        // handler can therefore run more than once for one Assign, and before the bitmap part is
        // copied. The default kind and colour are not taken over, so storing still compares with
        // this brush's own defaults.
        FKind = b->FKind;
        FColor = b->FColor;
        FGradient->Assign(b->FGradient);
        FBitmap->Assign(b->FBitmap);
        Changed();
    } else {
        TPersistent::Assign(source);
    }
}

TStrokeBrush::TStrokeBrush(TBrushKind defaultKind, TAlphaColor defaultColor)
    : TBrush(defaultKind, defaultColor) {}

void TStrokeBrush::SetThickness(float value) {
    if (FThickness == value) return;
    // Negative widths are stored as 0.
    FThickness = std::max(0.0f, value);
    Changed();
}

void TStrokeBrush::SetCap(TStrokeCap value) {
    if (FCap == value) return;
    FCap = value;
    Changed();
}

void TStrokeBrush::SetJoin(TStrokeJoin value) {
    if (FJoin == value) return;
    FJoin = value;
    Changed();
}

void TStrokeBrush::SetDash(TStrokeDash value) {
    if (FDash == value) return;
    FDash = value;
    Changed();
}

// Also switches the kind to Custom, so the pattern takes effect without a SetDash call. There is
// no comparison with the old pattern, so each call sends a notice.
void TStrokeBrush::SetCustomDash(const std::vector<float>& dash, float offset) {
    FCustomDash = dash;
    FDashOffset = offset;
    FDash = TStrokeDash::Custom;
    Changed();
}

// Lengths alternate between dash and gap and scale with the thickness: DashDot at thickness 2 is a
// dash of 6, a gap of 2, a dot of 2 and a gap of 2. DashOffset() is not part of the result and has
// to be read separately.
std::vector<float> TStrokeBrush::DashArray() const {
    switch (FDash) {
    case TStrokeDash::Solid: return {};
    case TStrokeDash::Dash: return {3, 1};
    case TStrokeDash::Dot: return {1, 1};
    case TStrokeDash::DashDot: return {3, 1, 1, 1};
    case TStrokeDash::DashDotDot: return {3, 1, 1, 1, 1, 1};
    // Empty until a pattern was set, which then reads as solid.
    case TStrokeDash::Custom: return FCustomDash;
    }
    return {};
}

void TStrokeBrush::Assign(TPersistent* source) {
    // A source that is a plain TBrush skips this block: thickness, cap, join and dash stay, and
    // only the fill settings are copied.
    if (auto* s = ObjectAs<TStrokeBrush>(source)) {
        FThickness = s->FThickness;
        FCap = s->FCap;
        FJoin = s->FJoin;
        FDash = s->FDash;
        FCustomDash = s->FCustomDash;
        FDashOffset = s->FDashOffset;
    }
    // Called last because it sends the notices, so handlers see the stroke fields already updated.
    // It also deals with sources that are no brush at all.
    TBrush::Assign(source);
}

KV_REFLECT(TGradientPoint) {
    c.Published("Color", &TGradientPoint::Color, &TGradientPoint::SetColor);
    // The offset is stored even at its initial 0, so each point's place is written out.
    c.Published("Offset", &TGradientPoint::Offset, &TGradientPoint::SetOffset)
        .StoredIf([](const TGradientPoint*) { return true; });
}

KV_REFLECT(TGradientPoints) {
    // The null setter makes the indexed access read-only; a point is changed through its own
    // properties.
    c.IndexedProperty("Points", &TGradientPoints::Points, nullptr, {"Index"}, true);
}

KV_REFLECT(TGradient) {
    c.Constructor<>("Create");
    c.Published("Points", &TGradient::Points);
    // The default given here must stay equal to the initial value of FStyle, or a left-out style
    // would come back as another one.
    c.Published("Style", &TGradient::Style, &TGradient::SetStyle).Default(TGradientStyle::Linear);
    c.Published("StartPosition", &TGradient::StartPosition, &TGradient::SetStartPosition);
    c.Published("StopPosition", &TGradient::StopPosition, &TGradient::SetStopPosition);
    c.Property("Color", &TGradient::Color, &TGradient::SetColor);
    c.Property("Color1", &TGradient::Color1, &TGradient::SetColor1);
    c.Method("InterpolateColor", &TGradient::InterpolateColor, {"Offset"});
}

KV_REFLECT(TBrushBitmap) {
    c.Published("Bitmap", &TBrushBitmap::Bitmap, &TBrushBitmap::SetBitmap);
    c.Published("WrapMode", &TBrushBitmap::WrapMode, &TBrushBitmap::SetWrapMode).Default(TWrapMode::Tile);
}

KV_REFLECT(TBrush) {
    c.Constructor<TBrushKind, TAlphaColor>("Create", {"ADefaultKind", "ADefaultColor"});
    // Compared with the defaults of this instance rather than a fixed value, since owners
    // construct brushes with different ones.
    c.Published("Color", &TBrush::Color, &TBrush::SetColor).StoredIf([](const TBrush* b) {
        return b->Color() != b->DefaultColor();
    });
    c.Published("Kind", &TBrush::Kind, &TBrush::SetKind).StoredIf([](const TBrush* b) {
        return b->Kind() != b->DefaultKind();
    });
    // Stored only while the kind uses it: a gradient edited on a solid brush is kept in memory but
    // not written. The bitmap below follows the same rule.
    c.Published("Gradient", &TBrush::Gradient, &TBrush::SetGradient).StoredIf([](const TBrush* b) {
        return b->Kind() == TBrushKind::Gradient;
    });
    c.Published("Bitmap", &TBrush::Bitmap, &TBrush::SetBitmap).StoredIf([](const TBrush* b) {
        return b->Kind() == TBrushKind::Bitmap;
    });
    c.Event("OnChanged", &TBrush::OnChanged, mvPublic);
}

KV_REFLECT(TStrokeBrush) {
    // These four defaults repeat the field initialisers in the class, and both have to change
    // together.
    c.Published("Thickness", &TStrokeBrush::Thickness, &TStrokeBrush::SetThickness).Default(1.0);
    c.Published("Cap", &TStrokeBrush::Cap, &TStrokeBrush::SetCap).Default(TStrokeCap::Flat);
    c.Published("Dash", &TStrokeBrush::Dash, &TStrokeBrush::SetDash).Default(TStrokeDash::Solid);
    c.Published("Join", &TStrokeBrush::Join, &TStrokeBrush::SetJoin).Default(TStrokeJoin::Miter);
}

} // namespace kv
