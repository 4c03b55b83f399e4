// The game form made by a script, without OpenGL (its frames are tested
// under a display in tests/shell/game): the null-effect message, the key,
// mouse and double-tap state, sprites placed, pooled and paused, and the
// sounds of the project files folder.

#include "platform/base/localization.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/gestures.h"
#include "platform/ui/memo.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "shell/forms/game_form.h"
#include "tests/shell/script_form_fixture.h"
#include "wrappers/ui/animated_images.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QFile>

using namespace kv;

namespace {

// The script made in SetUp stays loaded, so its routines can run later: KeyDown through the event
// bound to the form, Sprite when a test calls it by name. Both reach the form through the script's
// variable F.
class GameForm_ : public test::ScriptFormFixture {
protected:
    void SetUp() override {
        ScriptFormFixture::SetUp();
        RunMain("var F;\r\n"
                "procedure KeyDown; begin Mark(F.FIsVKLeftPressing) end;\r\n"
                "procedure Sprite; var R; begin\r\n"
                "  R := F.CallGameAnimation(100, 50, 90);\r\n"
                "  Mark(R); Mark(R.Position.X); Mark(R.Position.Y); Mark(R.RotationAngle);\r\n"
                "  Mark(F.RegisterSound('missing.wav'))\r\n"
                "end;\r\n"
                "begin\r\n"
                "  F := TkvGameForm.Create(nil);\r\n"
                "  F.AddNewEvent(F, tbeOnFormKeyDown, 'KeyDown');\r\n"
                "  Mark(F);\r\n"
                "end.");
        // The result is not asserted here, so each test checks Form for null before using it. The
        // marks are cleared so that those a test reads come from its own actions.
        Form = MarkedObject<TkvGameForm>(0);
        FMarks.clear();
    }
    // One test switches the language to "tr". The override is set again here so that this choice
    // does not carry over into the next test.
    void TearDown() override {
        if (IsLiveObject(Form)) TObject::Free(Form);
        SetPlatformLanguageOverride(QString());
        ScriptFormFixture::TearDown();
    }
    // Arrows are given by code with a null character; the space is given as code 0 with its
    // character. Both values are copies, so a handler that changes them does not affect the
    // caller.
    void Key(bool down, std::uint16_t key, QChar keyChar = QChar()) {
        if (down)
            Form->KeyDown(key, keyChar, {});
        else
            Form->KeyUp(key, keyChar, {});
    }

    // Animations and the paint box run on this clock (made before the form).
    TManualTimerService FClock;
    TAnsweringDialogs FDialogs;
    TkvGameForm* Form = nullptr;
};

} // namespace

TEST_F(GameForm_, StartsWithItsDesignAndAHiddenSurfaceWithoutShaders) {
    ASSERT_NE(Form, nullptr) << FReports.join(u'\n').toStdString();
    EXPECT_EQ(Form->Caption(), "Kavrena Game Form");
    EXPECT_FALSE(Form->LytTopBar->Visible());
    EXPECT_FALSE(Form->kvAnimate->Visible());
    // Nine frames in three rows is the layout of the strip used for sprites, and a width of 75 is
    // what centres them: half of it, 37.5, is taken off each coordinate.
    EXPECT_EQ(Form->kvAnimateBitmap->AnimationCount(), 9);
    EXPECT_EQ(Form->kvAnimateBitmap->AnimationRowCount(), 3);
    EXPECT_EQ(Form->kvAnimateBitmap->PropertyName(), "Fill.Bitmap.Bitmap");
    EXPECT_EQ(Form->kvAnimateBitmap->Trigger(), "IsVisible=true");
    EXPECT_EQ(Form->AnimationWidth, 75);
    EXPECT_TRUE(Form->MemBufferA->Lines()->Text().contains("uniform int ivkSpacePressing;"));
    EXPECT_TRUE(Form->MemImage->Lines()->Text().contains("uniform shader iChannel0;"));
    ASSERT_NE(Form->PaintBox(), nullptr);
    EXPECT_FALSE(Form->PaintBox()->Visible());
    // The paint box exists from the start, without a parent, so tests can call its handlers
    // although it is not on the form yet.
    EXPECT_EQ(Form->PaintBox()->Parent(), nullptr);
    EXPECT_EQ(Form->GetFormShaderBuild1(), nullptr);
}

TEST_F(GameForm_, AShaderWithoutEffectShowsTheLocalisedMessageWithItsSlotNumber) {
    ASSERT_NE(Form, nullptr);
    // The source names something undeclared, so no effect comes of it. Slot 3 takes no builder,
    // yet it gets the message: the source is compiled whatever the slot number is.
    Form->kvBuildShader(3, "half4 main(float2 p) { return nothing; }");
    // The language changes between the two calls, which shows that the text is looked up when the
    // message is given and not kept from the first.
    SetPlatformLanguageOverride("tr");
    Form->kvBuildShader(2, "not a shader");
    EXPECT_EQ(FDialogs.Texts(),
              (QStringList{"Created Effect is Null. Check Your Shader Source Code. : 3",
                           QString::fromUtf8("Uluşturulan Efekt Yok. Kaynak kodu kontrol edin. : 2")}));
    EXPECT_EQ(Form->GetFormShaderBuild2(), nullptr) << "the slot keeps what it had";
    EXPECT_TRUE(FReports.isEmpty()) << "nothing reaches the script";
}

TEST_F(GameForm_, KeyFlagsAreSetBeforeTheScriptSeesTheKeyAndDoubleTapsServe) {
    ASSERT_NE(Form, nullptr);
    // The script's KeyDown routine marks FIsVKLeftPressing as it finds it. "True" therefore proves
    // that the form sets the flag first and runs the script after.
    Key(true, 37);
    EXPECT_EQ(MarkTexts(), QStringList{"True"}) << "the routine bound to the key-down reads the flag";
    Key(true, 39);
    Key(true, 0, u' ');
    Key(true, 38);
    Key(true, 40);
    EXPECT_TRUE(Form->FIsVKLeftPressing && Form->FIsVKRightPressing && Form->FIsVKSpacePressing &&
                Form->FIsVKUpPressing && Form->FIsVKDownPressing);
    Key(false, 37);
    // This release also prepares the gesture checks below: with the space flag down again, a later
    // true can come from the double tap alone.
    Key(false, 0, u' ');
    EXPECT_FALSE(Form->FIsVKLeftPressing);
    EXPECT_FALSE(Form->FIsVKSpacePressing);
    EXPECT_TRUE(Form->FIsVKRightPressing) << "other keys stay down";

    TGestureEventInfo gesture;
    bool handled = false;
    // Another gesture id goes first, to show that the handler tests the id and does not take every
    // gesture for a serve.
    gesture.GestureID = igiDoubleTap + 1;
    Form->PaintBox()->OnGesture(Form->PaintBox(), gesture, handled);
    EXPECT_FALSE(Form->FIsVKSpacePressing);
    gesture.GestureID = igiDoubleTap;
    Form->PaintBox()->OnGesture(Form->PaintBox(), gesture, handled);
    EXPECT_TRUE(Form->FIsVKSpacePressing);
    EXPECT_TRUE(Form->PaintBox()->Touch()->InteractiveGestures().Contains(TInteractiveGesture::DoubleTap));
}

TEST_F(GameForm_, ASpriteIsCentredTurnedAndCopiesTheTemplateButNotItsDuration) {
    ASSERT_NE(Form, nullptr);
    // Both values differ from what a sprite would otherwise have, so the checks below can tell a
    // copied property from a fixed one: the count of 4 is taken over, while the duration stays 0.2
    // and not 1.5.
    Form->kvAnimateBitmap->SetDuration(1.5f);
    Form->kvAnimateBitmap->SetAnimationCount(4);
    // Through the script interface.
    Form->TBasisCommonExecScript("Main.Sprite");
    ASSERT_TRUE(FReports.isEmpty()) << FReports.join(u'\n').toStdString();
    // The first mark is the sprite itself and is skipped. The position is the given centre less
    // half the width: 100 - 37.5 = 62.5 and 50 - 37.5 = 12.5. The final -1 is the answer for a
    // sound file that does not exist.
    EXPECT_EQ(MarkTexts().mid(1), (QStringList{"62.5", "12.5", "0", "-1"}));
    auto* r = MarkedObject<TRectangle>(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Parent(), Form);
    EXPECT_FLOAT_EQ(r->Position()->X(), 62.5f);
    EXPECT_FLOAT_EQ(r->Position()->Y(), 12.5f);
    EXPECT_FLOAT_EQ(r->Width(), 75);
    EXPECT_FLOAT_EQ(r->RotationAngle(), 0);
    EXPECT_EQ(r->Tag(), 2);
    EXPECT_TRUE(r->Visible());
    EXPECT_EQ(r->Fill()->Kind(), TBrushKind::Bitmap);
    EXPECT_EQ(r->Stroke()->Kind(), TBrushKind::None);
    // TagObject is the way from a sprite to its animation; the pooling test uses it too. The Tag
    // of 2 marks a rectangle as a sprite among the form's children.
    auto* animation = ObjectAs<TBitmapListAnimation>(r->TagObject());
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Owner(), r);
    EXPECT_EQ(animation->AnimationCount(), 4);
    EXPECT_FLOAT_EQ(animation->Duration(), 0.2f);
    EXPECT_TRUE(animation->Running());
}

TEST_F(GameForm_, FinishedSpritesReturnToThePoolUnlessListedAndOnlyListedOnesPause) {
    ASSERT_NE(Form, nullptr);
    // A strip of 9 frames in 3 rows for kvAnimation.
    TBitmap strip(30, 30);
    strip.Clear(TAlphaColors::Red);
    // kvAnimation is given a bare file name and looks in the project files folder, so the strip
    // has to be saved there.
    strip.SaveToFile(AppObject()->FAppFilesPath + "strip.png");

    Form->PauseAllAnimations(true); // no sprites: nothing to do
    TRectangle* first = Form->CallGameAnimation(10, 10, 0);
    TObject* firstAnimation = first->TagObject();
    // A sprite plays for 0.2 s, so 300 ms is past its end.
    FClock.Advance(300);
    EXPECT_FALSE(first->Visible()) << "hidden once its strip has played";
    TRectangle* again = Form->CallGameAnimation(20, 20, 0);
    EXPECT_EQ(again, first) << "taken back from the pool";
    EXPECT_EQ(again->TagObject(), firstAnimation) << "with the animation it had";
    EXPECT_TRUE(again->Visible()) << "shown again, its strip running";
    EXPECT_TRUE(ObjectAs<TAnimation>(firstAnimation)->Running());

    Form->kvAnimation(30, 30, 0, "strip.png");
    EXPECT_EQ(Form->kvAnimateBitmap->AnimationBitmap()->Width(), 30);
    TRectangle* listed = nullptr;
    // kvAnimation's sprite is found by searching the children for a rectangle with Tag 2 other
    // than the first one.
    for (int i = 0; i < Form->ChildrenCount(); ++i)
        if (auto* r = ObjectAs<TRectangle>(Form->Child(i)); r && r != first && r->Tag() == 2) listed = r;
    ASSERT_NE(listed, nullptr);
    Form->PauseAllAnimations(true);
    EXPECT_TRUE(ObjectAs<TAnimation>(listed->TagObject())->Pause());
    EXPECT_FALSE(ObjectAs<TAnimation>(first->TagObject())->Pause()) << "not in the list";
    Form->PauseAllAnimations(false);
    // With the pause lifted, the listed sprite can finish. The first sprite, never paused,
    // finishes as well and returns to the pool, so the call below has a sprite to take that is not
    // the listed one.
    FClock.Advance(300);
    EXPECT_FALSE(listed->Visible());
    EXPECT_NE(Form->CallGameAnimation(0, 0, 0), listed) << "listed sprites stay out of the pool";

    // Counted after the last sprite was placed, so any difference would come from the failing
    // call. The exception has to leave before a sprite is added.
    const int children = Form->ChildrenCount();
    EXPECT_ANY_THROW(Form->kvAnimation(0, 0, 0, "missing.png"));
    EXPECT_EQ(Form->ChildrenCount(), children) << "no sprite for a file that does not load";
}

TEST_F(GameForm_, SoundsComeFromTheProjectFilesAndPlayOnlyWhenSwitchedOn) {
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->RegisterSound("missing.wav"), -1);
    QFile wav(AppObject()->FAppFilesPath + "hit.wav");
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    // Four bytes are no playable sound, yet the file gets an index: registering does not depend on
    // its content. It is closed first so that the bytes are on disk.
    wav.write("RIFF");
    wav.close();
    EXPECT_EQ(Form->RegisterSound("hit.wav"), 0);
    EXPECT_EQ(Form->RegisterSound("missing.wav"), -1) << "adds nothing";
    // Indexes count successful registrations: the missing file used none up, and the same name
    // again gets a new index instead of its old one.
    EXPECT_EQ(Form->RegisterSound("hit.wav"), 1);
    // Indexes 0 and 1 exist, so 7 is out of range; with sounds off, even that raises nothing.
    EXPECT_NO_THROW(Form->PlayGameSound(7)) << "sounds are off";
}
