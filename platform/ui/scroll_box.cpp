/*
 * Scrolls a single content control beneath a fixed viewport and paints thin bars over it. Controls
 * added to the box are passed to the content, and a change among them comes back through
 * ContentChanged, which resizes the content, clamps the position and refreshes the bars. The
 * wheel, ScrollBy and the position property all end in SetViewportPosition, the one place that
 * writes FViewport. The content's place is computed from FViewport and the pull-down panel's
 * offset together, so code that moves the content has to go through ContentPlace.
 */
#include "platform/ui/scroll_box.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/effects.h"

#include <QGraphicsItem>
#include <QPainter>
#include <algorithm>

namespace kv {

namespace {
constexpr float kBarThickness = 4;
// One notch of the wheel scrolls three lines of 16 units.
constexpr float kWheelStep = 48;
} // namespace

// Thin bars over the content, at the viewport's place.
class TScrollBarsItem final : public QGraphicsItem {
public:
    // The bars accept no mouse button, so presses go to what lies beneath them. The high Z value
    // keeps them above sibling items.
    TScrollBarsItem(TCustomScrollBox* box, QGraphicsItem* parent) : QGraphicsItem(parent), FBox(box) {
        setAcceptedMouseButtons(Qt::NoButton);
        setZValue(1e9);
    }
    QRectF boundingRect() const override { return FBox->LocalRect().ToQt(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        if (!FBox->ShowScrollBars()) return;
        const TRectF bounds = FBox->ContentBounds();
        const float w = FBox->Width(), h = FBox->Height();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 90));
        const TPointF v = FBox->ViewportPosition();
        // The half-unit margin hides the bar for rounding differences and keeps the divisor below
        // away from zero. With a height of 100 and content of 400 the thumb is 25 long and travels
        // 75: at position 300 its top is 75 and it touches the lower edge. Content of 1000 would
        // give 10, so the minimum of 16 applies.
        if (FBox->CanScrollVertically() && bounds.Height() > h + 0.5f) {
            const float len = std::max(16.0f, h * h / bounds.Height());
            const float top = (h - len) * (v.Y / (bounds.Height() - h));
            painter->drawRoundedRect(QRectF(w - kBarThickness - 1, top, kBarThickness, len), 2, 2);
        }
        if (FBox->CanScrollHorizontally() && bounds.Width() > w + 0.5f) {
            const float len = std::max(16.0f, w * w / bounds.Width());
            const float left = (w - len) * (v.X / (bounds.Width() - w));
            painter->drawRoundedRect(QRectF(left, h - kBarThickness - 1, len, kBarThickness), 2, 2);
        }
    }

private:
    TCustomScrollBox* FBox;
};

TScrollContent::TScrollContent(TComponent* owner) : TControl(owner) {
    SetHitTest(false);
    // The content itself is not stored; the box's GetChildren reports the controls inside it as
    // the box's own.
    SetStored(false);
}

TCustomScrollBox* TScrollContent::ScrollBox() const {
    return ObjectAs<TCustomScrollBox>(Parent());
}

TSizeF TScrollContent::AlignArea() const {
    // Children align within the viewport, wherever the content reaches.
    TCustomScrollBox* box = ScrollBox();
    if (!box) return {Width(), Height()};
    const TSizeF v = box->ViewportSize();
    // An axis uses the content's own extent only when it is the box's sole scrolling direction;
    // otherwise it uses the viewport's. A vertical-only box of 100 by 100 whose content is 400
    // high gives an area of 100 by 400, while a box scrolling both ways gives 100 by 100.
    return {box->CanScrollHorizontally() && !box->CanScrollVertically() ? Width() : v.cx,
            box->CanScrollVertically() && !box->CanScrollHorizontally() ? Height() : v.cy};
}

// The base class aligns the children first, so an override of ContentRealigned sees their final
// places.
void TScrollContent::DoRealign() {
    TControl::DoRealign();
    if (TCustomScrollBox* box = ScrollBox()) box->ContentRealigned();
}

void TScrollContent::ChildrenChanged() {
    TControl::ChildrenChanged();
    if (TCustomScrollBox* box = ScrollBox()) box->ContentChanged();
}

TCustomScrollBox::TCustomScrollBox(TComponent* owner) : TCustomScrollBox(owner, false) {}

TCustomScrollBox::TCustomScrollBox(TComponent* owner, bool framed) : TStyledControl(owner), FFramed(framed) {
    SetDefaultSize({100, 100});
    SetClipChildren(true);
    // The bars hang on the box's own item, not the content's, so they stay put while the content
    // moves.
    FBars = new TScrollBarsItem(this, Item());
    // The hooks allow a pull only at the very top of a vertically scrolling box, move the content
    // as the offset changes, and raise the event. The second one uses FContent, which is created
    // just after the panel, so it must not run before then.
    FPull = std::make_unique<TPullDownRefreshPanel>(
        TPullDownRefreshPanel::THooks{
            [this](const TPointF&) { return CanScrollVertically() && FViewport.Y <= 0; },
            [this] {
                const TPointF place = ContentPlace();
                FContent->SetBoundsFromAlign(place.X, place.Y, FContent->Width(), FContent->Height());
                Repaint();
            },
            [this] { OnPullDownRefresh(this); },
        },
        true);
    FContent = new TScrollContent(nullptr);
    // The content joins without the redirect below.
    TStyledControl::DoAddObject(FContent);
}

TCustomScrollBox::~TCustomScrollBox() {
    // Children go before the bars, because a change among them can reach ContentChanged, which
    // still updates FBars.
    DeleteChildren(); // the content and everything in it
    delete FBars;
}

void TCustomScrollBox::DoAddObject(TFmxObject* object) {
    // Controls go into the content; the content itself and effects stay here.
    if (object != FContent && object->Is<TControl>() && !object->Is<TScrollContent>()) {
        FContent->AddObject(object);
        return;
    }
    TStyledControl::DoAddObject(object);
}

// Leaves the content level out: its children are reported first, then the box's other stored
// children.
void TCustomScrollBox::GetChildren(const TGetChildProc& proc, TComponent* root) {
    FContent->GetChildren(proc, root);
    for (TFmxObject* child : ChildList())
        if (child != FContent && child->Stored()) proc(child);
}

// Measures from the origin to the furthest right and bottom edges of the visible controls, margins
// included, then adds the right and bottom padding. A control at (10, 10) sized 50 by 200 with
// margins of 5 and padding of 8 gives 73 by 223. Hidden controls don't count.
TRectF TCustomScrollBox::ContentBounds() const {
    TRectF bounds;
    bool any = false;
    for (TFmxObject* child : FContent->ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        if (!c || !c->Visible()) continue;
        const TRectF r = c->Margins()->MarginRect(c->BoundsRect());
        bounds = any ? TRectF::Union(bounds, r) : r;
        any = true;
    }
    const TRectF& p = Padding()->Rect();
    TRectF result(0, 0, std::max(0.0f, bounds.Right + p.Right), std::max(0.0f, bounds.Bottom + p.Bottom));
    return result;
}

// Content 400 high in a box of 100 allows 0 to 300. Content smaller than the box, or an axis that
// doesn't scroll, allows only 0.
TPointF TCustomScrollBox::Clamped(const TPointF& p) const {
    const TRectF bounds = ContentBounds();
    const float maxX = CanScrollHorizontally() ? std::max(0.0f, bounds.Width() - Width()) : 0;
    const float maxY = CanScrollVertically() ? std::max(0.0f, bounds.Height() - Height()) : 0;
    return {std::clamp(p.X, 0.0f, maxX), std::clamp(p.Y, 0.0f, maxY)};
}

void TCustomScrollBox::SetViewportPosition(const TPointF& value) {
    const TPointF p = Clamped(value);
    // A request that clamps to the present position moves nothing and raises no event, such as
    // asking for 500 while already at the limit of 300.
    if (p == FViewport) return;
    FViewport = p;
    const TPointF place = ContentPlace();
    FContent->SetBoundsFromAlign(place.X, place.Y, FContent->Width(), FContent->Height());
    FBars->update();
    OnViewportPositionChange(this);
}

TPointF TCustomScrollBox::ContentPlace() const {
    return {-FViewport.X, FPull->Offset() - FViewport.Y};
}

// Positive amounts move the content right and down, back towards its start: from Y 100, a dy of 48
// leads to 52.
void TCustomScrollBox::ScrollBy(float dx, float dy) {
    SetViewportPosition({FViewport.X - dx, FViewport.Y - dy});
}

void TCustomScrollBox::SetShowScrollBars(bool value) {
    FShowScrollBars = value;
    FBars->update();
}

void TCustomScrollBox::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    TStyledControl::MouseWheel(shift, wheelDelta, handled);
    if (handled) return;
    // A wheel notch is 120 units, so one notch towards the user (-120) gives a step of -48 and
    // moves the viewport 48 down.
    const float step = wheelDelta / 120.0f * kWheelStep;
    const TPointF before = FViewport;
    // Shift turns the wheel sideways. A box that scrolls only horizontally needs no Shift, and a
    // vertical-only box ignores the wheel while Shift is held.
    if (CanScrollVertically() && !shift.Contains(ssShift))
        ScrollBy(0, step);
    else if (CanScrollHorizontally())
        ScrollBy(step, 0);
    // At the end of the range nothing moves and handled stays false, so the caller can tell that
    // the wheel had no effect here.
    handled = !(FViewport == before);
}

void TCustomScrollBox::DoRealign() {
    // The content first lays out in the viewport's size, then reaches as far
    // as its children do.
    const TPointF place = ContentPlace();
    // Starting from the viewport's size keeps aligned children from being laid out against an
    // earlier, larger extent.
    FContent->SetBoundsFromAlign(place.X, place.Y, Width(), Height());
    FContent->Realign();
    ContentChanged();
    // The box's own alignment runs at most once, and only if a control other than the content asks
    // for it.
    for (TFmxObject* child : ChildList())
        if (auto* c = ObjectAs<TControl>(child); c && c != FContent && c->Align() != TAlignLayout::None) {
            TStyledControl::DoRealign();
            break;
        }
}

void TCustomScrollBox::ContentChanged() {
    const TRectF bounds = ContentBounds();
    const TPointF place = ContentPlace();
    FContent->SetBoundsFromAlign(place.X, place.Y, std::max(Width(), bounds.Width()),
                                 std::max(Height(), bounds.Height()));
    // Shrinking content can leave the viewport past the end: at position 300 in a box of 100,
    // content cut from 400 to 250 pulls it back to 150.
    const TPointF p = Clamped(FViewport);
    if (!(p == FViewport)) SetViewportPosition(p);
    FBars->update();
}

void TCustomScrollBox::Paint() {
    TCanvas* canvas = TempCanvas();
    if (!canvas) return;
    // The content is pulled down from over the panel.
    FPull->Paint(*canvas, TRectF(0, 0, Width(), FPull->Offset()), AbsoluteOpacity());
    if (!FFramed) return;
    TStrokeBrush frame(TBrushKind::Solid, AlphaColor(0xFFB4B4B4));
    TRectF r = LocalRect();
    r.Inflate(-0.5f, -0.5f);
    canvas->DrawRect(r, 0, 0, kAllCorners, AbsoluteOpacity(), &frame);
}

KV_REFLECT(TScrollContent) {}

KV_REFLECT(TCustomScrollBox) {
    // The defaults repeat what the constructor and the field initialiser set, so change them
    // together.
    c.Published("ClipChildren", &TControl::ClipChildren, &TControl::SetClipChildren).Default(true);
    c.Property("Content", &TCustomScrollBox::Content);
    c.Property("ViewportPosition", &TCustomScrollBox::ViewportPosition,
               &TCustomScrollBox::SetViewportPosition);
    c.Method("ContentBounds", &TCustomScrollBox::ContentBounds);
    c.Method("ScrollBy", &TCustomScrollBox::ScrollBy, {"Dx", "Dy"});
    c.Published("ShowScrollBars", &TCustomScrollBox::ShowScrollBars, &TCustomScrollBox::SetShowScrollBars)
        .Default(true);
    c.Event("OnViewportPositionChange", &TCustomScrollBox::OnViewportPositionChange);
}

KV_REFLECT(TScrollBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}
KV_REFLECT(TVertScrollBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}
KV_REFLECT(THorzScrollBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}
KV_REFLECT(TFramedScrollBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}
KV_REFLECT(TFramedVertScrollBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
