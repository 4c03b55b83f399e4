// Animations on a frame clock the test moves: the curves, property paths,
// delays, stops and finishes, colour and bitmap-strip animations started by
// a visibility trigger, and the one-off helpers.

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;

namespace {

using IT = TInterpolationType;

struct TCurveCase {
    IT Kind;
    double In50;    // In at half time
    double Out50;   // Out at half time
    double InOut25; // InOut at a quarter of the time
};

// The usual easing curves; Elastic and Back overshoot, Bounce lands early.
const TCurveCase kCurves[] = {
    {IT::Linear, 0.5, 0.5, 0.25},
    {IT::Quadratic, 0.25, 0.75, 0.125},
    {IT::Cubic, 0.125, 0.875, 0.0625},
    {IT::Quartic, 0.0625, 0.9375, 0.03125},
    {IT::Quintic, 0.03125, 0.96875, 0.015625},
    {IT::Sinusoidal, 0.292893, 0.707107, 0.146447},
    {IT::Exponential, 0.03125, 0.96875, 0.015625},
    {IT::Circular, 0.133975, 0.866025, 0.066987},
    {IT::Elastic, -0.015625, 1.015625, 0.011969}, // swings below the start and past the end
    {IT::Back, -0.087698, 1.087698, -0.099682},   // pulls back before it goes
    {IT::Bounce, 0.234375, 0.765625, 0.1171875},
};

TEST(Animation, EveryInterpolationEasesInOutAndInOut) {
    for (const TCurveCase& c : kCurves) {
        // Adds the curve's number to a failure message, as the checks below are the same for each
        // row.
        SCOPED_TRACE(int(c.Kind));
        for (TAnimationType type : {TAnimationType::In, TAnimationType::Out, TAnimationType::InOut}) {
            // The end points are exact up to rounding in double, hence 1e-9; the table values are
            // given to about six decimals, so those checks allow 1e-5.
            EXPECT_NEAR(InterpolateValue(c.Kind, type, 0), 0, 1e-9) << "every curve starts at the start";
            EXPECT_NEAR(InterpolateValue(c.Kind, type, 1), 1, 1e-9) << "and ends at the end";
        }
        EXPECT_NEAR(InterpolateValue(c.Kind, TAnimationType::In, 0.5), c.In50, 1e-5);
        EXPECT_NEAR(InterpolateValue(c.Kind, TAnimationType::Out, 0.5), c.Out50, 1e-5);
        EXPECT_NEAR(InterpolateValue(c.Kind, TAnimationType::InOut, 0.25), c.InOut25, 1e-5);
        EXPECT_NEAR(InterpolateValue(c.Kind, TAnimationType::InOut, 0.5), 0.5, 1e-9)
            << "half way at half time";
    }
}

// A form with one box and a clock that moves only through Advance. The members' order matters:
// Clock is built before Form and destroyed after it, so the manual timer service exists for the
// form's whole life. No test hands the clock to an animation; having constructed it is enough for
// Advance to drive them.
struct TScene {
    TManualTimerService Clock;
    test::TFormFixture Form{200, 200};
    TRectangle* Box = nullptr;
    TScene() {
        Box = new TRectangle(Form.get());
        Box->SetParent(Form.get());
        Box->SetBounds(0, 0, 50, 50);
    }
};

TEST(Animation, AFloatAnimationMovesItsParentsPropertyPathOnTheClock) {
    TScene s;
    auto* ani = new TFloatAnimation(s.Form.get());
    // The target is the parent, not the owner: the form owns the animation, but the path
    // "Position.X" is looked up on the box.
    ani->SetParent(s.Box);
    ani->SetPropertyName(QStringLiteral("Position.X"));
    ani->SetStartValue(0);
    ani->SetStopValue(100);
    // 160 ms are ten frames of 16 ms, so the first Advance(80) ends exactly half way, at 50.
    ani->SetDuration(0.16f);
    int finished = 0;
    auto finish = [&](TObject* sender) {
        EXPECT_EQ(sender, ani);
        ++finished;
    };
    ani->OnFinish = TNotifyEvent::Callable(&finish);
    ani->Start();
    EXPECT_FLOAT_EQ(s.Box->Position()->X(), 0) << "the first value is applied at once";
    EXPECT_EQ(RunningAnimationCount(), 1);
    s.Clock.Advance(80); // five frames of 16 ms
    EXPECT_NEAR(s.Box->Position()->X(), 50, 0.01);
    s.Clock.Advance(80);
    EXPECT_FLOAT_EQ(s.Box->Position()->X(), 100);
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(RunningAnimationCount(), 0);
    EXPECT_EQ(s.Clock.TimerCount(), 0) << "the frame timer stops with the last animation";

    // Eased, delayed and stopped half way: Stop jumps to the end and finishes.
    ani->SetInterpolation(IT::Quadratic);
    // Two frames of delay: the first Advance(16) falls inside it and X stays at 100 from the
    // previous run; the second ends it and applies the new start value, 10.
    ani->SetDelay(0.032f);
    ani->SetStartValue(10);
    ani->Start();
    s.Clock.Advance(16);
    EXPECT_FLOAT_EQ(s.Box->Position()->X(), 100) << "nothing moves during the delay";
    s.Clock.Advance(16);
    EXPECT_FLOAT_EQ(s.Box->Position()->X(), 10);
    s.Clock.Advance(80);
    // Half the duration has passed since the delay ended, and Quadratic eases in to 0.5 * 0.5 =
    // 0.25 there, so X is 10 + 90 * 0.25 = 32.5. The stop value is still the 100 of the first run.
    EXPECT_NEAR(s.Box->Position()->X(), 10 + 90 * 0.25, 0.01);
    ani->Stop();
    EXPECT_FLOAT_EQ(s.Box->Position()->X(), 100);
    EXPECT_EQ(finished, 2);
}

TEST(Animation, LoopsReversalsPausesAndUnknownPaths) {
    TScene s;
    auto* ani = new TFloatAnimation(s.Form.get());
    ani->SetParent(s.Box);
    ani->SetPropertyName(QStringLiteral("Opacity"));
    ani->SetStartValue(1);
    ani->SetStopValue(0);
    ani->SetDuration(0.16f);
    // The way back takes another full duration, so the run lasts 320 ms: 1 to 0 in the first 160,
    // then 0 to 1. The checks come at 160, at 240 and, with the pause left out, at 320.
    ani->SetAutoReverse(true);
    ani->Start();
    s.Clock.Advance(160);
    EXPECT_FLOAT_EQ(s.Box->Opacity(), 0);
    EXPECT_TRUE(ani->Running()) << "an auto-reversed run comes back";
    s.Clock.Advance(80);
    EXPECT_NEAR(s.Box->Opacity(), 0.5f, 0.01f);
    ani->SetPause(true);
    s.Clock.Advance(160);
    EXPECT_NEAR(s.Box->Opacity(), 0.5f, 0.01f) << "a paused animation keeps its place";
    ani->SetPause(false);
    s.Clock.Advance(80);
    EXPECT_FLOAT_EQ(s.Box->Opacity(), 1);
    EXPECT_FALSE(ani->Running());

    ani->SetAutoReverse(false);
    ani->SetLoop(true);
    ani->Start();
    // Two whole rounds of 160 ms; without the loop the run would have ended after the first.
    s.Clock.Advance(320);
    EXPECT_TRUE(ani->Running()) << "a loop runs until stopped";
    ani->Stop();
    EXPECT_FALSE(ani->Running());

    // A path the parent does not have changes nothing and does not fail.
    ani->SetLoop(false);
    ani->SetPropertyName(QStringLiteral("Position.Nothing"));
    // The run still takes its time and ends by itself: 200 ms is past the duration of 160, so
    // Running is false although no property was written.
    ani->Start();
    s.Clock.Advance(200);
    EXPECT_FALSE(ani->Running());
}

TEST(Animation, ColorsMixByChannel) {
    TScene s;
    s.Box->Fill()->SetColor(TAlphaColors::Black);
    auto* ani = new TColorAnimation(s.Form.get());
    ani->SetParent(s.Box);
    ani->SetPropertyName(QStringLiteral("Fill.Color"));
    // No start value is set; the black put into the brush above is the start.
    ani->SetStartFromCurrent(true);
    ani->SetStopValue(AlphaColor(0xFFFF0000));
    ani->SetDuration(0.16f);
    ani->Start();
    s.Clock.Advance(80);
    // Red is half of 255, 127.5, rounded up to 128 or 0x80. Alpha is FF at both ends and so stays
    // FF.
    EXPECT_EQ(std::uint32_t(s.Box->Fill()->Color()), 0xFF800000u);
    s.Clock.Advance(80);
    EXPECT_EQ(std::uint32_t(s.Box->Fill()->Color()), 0xFFFF0000u);
}

// A strip of four frames in two rows, each frame of one colour.
TBitmap* Strip() {
    // The caller owns the bitmap; the test below keeps it in a unique_ptr.
    auto* strip = new TBitmap(20, 20);
    const TAlphaColor colours[] = {AlphaColor(0xFFFF0000), AlphaColor(0xFF00FF00), AlphaColor(0xFF0000FF),
                                   AlphaColor(0xFFFFFF00)};
    // Frames count along a row first, then down: frame 1 starts at (10, 0), frame 2 at (0, 10) and
    // frame 3 at (10, 10).
    for (int frame = 0; frame < 4; ++frame)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                strip->SetPixel((frame % 2) * 10 + x, (frame / 2) * 10 + y, colours[frame]);
    return strip;
}

TEST(Animation, ABitmapStripStartsWhenItsParentShowsAndRunsBackWhenItHides) {
    TScene s;
    // Hidden before the triggers are set, so that showing the box later is a real change of
    // IsVisible.
    s.Box->SetVisible(false);
    s.Box->Fill()->SetKind(TBrushKind::Bitmap);
    auto* ani = new TBitmapListAnimation(s.Box);
    ani->SetParent(s.Box);
    ani->SetPropertyName(QStringLiteral("Fill.Bitmap.Bitmap"));
    std::unique_ptr<TBitmap> strip(Strip());
    ani->SetAnimationBitmap(strip.get());
    // Four frames in two rows make two columns, so the 20 x 20 strip is cut into frames of 10 x
    // 10, the width checked below.
    ani->SetAnimationCount(4);
    ani->SetAnimationRowCount(2);
    ani->SetDuration(0.32f);
    ani->SetTrigger(QStringLiteral("IsVisible=true"));
    ani->SetTriggerInverse(QStringLiteral("IsVisible=false"));
    EXPECT_FALSE(ani->Running());

    s.Box->SetVisible(true);
    ASSERT_TRUE(ani->Running()) << "showing the parent pulls the trigger";
    // Fetched once and read again after each step, so the test relies on frames being drawn into
    // this same bitmap and not into a new one.
    TBitmap* shown = s.Box->Fill()->Bitmap()->Bitmap();
    EXPECT_EQ(shown->Width(), 10);
    EXPECT_EQ(std::uint32_t(shown->Pixel(5, 5)), 0xFFFF0000u) << "frame 0, top left";
    // 176 / 320 = 0.55 of the run, times 4 frames is 2.2, so frame 2. A frame lasts 80 ms.
    s.Clock.Advance(176); // 0.176 s of 0.32: frame 2, the second row
    EXPECT_EQ(ani->CurrentFrame(), 2);
    EXPECT_EQ(std::uint32_t(shown->Pixel(5, 5)), 0xFF0000FFu);
    s.Clock.Advance(160);
    EXPECT_FALSE(ani->Running());
    EXPECT_EQ(std::uint32_t(shown->Pixel(5, 5)), 0xFFFFFF00u) << "it rests on the last frame";

    s.Box->SetVisible(false);
    ASSERT_TRUE(ani->Running()) << "hiding pulls the inverse trigger";
    EXPECT_TRUE(ani->Inverse());
    // 21 ticks of 16 ms, the first tick count past the duration of 320 ms. Run backwards, the
    // strip ends on frame 0.
    s.Clock.Advance(336);
    EXPECT_EQ(ani->CurrentFrame(), 0);
}

TEST(Animation, OneOffAnimationsStartFromTheCurrentValueAndFreeThemselves) {
    TScene s;
    s.Box->Position()->SetX(20);
    s.Box->AnimateFloat(QStringLiteral("Position.X"), 120, 0.16f);
    // The helper's animation is a child of the box while it runs, which makes the child count a
    // way to see when it is freed.
    EXPECT_EQ(s.Box->ChildrenCount(), 1);
    s.Clock.Advance(80);
    EXPECT_NEAR(s.Box->Position()->X(), 70, 0.01);
    s.Clock.Advance(80);
    EXPECT_FLOAT_EQ(s.Box->Position()->X(), 120);
    // The release comes after the finish returned.
    EXPECT_TRUE(test::SpinUntil([&] { return s.Box->ChildrenCount() == 0; }));

    // The wait keeps messages going until the animation ended: here a
    // queued message moves the clock.
    QTimer::singleShot(0, [&] { s.Clock.Advance(400); });
    // The shot must be queued before this call, which does not return until the animation has
    // ended; a clock step written after it would come too late. 400 ms is well past the duration
    // of 200. By the time the call returns, the helper's animation is already freed, so the last
    // check needs no spinning.
    s.Box->AnimateFloatWait(QStringLiteral("Position.Y"), 30, 0.2f);
    EXPECT_FLOAT_EQ(s.Box->Position()->Y(), 30);
    EXPECT_EQ(s.Box->ChildrenCount(), 0);
}

TEST(Animation, AFinishHandlerMayFreeTheAnimatedControl) {
    TScene s;
    auto* ani = new TFloatAnimation(s.Box);
    ani->SetParent(s.Box);
    ani->SetPropertyName(QStringLiteral("Position.Y"));
    ani->SetStopValue(12);
    ani->SetDuration(0.05f);
    // The box is both owner and parent of the animation, so freeing it here destroys the animation
    // in the middle of its own OnFinish. Whatever runs after the handler, in the animation or in
    // the frame loop, must not touch either of them.
    auto release = [&](TObject*) { TObject::Free(s.Box); };
    ani->OnFinish = TNotifyEvent::Callable(&release);
    ani->Start();
    // The run ends after 50 ms, and the clock goes on past that, so later ticks must cope with an
    // animation that has gone.
    s.Clock.Advance(100);
    EXPECT_EQ(s.Form->ChildrenCount(), 0);
    EXPECT_EQ(RunningAnimationCount(), 0);
}

} // namespace
