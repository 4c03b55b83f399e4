// The animated picture classes as scripts see them, in a scripter prepared
// as the client prepares it: a GIF player loaded from a file and played,
// an animated image with its readings, and the paint box's readings.

#include "app/script_classes.h"
#include "environment/application_object.h"
#include "environment/script_class_catalogue.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/timer.h"
#include "tests/platform/ui/gif_builder.h"
#include "tests/support/test_paths.h"
#include "tests/wrappers/ui/pro_fixture.h"
#include "wrappers/ui/animated_images.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kv;

namespace {

// Builds the script environment around a form named F1 and a clock that moves when a test advances
// it, so playback can be checked at exact times. The first test writes a GIF, lets a script create
// and start the controls, finds them on the form from C++ and then alternates clock steps with
// short scripts that name them. The second makes a paint box directly and reads it without a
// script. Controls made by one script stay on the form, which is what later scripts and the C++
// checks rely on.
class AnimatedScript : public kv::test::ProForm {
protected:
    // The form's name must match the one Run passes to PrepareScripter, as the scripts use F1 as
    // owner and parent.
    void SetUp() override {
        AddClientScriptClasses();
        SetProjectsPath(Root.filePath(QStringLiteral("Projects")));
        ResetScriptEnvironment();
        Form->SetName(QStringLiteral("F1"));
        Form->SetBounds(0, 0, 300, 300);
    }
    // The controls are walked from the last to the first, so that removing one does not shift
    // those still to be visited.
    void TearDown() override {
        // Their timers belong to the clock, which goes before the form.
        for (int i = Form->ComponentCount() - 1; i >= 0; --i)
            if (Form->Components(i)->InheritsFrom(TControl::StaticClass())) TObject::Free(Form->Components(i));
        FreeScriptEnvironment();
        SetProjectsPath(QString());
    }
    // Prepares the same scripter again on each call and replaces its source, so the components
    // named since the last run can be used by the next one. Returns what the script left in
    // Result.
    TScriptValue Run(const QString& source) {
        AppObject()->PrepareScripter(&Scripter, Form.get(), QStringLiteral("F1"));
        Scripter.CurrentScript()->SetSourceText(source);
        return Scripter.Execute();
    }
    // Gives the first component of the form that is a T, or null when there is none, so callers
    // check before using it.
    template <class T> T* Find() const {
        for (int i = 0; i < Form->ComponentCount(); ++i)
            if (auto* c = ObjectAs<T>(Form->Components(i))) return c;
        return nullptr;
    }
    // Three 4 x 4 frames of 100 ms: red, green, blue.
    QString WriteGif() {
        kv::test::TGifBuilder b;
        b.Header(4, 4, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}});
        for (std::uint8_t index : {0, 1, 2}) {
            kv::test::TGifBuilder::TImage image;
            image.Width = image.Height = 4;
            // Sixteen indices fill the 4 x 4 frame with a single palette entry, so one pixel is
            // enough to tell which frame is shown.
            image.Indices.assign(16, index);
            // A GIF counts its delays in hundredths of a second: 10 is 100 ms.
            b.GraphicControl(1, 10).Image(image);
        }
        const QString path = Root.filePath(QStringLiteral("three.gif"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Trailer ends the stream before the bytes are taken. The QFile closes when the method
        // returns, so the content is on disk before a script loads it.
        file.write(b.Trailer().Bytes());
        return path;
    }
    TManualTimerService Clock;
    QTemporaryDir Root;
    NXOScripter Scripter{nullptr, slPascal};
};

} // namespace

TEST_F(AnimatedScript, AScriptLoadsAndPlaysAGifAndReadsAnAnimatedImage) {
    const QString gif = WriteGif();
    const QString lottie = kv::test::SourcePath(QStringLiteral("tests/fixtures/animations/red_square.json"));
    // Both paths go in through one arg call, so a percent sign within the first path is not taken
    // for a place marker.
    const TScriptValue result = Run(QStringLiteral(R"(
var G: TkvGIFImage; A: TKvAnimatedImage; S: string;
begin
  G := TkvGIFImage.Create(F1);
  G.Parent := F1;
  G.LoadFromFile('%1');
  G.Speed := 0;
  G.ActiveFrame := 99;
  G.Play;
  A := TKvAnimatedImage.Create(F1);
  A.Parent := F1;
  A.KvTagInt := 7;
  A.LoadFromFile('%2');
  S := IntToStr(G.ActiveFrame);
  if not G.IsEmpty then S := S + ',loaded';
  if G.IsPlaying then S := S + ',playing';
  if A.RunningAnimation then S := S + ',running';
  if not A.FixedProgress then S := S + ',animated';
  if A.Loop then S := S + ',loop';
  Result := S + ',' + IntToStr(A.KvTagInt);
end.)")
                                             .arg(gif, lottie));
    // The frame asked for was 99, and the player holds it to the last of its three, index 2. The
    // clock has not moved yet, so Play has not changed it.
    EXPECT_EQ(result.AsString(), QStringLiteral("2,loaded,playing,running,animated,loop,7"));
    auto* player = Find<TkvGIFImage>();
    auto* animated = Find<TKvAnimatedImage>();
    ASSERT_TRUE(player && animated);
    // Later scripts name them as the form's components.
    player->SetName(QStringLiteral("Player"));
    animated->SetName(QStringLiteral("Anim"));
    // The script set the speed to 0, which the player raises to 0.1. A 100 ms frame therefore
    // lasts 100 / 0.1 = 1000 ms.
    EXPECT_FLOAT_EQ(player->Speed(), 0.1f);
    // 1 ms to frame 0 (from 2, wrapping round), then 1000 ms a frame at speed 0.1.
    Clock.Advance(1 + 1000);
    EXPECT_EQ(player->ActiveFrame(), 1);
    EXPECT_EQ(player->Bitmap()->Pixel(0, 0), TAlphaColors::Lime);
    // The player stands on frame 1 here. The next 2000 ms take it to frame 2 and then to frame 0,
    // where it stops.
    Run(QStringLiteral("begin Player.Loop := False; end."));
    Clock.Advance(2000);
    // One number carries both answers: 1 while still playing, otherwise the frame plus 10, so 10
    // means stopped on frame 0.
    EXPECT_EQ(Run(QStringLiteral("begin if Player.IsPlaying then Result := 1 else Result := Player.ActiveFrame + 10; end."))
                  .AsInteger(),
              10)
        << "stopped on frame 0 without Loop";

    Clock.Advance(500);
    // The exact progress depends on the length of the animation in the fixture, so the check is
    // for a value strictly between the ends.
    const double progress = Run(QStringLiteral("begin Result := Anim.Progress; end.")).AsDouble();
    EXPECT_GT(progress, 0.0);
    EXPECT_LT(progress, 1.0);
}

TEST_F(AnimatedScript, ThePaintBoxReadsItsAnimation) {
    auto* box = Make<TkvAnimatedPaintBox>();
    EXPECT_TRUE(box->Animate());
    EXPECT_FALSE(box->FixedProgress());
    EXPECT_DOUBLE_EQ(box->Duration(), 1.0);
    EXPECT_TRUE(box->Loop());
    Clock.Advance(300);
    // 300 ms of a one second animation is 0.3. The tolerance leaves room for the step of the
    // animation's timer.
    EXPECT_NEAR(box->Progress(), 0.3, 0.02);
    // Switching the inner animation off turns both readings round: Animate becomes false and
    // FixedProgress true.
    box->Animation()->SetEnabled(false);
    EXPECT_FALSE(box->Animate());
    EXPECT_TRUE(box->FixedProgress());
    EXPECT_TRUE(ScriptClassByName(QStringLiteral("TkvAnimatedPaintBox")));
    EXPECT_EQ(ScriptClassByName(QStringLiteral("TkvGIFImage")), TkvGIFImage::StaticClass())
        << "the real class, not a description";
    EXPECT_EQ(ScriptClassByName(QStringLiteral("TKvAnimatedImage")), TKvAnimatedImage::StaticClass());
}
