// The kit list's layouts: where each item goes, and only the items on
// screen are laid out for painting.

#include "platform/packs/skin_list_view.h"
#include "platform/ui/form.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SkinListView, ItemsGoInRowsColumnsOrAcross) {
    auto* form = TCommonCustomForm::Create<TForm>(nullptr);
    auto* list = new TSkinFMXListView(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 200, 150);
    list->SetItemWidth(60);
    list->SetItemHeight(50);
    list->SetItemSpace(10);
    // Twenty items are more than any of the layouts below can show, so the visible counts measure
    // the cut at the view's edge.
    for (int i = 0; i < 20; ++i) list->Items()->Add()->Caption = QString::number(i);
    const struct {
        TListViewType View;
        TListItemLayoutType Layout;
        int ColCount;
        int Item;        // the item looked at
        TRectF Expected; // its place
        int Visible;     // items on screen
    } rows[] = {
        {TListViewType::lvtList, ilotVertical, -1, 1, TRectF(0, 60, 200, 110), 3},
        {TListViewType::lvtIcon, ilotVertical, -1, 4, TRectF(70, 60, 130, 110), 9}, // three columns fit
        {TListViewType::lvtIcon, ilotVertical, 2, 3, TRectF(105, 60, 200, 110), 6}, // two share the width
        {TListViewType::lvtWaterfall, ilotVertical, -1, 4, TRectF(70, 60, 130, 110), 9},
        {TListViewType::lvtList, ilotHorizontal, -1, 2, TRectF(140, 0, 200, 150), 3},
    };
    for (const auto& row : rows) {
        // One list serves all rows, so each row sets all three properties and nothing carries over
        // from the row before.
        list->SetViewType(row.View);
        list->SetItemLayoutType(row.Layout);
        list->SetColCount(row.ColCount);
        const auto rects = list->ItemRects();
        // The item's number works as an index only because nothing is scrolled or hidden yet, so
        // the first rectangle belongs to item 0.
        ASSERT_GT(int(rects.size()), row.Item);
        EXPECT_EQ(rects[std::size_t(row.Item)].second, row.Expected) << int(row.View) << " " << row.ColCount;
        EXPECT_EQ(int(rects.size()), row.Visible) << int(row.View) << " " << row.ColCount;
    }
    // Hidden items take no place; scrolling moves the rest.
    list->SetViewType(TListViewType::lvtList);
    list->SetItemLayoutType(ilotVertical);
    // With item 0 hidden, item 1 takes 0..50 and item 2 takes 60..110. Scrolling by 60 puts item 2
    // at the top and item 1 out of view.
    list->Items()->Items(0)->Visible = false;
    list->SetScrollOffset(60);
    EXPECT_EQ(list->ItemRects().front().first->Caption, QStringLiteral("2"));
    EXPECT_EQ(list->ItemAt(5, 5)->Caption, QStringLiteral("2"));
    TObject::Free(form);
}

TEST(SkinListView, AClickNamesTheDesignerPanelsChildThatTakesIt) {
    auto* form = TCommonCustomForm::Create<TForm>(nullptr);
    form->SetClientWidth(200);
    form->SetClientHeight(200);
    auto* list = new TSkinFMXListView(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 200, 200);
    // Item "a" covers 0..100 and item "b" 100..200, so a click at y = 160 falls 60 below the top
    // of "b".
    list->SetItemHeight(100);
    auto* panel = new TSkinItemDesignerPanel(form);
    panel->SetParent(list);
    // The panel is a pattern for the items: clicks are matched to its children even though it is
    // hidden itself.
    panel->SetVisible(false);
    list->SetItemDesignerPanel(panel);
    // A button at the right, inside a layout; a label that lets clicks through.
    auto* side = new TSkinFMXPanel(form);
    side->SetParent(panel);
    side->SetBounds(100, 0, 100, 100);
    // The layout does not take clicks itself, but the button inside it still does.
    side->SetHitTest(false);
    auto* button = new TSkinFMXButton(form);
    button->SetParent(side);
    button->SetBounds(20, 50, 60, 30);
    auto* label = new TSkinFMXLabel(form);
    label->SetParent(panel);
    label->SetBounds(0, 0, 100, 100);
    label->SetHitTest(false);
    for (const char* caption : {"a", "b"}) list->Items()->Add()->Caption = QLatin1String(caption);
    QStringList clicks;
    auto clicked = [&](TObject*, TSkinItem* item, TSkinItemDesignerPanel* p, TControl* child) {
        // "-" stands for no child and "?" for a child other than the button, which would show that
        // the layout or the label took the click.
        clicks << item->Caption + QLatin1Char(' ') +
                      (child == button ? QStringLiteral("button") : child ? QStringLiteral("?") : QStringLiteral("-"));
        EXPECT_EQ(p, panel);
    };
    // The event is given the address of a local, which has to live as long as clicks can arrive.
    list->OnClickItemDesignerPanelChild = TSkinItemDesignerPanelChildEvent::Callable(&clicked);
    // The button covers x 120..180 and y 50..80 within an item. The first point hits it in "b",
    // the second meets only the label, and the third lies above the button in "a".
    for (const TPointF& at : {TPointF(150, 160), TPointF(50, 160), TPointF(150, 20)}) {
        form->MouseDown(mbLeft, {ssLeft}, at.X, at.Y);
        form->MouseUp(mbLeft, {}, at.X, at.Y);
    }
    EXPECT_EQ(clicks, (QStringList{"b button", "b -", "a -"}));
    TObject::Free(form);
}
