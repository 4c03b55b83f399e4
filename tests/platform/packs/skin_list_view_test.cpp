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
        list->SetViewType(row.View);
        list->SetItemLayoutType(row.Layout);
        list->SetColCount(row.ColCount);
        const auto rects = list->ItemRects();
        ASSERT_GT(int(rects.size()), row.Item);
        EXPECT_EQ(rects[std::size_t(row.Item)].second, row.Expected) << int(row.View) << " " << row.ColCount;
        EXPECT_EQ(int(rects.size()), row.Visible) << int(row.View) << " " << row.ColCount;
    }
    // Hidden items take no place; scrolling moves the rest.
    list->SetViewType(TListViewType::lvtList);
    list->SetItemLayoutType(ilotVertical);
    list->Items()->Items(0)->Visible = false;
    list->SetScrollOffset(60);
    EXPECT_EQ(list->ItemRects().front().first->Caption, QStringLiteral("2"));
    EXPECT_EQ(list->ItemAt(5, 5)->Caption, QStringLiteral("2"));
    TObject::Free(form);
}
