// The side menu on a clock the test moves: its parts, the slide in and
// out on both sides, the frame hidden once it closed, the backdrop that
// closes it, and how an open menu looks.

#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/timer.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/menu_frame.h"
#include "wrappers/ui/plain_wrappers.h"

using namespace kv;

namespace {

// The menu runs on a clock that moves only when a test advances it, so each point of a slide can
// be checked exactly and without waiting.
class MenuFrame : public kv::test::ProForm {
protected:
    void SetUp() override {
        Form->SetClientWidth(400);
        Form->SetClientHeight(300);
        Menu = Make<TKvMenuFrame>();
        // The menu fills the form, so its width is 400 and the slide positions below follow from
        // that.
        Menu->SetAlign(TAlignLayout::Contents);
    }
    // The bar's X after ms more on the clock.
    float BarXAfter(int ms) {
        // Time moves first and the position is read after it. A call continues from where the last
        // one left the clock.
        Clock.Advance(ms);
        return Menu->MenuBar->Position()->X();
    }
    TManualTimerService Clock;
    TKvMenuFrame* Menu = nullptr;
};

} // namespace

TEST_F(MenuFrame, ItsBackdropBarAndSlideAreMadeWithIt) {
    // Checked first, because the lines below read through all four pointers.
    ASSERT_TRUE(Menu->RecBlankSpace && Menu->MenuBar && Menu->VertScrollBox && Menu->menuAnimation);
    EXPECT_EQ(Menu->RecBlankSpace->Parent(), Menu);
    EXPECT_EQ(Menu->RecBlankSpace->Align(), TAlignLayout::Client);
    EXPECT_FLOAT_EQ(Menu->RecBlankSpace->Opacity(), 0.7f);
    EXPECT_EQ(Menu->RecBlankSpace->Fill()->Color(), TAlphaColors::Black);
    EXPECT_TRUE(Menu->RecBlankSpace->Stroke()->IsNone());
    EXPECT_EQ(Menu->MenuBar->Align(), TAlignLayout::Right);
    EXPECT_FLOAT_EQ(Menu->MenuBar->Width(), 170);
    EXPECT_EQ(Menu->MenuBar->Fill()->Color(), AlphaColor(0xFFF0FFFF));
    EXPECT_EQ(Menu->VertScrollBox->Parent(), Menu->MenuBar);
    EXPECT_EQ(Menu->VertScrollBox->Margins()->Rect(), TRectF(10, 10, 10, 10));
    EXPECT_EQ(Menu->menuAnimation->Parent(), Menu->MenuBar);
    EXPECT_EQ(Menu->menuAnimation->PropertyName(), QStringLiteral("Position.X"));
    // The slide takes 100 ms. Advancing by 50 stops in the middle of it, and by 150 goes safely
    // past its end.
    EXPECT_FLOAT_EQ(Menu->menuAnimation->Duration(), 0.1f);
    EXPECT_EQ(Menu->KvMenuPosition(), kvRight);
    // A new menu already counts as opening, before anything has moved.
    EXPECT_TRUE(Menu->IsOpening());
}

TEST_F(MenuFrame, AtWidth400TheRightBarSlidesFrom600To230AndBackThenTheFrameHides) {
    ASSERT_FLOAT_EQ(Menu->Width(), 400);
    // Hidden first, so that the visibility checked below comes from Show.
    Menu->SetVisible(false);
    Menu->Show();
    EXPECT_TRUE(Menu->Visible());
    // The bar starts 200 beyond the right edge, at 400 + 200 = 600, and stops where it fits inside
    // it, at 400 - 170 = 230.
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StartValue(), 600);
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StopValue(), 230);
    EXPECT_DOUBLE_EQ(Menu->MenuStartPosition(), 600);
    EXPECT_FLOAT_EQ(Menu->MenuBar->Position()->X(), 600) << "outside the frame before it slides";
    const float halfway = BarXAfter(50);
    // The bar is aligned to the right, which would normally hold it at 230. The alignment must not
    // pull it back while it slides.
    EXPECT_LT(halfway, 600) << "the aligned bar moves with the slide";
    EXPECT_GT(halfway, 230);
    EXPECT_FLOAT_EQ(BarXAfter(100), 230);
    EXPECT_FALSE(Menu->menuAnimation->Running());
    EXPECT_TRUE(Menu->Visible());

    // Closing runs the same way backwards. The frame can be hidden only when the slide has ended,
    // or the movement would not be seen.
    Menu->CloseMenuBar();
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StartValue(), 230);
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StopValue(), 600);
    EXPECT_TRUE(Menu->Visible()) << "visible while it slides out";
    EXPECT_FLOAT_EQ(BarXAfter(150), 600);
    EXPECT_FALSE(Menu->Visible()) << "hidden once the closing slide ended";
}

TEST_F(MenuFrame, OnTheLeftTheBarSlidesBetweenOutsideAndZero) {
    Menu->SetMenuPosition(kvLeft);
    EXPECT_EQ(Menu->MenuBar->Align(), TAlignLayout::Left);
    Menu->Show();
    // On the left the bar also starts 200 outside the frame and stops flush with its edge at 0.
    // Its width plays no part here.
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StartValue(), -200);
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StopValue(), 0);
    EXPECT_FLOAT_EQ(BarXAfter(150), 0);
    Menu->CloseMenuBar();
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StartValue(), 0);
    EXPECT_FLOAT_EQ(Menu->menuAnimation->StopValue(), -200);
    // The start position stays the one outside the frame, even when the running slide is the
    // closing one.
    EXPECT_DOUBLE_EQ(Menu->MenuStartPosition(), -200);
    EXPECT_FLOAT_EQ(BarXAfter(150), -200);
    EXPECT_FALSE(Menu->Visible());
}

TEST_F(MenuFrame, AClickOnTheBackdropClosesTheMenu) {
    Form->Show();
    Menu->Show();
    // Lets the slide finish, so that the bar covers 230 to 400 and the click at 100 meets the
    // backdrop.
    Clock.Advance(150);
    // Left of the bar, on the dimmed backdrop.
    Form->MouseDown(mbLeft, {ssLeft}, 100, 100);
    Form->MouseUp(mbLeft, {}, 100, 100);
    // The state changes with the click itself; the frame disappears only after the slide.
    EXPECT_FALSE(Menu->IsOpening());
    Clock.Advance(150);
    EXPECT_FALSE(Menu->Visible());
    // A click on the bar itself keeps a shown menu open.
    Menu->Show();
    Clock.Advance(150);
    // 300 lies between 230 and 400, so the bar receives the click and the backdrop behind it does
    // not.
    Form->MouseDown(mbLeft, {ssLeft}, 300, 100);
    Form->MouseUp(mbLeft, {}, 300, 100);
    EXPECT_TRUE(Menu->IsOpening());
    Form->Hide();
}

TEST_F(MenuFrame, AnOpenMenuDimsTheFormBehindItsAzureBar) {
    Menu->Show();
    Clock.Advance(150);
    std::unique_ptr<TBitmap> shot(Form->MakeScreenshot());
    // Saves the picture for a look by eye when the variable names a path. The checks do not depend
    // on it.
    if (const QByteArray path = qgetenv("KV_MENU_SHOT"); !path.isEmpty())
        shot->SaveToFile(QString::fromUtf8(path));
    const TAlphaColor dimmed = shot->Pixel(100, 150);
    // Black at 0.7 opacity leaves 0.3 of the form's colour. Even white would drop to about 77, or
    // 0x4D, which is below the limit of 0x60.
    EXPECT_LT(RedOf(dimmed), 0x60) << "the backdrop darkens the form";
    // Five pixels into the bar is still outside the scroll box with its margin of 10, so the bar's
    // own colour shows.
    EXPECT_EQ(shot->Pixel(235, 5), AlphaColor(0xFFF0FFFF)) << "the bar, slid in to 230";
    EXPECT_EQ(shot->Pixel(225, 5), dimmed) << "left of the bar is the backdrop";
}

TEST_F(MenuFrame, AMenuWhoseBarAScriptFreedStillShowsAndCloses) {
    // The box and the slide are children of the bar and are freed with it. The menu's pointers to
    // all three must become null, since the calls below would otherwise use freed objects.
    TObject::Free(Menu->MenuBar);
    EXPECT_EQ(Menu->MenuBar, nullptr);
    EXPECT_EQ(Menu->VertScrollBox, nullptr) << "it went with the bar";
    EXPECT_EQ(Menu->menuAnimation, nullptr);
    Menu->SetMenuPosition(kvLeft);
    Menu->Show();
    EXPECT_TRUE(Menu->Visible());
    // Resizing must cope with the missing bar too.
    Menu->SetWidth(300);
    Menu->CloseMenuBar();
    EXPECT_FALSE(Menu->Visible()) << "nothing to slide: closed at once";
}
