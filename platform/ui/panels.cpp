/*
 * Draws four containers by hand on the canvas and sets their starting size, padding and alignment.
 * The panel and the tool bar take colours from a style look when one is found; the group box and
 * the expander use fixed ones for frame and bar. The expander also has state: a left click on its
 * header flips it, which changes its height, shows or hides its children and raises an event.
 */
#include "platform/ui/panels.h"

#include "platform/ui/style_book.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/align_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

#include <QGraphicsItem>

#include <algorithm>

namespace kv {

namespace {
const TAlphaColor kPanelFill = AlphaColor(0xFFF2F2F2);
const TAlphaColor kFrame = AlphaColor(0xFFC8C8C8);
const TAlphaColor kBar = AlphaColor(0xFFEBEBEB);

// Insets its own copy of the rectangle so the line's centre runs half a unit inside the edge: a
// 120 by 100 box is stroked from 0.5 to 119.5 across.
void FrameRect(TCanvas* canvas, TRectF r, float opacity) {
    TStrokeBrush stroke(TBrushKind::Solid, kFrame);
    r.Inflate(-0.5f, -0.5f);
    canvas->DrawRect(r, 2, 2, kAllCorners, opacity, &stroke);
}
} // namespace

TPanel::TPanel(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({120, 100});
}

void TPanel::Paint() {
    TCanvas* canvas = TempCanvas();
    const TStyleLook* look = FindStyleLook(*this, StyleLookup());
    // The control's own lookup name wins and the common look is the fallback. A look whose Fill is
    // zero counts as having none, so the fixed colour is used.
    if (!look) look = FindStyleLook(*this, QStringLiteral("panelstyle"));
    TBrush fill(TBrushKind::Solid, look && look->Fill ? look->Fill : kPanelFill);
    canvas->FillRect(LocalRect(), 2, 2, kAllCorners, AbsoluteOpacity(), &fill);
    FrameRect(canvas, LocalRect(), AbsoluteOpacity());
}

TGroupBox::TGroupBox(TComponent* owner) : TTextControl(owner) {
    SetDefaultSize({120, 100});
    // The 18 at the top keeps aligned children below the caption, which Paint draws in a strip 17
    // high.
    Padding()->SetRect({4, 18, 4, 4});
}

void TGroupBox::Paint() {
    TCanvas* canvas = TempCanvas();
    TRectF frame = LocalRect();
    // Lowered by 8 so that the top line passes behind the middle of the caption strip.
    frame.Top += 8;
    FrameRect(canvas, frame, AbsoluteOpacity());
    // The caption sits on the frame's top line.
    TFont font;
    ResultingFont(font);
    const TSizeF text = MeasureTextSize(Text(), font, false, 0);
    TBrush back(TBrushKind::Solid, TAlphaColors::White);
    // A caption longer than the box ends in an ellipsis inside its frame,
    // never cut off by the box's edge.
    const float room = std::max(0.0f, Width() - 16);
    // In a box 120 wide, text 50 wide gets a strip 56 wide from x = 8. In a box 40 wide the room
    // is 24, so the strip ends at 32, still 8 short of the right edge.
    const TRectF caption = TRectF::FromSize(8, 0, std::min(text.cx + 6, room), 17);
    // Covers the frame's line behind the caption, so it has to follow FrameRect. Without the test
    // an empty caption would still cut a gap 6 wide.
    if (!Text().isEmpty()) canvas->FillRect(caption, 0, 0, kAllCorners, AbsoluteOpacity(), &back);
    TRectF textRect = caption;
    textRect.Left += 3;
    PaintText(canvas, textRect, Text(), font, ResultingFontColor(), TextSettings()->HorzAlign(),
              TextSettings()->VertAlign(), false, TTextTrimming::Character, AbsoluteOpacity());
}

TToolBar::TToolBar(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({100, 40});
    SetAlign(TAlignLayout::Top);
}

void TToolBar::Paint() {
    TCanvas* canvas = TempCanvas();
    const TStyleLook* look = FindStyleLook(*this, StyleLookup());
    if (!look) look = FindStyleLook(*this, QStringLiteral("toolbarstyle"));
    TBrush fill(TBrushKind::Solid, look && look->Fill ? look->Fill : kBar);
    canvas->FillRect(LocalRect(), 0, 0, kAllCorners, AbsoluteOpacity(), &fill);
    TStrokeBrush line(TBrushKind::Solid, look && look->Stroke ? look->Stroke : kFrame);
    canvas->DrawLine({0, Height() - 0.5f}, {Width(), Height() - 0.5f}, AbsoluteOpacity(), &line);
}

TExpander::TExpander(TComponent* owner) : TTextControl(owner) {
    SetDefaultSize({120, 100});
    Padding()->SetTop(kHeaderHeight);
}

// FExpanded changes before the height does, so a realign during the resize already sees the new
// state. A box 100 high collapses to 25, remembers 100 and opens to 100 again.
void TExpander::SetIsExpanded(bool value) {
    if (FExpanded == value) return;
    FExpanded = value;
    if (!value) {
        FExpandedHeight = Height();
        SetHeight(kHeaderHeight);
    } else {
        // The lower bound keeps the header whole when the remembered height was smaller: collapsed
        // at 10, it opens at 25.
        SetHeight(std::max(FExpandedHeight, kHeaderHeight));
    }
    for (TFmxObject* child : ChildList())
        if (auto* c = ObjectAs<TControl>(child)) c->Item()->setVisible(value && c->Visible());
    OnExpandedChanged(this);
    Repaint();
}

void TExpander::MouseClick(TMouseButton button, TShiftState shift, float x, float y) {
    TTextControl::MouseClick(button, shift, x, y);
    if (button == mbLeft && y < kHeaderHeight) SetIsExpanded(!FExpanded);
}

void TExpander::DoRealign() {
    // Collapsed, the align area has no height (25 - 25 = 0), and aligning would squeeze the
    // children into it. They keep their layout until the box opens.
    if (FExpanded) TTextControl::DoRealign();
}

void TExpander::Paint() {
    TCanvas* canvas = TempCanvas();
    TBrush fill(TBrushKind::Solid, kBar);
    canvas->FillRect(TRectF(0, 0, Width(), kHeaderHeight), 0, 0, kAllCorners, AbsoluteOpacity(), &fill);
    // The arrow points right when collapsed, down when expanded.
    TPathData arrow;
    if (FExpanded) {
        arrow.MoveTo({8, 9});
        arrow.LineTo({16, 9});
        arrow.LineTo({12, 15});
    } else {
        arrow.MoveTo({9, 8});
        arrow.LineTo({15, 12});
        arrow.LineTo({9, 16});
    }
    arrow.ClosePath();
    TBrush black(TBrushKind::Solid, AlphaColor(0xFF505050));
    canvas->FillPath(&arrow, AbsoluteOpacity(), &black);
    // The text starts at 22, clear of the arrow, which ends at 16.
    PaintOwnText(TRectF(22, 0, Width(), kHeaderHeight));
    FrameRect(canvas, LocalRect(), AbsoluteOpacity());
}

KV_REFLECT(TPanel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TGroupBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TToolBar) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Align", &TControl::Align, &TControl::SetAlign).Default(TAlignLayout::Top);
}

KV_REFLECT(TExpander) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("IsExpanded", &TExpander::IsExpanded, &TExpander::SetIsExpanded).Default(true);
    c.Event("OnExpandedChanged", &TExpander::OnExpandedChanged);
}

} // namespace kv
