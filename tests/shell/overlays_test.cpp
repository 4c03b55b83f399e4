// The loading curtain, the progress screen, the result frames and toasts,
// offscreen on the manual clock.

#include "platform/rtl/threads.h"
#include "tests/support/spin_until.h"
#include "platform/ui/animation.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/screen.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "platform/ui/timer.h"

#include <atomic>
#include "shell/loading_screen.h"
#include "shell/progress_screen.h"
#include "shell/result_frames.h"
#include "shell/toasts.h"
#include "tests/platform/ui/ui_test_support.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Drives the loading curtain, progress screen, result frames and toasts through their timed phases
// without real waiting. The timed scenes create a TManualTimerService before the form and its
// frames, so Advance moves their timers by exact milliseconds and the checks can sit just before
// and after each change. Frames are owned by the form, which is why counting the form's components
// by type shows whether a repeated show replaced a frame or piled up another. Work queued for the
// user-interface thread runs only when a test calls CheckSynchronize.
template <class T> int CountOf(TComponent* owner) {
    int n = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<T*>(owner->Components(i))) ++n;
    return n;
}

// The clock is declared first so that it is in place before the frame creates its timers and is
// destroyed after the form. Screen is a plain pointer because the form owns the frame.
struct TCurtainScene {
    TManualTimerService Clock;
    test::TFormFixture Form{600, 500};
    TFrmLoadingScreen* Screen;
    TCurtainScene() {
        Screen = TFrame::Create<TFrmLoadingScreen>(Form.get());
        Screen->SetParent(Form.get());
        Screen->SetAlign(TAlignLayout::Contents);
    }
    TRectangle* Bar() const { return Screen->RecVerticalBar; }
};

// After n ticks of 10 ms the bar stands at -25 + 3n: -22 after one, 2 after nine, 275 after a
// hundred. The tick looks at X before moving it, so the ninth still finds -1 and the bar appears
// only on the tenth.
TEST(LoadingScreen, TheBarSlidesThreeUnitsPerTickThenFillsTheCentreAfterAWait) {
    TCurtainScene s;
    s.Screen->SetVisible(true);
    s.Screen->StartLoadingAnimation();
    EXPECT_FLOAT_EQ(s.Bar()->Position()->X(), -25);
    EXPECT_FLOAT_EQ(s.Bar()->Height(), 250);
    EXPECT_FALSE(s.Bar()->Visible());
    s.Clock.Advance(10);
    EXPECT_FLOAT_EQ(s.Bar()->Position()->X(), -22);
    s.Clock.Advance(80);
    EXPECT_FLOAT_EQ(s.Bar()->Position()->X(), 2);
    EXPECT_FALSE(s.Bar()->Visible()) << "shown from the tick that finds X past 0";
    s.Clock.Advance(10);
    EXPECT_TRUE(s.Bar()->Visible());
    // 300 wide: X 275 after 100 ticks; the next finds X + 25 at the edge and stops.
    s.Clock.Advance(900);
    EXPECT_FLOAT_EQ(s.Bar()->Position()->X(), 275);
    s.Clock.Advance(10);
    EXPECT_FLOAT_EQ(s.Bar()->Position()->X(), 275);
    // The slide timer is off during the wait, so the 600 ms pass without the bar moving any
    // further.
    EXPECT_FALSE(s.Screen->TimerAnimation->Enabled()) << "stopped before the wait";
    EXPECT_EQ(s.Bar()->Align(), TAlignLayout::None);
    s.Clock.Advance(600);
    EXPECT_EQ(s.Bar()->Align(), TAlignLayout::Client) << "the whole centre after 600 ms";
    EXPECT_TRUE(s.Screen->Visible());

    // Stopping hides the curtain and also undoes the fill, so the next start finds the bar back at
    // -25, unaligned and hidden.
    s.Screen->StopLoadingAnimation();
    EXPECT_FALSE(s.Screen->Visible());
    EXPECT_EQ(s.Bar()->Align(), TAlignLayout::None);
    EXPECT_FLOAT_EQ(s.Bar()->Position()->X(), -25);
    EXPECT_FALSE(s.Bar()->Visible());
}

TEST(LoadingScreen, AStopBeforeTheEndLeavesTheBarResetAndNoLateFill) {
    TCurtainScene s;
    s.Screen->SetVisible(true);
    s.Screen->StartLoadingAnimation();
    s.Clock.Advance(995); // the end comes at 1000 ms, the fill 600 ms later
    s.Clock.Advance(10);
    s.Screen->StopLoadingAnimation();
    // This is longer than the 600 ms wait, so a fill left pending would show up as a changed
    // alignment.
    s.Clock.Advance(2000);
    EXPECT_EQ(s.Bar()->Align(), TAlignLayout::None);
    EXPECT_FLOAT_EQ(s.Bar()->Position()->X(), -25);
}

// The first start would time out at 30 s, but the second, made at 20 s, moves the end to 50 s. The
// checks stand at 35 s and 50 s.
TEST(LoadingScreen, OnlyTheLatestStartsTimeOutStopsTheCurtain) {
    TCurtainScene s;
    s.Screen->SetVisible(true);
    s.Screen->StartLoadingAnimation();
    s.Clock.Advance(20000);
    s.Screen->StartLoadingAnimation(); // a second opening
    s.Clock.Advance(15000);            // past the first start's 30 s
    EXPECT_TRUE(s.Screen->Visible()) << "the earlier time-out no longer counts";
    s.Clock.Advance(15000);
    EXPECT_FALSE(s.Screen->Visible());
}

TEST(LoadingScreen, ATimeOutDueAfterTheFrameIsFreedDoesNothing) {
    TCurtainScene s;
    s.Screen->SetVisible(true);
    s.Screen->StartLoadingAnimation();
    s.Clock.Advance(500);
    // The pointer in the scene dangles from here on, so the remaining lines look only at the
    // clock.
    TObject::Free(s.Screen);
    s.Clock.Advance(31000); // would touch freed memory (ASan) if anything were left
    // Zero means that the slide timer and the 30 s time-out both left the clock together with the
    // frame.
    EXPECT_EQ(s.Clock.TimerCount(), 0);
}

TEST(ProgressScreen, ShowTwiceLeavesOneFrameAndHideOnlyHides) {
    test::TFormFixture form(400, 400);
    TFrmProgressScreen* frame = nullptr;
    // The variable is still null here, and hiding must accept that. The show calls then fill it
    // in.
    HideProgressScreen(frame); // nothing to hide
    ShowProgressScreen(frame, form.get());
    ShowProgressScreen(frame, form.get());
    EXPECT_EQ(CountOf<TFrmProgressScreen>(form.get()), 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->Visible());
    EXPECT_EQ(frame->LblProgressMessage->Text(), QStringLiteral("LOADING"));
    EXPECT_EQ(frame->LblProgressMessage->Font()->Family(), QStringLiteral("Monoid"));
    HideProgressScreen(frame);
    EXPECT_FALSE(frame->Visible());
    EXPECT_EQ(CountOf<TFrmProgressScreen>(form.get()), 1) << "hidden, not freed";
}

// Both frames are shown at time 0. The success strip ends at 500 ms and its wait at 1500 ms, so it
// is visible at 600 and gone at 1600. The failure waits 500 ms longer: still visible at 1600, gone
// at 2100.
TEST(ResultFrames, ReplaceTheFrameAndHideAfterTheStripAndTheWait) {
    TManualTimerService clock;
    test::TFormFixture form(400, 400);
    TFrameKavrenaSuccessful* success = nullptr;
    ShowSuccessFrame(form.get(), success, QStringLiteral("Saved"));
    // The same variable is passed again, which is how the second call finds the frame it has to
    // free.
    ShowSuccessFrame(form.get(), success, QStringLiteral("Saved again"));
    EXPECT_EQ(CountOf<TFrameKavrenaSuccessful>(form.get()), 1) << "the first is freed before the second shows";
    EXPECT_TRUE(success->Visible());
    EXPECT_EQ(success->BitmapConfirmationListAnimation->AnimationCount(), 12);
    EXPECT_EQ(success->BitmapConfirmationListAnimation->AnimationRowCount(), 4);

    TFrameKavrenaFailed* failed = nullptr;
    ShowFailedFrame(form.get(), failed, QStringLiteral("Not saved"));
    EXPECT_EQ(failed->LblErrorMsg->Text(), QStringLiteral("Not saved"));
    EXPECT_EQ(failed->BitmapFailingListAnimation->AnimationCount(), 21);

    clock.Advance(600); // 0.2 s delay and 0.3 s of strip
    EXPECT_TRUE(success->Visible());
    clock.Advance(1000);
    EXPECT_FALSE(success->Visible()) << "1000 ms after the strip";
    EXPECT_EQ(success->LblMsgContent->Text(), QStringLiteral("Saved again")) << "the success keeps its text";
    EXPECT_TRUE(failed->Visible());
    clock.Advance(500);
    EXPECT_FALSE(failed->Visible()) << "1500 ms after the strip";
    EXPECT_EQ(failed->LblErrorMsg->Text(), QString()) << "the failure's text goes";
    EXPECT_EQ(CountOf<TFrameKavrenaFailed>(form.get()), 1) << "kept until the next show";
}

// ShowToast picks the screen's active form, so the scene makes its own form active. Before is read
// before the constructor body changes it, and the destructor puts it back while Form still exists,
// so the screen is not left pointing at a destroyed form.
struct TToastScene {
    TManualTimerService Clock;
    test::TFormFixture Form{400, 300};
    TCommonCustomForm* Before = Screen()->ActiveForm();
    TToastScene() { Screen()->SetActiveForm(Form.get()); }
    ~TToastScene() { Screen()->SetActiveForm(Before); }
    TToastFrame* Toast() const {
        // Searching from the last component returns the newest toast when several are on the form.
        for (int i = Form->ComponentCount() - 1; i >= 0; --i)
            if (auto* t = dynamic_cast<TToastFrame*>(Form->Components(i))) return t;
        return nullptr;
    }
};

TEST(Toasts, SlideInCentredHalfAsWideThenOutAndAreReleased) {
    TToastScene s;
    ShowToast(QStringLiteral("Hello"), ttSuccess); // on the user-interface thread: at once
    TToastFrame* toast = s.Toast();
    ASSERT_NE(toast, nullptr);
    // The form is 400 wide: half of that is 200, and (400 - 200) / 2 puts the left edge at 100.
    EXPECT_FLOAT_EQ(toast->Width(), 200);
    EXPECT_FLOAT_EQ(toast->Position()->X(), 100);
    EXPECT_FLOAT_EQ(toast->Height(), 56);
    // Minus its own height, so the toast starts just above the visible area.
    EXPECT_FLOAT_EQ(toast->Position()->Y(), -56);
    EXPECT_FALSE(toast->HitTest());
    EXPECT_EQ(toast->Txt->Text(), QStringLiteral("Hello"));
    s.Clock.Advance(300);
    EXPECT_FLOAT_EQ(toast->Position()->Y(), 12) << "rests 12 below the top edge";
    // The slide out begins at 2500 ms and needs another 300 ms, hence the second step.
    s.Clock.Advance(2200); // 2500 ms after creation
    s.Clock.Advance(300);
    EXPECT_FLOAT_EQ(toast->Position()->Y(), -56);
    // Until this call the toast still exists off the top edge. Afterwards the local pointer is
    // stale, so the check asks the scene again.
    CheckSynchronize(); // the deferred release
    EXPECT_EQ(s.Toast(), nullptr);
}

TEST(Toasts, ColourByTypeAndTheRectanglesOwnForAnyOtherValue) {
    TToastScene s;
    // Supplies the default fill for type 7, which has no colour of its own, without writing that
    // colour down here.
    TRectangle plain(nullptr);
    const struct {
        int Type;
        std::uint32_t Color;
    } rows[] = {{ttInfo, 0xFF2D9CDB}, {ttSuccess, 0xFF27AE60}, {ttWarn, 0xFFF2C94C}, {ttError, 0xFFEB5757},
                {7, std::uint32_t(plain.Fill()->Color())}};
    for (const auto& row : rows) {
        TToastFrame* toast = TToastFrame::ShowOnForm(s.Form.get(), QStringLiteral("x"), row.Type, 2500);
        EXPECT_EQ(std::uint32_t(toast->Root->Fill()->Color()), row.Color) << row.Type;
    }
    ShowErrorToast(QStringLiteral("Wrong"));
    // The clock has not moved, so the toasts from the loop are still on the form. Toast() returns
    // the newest, the one from ShowErrorToast.
    EXPECT_EQ(std::uint32_t(s.Toast()->Root->Fill()->Color()), 0xFFEB5757u);
}

TEST(Toasts, AToastFromAPoolThreadShowsWhenTheQueueRunsAndNoneWithoutAnActiveForm) {
    TToastScene s;
    // Waiting without the event loop: a wait that turns it (TTask::Wait on
    // this thread does) could run the queued toast before the check.
    std::atomic<bool> queued{false};
    TTask::Run([&queued] {
        ShowErrorToast(QStringLiteral("From the pool"));
        // Set only after the call has returned, so a true value means that the toast is already
        // queued.
        queued = true;
    });
    ASSERT_TRUE(kv::test::PollUntil([&queued] { return queued.load(); }));
    EXPECT_EQ(s.Toast(), nullptr) << "nothing touched on the pool thread";
    CheckSynchronize();
    ASSERT_NE(s.Toast(), nullptr);
    EXPECT_EQ(s.Toast()->Txt->Text(), QStringLiteral("From the pool"));

    // Removes the shown toast, so that a null result below can only mean that the next one was
    // dropped.
    TObject::Free(s.Toast());
    Screen()->SetActiveForm(nullptr);
    ShowToast(QStringLiteral("Dropped"), ttInfo);
    EXPECT_EQ(s.Toast(), nullptr);
}

} // namespace
