// The GIF player on a clock moved by hand: when it plays, how long a frame
// stays, looping, speed, the active frame, loads while playing, visibility,
// where the picture goes in each wrap mode, and a form that carries it.

#include "platform/rtl/class_list.h"
#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/form_text_writer.h"
#include "platform/rtl/streams.h"
#include "platform/ui/gif_image.h"
#include "platform/ui/timer.h"
#include "tests/platform/ui/gif_builder.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/ui_environment.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TGifBuilder;

namespace {

// frames frames of 4 x 4, frame i filled with colour i % 4, each with the
// given delay in hundredths.
QByteArray Animation(int frames, int delay = 10) {
    TGifBuilder b;
    b.Header(4, 4, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    for (int i = 0; i < frames; ++i) {
        TGifBuilder::TImage image;
        image.Width = image.Height = 4;
        // Four colours repeat, so frame 4 is red like frame 0. Tests that tell frames apart by
        // colour have to keep this in mind.
        image.Indices.assign(16, std::uint8_t(i % 4));
        b.GraphicControl(1, delay).Image(image);
    }
    return b.Trailer().Bytes();
}

// The clock is declared before the image, so it exists when the image is built and is still there
// when the image is destroyed.
class GifPlayer : public ::testing::Test {
protected:
    void Load(const QByteArray& bytes) {
        TBytesStream stream(bytes);
        Image.LoadFromStream(&stream);
    }
    void Played(TObject*) { ++Plays; }
    void Stopped(TObject*) { ++Stops; }
    void Changed(TObject*) { ++Changes; }
    // Hooks up the counters. Calling it after a load or a play keeps the events of that step out
    // of the counts.
    void Count() {
        Image.OnPlay = TNotifyEvent::Bind<&GifPlayer::Played>(this);
        Image.OnStop = TNotifyEvent::Bind<&GifPlayer::Stopped>(this);
        Image.OnChange = TNotifyEvent::Bind<&GifPlayer::Changed>(this);
    }
    TManualTimerService Clock;
    TGIFImage Image{nullptr};
    int Plays = 0, Stops = 0, Changes = 0;
};

} // namespace

TEST_F(GifPlayer, PlaysEachFrameForItsDelayAndStopsOnFrameZeroWithoutLoop) {
    Load(Animation(3));
    Count();
    EXPECT_FALSE(Image.IsPlaying()) << "a load at run time does not start playing";
    EXPECT_EQ(Image.Bitmap()->Width(), 4) << "frame 0 shows";
    Image.SetLoop(false);
    Image.Play();
    EXPECT_EQ(Plays, 1);
    Clock.Advance(1);
    EXPECT_EQ(Image.ActiveFrame(), 1) << "the first tick comes after 1 ms";
    // The first tick shows frame 1 at 1 ms, and its delay of 10 hundredths runs from there: at 100
    // ms it still shows, at 101 ms frame 2 follows.
    Clock.Advance(99);
    EXPECT_EQ(Image.ActiveFrame(), 1);
    Clock.Advance(1);
    EXPECT_EQ(Image.ActiveFrame(), 2);
    Clock.Advance(100);
    // After the last frame the player goes back to frame 0 before it stops, so the stop is seen at
    // 201 ms with frame 0 showing.
    EXPECT_EQ(Image.ActiveFrame(), 0);
    EXPECT_FALSE(Image.IsPlaying());
    EXPECT_EQ(Stops, 1);
    EXPECT_EQ(Image.Bitmap()->Pixel(0, 0), TAlphaColors::Red) << "frame 0 is what shows";
    Clock.Advance(1000);
    EXPECT_EQ(Stops, 1) << "no tick after the stop";

    // With Loop on it goes round; Speed 2 halves each wait.
    Image.SetLoop(true);
    Image.SetSpeed(2);
    Image.Play();
    // At double speed the 100 ms delays become 50: frame 1 comes at 1 ms, frame 2 at 51 and frame
    // 0 again at 101.
    Clock.Advance(1 + 50 + 50);
    EXPECT_EQ(Image.ActiveFrame(), 0);
    EXPECT_TRUE(Image.IsPlaying());
    // Coming round, frame 0 gets its full 50 ms; the short 1 ms wait applies to the start of
    // playing.
    Clock.Advance(49);
    EXPECT_EQ(Image.ActiveFrame(), 0);
    Clock.Advance(1);
    EXPECT_EQ(Image.ActiveFrame(), 1);
    Image.SetIsPlaying(false);
    EXPECT_FALSE(Image.IsPlaying());
}

TEST_F(GifPlayer, WhatDoesNotPlayAndWhatIsClamped) {
    Count();
    Image.Play();
    EXPECT_FALSE(Image.IsPlaying()) << "empty";
    Load(Animation(1));
    Image.Play();
    EXPECT_FALSE(Image.IsPlaying()) << "one frame";
    EXPECT_EQ(Plays, 0);
    EXPECT_EQ(Image.Bitmap()->Pixel(3, 3), TAlphaColors::Red) << "but it shows";

    Image.SetSpeed(0);
    // Speed divides the wait, so zero and negative values are raised to 0.1 and do not stop or
    // reverse the player.
    EXPECT_FLOAT_EQ(Image.Speed(), 0.1f);
    Image.SetSpeed(-4);
    EXPECT_FLOAT_EQ(Image.Speed(), 0.1f);

    Load(Animation(5));
    Image.SetActiveFrame(99);
    EXPECT_EQ(Image.ActiveFrame(), 4);
    EXPECT_EQ(Image.Bitmap()->Pixel(0, 0), TAlphaColors::Red) << "frame 4 has colour 0";
    Image.SetActiveFrame(-3);
    EXPECT_EQ(Image.ActiveFrame(), 0);

    // Delay 0 (no graphic control block): as fast as the timer goes.
    TGifBuilder b;
    b.Header(1, 1, {{1, 2, 3}, {4, 5, 6}});
    TGifBuilder::TImage pixel;
    pixel.Width = pixel.Height = 1;
    pixel.Indices = {0};
    b.Image(pixel).Image(pixel).Image(pixel).Trailer();
    Load(b.Bytes());
    Image.Play();
    Clock.Advance(3);
    // The ticks go from frame 0 to 1, to 2 and back to 0, so a delay of 0 still leaves 1 ms
    // between frames.
    EXPECT_EQ(Image.ActiveFrame(), 0) << "three ticks of 1 ms";
}

TEST_F(GifPlayer, ALoadWhilePlayingStopsAndShowsTheNewFrameZero) {
    Load(Animation(4));
    Image.Play();
    Clock.Advance(1 + 100);
    EXPECT_EQ(Image.ActiveFrame(), 2);
    Count();
    TGifBuilder b;
    b.Header(4, 4, {{255, 255, 255}, {0, 0, 0}});
    TGifBuilder::TImage white;
    white.Width = white.Height = 4;
    white.Indices.assign(16, 0);
    // The new data has two frames and could play, so the player standing still afterwards is due
    // to the load and not to a lack of frames.
    Load(b.Image(white).Image(white).Trailer().Bytes());
    EXPECT_FALSE(Image.IsPlaying());
    EXPECT_EQ(Image.ActiveFrame(), 0);
    EXPECT_EQ(Image.Bitmap()->Pixel(0, 0), TAlphaColors::White);
    EXPECT_EQ(Stops, 1);
    EXPECT_EQ(Changes, 1);
    // Had the old timer survived the load, it would move the frame within this time.
    Clock.Advance(500);
    EXPECT_EQ(Image.ActiveFrame(), 0);

    // Hiding stops; showing again plays when AutoPlay is on.
    Image.Play();
    Image.SetVisible(false);
    EXPECT_FALSE(Image.IsPlaying());
    Image.SetVisible(true);
    EXPECT_TRUE(Image.IsPlaying());
    Image.SetVisible(false);
    // Switched off while hidden, so that showing the image again has no reason to start it.
    Image.SetAutoPlay(false);
    Image.SetVisible(true);
    EXPECT_FALSE(Image.IsPlaying());

    // Assigned data counts as a load; cleared data shows nothing.
    TGIFData other;
    TBytesStream stream(Animation(3));
    other.LoadFromStream(&stream);
    Image.SetGIFData(&other);
    EXPECT_TRUE(Image.GIFData()->EqualsTo(&other));
    EXPECT_EQ(Image.GIFData()->FrameCount(), 3);
    // Clears the data object directly and not through the image, which must notice the change and
    // drop its picture too.
    Image.GIFData()->Clear();
    EXPECT_TRUE(Image.IsEmpty());
    EXPECT_TRUE(Image.Bitmap()->IsEmpty());
}

TEST(GifImagePlacement, EachWrapModePlacesThePicture) {
    const TRectF box(0, 0, 100, 50);
    // Fit scales by the smaller ratio: 33 x 30 in 100 x 50 becomes 55 x 50, leaving 22.5 on either
    // side, and the edges 22.5 and 77.5 snap to 23 and 78. Place does the same for 200 x 50, which
    // becomes 100 x 25 at a top of 12.5, snapped to 13. Center lets a larger picture start at a
    // negative offset.
    const struct {
        TImageWrapMode Mode;
        TSizeF Picture;
        TRectF Expected;
    } rows[] = {
        {TImageWrapMode::Original, {200, 200}, {0, 0, 200, 200}},  // cut at the box when drawn
        {TImageWrapMode::Fit, {20, 10}, {0, 0, 100, 50}},          // grows to fit
        {TImageWrapMode::Fit, {30, 30}, {25, 0, 75, 50}},          // centred across
        {TImageWrapMode::Fit, {33, 30}, {23, 0, 78, 50}},          // 22.5 snapped to a whole pixel
        {TImageWrapMode::Stretch, {30, 30}, {0, 0, 100, 50}},
        {TImageWrapMode::Tile, {30, 30}, {0, 0, 30, 30}},          // the first tile
        {TImageWrapMode::Center, {30, 30}, {35, 10, 65, 40}},
        {TImageWrapMode::Center, {31, 31}, {35, 10, 66, 41}},      // snapped
        {TImageWrapMode::Center, {200, 10}, {-50, 20, 150, 30}},   // larger: centred, cut
        {TImageWrapMode::Place, {30, 30}, {35, 10, 65, 40}},       // fits: natural size
        {TImageWrapMode::Place, {200, 50}, {0, 13, 100, 38}},      // too large: fitted, snapped
    };
    for (const auto& row : rows) {
        const TRectF r = GIFImageWrapRect(row.Mode, row.Picture, box);
        EXPECT_EQ(QRectF(r.ToQt()), QRectF(row.Expected.ToQt()))
            << int(row.Mode) << " " << row.Picture.cx << "x" << row.Picture.cy;
    }
}

TEST(GifImagePlacement, OriginalOnASmallerControlShowsOnlyTheTopLeft) {
    // The left half of the picture is red, the right half blue.
    TGifBuilder b;
    b.Header(8, 8, {{255, 0, 0}, {0, 0, 255}});
    TGifBuilder::TImage halves;
    halves.Width = halves.Height = 8;
    for (int i = 0; i < 64; ++i) halves.Indices.push_back(i % 8 < 4 ? 0 : 1);
    b.Image(halves).Trailer();
    kv::test::TFormFixture form(40, 40);
    auto* image = new TGIFImage(form.get());
    image->SetParent(form.get());
    // The control covers pixels 10 to 13 both ways, which at natural size is just the red quarter
    // of the picture. If it were shrunk to fit, pixel (13, 13) would be blue.
    image->SetBounds(10, 10, 4, 4);
    image->SetWrapMode(TImageWrapMode::Original);
    TBytesStream stream(b.Bytes());
    image->LoadFromStream(&stream);
    const QImage shot = kv::test::Render(form.get());
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(13, 13), QColor(Qt::red));
    // Uncut, this pixel would be column 4 of the picture, the first blue one; the pixel checked
    // next would be row 4, which is red.
    EXPECT_NE(shot.pixelColor(14, 10), QColor(Qt::blue)) << "the right half is cut off";
    EXPECT_NE(shot.pixelColor(10, 14), QColor(Qt::red)) << "and so is the bottom";
}

TEST(GifImageForm, AFormCarriesTheGifAndItPlaysOnceLoaded) {
    TManualTimerService clock;
    // The reader creates the component from the class name in the text, so the class has to be
    // registered before the form is read.
    RegisterClass(TGIFImage::StaticClass());
    kv::test::TFormFixture source;
    auto* image = new TGIFImage(source.get());
    image->SetName(QStringLiteral("Anim"));
    image->SetParent(source.get());
    TBytesStream bytes(Animation(3));
    image->LoadFromStream(&bytes);
    image->SetActiveFrame(2);
    image->SetLoop(false);
    image->SetSpeed(2);
    const QString text = WriteFormText(source.get());
    EXPECT_TRUE(text.contains(QStringLiteral("GIFData.GIF = {"))) << text.toStdString();
    // The playing state is not stored; the copy works it out from AutoPlay when loading is done.
    EXPECT_FALSE(text.contains(QStringLiteral("IsPlaying")));

    kv::test::TFormFixture copy;
    ReadFormText(copy.get(), text);
    auto* read = ObjectAs<TGIFImage>(copy->FindComponent(QStringLiteral("Anim")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->GIFData()->EqualsTo(image->GIFData()));
    // A load at run time goes back to frame 0, but when a form is read the stored frame must hold.
    // Blue, index 2, confirms that the picture matches it.
    EXPECT_EQ(read->ActiveFrame(), 2) << "kept through the load";
    EXPECT_EQ(read->Bitmap()->Pixel(0, 0), TAlphaColors::Blue);
    EXPECT_FALSE(read->Loop());
    EXPECT_FLOAT_EQ(read->Speed(), 2);
    EXPECT_TRUE(read->IsPlaying()) << "AutoPlay, once loaded";
}
