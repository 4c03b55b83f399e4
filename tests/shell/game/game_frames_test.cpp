// The game form's frames on Mesa's OpenGL, one per paint of its surface on
// a clock moved by hand: the uniforms each pass sees, the one-frame mouse
// and space marks, the state image fed back, the image pass reading the
// frame's own state, a failing frame reported once, and the default game.

#include "platform/packs/runtime_shader_context.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/timer.h"
#include "shell/forms/game_form.h"
#include "tests/shell/script_form_fixture.h"
#include "tests/support/gl_display.h"
#include "wrappers/ui/animated_images.h"

#include <array>

using namespace kv;

namespace {

// Writes what the buffer pass receives into its state image:
//   (0, 0) iFrame, iTime, iTimeDelta, alpha of the child at (13, 13)
//   (1, 0) iMouse, ivkSpacePressing
//   (2, 0) ivkLeftPressing, ivkRightPressing, iResolution
//   (3, y) the child's pixel plus one in red: a counter of frames
// and opaque black elsewhere.
constexpr const char* kProbeBufferShader = R"(uniform float2 iResolution;
uniform float iTime;
uniform float iTimeDelta;
uniform int iFrame;
uniform float3 iMouse;
uniform int ivkLeftPressing;
uniform int ivkRightPressing;
uniform int ivkSpacePressing;
uniform shader iChannel0;
half4 main(float2 p) {
    int x = int(p.x);
    if (x == 0) return half4(float(iFrame), iTime, iTimeDelta, iChannel0.eval(float2(13.5, 13.5)).a);
    if (x == 1) return half4(iMouse, float(ivkSpacePressing));
    if (x == 2) return half4(float(ivkLeftPressing), float(ivkRightPressing), iResolution);
    if (x == 3) return iChannel0.eval(p) + half4(1, 0, 0, 0);
    return half4(0, 0, 0, 1);
}
)";

// Shows the frame counter of the state image as red, a tenth per frame.
constexpr const char* kCounterImageShader = R"(uniform float2 iResolution;
uniform float iTime;
uniform shader iChannel0;
half4 main(float2 p) {
    return half4(iChannel0.eval(float2(3.5, 0.5)).r / 10.0, 0, 0, 1);
}
)";

using TPixel = std::array<float, 4>;

// Each test drives the form by hand: build shaders into slots, move FClock, call Frame() to paint,
// then read numbers back through State() or colours from the screenshot. Nothing is drawn between
// these calls, so the expected values can be exact.
class GameFrames : public test::ScriptFormFixture {
protected:
    // GTEST_FAIL returns at once and the test body is then skipped, but TearDown still runs, with
    // Form still null. The 40 by 30 client size set below is what the passes later receive as
    // iResolution.
    void SetUp() override {
        ScriptFormFixture::SetUp();
        if (!TSkGLContext::Instance().Ready())
            GTEST_FAIL() << "no OpenGL: " << TSkGLContext::Instance().Problem().toStdString();
        RunMain("var F;\r\n"
                "begin\r\n"
                "  F := TkvGameForm.Create(nil);\r\n"
                "  Mark(F)\r\n"
                "end.");
        Form = MarkedObject<TkvGameForm>(0);
        ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
        Form->SetClientWidth(40);
        Form->SetClientHeight(30);
        // The form was mark 0. Clearing the list lets a test that runs a second script find its
        // own object at index 0 again.
        FMarks.clear();
    }
    // A test may free the form itself, so the pointer is checked before it is freed. This happens
    // while the clock and the dialogs, members of the fixture, still exist.
    void TearDown() override {
        if (IsLiveObject(Form)) TObject::Free(Form);
        ScriptFormFixture::TearDown();
    }
    // One paint of the form: one frame when the surface shows.
    TBitmap* Frame() {
        // FShot owns the screenshot, so the pointer returned is good until the next Frame() call,
        // which deletes the bitmap behind it.
        FShot.reset(Form->MakeScreenshot());
        return FShot.get();
    }
    // Reads one pixel of the state image as four unrounded floats. Rows are 14 pixels wide, so (3,
    // 5) starts at float (5 * 14 + 3) * 4 = 292. The coordinates are not checked and must lie
    // inside the image. Without an image the result is four times -1, which matches no expected
    // pixel.
    TPixel State(int x, int y) const {
        const TSkImage* image = Form->BufferImage();
        if (!image) return {-1, -1, -1, -1};
        const std::vector<float> all = image->ReadPixels();
        const std::size_t at = (std::size_t(y) * 14 + std::size_t(x)) * 4;
        return {all[at], all[at + 1], all[at + 2], all[at + 3]};
    }

    TManualTimerService FClock;
    TAnsweringDialogs FDialogs;
    TkvGameForm* Form = nullptr;
    std::unique_ptr<TBitmap> FShot;
};

} // namespace

TEST_F(GameFrames, EachFrameHandsTheBufferPassItsUniformsAndClearsTheOneFrameMarks) {
    // Slot 2 holds the buffer pass and slot 1 the image pass. The surface stays hidden until both
    // are filled, so the first paint below must not count as a frame.
    Form->kvBuildShader(2, kProbeBufferShader);
    Frame();
    EXPECT_EQ(Form->FrameCount(), 0) << "no frame while the image slot is empty";
    EXPECT_FALSE(Form->PaintBox()->Visible());
    Form->kvBuildShader(1, kCounterImageShader);
    ASSERT_TRUE(Form->PaintBox()->Visible()) << FDialogs.Texts().join(u'\n').toStdString();

    FClock.Advance(100); // the clock starts with the first frame, not before
    TBitmap* shot = Frame();
    ASSERT_EQ(Form->FrameCount(), 1);
    // The alpha comes from the child image, the state of the frame before. The first frame has
    // none, so it reads 0; from the second frame on, (13, 13) is the opaque black written earlier
    // and reads 1.
    EXPECT_EQ(State(0, 0), (TPixel{0, 0, 0, 0})) << "frame 0, time 0, delta = time, no child";
    EXPECT_EQ(State(1, 0), (TPixel{0, 0, 0, 0}));
    EXPECT_EQ(State(2, 0), (TPixel{0, 0, 40, 30})) << "the surface fills the client area";
    EXPECT_EQ(State(3, 5)[0], 1);
    // The counter is 1, so red is 1 / 10 * 255 = 25.5, which may round either way. Had the image
    // pass read the previous state, red would be 0.
    EXPECT_NEAR(RedOf(shot->Pixel(20, 15)), 26, 1) << "the image pass reads this frame's state";

    FClock.Advance(250);
    Form->PaintBox()->MouseDown(TMouseButton::mbLeft, {}, 12, 7);
    // The arrow comes as key code 37 with a null character, the space as a character with key code
    // 0. The form has to recognise both kinds.
    std::uint16_t noKey = 0, left = 37;
    QChar space(u' '), none;
    Form->KeyDown(noKey, space, {});
    Form->KeyDown(left, none, {});
    shot = Frame();
    // 250 ms after the first frame, time and delta are both 0.25. This and the later 0.5 and 0.75
    // are exact in binary, so comparing whole pixels with == works.
    EXPECT_EQ(State(0, 0), (TPixel{1, 0.25f, 0.25f, 1}));
    EXPECT_EQ(State(1, 0), (TPixel{12, 7, 1, 1})) << "the mouse-down and space of this frame";
    EXPECT_EQ(State(2, 0)[0], 1) << "left is down";
    EXPECT_EQ(State(3, 0)[0], 2);
    EXPECT_NEAR(RedOf(shot->Pixel(5, 5)), 51, 1);

    FClock.Advance(500);
    shot = Frame();
    // Time adds up, 250 + 500 = 750 ms, while the delta covers the last step of 500 ms.
    EXPECT_EQ(State(0, 0), (TPixel{2, 0.75f, 0.5f, 1}));
    EXPECT_EQ(State(1, 0), (TPixel{12, 7, 0, 0})) << "both marks last one frame; the point stays";
    EXPECT_EQ(State(2, 0)[0], 1) << "a held key stays down";
    EXPECT_EQ(State(3, 13)[0], 3);
    // Three frames give 3 / 10 * 255 = 76.5. The pixel is the last one of the 40 by 30 surface, so
    // the drawing reaches the far corner.
    EXPECT_NEAR(RedOf(shot->Pixel(39, 29)), 77, 1);
}

TEST_F(GameFrames, OnlySlotsOneAndTwoTakeABuilder) {
    Form->kvBuildShader(3, kCounterImageShader);
    EXPECT_EQ(Form->GetFormShaderBuild1(), nullptr);
    EXPECT_EQ(Form->GetFormShaderBuild2(), nullptr);
    // The source itself compiles, so a slot number outside 1 and 2 is passed over without a
    // message.
    EXPECT_TRUE(FDialogs.Texts().isEmpty());
    Form->kvBuildShader(1, kCounterImageShader);
    TSkRuntimeShaderBuilder* first = Form->GetFormShaderBuild1();
    ASSERT_NE(first, nullptr);
    Form->kvBuildShader(1, kCounterImageShader);
    EXPECT_NE(Form->GetFormShaderBuild1(), first) << "a new builder replaces the slot's";
}

TEST_F(GameFrames, AFrameThatFailsIsReportedOnceAndTheSurfaceWaitsForARebuiltSlot) {
    QString lacking = QString::fromUtf8(kProbeBufferShader);
    // Both the declaration and its use must go. With the use left in, the source would not compile
    // and slot 2 would stay empty; this way the effect is built and fails later, when a frame sets
    // iMouse.
    lacking.replace("uniform float3 iMouse;", "").replace("half4(iMouse, float(ivkSpacePressing))", "half4(0)");
    Form->kvBuildShader(2, lacking);
    Form->kvBuildShader(1, kCounterImageShader);
    ASSERT_TRUE(Form->PaintBox()->Visible());
    Frame();
    Frame();
    FClock.Advance(100);
    // The third paint comes after the clock has moved, which shows that neither repainting nor
    // passing time repeats the message.
    Frame();
    EXPECT_EQ(FDialogs.Texts(), QStringList{"The effect declares no uniform \"iMouse\""});
    EXPECT_EQ(Form->FrameCount(), 0);
    EXPECT_FALSE(Form->PaintBox()->Animation()->Running()) << "no more frames are asked for";

    // Rebuilding one slot is enough to start the frames again; slot 1 still has its builder. The
    // count below is 1 because the failed frame was not counted.
    Form->kvBuildShader(2, kProbeBufferShader);
    EXPECT_TRUE(Form->PaintBox()->Animation()->Running());
    Frame();
    EXPECT_EQ(Form->FrameCount(), 1);
    EXPECT_EQ(FDialogs.Texts().size(), 1);
}

TEST_F(GameFrames, TheDefaultGameServesOnSpaceAndMovesItsBall) {
    // The form from SetUp is replaced by one whose script builds both slots from the shader texts
    // in its own memos. Form dangles until it is assigned again below.
    TObject::Free(Form);
    RunMain("var G;\r\n"
            "begin\r\n"
            "  G := TkvGameForm.Create(nil);\r\n"
            "  G.kvBuildShader(2, G.MemBufferA.Lines.Text);\r\n"
            "  G.kvBuildShader(1, G.MemImage.Lines.Text);\r\n"
            "  Mark(G)\r\n"
            "end.");
    Form = MarkedObject<TkvGameForm>(0);
    ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
    Form->SetClientWidth(320);
    Form->SetClientHeight(240);
    ASSERT_TRUE(Form->PaintBox()->Visible()) << FDialogs.Texts().join(u'\n').toStdString();
    Frame();
    // In this shader's state, pixel (0, 0) starts with the ball's position as fractions of the
    // surface: 0.5 across 320 pixels is column 160.
    const TPixel waiting = State(0, 0);
    EXPECT_FLOAT_EQ(waiting[0], 0.5f) << "the ball waits on the paddle";
    EXPECT_EQ(State(1, 0)[2], 0) << "game state: waiting";
    EXPECT_EQ(State(5, 7)[0], 1) << "bricks stand";
    FClock.Advance(16);
    Frame();
    EXPECT_EQ(State(0, 0), waiting) << "nothing moves before the serve";

    std::uint16_t key = 0;
    QChar space(u' ');
    // The space mark lasts for one frame, so this single press has to serve in the first of the
    // five frames below.
    Form->KeyDown(key, space, {});
    TPixel previous = State(0, 0);
    for (int i = 0; i < 5; ++i) {
        FClock.Advance(16);
        Frame();
        const TPixel ball = State(0, 0);
        EXPECT_GT(ball[0], previous[0]) << "to the right, frame " << i;
        // y grows downwards, so a rising ball has a falling y.
        EXPECT_LT(ball[1], previous[1]) << "upwards, frame " << i;
        previous = ball;
    }
    EXPECT_EQ(State(1, 0)[2], 1) << "playing";
    // The ball is drawn white where the state puts it.
    const int bx = int(previous[0] * 320), by = int(previous[1] * 240);
    EXPECT_EQ(FShot->Pixel(bx, by), TAlphaColors::White);
    // With the variable set, the last frame is also saved for viewing; the checks do not depend on
    // it.
    if (qEnvironmentVariableIsSet("KV_GAME_SCREENSHOT")) FShot->SaveToFile(qEnvironmentVariable("KV_GAME_SCREENSHOT"));
}
