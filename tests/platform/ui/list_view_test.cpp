// The appearance list view: the object a click lands on, items of their
// own height laid out by their owner, the delete button a drag to the left
// shows, a filter of the owner's, and the pull-down panel's closing.
#include "tests/platform/ui/ui_test_support.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/edit.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_view.h"
#include "platform/ui/pull_down_refresh.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// A list of three items filling a 300 x 400 form, 100 high each, with a
// button object at the right edge of every item.
struct TThreeItemList {
    // Must stay above List, whose initializer already uses the form: members are initialized in
    // the order they are declared.
    TFormFixture Form{300, 400};
    TListView* List = new TListView(Form.get());
    TThreeItemList() {
        List->SetParent(Form.get());
        List->SetBounds(0, 0, 300, 400);
        List->SetItemHeight(100);
        TTextObjectAppearance* button = List->ItemAppearanceObjects()->Add(QStringLiteral("BTN"));
        button->Kind = TListItemObjectKind::TextButton;
        button->DefaultText = QStringLiteral("Edit");
        // Trailing placement puts the 60 wide button at the right end of the 300 wide row, which
        // is why the tests press at x = 270 to hit it.
        button->PlaceAlign = TTextAlign::Trailing;
        button->Width = 60;
        button->Height = 30;
        for (const char* text : {"one", "two", "three"}) List->Items()->Add()->SetText(QString::fromLatin1(text));
    }
    // A negative toX, the default, means a plain click. Otherwise one move at the same height
    // comes between press and release, and the release happens at toX.
    void Press(float x, float y, float toX = -1) {
        Form->MouseDown(mbLeft, {ssLeft}, x, y);
        if (toX >= 0) Form->MouseMove({ssLeft}, toX, y);
        Form->MouseUp(mbLeft, {}, toX >= 0 ? toX : x, y);
    }
};

TEST(ListView, AClickNamesTheObjectUnderItOrNone) {
    TThreeItemList l;
    QStringList clicks;
    // The object is null when the click lands on none, and that is logged as "-". The point is
    // relative to the item, not to the list.
    auto clicked = [&](TObject*, int index, const TPointF& at, TListItemText* object) {
        clicks << QStringLiteral("%1 %2 %3,%4")
                      .arg(index)
                      .arg(object ? object->Name() : QStringLiteral("-"))
                      .arg(at.X)
                      .arg(at.Y);
    };
    l.List->OnItemClickEx = TListViewItemClickEx::Callable(&clicked);
    // Rows are 100 high, so y = 110 is index 1 at local y 10, and y = 280 below is index 2 at
    // local y 80. x stays as it is because rows start at the list's left edge.
    l.Press(270, 110); // the button of the second item
    l.Press(150, 280); // the blank middle of the third
    l.Press(20, 110);  // the text of the second
    EXPECT_EQ(clicks, (QStringList{"1 BTN 270,10", "2 - 150,80", "1 Text 20,10"}));
    // A hidden object is not under the click.
    l.List->ItemAppearanceObjects()->Find(QStringLiteral("BTN"))->SetVisible(false);
    // The spot that hit the button before now belongs to the text, so the text's area reaches
    // under the hidden button.
    l.Press(270, 10);
    EXPECT_EQ(clicks.last(), QStringLiteral("0 Text 270,10"));
}

TEST(ListView, TheOwnerSizesItemsOnceEachTimeTheyChange) {
    TThreeItemList l;
    int layouts = 0;
    auto layOut = [&](TObject*, TListViewItem* item) {
        ++layouts;
        // A height of 0 falls back to the list's item height of 100. Setting the height in here
        // must not ask for another layout, or the counts below would be higher.
        item->SetHeight(item->Text() == QLatin1String("two") ? 250 : 0);
    };
    l.List->OnUpdateObjects = TListViewItemEvent::Callable(&layOut);
    // Nothing has been painted yet: asking for a rectangle is enough to have the items laid out,
    // each of the three once.
    EXPECT_EQ(l.List->ItemRect(l.List->Items()->Item(2)).Top, 350) << "100 + 250";
    EXPECT_EQ(layouts, 3);
    // The second item now spans 100 to 350, so 340 is still inside it.
    EXPECT_EQ(l.List->ItemAt(10, 340), l.List->Items()->Item(1));
    Render(l.Form.get());
    EXPECT_EQ(layouts, 3) << "nothing changed";
    // Only the changed item is laid out again, which takes the count from 3 to 4. Two rows of 250
    // then put the third at 500.
    l.List->Items()->Item(0)->SetText(QStringLiteral("two"));
    EXPECT_EQ(l.List->ItemRect(l.List->Items()->Item(2)).Top, 500);
    EXPECT_EQ(layouts, 4);
    l.List->SetWidth(200);
    // The result is dropped on purpose; the call is there to bring the pending layout about. All
    // three items are done again, 4 + 3 = 7.
    l.List->ItemRect(l.List->Items()->Item(0));
    EXPECT_EQ(layouts, 7) << "a new width lays every item out";
}

TEST(ListView, ADragToTheLeftShowsTheDeleteButtonWhosePressAsksTheOwner) {
    TThreeItemList l;
    QStringList asked;
    bool allow = false;
    // The owner answers through canDelete. The flag behind it is captured by reference, so the
    // test can change the answer later without setting a new handler.
    auto deleting = [&](TObject*, int index, bool& canDelete) {
        asked << QString::number(index);
        canDelete = allow;
    };
    l.List->OnDeletingItem = TListViewDeletingItem::Callable(&deleting);
    int clicks = 0;
    auto clicked = [&](TObject*, TListViewItem*) { ++clicks; };
    l.List->OnItemClick = TListViewItemEvent::Callable(&clicked);
    l.Press(200, 150, 100);
    EXPECT_EQ(l.List->SwipedItem(), nullptr) << "no swiping unless allowed";
    EXPECT_EQ(clicks, 1) << "but a click";
    clicks = 0;
    l.List->CanSwipeDelete = true;
    l.Press(200, 150, 100);
    EXPECT_EQ(l.List->SwipedItem(), l.List->Items()->Item(1));
    EXPECT_EQ(clicks, 0) << "a drag is no click";
    // x = 280 is at the right edge, where the swiped row shows its button. The owner is asked
    // about index 1 and refuses, yet the row is put back all the same.
    l.Press(280, 150); // the button
    EXPECT_EQ(asked, QStringList{"1"});
    EXPECT_EQ(l.List->Items()->Count(), 3) << "the owner kept it";
    EXPECT_EQ(l.List->SwipedItem(), nullptr);
    l.Press(200, 50, 100);
    // This press only ends the swipe: the owner is not asked again and no item click is reported.
    l.Press(100, 50); // beside the button: put away, no click
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(clicks, 0);
    allow = true;
    l.Press(200, 50, 100);
    l.Press(280, 50);
    EXPECT_EQ(asked, (QStringList{"1", "0"}));
    // Checked with ASSERT because the next line reads item 0, which must now be the former second
    // item.
    ASSERT_EQ(l.List->Items()->Count(), 2);
    EXPECT_EQ(l.List->Items()->Item(0)->Text(), QStringLiteral("two"));
}

TEST(ListView, ThePullDownPanelClosesAlsoWhenTheRefreshRaises) {
    TThreeItemList l;
    l.List->SetPullToRefresh(true);
    int refreshes = 0;
    auto refresh = [&](TObject*) {
        ++refreshes;
        throw Exception(QStringLiteral("offline"));
    };
    l.List->OnPullRefresh = TNotifyEvent::Callable(&refresh);
    // The second round is the real proof: it can raise the count to 2 only if the failed first
    // refresh left the panel ready for another pull.
    for (int round = 1; round <= 2; ++round) {
        l.Form->MouseDown(mbLeft, {ssLeft}, 150, 50);
        // Pulls down in steps of 10, 150 units in all from the press at y = 50, with the button
        // held.
        for (float y = 60; y <= 200; y += 10) l.Form->MouseMove({ssLeft}, 150, y);
        // The form is called directly, with no Qt event in between, so the handler's exception
        // comes out of MouseUp() into the test.
        EXPECT_THROW(l.Form->MouseUp(mbLeft, {}, 150, 200), Exception);
        EXPECT_EQ(refreshes, round);
        EXPECT_EQ(l.List->PullDownRefreshPanel()->State(), TPullDownState::Idle) << "the list can be pulled again";
        EXPECT_FLOAT_EQ(l.List->ItemRect(l.List->Items()->Item(0)).Top, 0);
    }
}

TEST(ListView, AnOwnersFilterDecidesWhatTheSearchLeaves) {
    TThreeItemList l;
    l.List->SetSearchVisible(true);
    // startsWith compares case by default, so "t" keeps "two" and "three", while "T" keeps
    // nothing.
    l.List->OnFilter = [](TObject*, const QString& filter, const QString& value, bool& accept) {
        accept = value.startsWith(filter);
    };
    TSearchBox* search = nullptr;
    // The list offers the search box as one of its children, so it is looked up by type, and the
    // loop ends at the first match.
    for (int i = 0; i < l.List->ChildrenCount() && !search; ++i) search = dynamic_cast<TSearchBox*>(l.List->Child(i));
    ASSERT_NE(search, nullptr);
    search->SetText(QStringLiteral("t"));
    EXPECT_EQ(l.List->ShownItems().size(), 2u);
    search->SetText(QStringLiteral("T"));
    EXPECT_EQ(l.List->ShownItems().size(), 0u) << "the owner's rule, not the list's";
}

TEST(ListView, ImageObjectsShowTheirPictureOrTheListsImageOfTheirIndex) {
    TThreeItemList l;
    for (const char* name : {"PIC", "SYM"}) {
        TTextObjectAppearance* image = l.List->ItemAppearanceObjects()->Add(QString::fromLatin1(name));
        image->Kind = TListItemObjectKind::Image;
        image->Width = 20;
        image->Height = 20;
        // With a height of 20 the images cover y 40 to 60 in the first row, so the pixels read at
        // y = 50 are in their middle.
        image->PlaceOffsetY = 40;
    }
    // Moves this image clear of the other one: the same spot in each is read at x = 18 and x = 18
    // + 100 = 118.
    l.List->ItemAppearanceObjects()->Find(QStringLiteral("SYM"))->PlaceOffsetX = 100;
    TImageList images(l.Form.get());
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(16, 16, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    // Indexes follow the order of adding, red 0 and blue 1. Blue in the picture therefore shows
    // that the item's value 1 was used and not a default of 0.
    images.Add(red);
    images.Add(blue);
    l.List->SetImages(&images);
    TListViewItem* item = l.List->Items()->Item(0);
    item->SetData(QStringLiteral("SYM"), 1);
    auto* green = new TBitmap(16, 16);
    green->Clear(AlphaColor(0xFF00FF00));
    // Set on this item's own drawable, so the picture needs no entry in the image list.
    item->Objects()->FindDrawable(QStringLiteral("PIC"))->SetBitmap(green);
    const QImage shot = Render(l.Form.get());
    EXPECT_TRUE(Near(PixelAt(shot, 18, 50), QColor(0, 255, 0))) << "its own picture";
    EXPECT_TRUE(Near(PixelAt(shot, 118, 50), QColor(0, 0, 255))) << "image 1 of the list";
}

} // namespace
} // namespace kv::test
