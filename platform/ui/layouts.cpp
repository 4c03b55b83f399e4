/*
 * Places child controls in four kinds of container that let clicks through by default. The grid
 * and flow layouts override DoRealign and compute each visible child's bounds from the padded
 * area, in child order; their setters store a value and call Realign. The scaled layout instead
 * aligns its children in an area of the original size and lets a transform on an inner graphics
 * item stretch the result to the real size.
 */
#include "platform/ui/layouts.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/control_item.h"

#include <algorithm>
#include <vector>

namespace kv {

TLayout::TLayout(TComponent* owner) : TControl(owner) {
    SetHitTest(false);
}

// ------------------------------------------------------------ TScaledLayout

TScaledLayout::TScaledLayout(TComponent* owner)
    : TControl(owner), FContent(std::make_unique<TContentItem>(Item())) {
    SetHitTest(false);
}

// Members are destroyed before the base class, so without the explicit call FContent would go
// while the children's items still hang from it.
TScaledLayout::~TScaledLayout() {
    // The children's items hang from the content item: they go first.
    DeleteChildren();
}

// Hanging the children's items from the content item puts them under the transform of UpdateScale,
// while the layout's own item stays unscaled.
QGraphicsItem* TScaledLayout::ChildItemParent() const {
    return FContent.get();
}

void TScaledLayout::SetOriginalWidth(float value) {
    // UpdateScale divides by this value, so it is kept at 1 or more.
    FOriginalWidth = std::max(1.0f, value);
    // The original size is both the divisor of the scale and the area the children are aligned in,
    // so a change needs both steps.
    UpdateScale();
    Realign();
}

void TScaledLayout::SetOriginalHeight(float value) {
    FOriginalHeight = std::max(1.0f, value);
    UpdateScale();
    Realign();
}

void TScaledLayout::Loaded() {
    TControl::Loaded();
    // Loading may have changed the bounds and the original size in any order; the scale is worked
    // out again from the final values.
    UpdateScale();
}

void TScaledLayout::UpdateScale() {
    // A layout 200 wide with an original width of 50 draws its children 4 times as wide. The axes
    // scale separately, so proportions can change.
    FContent->setTransform(QTransform::fromScale(Width() / FOriginalWidth, Height() / FOriginalHeight));
}

// ------------------------------------------------------------ TGridLayout

TGridLayout::TGridLayout(TComponent* owner) : TControl(owner) {
    SetHitTest(false);
}

void TGridLayout::SetItemWidth(float value) {
    FItemWidth = value;
    Realign();
}

void TGridLayout::SetItemHeight(float value) {
    FItemHeight = value;
    Realign();
}

void TGridLayout::SetOrientation(TOrientation value) {
    FOrientation = value;
    Realign();
}

// Walks a cell position over the area, along the rows or down the columns. The cell size is fixed,
// so a child's own size plays no part.
void TGridLayout::DoRealign() {
    const TRectF area = Padding()->PaddingRect(LocalRect());
    float x = area.Left, y = area.Top;
    for (TFmxObject* child : ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        // A hidden child takes no cell; those after it move up.
        if (!c || !c->Visible()) continue;
        // Starts a new row when the next cell would pass the right edge. With an area 200 wide and
        // cells of 64, cells stand at 0, 64 and 128; a fourth would end at 256, so it goes to the
        // next row. The first cell of a row is placed even if it is wider than the area, and the
        // 0.001 absorbs rounding.
        if (FOrientation == TOrientation::Horizontal && x + FItemWidth > area.Right + 0.001f &&
            x > area.Left) {
            x = area.Left;
            y += FItemHeight;
        } else if (FOrientation == TOrientation::Vertical && y + FItemHeight > area.Bottom + 0.001f &&
                   y > area.Top) {
            y = area.Top;
            x += FItemWidth;
        }
        const TRectF& m = c->Margins()->Rect();
        // Margins are taken out of the cell, so they shrink the child and leave the spacing of the
        // cells alone.
        c->SetBoundsFromAlign(x + m.Left, y + m.Top, FItemWidth - m.Left - m.Right,
                              FItemHeight - m.Top - m.Bottom);
        if (FOrientation == TOrientation::Horizontal)
            x += FItemWidth;
        else
            y += FItemHeight;
    }
}

// ------------------------------------------------------------ TFlowLayout

TFlowLayout::TFlowLayout(TComponent* owner) : TControl(owner) {
    SetHitTest(false);
}

void TFlowLayout::SetJustify(TFlowJustify value) {
    FJustify = value;
    Realign();
}

void TFlowLayout::SetJustifyLastLine(TFlowJustify value) {
    FJustifyLastLine = value;
    Realign();
}

void TFlowLayout::SetFlowDirection(TFlowDirection value) {
    FFlowDirection = value;
    Realign();
}

void TFlowLayout::SetHorizontalGap(float value) {
    FHorizontalGap = value;
    Realign();
}

void TFlowLayout::SetVerticalGap(float value) {
    FVerticalGap = value;
    Realign();
}

// Works in two passes: the children are first broken into lines by their width, then each line is
// placed, since its justification depends on the space left over in it.
void TFlowLayout::DoRealign() {
    const TRectF area = Padding()->PaddingRect(LocalRect());
    struct TPlaced {
        TControl* Control;
        float Width;
        float Height;
    };
    // Starting with one empty line keeps back() valid; without visible children that line stays
    // empty and is skipped below.
    std::vector<std::vector<TPlaced>> lines(1);
    float lineWidth = 0;
    for (TFmxObject* child : ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        if (!c || !c->Visible()) continue;
        const TRectF& m = c->Margins()->Rect();
        const float w = c->Width() + m.Left + m.Right, h = c->Height() + m.Top + m.Bottom;
        // The gap counts between controls, not before the first. In an area 100 wide with a gap of
        // 10, controls of 40, 40 and 30 need 40, 90 and then 130, so the third starts a new line.
        const float needed = lines.back().empty() ? w : lineWidth + FHorizontalGap + w;
        // An empty line accepts a control of any width, so one wider than the area gets a line to
        // itself.
        if (!lines.back().empty() && needed > area.Width() + 0.001f) {
            lines.emplace_back();
            lineWidth = w;
        } else {
            lineWidth = needed;
        }
        lines.back().push_back({c, w, h});
    }
    float y = area.Top;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::vector<TPlaced>& line = lines[li];
        if (line.empty()) continue;
        // A single line is also the last one, so FJustifyLastLine governs it and FJustify has no
        // effect.
        const TFlowJustify justify = li + 1 == lines.size() ? FJustifyLastLine : FJustify;
        float used = 0, height = 0;
        for (const TPlaced& p : line) {
            used += p.Width;
            height = std::max(height, p.Height);
        }
        // The empty line was skipped above, so the unsigned size less 1 can't wrap around.
        const float gaps = FHorizontalGap * float(line.size() - 1);
        // Negative when a lone control is wider than the area: 120 in 100 gives -20, and right
        // justification then moves it 20 past the left edge.
        const float free = area.Width() - used - gaps;
        float gap = FHorizontalGap;
        float offset = 0;
        switch (justify) {
        case TFlowJustify::Left: break;
        case TFlowJustify::Right: offset = free; break;
        case TFlowJustify::Center: offset = free / 2; break;
        case TFlowJustify::Justify:
            // Three controls of 20 with a gap of 5 in an area of 100 leave 30 free, so each of the
            // two gaps grows to 20. A lone control keeps its place, which also avoids dividing by
            // zero.
            if (line.size() > 1) gap += free / float(line.size() - 1);
            break;
        }
        float x = offset;
        for (const TPlaced& p : line) {
            const TRectF& m = p.Control->Margins()->Rect();
            // The distance x runs from the edge where the line starts, so right to left mirrors
            // the line: a first control 30 wide ends at the right edge when the offset is 0. Left
            // justification then means flush right.
            const float left =
                FFlowDirection == TFlowDirection::LeftToRight ? area.Left + x : area.Right - x - p.Width;
            p.Control->SetBoundsFromAlign(left + m.Left, y + m.Top, p.Control->Width(), p.Control->Height());
            x += p.Width + gap;
        }
        // The tallest control sets the line's height; the others stand at its top.
        y += height + FVerticalGap;
    }
}

KV_REFLECT(TLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
}

KV_REFLECT(TScaledLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
    // The two declared defaults of 50 agree with the fields' initial values, as do the cell sizes
    // of 64 in the grid below.
    c.Published("OriginalWidth", &TScaledLayout::OriginalWidth, &TScaledLayout::SetOriginalWidth)
        .Default(50.0);
    c.Published("OriginalHeight", &TScaledLayout::OriginalHeight, &TScaledLayout::SetOriginalHeight)
        .Default(50.0);
}

KV_REFLECT(TGridLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
    c.Published("ItemWidth", &TGridLayout::ItemWidth, &TGridLayout::SetItemWidth).Default(64.0);
    c.Published("ItemHeight", &TGridLayout::ItemHeight, &TGridLayout::SetItemHeight).Default(64.0);
    c.Published("Orientation", &TGridLayout::Orientation, &TGridLayout::SetOrientation)
        .Default(TOrientation::Horizontal);
}

KV_REFLECT(TFlowLayout) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
    c.Published("Justify", &TFlowLayout::Justify, &TFlowLayout::SetJustify).Default(TFlowJustify::Left);
    c.Published("JustifyLastLine", &TFlowLayout::JustifyLastLine, &TFlowLayout::SetJustifyLastLine)
        .Default(TFlowJustify::Left);
    c.Published("FlowDirection", &TFlowLayout::FlowDirection, &TFlowLayout::SetFlowDirection)
        .Default(TFlowDirection::LeftToRight);
    c.Published("HorizontalGap", &TFlowLayout::HorizontalGap, &TFlowLayout::SetHorizontalGap);
    c.Published("VerticalGap", &TFlowLayout::VerticalGap, &TFlowLayout::SetVerticalGap);
}

} // namespace kv
