// The animated image (a Lottie file and a GIF) and the animated paint box on
// a clock moved by hand: progress over the duration, looping, the end, the
// frame shown, what is refused, and what the paint box draws.

#include "platform/packs/animated_controls.h"
#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"
#include "tests/platform/ui/gif_builder.h"
#include "tests/support/test_paths.h"
#include "tests/support/ui_environment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

namespace {

// Plays animations on a clock that each test creates before its control and moves by hand, so
// progress follows from the milliseconds advanced and not from the speed of the machine. The image
// control is fed from a file or from bytes and checked through its Animation and the pixels of its
// current frame. The paint box has no content of its own and draws through an event, which fires
// when the form is painted.
QString LottieFile() {
    return kv::test::SourcePath(QStringLiteral("tests/fixtures/animations/red_square.json"));
}

// Two 2 x 2 frames of 100 ms: red, then blue.
QByteArray TwoFrameGif() {
    kv::test::TGifBuilder b;
    b.Header(2, 2, {{255, 0, 0}, {0, 0, 255}});
    for (std::uint8_t index : {0, 1}) {
        kv::test::TGifBuilder::TImage image;
        image.Width = image.Height = 2;
        // Four pixels take the same palette entry, so frame 0 is all red and frame 1 all blue. The
        // delay of 10 below is in hundredths of a second, GIF's unit, which makes 100 ms.
        image.Indices.assign(4, index);
        b.GraphicControl(1, 10).Image(image);
    }
    return b.Trailer().Bytes();
}

} // namespace

TEST(AnimatedImage, PlaysALottieFileOverItsDurationAndStopsAtTheEndWithoutLoop) {
    TManualTimerService clock;
    TSkAnimatedImage image(nullptr);
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_FALSE(image.Animation()->Running()) << "nothing to play";
    image.LoadFromFile(LottieFile());
    ASSERT_FALSE(image.IsEmpty());
    // 30 frames at 30 a second, as rlottie counts them.
    const double duration = image.Animation()->Duration();
    // The checks that follow divide by the measured duration, so a length slightly off one second
    // does not upset them.
    EXPECT_NEAR(duration, 1.0, 0.05);
    EXPECT_TRUE(image.Animation()->Running());
    EXPECT_EQ(image.Frame()->Width(), 20);
    EXPECT_EQ(image.Frame()->Pixel(10, 10), TAlphaColors::Red);
    clock.Advance(500);
    EXPECT_NEAR(image.Animation()->Progress(), 0.5 / duration, 0.02);
    clock.Advance(600);
    EXPECT_TRUE(image.Animation()->Running()) << "Loop is on";
    // The clock stands at 500 + 600 = 1100 ms; for a duration of 1 second that is one full round
    // and a progress of 0.1.
    EXPECT_NEAR(image.Animation()->Progress(), std::fmod(1.1 / duration, 1.0), 0.02);

    int finished = 0;
    // Callable takes the address of the lambda, which therefore needs a variable of its own.
    auto onFinish = [&finished](TObject*) { ++finished; };
    image.Animation()->OnFinish = TNotifyEvent::Callable(&onFinish);
    image.Animation()->SetLoop(false);
    // From about 0.1 a further second passes the end. Without the loop, progress stays at exactly
    // 1 and the event fires once.
    clock.Advance(1000);
    EXPECT_FALSE(image.Animation()->Running());
    EXPECT_DOUBLE_EQ(image.Animation()->Progress(), 1.0);
    EXPECT_EQ(finished, 1);
    image.Animation()->Start();
    EXPECT_TRUE(image.Animation()->Running());

    image.Animation()->SetEnabled(false);
    EXPECT_FALSE(image.Animation()->Running());
    // Enabled again before hiding, so that being invisible is the only reason left for not
    // running.
    image.Animation()->SetEnabled(true);
    image.SetVisible(false);
    EXPECT_FALSE(image.Animation()->Running()) << "hidden";
}

TEST(AnimatedImage, ShowsTheGifFrameOfItsProgressAndRefusesOtherData) {
    TManualTimerService clock;
    TSkAnimatedImage image(nullptr);
    image.LoadFromData(TwoFrameGif());
    // Two frames of 0.1 seconds each.
    EXPECT_DOUBLE_EQ(image.Animation()->Duration(), 0.2);
    EXPECT_EQ(image.Frame()->Pixel(0, 0), TAlphaColors::Red);
    // 0.75 of 0.2 seconds is 0.15, past the change to blue at 0.1. The frame follows the progress
    // without the clock moving.
    image.Animation()->SetProgress(0.75);
    EXPECT_EQ(image.Frame()->Pixel(1, 1), TAlphaColors::Blue);
    EXPECT_THROW(image.LoadFromData("not an animation"), EAnimatedImageError);
    // A failed load does not keep the former animation but leaves the control empty and stopped.
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_FALSE(image.Animation()->Running());
    // This text starts with the GIF signature, so recognising the format is not enough for it to
    // be accepted.
    EXPECT_THROW(image.LoadFromData("GIF89a but nothing in it"), EAnimatedImageError);
}

TEST(AnimatedPaintBox, DrawsEveryFrameThroughItsEventWithTheProgress) {
    TManualTimerService clock;
    // The form is released through TObject::Free and not with delete, hence the custom deleter.
    std::unique_ptr<TForm, void (*)(TForm*)> form(TCommonCustomForm::Create<TForm>(nullptr),
                                                   [](TForm* f) { TObject::Free(f); });
    form->SetClientWidth(40);
    form->SetClientHeight(40);
    auto* box = new TSkAnimatedPaintBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(5, 5, 30, 20);
    EXPECT_DOUBLE_EQ(box->Animation()->Duration(), 1.0);
    EXPECT_TRUE(box->Animation()->Running());
    std::vector<double> progress;
    TRectF dest;
    // The event binds a member function, so the results go through pointers to the variables
    // above.
    struct TDrawn {
        std::vector<double>* Progress;
        TRectF* Dest;
        void Draw(TObject*, TCanvas* canvas, const TRectF& d, double p, float opacity) {
            Progress->push_back(p);
            *Dest = d;
            TBrush red(TBrushKind::Solid, TAlphaColors::Red);
            canvas->FillRect(d, 0, 0, kAllCorners, opacity, &red);
        }
    } drawn{&progress, &dest};
    box->OnAnimationDraw = TSkAnimationDrawEvent::Bind<&TDrawn::Draw>(&drawn);
    clock.Advance(250);
    // Taking the screenshot paints the form and so calls the event, with progress at 250 ms of 1
    // second, or 0.25.
    std::unique_ptr<TBitmap> shot(form->MakeScreenshot());
    ASSERT_FALSE(progress.empty());
    EXPECT_NEAR(progress.back(), 0.25, 0.02);
    // The rectangle is in the box's own coordinates and starts at zero although the box stands at
    // 5, 5. Pixel 10, 10 of the form is therefore 5, 5 of the box, inside the red area.
    EXPECT_EQ(QRectF(dest.ToQt()), QRectF(0, 0, 30, 20));
    EXPECT_EQ(shot->Pixel(10, 10), TAlphaColors::Red);
}
