// The platform's layout rules: every alignment with margins and padding,
// the order of placement, nesting, anchors on resize, and one realign per
// update batch.

#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "tests/support/ui_environment.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;

namespace {

// Holds a position and a size, not two corners, so {12, 8, 174, 20} ends at x 186 and y 28.
// Equality is exact, without a tolerance; the expected numbers, even 123.75, have an exact float
// form. Both operators are friends so that EXPECT_EQ can find them by argument type and print the
// four numbers on a mismatch.
struct TRect4 {
    float X, Y, W, H;
    friend bool operator==(const TRect4& a, const TRect4& b) {
        return a.X == b.X && a.Y == b.Y && a.W == b.W && a.H == b.H;
    }
    friend std::ostream& operator<<(std::ostream& os, const TRect4& r) {
        return os << "(" << r.X << ", " << r.Y << ", " << r.W << ", " << r.H << ")";
    }
};

// Position is relative to the control's parent, not to the outermost one: a child nested in a
// padded control reads {5, 5, ...} wherever that control lies.
TRect4 RectOf(const TControl* c) {
    return {c->Position()->X(), c->Position()->Y(), c->Width(), c->Height()};
}

TEST(AlignLayout, EveryAlignmentWithMarginsAndPadding) {
    // Parent 200 x 100, padding 10/5/10/5: the area is (10, 5) to (190, 95).
    // Child at (20, 30), 40 x 20, margins 2/3/4/5.
    struct TCase {
        TAlignLayout Align;
        TRect4 Expected;
        const char* Why;
    };
    // The margins shrink the padded area of 180 x 90 to 174 x 82 at (12, 8), since 10 + 2 = 12, 5
    // + 3 = 8, 180 - 2 - 4 = 174 and 90 - 3 - 5 = 82. Center adds half the spare room: 12 + (174 -
    // 40) / 2 = 79 and 8 + (82 - 20) / 2 = 39. Fit scales 40 x 20 by the smaller of 174 / 40 =
    // 4.35 and 82 / 20 = 4.1, giving 164 x 82; the 10 left over across is split for Fit (17) and
    // put wholly on one side for FitLeft (12) and FitRight (22).
    const TCase cases[] = {
        {TAlignLayout::None, {20, 30, 40, 20}, "keeps its bounds"},
        {TAlignLayout::Top, {12, 8, 174, 20}, "docked to the top, the parent dictates the width"},
        {TAlignLayout::MostTop, {12, 8, 174, 20}, "as Top when alone"},
        {TAlignLayout::Bottom, {12, 70, 174, 20}, "95 - 5 - 20"},
        {TAlignLayout::MostBottom, {12, 70, 174, 20}, "as Bottom when alone"},
        {TAlignLayout::Left, {12, 8, 40, 82}, "the parent dictates the height"},
        {TAlignLayout::MostLeft, {12, 8, 40, 82}, "as Left when alone"},
        {TAlignLayout::Right, {146, 8, 40, 82}, "190 - 4 - 40"},
        {TAlignLayout::MostRight, {146, 8, 40, 82}, "as Right when alone"},
        {TAlignLayout::Client, {12, 8, 174, 82}, "the whole area less margins"},
        {TAlignLayout::Contents, {2, 3, 194, 92}, "the whole parent: padding ignored"},
        {TAlignLayout::Center, {79, 39, 40, 20}, "own size, centred, truncated"},
        {TAlignLayout::HorzCenter, {79, 8, 40, 82}, "centred across, full height"},
        {TAlignLayout::VertCenter, {12, 39, 174, 20}, "centred down, full width"},
        {TAlignLayout::Horizontal, {12, 30, 174, 20}, "full width, own top and height"},
        {TAlignLayout::Vertical, {20, 8, 40, 82}, "full height, own left and width"},
        {TAlignLayout::Scale, {20, 30, 40, 20}, "the first layout keeps the bounds"},
        {TAlignLayout::Fit, {17, 8, 164, 82}, "largest 2:1 box in 174 x 82, centred"},
        {TAlignLayout::FitLeft, {12, 8, 164, 82}, "as Fit, to the left"},
        {TAlignLayout::FitRight, {22, 8, 164, 82}, "as Fit, to the right"},
    };
    for (const TCase& c : cases) {
        // A new parent for each case, so that no layout left by one alignment can shift the next.
        TLayout parent(nullptr);
        parent.SetBounds(0, 0, 200, 100);
        parent.Padding()->SetRect({10, 5, 10, 5});
        auto* child = new TRectangle(&parent);
        child->SetParent(&parent);
        child->SetBounds(20, 30, 40, 20);
        child->Margins()->SetRect({2, 3, 4, 5});
        // Set last, once bounds, margins and padding are known: None, Horizontal, Vertical, Scale
        // and the Fit group take part of their result from the child's own bounds, which an
        // earlier alignment would already have changed.
        child->SetAlign(c.Align);
        EXPECT_EQ(RectOf(child), c.Expected) << c.Why;
    }
}

// Each side takes its strip off what the ones before it left. From 300 x 200, MostTop takes 10
// rows, MostLeft 30 columns of the remaining 190 rows, Top 20 rows and Bottom 15 of the remaining
// 270 columns, then Left 25 and Right 20 of the remaining 155 rows. Client gets the rest, 300 - 30
// - 25 - 20 = 225 by 155.
TEST(AlignLayout, SidesArePlacedMostFirstThenTopBottomLeftRightThenClient) {
    TLayout parent(nullptr);
    parent.SetBounds(0, 0, 300, 200);
    // A docked control keeps just its size across the docked edge. The width of 10 given to Top
    // below becomes 270, while its height of 20 stays.
    auto add = [&](TAlignLayout align, float w, float h) {
        auto* c = new TLayout(&parent);
        c->SetBounds(0, 0, w, h);
        c->SetParent(&parent);
        c->SetAlign(align);
        return c;
    };
    // Created in an order unlike the order of placement.
    TLayout* client = add(TAlignLayout::Client, 10, 10);
    TLayout* right = add(TAlignLayout::Right, 20, 10);
    TLayout* left = add(TAlignLayout::Left, 25, 10);
    TLayout* bottom = add(TAlignLayout::Bottom, 10, 15);
    TLayout* top = add(TAlignLayout::Top, 10, 20);
    TLayout* mostLeft = add(TAlignLayout::MostLeft, 30, 10);
    TLayout* mostTop = add(TAlignLayout::MostTop, 10, 10);
    EXPECT_EQ(RectOf(mostTop), (TRect4{0, 0, 300, 10}));
    EXPECT_EQ(RectOf(mostLeft), (TRect4{0, 10, 30, 190}));
    EXPECT_EQ(RectOf(top), (TRect4{30, 10, 270, 20}));
    EXPECT_EQ(RectOf(bottom), (TRect4{30, 185, 270, 15}));
    EXPECT_EQ(RectOf(left), (TRect4{30, 30, 25, 155}));
    EXPECT_EQ(RectOf(right), (TRect4{280, 30, 20, 155}));
    EXPECT_EQ(RectOf(client), (TRect4{55, 30, 225, 155}));

    // Nested: the client area's own child follows when the outer parent
    // grows; a hidden sibling takes no space.
    auto* inner = new TRectangle(&parent);
    // Owner and visual parent are separate links: the constructor gets the outer layout, but
    // alignment follows SetParent, so this child is laid out inside the client control.
    inner->SetParent(client);
    client->Padding()->SetRect({5, 5, 5, 5});
    inner->SetAlign(TAlignLayout::Client);
    EXPECT_EQ(RectOf(inner), (TRect4{5, 5, 215, 145}));
    // Hiding Top gives its 20 rows back, so the client moves up from y 30 to 10. With the new size
    // it gets 400 - 30 - 25 - 20 = 325 by 300 - 10 - 15 = 275, and the inner child loses 5 on both
    // sides of that.
    top->SetVisible(false);
    parent.SetBounds(0, 0, 400, 300);
    EXPECT_EQ(RectOf(client), (TRect4{55, 10, 325, 275}));
    EXPECT_EQ(RectOf(inner), (TRect4{5, 5, 315, 265}));
}

TEST(AlignLayout, WithinOneAlignmentTheOrderIsByPosition) {
    TLayout parent(nullptr);
    parent.SetBounds(0, 0, 100, 200);
    auto add = [&](float y, float h) {
        auto* c = new TLayout(&parent);
        c->SetBounds(0, y, 10, h);
        c->SetParent(&parent);
        c->SetAlign(TAlignLayout::Top);
        return c;
    };
    // Made by code at y 0 one after the other: the platform inserts each new
    // one before the first control below it, so the third goes second.
    TLayout* a = add(0, 10);
    TLayout* b = add(0, 20);
    TLayout* c = add(0, 30);
    EXPECT_EQ(a->Position()->Y(), 0);
    EXPECT_EQ(c->Position()->Y(), 10);
    EXPECT_EQ(b->Position()->Y(), 40);
    // Moving one down puts it last.
    a->Position()->SetY(100);
    EXPECT_EQ(c->Position()->Y(), 0);
    EXPECT_EQ(b->Position()->Y(), 30);
    EXPECT_EQ(a->Position()->Y(), 50);
}

TEST(AlignLayout, AnchorsKeepTheirDistancesWhenTheParentResizes) {
    struct TCase {
        TAnchors Anchors;
        TRect4 Expected;
        const char* Why;
    };
    // The child starts 10 from the right edge and 5 from the bottom. Right and bottom anchors give
    // 300 - 10 - 40 = 250 and 150 - 5 - 15 = 130; with both sides anchored the width is 300 - 150
    // - 10 = 140. Without anchors the centre (170, 87.5) keeps its share of 0.85 and 0.875,
    // landing on (255, 131.25), and the size is unchanged.
    const TCase cases[] = {
        {{akLeft, akTop}, {150, 80, 40, 15}, "the default stays"},
        {{akRight, akBottom}, {250, 130, 40, 15}, "moves with the right and bottom edges"},
        {{akLeft, akTop, akRight}, {150, 80, 140, 15}, "both sides: grows with the parent"},
        {{akLeft, akTop, akRight, akBottom}, {150, 80, 140, 65}, "all four: grows both ways"},
        {TAnchors{}, {235, 123.75f, 40, 15}, "none: the centre keeps its share"},
    };
    for (const TCase& c : cases) {
        TLayout parent(nullptr);
        parent.SetBounds(0, 0, 200, 100);
        auto* child = new TRectangle(&parent);
        child->SetParent(&parent);
        child->SetBounds(150, 80, 40, 15);
        child->SetAnchors(c.Anchors);
        // The distances come from the 200 x 100 layout, so the child's bounds and anchors have to
        // be in place before this resize.
        parent.SetBounds(0, 0, 300, 150);
        EXPECT_EQ(RectOf(child), c.Expected) << c.Why;
    }
}

TEST(AlignLayout, ScaleKeepsTheChildsShareOfItsParent) {
    TLayout parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    auto* child = new TRectangle(&parent);
    child->SetParent(&parent);
    child->SetBounds(20, 30, 40, 20);
    child->SetAlign(TAlignLayout::Scale);
    // Setting Scale left the bounds alone; it is this later resize that applies the ratio, here 2
    // both ways, to position and size alike.
    parent.SetBounds(0, 0, 400, 200);
    EXPECT_EQ(RectOf(child), (TRect4{40, 60, 80, 40}));
}

// Counts layout passes by overriding the virtual hook, then runs the inherited pass, so the
// children are still placed and their positions can be checked too.
class TCountingLayout : public TLayout {
public:
    using TLayout::TLayout;
    int Passes = 0;

protected:
    void DoRealign() override {
        ++Passes;
        TLayout::DoRealign();
    }
};

TEST(AlignLayout, AnUpdateBatchRealignsOnce) {
    TCountingLayout parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    std::vector<TLayout*> children;
    for (int i = 0; i < 10; ++i) {
        auto* c = new TLayout(&parent);
        c->SetParent(&parent);
        children.push_back(c);
    }
    // Passes run while the children were being added must not count towards the batch.
    parent.Passes = 0;
    // The thirty writes that follow leave the count at zero; EndUpdate does the one pass for them
    // together.
    parent.BeginUpdate();
    for (TLayout* c : children) {
        c->SetHeight(10);
        c->SetAlign(TAlignLayout::Top);
        c->Margins()->SetTop(1);
    }
    EXPECT_EQ(parent.Passes, 0);
    parent.EndUpdate();
    EXPECT_EQ(parent.Passes, 1);
    // Each child takes 1 of margin plus 10 of height, so the tenth starts at 9 * 11 + 1 = 100.
    // That also shows that children with equal positions keep the order in which they were added.
    EXPECT_EQ(children.back()->Position()->Y(), 100);
    // Outside a batch every write that moves an aligned child realigns.
    parent.Passes = 0;
    for (TLayout* c : children) c->Margins()->SetTop(2);
    EXPECT_EQ(parent.Passes, 10);
}

TEST(AlignLayout, FormsAlignTheirChildrenInTheClientArea) {
    // With 4 of padding the bar is 320 - 8 = 312 wide, and the body starts at 4 + 50 = 54 and is
    // 240 - 54 - 4 = 182 high.
    test::TFormFixture form(320, 240);
    form->Padding()->SetRect({4, 4, 4, 4});
    auto* bar = new TRectangle(form.get());
    bar->SetParent(form.get());
    bar->SetHeight(50);
    bar->SetAlign(TAlignLayout::MostTop);
    auto* body = new TRectangle(form.get());
    body->SetParent(form.get());
    body->SetAlign(TAlignLayout::Client);
    EXPECT_EQ(RectOf(bar), (TRect4{4, 4, 312, 50}));
    EXPECT_EQ(RectOf(body), (TRect4{4, 54, 312, 182}));
    int resized = 0;
    auto onResize = [&](TObject*) { ++resized; };
    // Attached after the set-up, so the count covers just the one width change below. The lambda
    // is passed by address and therefore has to be a named variable.
    form->OnResize = TNotifyEvent::Callable(&onResize);
    form->SetClientWidth(400);
    EXPECT_EQ(RectOf(body), (TRect4{4, 54, 392, 182}));
    EXPECT_EQ(resized, 1);
}

} // namespace
