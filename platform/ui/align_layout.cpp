/*
 * Computes and applies the bounds of a parent's children in one pass. Run sorts the children into
 * one bucket per alignment, then walks the buckets in a fixed order while the rectangle r shrinks
 * with each docked child. What a child gets therefore depends on those placed before it. Scale and
 * the anchors work from remembered sizes instead: the area of the previous pass, which the caller
 * keeps between calls, and the parent size stored in the control.
 */
#include "platform/ui/align_layout.h"

#include "platform/ui/control.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

TAnchors AnchorsOfAlign(TAlignLayout align) {
    switch (align) {
    case TAlignLayout::Top:
    case TAlignLayout::MostTop: return {akLeft, akTop, akRight};
    case TAlignLayout::Bottom:
    case TAlignLayout::MostBottom: return {akLeft, akRight, akBottom};
    case TAlignLayout::Left:
    case TAlignLayout::MostLeft: return {akLeft, akTop, akBottom};
    case TAlignLayout::Right:
    case TAlignLayout::MostRight: return {akRight, akTop, akBottom};
    case TAlignLayout::Client:
    case TAlignLayout::Contents: return {akLeft, akTop, akRight, akBottom};
    // Alignments that neither dock nor fill, such as Center, Scale and None, get the default
    // anchors.
    default: return kDefaultAnchors;
    }
}

namespace {

// The docking alignments must come before Client, which takes whatever they leave of the area. An
// alignment missing from this table would have its children collected but not placed.
constexpr TAlignLayout kOrder[] = {
    TAlignLayout::MostTop, TAlignLayout::MostBottom, TAlignLayout::MostLeft,   TAlignLayout::MostRight,
    TAlignLayout::Top,     TAlignLayout::Bottom,     TAlignLayout::Left,       TAlignLayout::Right,
    TAlignLayout::Client,  TAlignLayout::Horizontal, TAlignLayout::Vertical,   TAlignLayout::Contents,
    TAlignLayout::Center,  TAlignLayout::HorzCenter, TAlignLayout::VertCenter, TAlignLayout::Scale,
    TAlignLayout::Fit,     TAlignLayout::FitLeft,    TAlignLayout::FitRight,   TAlignLayout::None,
};
// Must exceed the largest enum value as well as match the table above, since the enum value is
// used directly as the bucket index.
constexpr int kAlignCount = 20;

// The order within one alignment, as the platform inserts each control
// before the first one it lies above (or left of).
void SortForAlign(std::vector<TControl*>& list, TAlignLayout align) {
    switch (align) {
    case TAlignLayout::Top:
    case TAlignLayout::MostTop:
        std::stable_sort(list.begin(), list.end(),
                         [](TControl* a, TControl* b) { return a->Position()->Y() < b->Position()->Y(); });
        return;
    case TAlignLayout::Left:
    case TAlignLayout::MostLeft:
        std::stable_sort(list.begin(), list.end(),
                         [](TControl* a, TControl* b) { return a->Position()->X() < b->Position()->X(); });
        return;
    case TAlignLayout::Bottom:
    case TAlignLayout::MostBottom:
        // Reversing before a stable sort puts the newer of two children with equal bottom edges
        // first, so that one docks nearer to the parent's edge.
        std::reverse(list.begin(), list.end());
        std::stable_sort(list.begin(), list.end(), [](TControl* a, TControl* b) {
            return a->Position()->Y() + a->Height() > b->Position()->Y() + b->Height();
        });
        return;
    case TAlignLayout::Right:
    case TAlignLayout::MostRight:
        std::reverse(list.begin(), list.end());
        std::stable_sort(list.begin(), list.end(), [](TControl* a, TControl* b) {
            return a->Position()->X() + a->Width() > b->Position()->X() + b->Width();
        });
        return;
    default: return;
    }
}

float Trunc(float v) {
    return std::trunc(v);
}

} // namespace

void TAlignmentPass::Run(TFmxObject* parent, const TBounds* padding, float width, float height,
                         float& lastWidth, float& lastHeight) {
    std::vector<TControl*> buckets[kAlignCount];
    bool any = false;
    for (TFmxObject* child : parent->ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        if (!c || !c->Visible()) continue;
        // An unaligned child with default anchors keeps its place whatever the parent's size. One
        // whose stored parent size is zero in either direction is left out too, because the anchor
        // formulas below divide by that size.
        if (c->Align() == TAlignLayout::None &&
            (c->Anchors() == kDefaultAnchors || c->FOriginalParentSize.X == 0 ||
             c->FOriginalParentSize.Y == 0))
            continue;
        buckets[static_cast<int>(c->Align())].push_back(c);
        any = true;
    }
    // The size is recorded even with nothing to place, so a Scale child added later is measured
    // against the current area and not an outdated one.
    if (!any) {
        lastWidth = width;
        lastHeight = height;
        return;
    }
    TRectF r(0, 0, width, height);
    if (padding) r = padding->PaddingRect(r);
    for (TAlignLayout align : kOrder) {
        std::vector<TControl*>& list = buckets[static_cast<int>(align)];
        if (list.empty()) continue;
        SortForAlign(list, align);
        for (TControl* c : list) {
            // Placing an earlier child can run handlers that free or reparent this one. The live
            // test comes first because the second test dereferences the pointer.
            if (!IsLiveObject(c) || c->Parent() != parent) continue; // a handler may have moved it
            const TRectF& m = c->Margins()->Rect();
            // The starting proposal fills the remaining area inside the child's margins; each case
            // below replaces only the parts its alignment decides.
            float nl = r.Left + m.Left;
            float nt = r.Top + m.Top;
            float nw = r.Width() - m.Left - m.Right;
            float nh = r.Height() - m.Top - m.Bottom;
            const float cx = c->Position()->X(), cy = c->Position()->Y(), cw = c->Width(), ch = c->Height();
            switch (align) {
            case TAlignLayout::Top:
            case TAlignLayout::MostTop:
                nh = ch;
                // The child's top was computed before this step. With r.Top 0, height 20 and
                // margins 2 above and 3 below, the child sits at 2 and the next one starts from
                // 25.
                r.Top += ch + m.Top + m.Bottom;
                break;
            case TAlignLayout::Bottom:
            case TAlignLayout::MostBottom:
                nh = ch;
                r.Bottom -= ch + m.Top + m.Bottom;
                // Here the edge has to move first. From a bottom of 100, height 20 and margins 2
                // and 3 give r.Bottom 75 and a top of 77, so the child ends at 97 with its lower
                // margin free.
                nt = r.Bottom + m.Top;
                break;
            case TAlignLayout::Left:
            case TAlignLayout::MostLeft:
                nw = cw;
                r.Left += cw + m.Left + m.Right;
                break;
            case TAlignLayout::Right:
            case TAlignLayout::MostRight:
                nw = cw;
                r.Right -= cw + m.Left + m.Right;
                nl = r.Right + m.Left;
                break;
            case TAlignLayout::Client: break;
            case TAlignLayout::Horizontal:
                nt = cy;
                nh = ch;
                break;
            case TAlignLayout::Vertical:
                nl = cx;
                nw = cw;
                break;
            case TAlignLayout::Contents:
                // Measured from the parent's full size and not from r, so docked siblings do not
                // reduce it either.
                nl = m.Left;
                nt = m.Top;
                nw = width - m.Left - m.Right;
                nh = height - m.Top - m.Bottom;
                break;
            case TAlignLayout::Center:
                // Centres within the area left between the margins: 200 wide with a child of 51
                // gives an offset of 74. A child larger than the area gets a negative offset and
                // sticks out on both sides.
                nl += Trunc((nw - cw) / 2);
                nt += Trunc((nh - ch) / 2);
                nw = cw;
                nh = ch;
                break;
            case TAlignLayout::HorzCenter:
                nl += Trunc((nw - cw) / 2);
                nw = cw;
                break;
            case TAlignLayout::VertCenter:
                nt += Trunc((nh - ch) / 2);
                nh = ch;
                break;
            case TAlignLayout::Scale:
                // Without a previous area there is no ratio, so the first pass keeps the bounds.
                // Later passes multiply the current ones: from 200 to 400 wide, left 10 and width
                // 50 become 20 and 100.
                if (lastWidth > 0 && lastHeight > 0) {
                    const float kx = width / lastWidth, ky = height / lastHeight;
                    nl = cx * kx;
                    nt = cy * ky;
                    nw = cw * kx;
                    nh = ch * ky;
                } else {
                    nl = cx;
                    nt = cy;
                    nw = cw;
                    nh = ch;
                }
                break;
            case TAlignLayout::Fit:
            case TAlignLayout::FitLeft:
            case TAlignLayout::FitRight: {
                // Margins wider than the area would give a negative size; the clamp turns that
                // into an empty rectangle.
                const TRectF bounds(nl, nt, nl + std::max(0.0f, nw), nt + std::max(0.0f, nh));
                TRectF fitted(0, 0, cw, ch);
                // A child without width or height has no proportions to keep, so its bounds stay
                // unchanged.
                if (cw <= 0 || ch <= 0) {
                    nl = cx;
                    nt = cy;
                    nw = cw;
                    nh = ch;
                    break;
                }
                fitted.Fit(bounds);
                // Only the horizontal position moves to the chosen side; the size and the vertical
                // position stay as Fit set them.
                if (align == TAlignLayout::FitLeft) fitted.Offset(bounds.Left - fitted.Left, 0);
                if (align == TAlignLayout::FitRight) fitted.Offset(bounds.Right - fitted.Right, 0);
                nl = fitted.Left;
                nt = fitted.Top;
                nw = fitted.Width();
                nh = fitted.Height();
                break;
            }
            case TAlignLayout::None: {
                // Anchors: a right anchor keeps the distance to the right
                // edge (both: the width grows with the parent), neither
                // keeps the centre's share of the parent.
                const TAnchors a = c->Anchors();
                const TPointF rules = c->FAnchorRules, orig = c->FOriginalParentSize;
                nl = cx;
                nt = cy;
                nw = cw;
                nh = ch;
                // The stored rule is read as a width when both sides are anchored and as a left
                // edge when only the right is. With an original parent width of 200 and a rule of
                // 150, the difference is 50, so a parent of 300 gives 250 in either case.
                if (a.Contains(akRight)) {
                    if (a.Contains(akLeft))
                        nw = width - (orig.X - rules.X);
                    else
                        nl = width - (orig.X - rules.X);
                } else if (!a.Contains(akLeft)) {
                    // Here the rule is the child's centre: 100 of 200 becomes 150 of 300, and a
                    // child 40 wide starts at 130.
                    nl = rules.X * width / orig.X - nw / 2;
                }
                if (a.Contains(akBottom)) {
                    if (a.Contains(akTop))
                        nh = height - (orig.Y - rules.Y);
                    else
                        nt = height - (orig.Y - rules.Y);
                } else if (!a.Contains(akTop)) {
                    nt = rules.Y * height / orig.Y - nh / 2;
                }
                break;
            }
            }
            // Docked children can use up more than the area holds, which makes the remaining size
            // negative; the child then gets zero size.
            c->SetBoundsFromAlign(nl, nt, std::max(0.0f, nw), std::max(0.0f, nh));
        }
    }
    // Stored only after the loop, since Scale needs the old area for every child of this pass.
    lastWidth = width;
    lastHeight = height;
}

} // namespace kv
