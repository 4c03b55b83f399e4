// The tab set, the image list on a button and the style sets.
#include "platform/rtl/exceptions.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/style_set.h"
#include "platform/ui/tab_set.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/ui_environment.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Exercises a tab set with simulated clicks, the dark style set on a form, and a button that shows
// pictures from an image list. The tab test logs each change notice and compares the whole log at
// the end, so a missing notice and a surplus one both fail. The other two apply something, look at
// the controls or pixels, then apply again to see what is replaced or undone.
TEST(TabSet, AClickOnATabMakesItActiveAndEveryChangeIsReported) {
    test::TFormFixture form{600, 100};
    auto* tabs = new TTabSet(form.get());
    tabs->SetParent(form.get());
    tabs->SetBounds(0, 0, 600, 30);
    tabs->SetTabWidth(200);
    QStringList changes;
    struct TLog {
        TTabSet* Tabs;
        QStringList* Out;
        // Notes the index at the moment of the notice, so the log also shows that TabIndex is
        // already updated when OnChange runs.
        void Changed(TObject*) { *Out << QString::number(Tabs->TabIndex()); }
    } log{tabs, &changes};
    // Bound before the first tab is added. The move from -1 to 0 made by AddTab is absent from the
    // expected log, so that step gives no notice.
    tabs->OnChange = TNotifyEvent::Bind<&TLog::Changed>(&log);
    EXPECT_EQ(tabs->TabIndex(), -1);
    tabs->AddTab(QStringLiteral("MAIN"), 0);
    tabs->AddTab(QStringLiteral("B"), 2);
    EXPECT_EQ(tabs->TabIndex(), 0) << "the first tab is active at once";
    EXPECT_EQ(tabs->TabData(1), 2);
    // Tabs are 200 wide: x 250 falls in the second (200 to 399), while x 450 would be a third tab,
    // which does not exist.
    form->MouseDown(mbLeft, {ssLeft}, 250, 10);
    form->MouseUp(mbLeft, {}, 250, 10);
    EXPECT_EQ(tabs->TabIndex(), 1);
    form->MouseDown(mbLeft, {ssLeft}, 450, 10); // past the last tab
    form->MouseUp(mbLeft, {}, 450, 10);
    tabs->SetTabIndex(1);                       // no change
    tabs->SetTabIndex(0);
    EXPECT_EQ(changes, (QStringList{"1", "0"}));
    tabs->SetTabText(1, QStringLiteral("*B"));
    EXPECT_EQ(tabs->TabText(1), QStringLiteral("*B"));
    // With two tabs the valid indexes are 0 and 1.
    EXPECT_THROW(tabs->SetTabIndex(2), EListError);
    tabs->ClearTabs();
    EXPECT_EQ(tabs->TabCount(), 0);
    EXPECT_EQ(tabs->TabIndex(), -1);
}

TEST(StyleSet, AFormTakesTheDarkSetAndGoesBackToTheDefaultStyle) {
    test::TFormFixture form{100, 100};
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    // The set has no owner, so this pointer frees it. It is destroyed before the form, which was
    // declared earlier; the later call with nullptr detaches it from the form first.
    std::unique_ptr<TColorStyleSet> dark(DarkStyleSet(nullptr));
    ApplyStyleSet(form.get(), dark.get());
    EXPECT_EQ(form->StyleBook(), dark.get());
    EXPECT_EQ(label->TextSettings()->FontColor(), dark->Foreground());
    EXPECT_TRUE(test::Near(test::PixelAt(test::Render(form.get()), 50, 50), QColor::fromRgba(dark->Background())));
    ApplyStyleSet(form.get(), nullptr);
    EXPECT_EQ(form->StyleBook(), nullptr);
    EXPECT_TRUE(form->Fill()->IsNone());
    EXPECT_EQ(label->TextSettings()->FontColor(), TAlphaColors::Black);
}

TEST(ImageList, AButtonShowsThePictureOfAnIndexInOneImageThatLetsClicksThrough) {
    TImageList list(nullptr);
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QImage blue(8, 8, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    list.Add(red);
    list.Add(blue);
    // Two pictures were added, so index 2 is just past the end and gives a null image, not an
    // error.
    EXPECT_TRUE(list.Image(2).isNull());
    test::TFormFixture form{100, 100};
    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    ShowListImage(button, &list, 0);
    // The second call must reuse the image control made by the first; a new one for each call
    // would make the count below 2.
    ShowListImage(button, &list, 1);
    ASSERT_EQ(button->ControlsCount(), 1);
    auto* image = ObjectAs<TImage>(button->Controls(0));
    ASSERT_TRUE(image);
    // With hit testing on, the image would take the mouse and the button under it would get no
    // clicks.
    EXPECT_FALSE(image->HitTest());
    EXPECT_EQ(image->Bitmap()->Image().pixelColor(0, 0), QColor(Qt::blue));
}

} // namespace
