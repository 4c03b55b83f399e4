// The scripts' page control: tabs 15 below its top, containers with tags
// under the row, one page shown at a time, chosen by a click, pages and
// containers that go together, and the row as drawn.

#include "platform/ui/bitmap.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/page_control.h"

using namespace kv;

namespace {

// The control covers 300 by 200 of a 400 by 300 form. The free strip on its right gives the
// drawing test a plain background to compare with.
class PageControl : public kv::test::ProForm {
protected:
    void SetUp() override {
        Form->SetClientWidth(400);
        Form->SetClientHeight(300);
        Pages = Make<TKvPageControl>();
        Pages->SetBounds(0, 0, 300, 200);
    }
    TKvPageControl* Pages = nullptr;
};

} // namespace

TEST_F(PageControl, AddContainerHandsOutTaggedContainersUnderTheTabRow) {
    EXPECT_FLOAT_EQ(Pages->TabSize()->Margins()->Top(), 15);
    // -1 means that there is no page to be active.
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
    TKvPageControlContainer* first = Pages->AddContainer();
    TKvPageControlContainer* second = Pages->AddContainer();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Parent(), Pages);
    // Page and container refer to each other, checked from the container for the first pair and
    // from the page for the second.
    EXPECT_EQ(first->Page(), Pages->Pages()->Items(0));
    EXPECT_EQ(Pages->Pages()->Items(1)->Container(), second);
    first->KvTagStr = QStringLiteral("orders");
    EXPECT_EQ(first->KvTagInt, 0);
    EXPECT_EQ(Pages->ActivePageIndex(), 0) << "the first page is active until another is chosen";
    // The row: 15 down, a tab high; the pages below it.
    const float top = 15 + Pages->TabSize()->Height();
    EXPECT_FLOAT_EQ(Pages->TabRect(0).Top, 15);
    // The tabs stand side by side without a gap.
    EXPECT_FLOAT_EQ(Pages->TabRect(1).Left, Pages->TabRect(0).Right);
    // The rectangle is given by its edges, so the container reaches from below the row to the
    // control's bottom at 200.
    EXPECT_EQ(first->BoundsRect(), TRectF(0, top, 300, 200));
    EXPECT_TRUE(first->Visible());
    EXPECT_FALSE(second->Visible());
}

TEST_F(PageControl, AClickOnATabShowsItsPageAndTellsTheChange) {
    TKvPageControlContainer* first = Pages->AddContainer();
    TKvPageControlContainer* second = Pages->AddContainer();
    int changes = 0;
    // A named variable, because the event is handed its address and calls it later, during the
    // click.
    auto changed = [&](TObject*) { ++changes; };
    Pages->OnChange = TNotifyEvent::Callable(&changed);
    Form->Show();
    // Taken from the control itself, so the click meets the second tab however wide the tabs are.
    const TPointF tab = Pages->TabRect(1).CenterPoint();
    Form->MouseDown(mbLeft, {ssLeft}, tab.X, tab.Y);
    Form->MouseUp(mbLeft, {}, tab.X, tab.Y);
    EXPECT_EQ(Pages->ActivePageIndex(), 1);
    EXPECT_EQ(Pages->ActivePage(), second->Page());
    EXPECT_FALSE(first->Visible());
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(changes, 1);
    // Choosing the page that is already active must not fire the event, or a handler that sets the
    // index would call itself again.
    Pages->SetActivePageIndex(1);
    EXPECT_EQ(changes, 1) << "no change, no event";
    Form->Hide();
}

TEST_F(PageControl, PagesAndContainersGoTogether) {
    Pages->AddContainer();
    TKvPageControlContainer* middle = Pages->AddContainer();
    TKvPageControlContainer* last = Pages->AddContainer();
    // The last page is active, so deleting the one before it moves it from index 2 to 1. The index
    // has to follow the page, or it would point past the end.
    Pages->SetActivePageIndex(2);
    Pages->Pages()->Delete(1);
    EXPECT_FALSE(IsLiveObject(middle)) << "a deleted page takes its container";
    EXPECT_EQ(Pages->ActivePageIndex(), 1) << "the active page stays active";
    EXPECT_TRUE(last->Visible());
    // A container freed by itself leaves its page without one.
    TUxPageControlPage* page = last->Page();
    // The page pointer is fetched first, since the container cannot be asked after it is freed.
    // The page stays and must drop its link.
    TObject::Free(last);
    EXPECT_EQ(page->Container(), nullptr);
    // Deletes the active page, which has no container by now. The page before it takes over.
    Pages->Pages()->Delete(1);
    EXPECT_EQ(Pages->ActivePageIndex(), 0);
    Pages->Pages()->Clear();
    EXPECT_EQ(Pages->ActivePageIndex(), -1);
}

TEST_F(PageControl, TheTabRowIsDrawn15BelowTheTop) {
    Pages->AddContainer();
    Pages->AddContainer();
    std::unique_ptr<TBitmap> shot(Form->MakeScreenshot());
    if (const QByteArray path = qgetenv("KV_PAGES_SHOT"); !path.isEmpty())
        shot->SaveToFile(QString::fromUtf8(path));
    const TRectF tab = Pages->TabRect(1);
    // Row 7 lies within the margin of 15 above the tabs.
    const TAlphaColor above = shot->Pixel(int(tab.CenterPoint().X), 7);
    // Column 350 is beyond the control's width of 300, so it shows the bare form.
    EXPECT_EQ(above, shot->Pixel(350, 7)) << "nothing is drawn in the margin";
    EXPECT_NE(shot->Pixel(int(tab.CenterPoint().X), int(tab.Top) + 4), above) << "the tab";
    // Row 199 is the last one of a control 200 high, where the frame's lower edge runs.
    EXPECT_NE(shot->Pixel(150, 199), shot->Pixel(350, 199)) << "the page's frame";
}
