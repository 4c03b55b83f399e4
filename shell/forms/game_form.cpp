/*
 * Runs a two-pass shader surface and a set of reusable animated sprites on one form. kvBuildShader
 * fills two shader slots, and once both are filled the surface appears and draws on its
 * animation's ticks. Each frame renders slot 2 into a small image that is fed back to it on the
 * next frame as state, then slot 1 paints that image to the canvas. Input handlers only record
 * keys and presses, which DrawFrame hands to the shader. Sprites run apart from this: they are
 * taken from a pool, and their finish handler hides them and may return them to it.
 */
#include "shell/forms/game_form.h"

#include "environment/application_object.h"
#include "platform/base/app_log.h"
#include "platform/base/localization.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/gestures.h"
#include "platform/ui/memo.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_guard.h"
#include "shell/audio_manager.h"
#include "shell/picture_files.h"
#include "wrappers/ui/animated_images.h"
#include "wrappers/ui/control_wrappers.h"

#include <QFileInfo>

#include <cmath>

namespace kv {

namespace {

constexpr int kGameBufferSide = 14;
constexpr std::intptr_t kGameSpriteTag = 2;

// Callers append a file name directly, so a missing slash is added: "/data/app" becomes
// "/data/app/". An empty path stays empty, because a lone slash would point at the root of the
// file system.
QString GameFilesFolder() {
    QString folder = AppObject() ? AppObject()->FAppFilesPath : QString();
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// The template sprite's own small picture: a two-tone checker.
void FillGameSpritePicture(TBitmap* bitmap) {
    bitmap->SetSize(8, 8);
    // Integer division makes four 4 x 4 squares. Pixel (5,1) gives 1 + 0 = 1, odd, so the darker
    // orange; pixel (5,6) gives 1 + 1 = 2, even, so the gold.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bitmap->SetPixel(x, y, ((x / 4 + y / 4) % 2) ? MakeAlphaColor(255, 255, 165, 0) : MakeAlphaColor(255, 255, 215, 0));
}

TSkImageInfo GameBufferImageInfo() {
    TSkImageInfo info;
    info.Width = kGameBufferSide;
    info.Height = kGameBufferSide;
    // Half-float channels can hold values outside 0 to 1 and finer steps than 8-bit ones, which
    // matters because the pixels carry state from frame to frame.
    info.ColorType = TSkColorType::RGBAF16;
    info.AlphaType = TSkAlphaType::Premul;
    return info;
}

} // namespace

TkvGameForm::TkvGameForm(TComponent* AOwner) : TFrmKavrenaBasisForm(AOwner) {
    SetCaption(QStringLiteral("Kavrena Game Form"));
    SetPosition(TFormPosition::ScreenCenter);
    LytTopBar->SetVisible(false);

    kvAnimate = new TRectangle(this);
    kvAnimate->SetName(QStringLiteral("kvAnimate"));
    kvAnimate->SetParent(this);
    kvAnimate->Fill()->SetKind(TBrushKind::Bitmap);
    FillGameSpritePicture(kvAnimate->Fill()->Bitmap()->Bitmap());
    kvAnimate->Fill()->Bitmap()->SetWrapMode(TWrapMode::Tile);
    kvAnimate->Stroke()->SetDash(TStrokeDash::Dash);
    kvAnimate->SetVisible(false);

    kvAnimateBitmap = new TBitmapListAnimation(this);
    kvAnimateBitmap->SetName(QStringLiteral("kvAnimateBitmap"));
    kvAnimateBitmap->SetParent(kvAnimate);
    // Nine frames in three rows. CallGameAnimation copies these settings when it creates a
    // sprite's animation, so later changes do not reach sprites that already have one.
    kvAnimateBitmap->SetAnimationCount(9);
    kvAnimateBitmap->SetAnimationRowCount(3);
    kvAnimateBitmap->SetDuration(0.2f);
    // The animation writes its current frame to this property path of its parent, so the path must
    // match the rectangle's fill. The trigger starts it when the parent becomes visible.
    kvAnimateBitmap->SetPropertyName(QStringLiteral("Fill.Bitmap.Bitmap"));
    kvAnimateBitmap->SetTrigger(QStringLiteral("IsVisible=true"));

    // The memos only hold shader text. kvBuildShader takes its source as an argument and does not
    // read them, so an edited memo has no effect until its text is passed there.
    auto shaderMemo = [this](const char* name, const QString& text) {
        auto* memo = new TMemo(this);
        memo->SetName(QString::fromLatin1(name));
        memo->SetParent(this);
        memo->SetVisible(false);
        memo->Lines()->SetText(text);
        return memo;
    };
    MemBufferA = shaderMemo("MemBufferA", DefaultBufferShader());
    MemImage = shaderMemo("MemImage", DefaultImageShader());

    using F = TkvGameForm;
    OnCreate = TNotifyEvent::Bind<&F::FormCreate>(this);
    OnDestroy = TNotifyEvent::Bind<&F::FormDestroy>(this);
    OnKeyDown = TKeyEvent::Bind<&F::FormKeyDown>(this);
    OnKeyUp = TKeyEvent::Bind<&F::FormKeyUp>(this);
    // Building the parts here as well as in FormCreate makes them available as soon as the form is
    // constructed. It must follow the creation of kvAnimate, which MakeGameParts uses.
    MakeGameParts();
}

TkvGameForm::~TkvGameForm() {
    // The frame's images go back to the shader context's pool.
    FBufferAShader.reset();
    FormShaderBuild1.reset();
    FormShaderBuild2.reset();
    // FormDestroy may have freed these three already; it also leaves them null, so freeing again
    // does nothing.
    FreeAndNil(AnimationsPool);
    FreeAndNil(AnimationList);
    FreeAndNil(AudioManager);
}

void TkvGameForm::FormCreate(TObject* Sender) {
    TFrmKavrenaBasisForm::FormCreate(Sender);
    MakeGameParts();
}

void TkvGameForm::MakeGameParts() {
    // The paint box doubles as the mark that the parts exist. Without this check the second call,
    // from FormCreate, would replace the lists and the audio manager and leak the first ones.
    if (kvAnimatedPaintBox) return;
    AnimationWidth = 75;
    AnimationHeight = 75;
    AnimationsPool = new TStringList();
    AnimationList = new TStringList();
    AudioManager = new TAudioManager();
    kvAnimate->SetVisible(false);
    // Placed on the form once both shader slots are built.
    kvAnimatedPaintBox = new TkvAnimatedPaintBox(this);
    kvAnimatedPaintBox->OnMouseDown = TMouseEvent::Bind<&TkvGameForm::kvAnimatedPaintBoxMouseDown>(this);
    kvAnimatedPaintBox->OnGesture = TGestureEvent::Bind<&TkvGameForm::kvAnimatedPaintBoxGesture>(this);
    // The set is read, extended and written back, so gestures that were already enabled stay
    // enabled.
    TInteractiveGestures gestures = kvAnimatedPaintBox->Touch()->InteractiveGestures();
    gestures.Include(TInteractiveGesture::DoubleTap);
    kvAnimatedPaintBox->Touch()->SetInteractiveGestures(gestures);
    // ShowSurfaceWhenReady takes a visible paint box as already set up. If it started visible, it
    // would never get its parent or its draw handler.
    kvAnimatedPaintBox->SetVisible(false);
}

void TkvGameForm::FormDestroy(TObject* Sender) {
    TFrmKavrenaBasisForm::FormDestroy(Sender);
    // An animation can still finish after this point, which is why kvAnimateOnFinish and
    // PauseAllAnimations test the lists for null.
    FreeAndNil(AnimationsPool);
    FreeAndNil(AnimationList);
    FreeAndNil(AudioManager);
}

// ------------------------------------------------------------ shaders

void TkvGameForm::kvBuildShader(int BuildID, const QString& ASourceCode) {
    QString why;
    // The effect is compiled before any slot is touched. On failure the method returns early and
    // the slot keeps its previous shader, which goes on drawing.
    std::shared_ptr<TSkRuntimeEffect> effect = TSkRuntimeEffect::MakeForShader(ASourceCode, &why);
    if (!effect) {
        LogError(QStringLiteral("TkvGameForm"), QStringLiteral("Shader %1 not built: %2").arg(BuildID).arg(why));
        ShowMessage(LocalizeText(QStringLiteral("Created Effect is Null. Check Your Shader Source Code.|"
                                                "Uluşturulan Efekt Yok. Kaynak kodu kontrol edin.")) +
                    QStringLiteral(" : ") + QString::number(BuildID));
        return;
    }
    // Slot 1 is the image pass, slot 2 the state pass; with any other number a compiled effect is
    // dropped without a message. The new builder starts without uniforms, but DrawFrame sets them
    // on every frame. The frame count and the state image are not reset, so a running game carries
    // on under the new shader.
    if (BuildID == 1)
        FormShaderBuild1 = std::make_unique<TSkRuntimeShaderBuilder>(std::move(effect));
    else if (BuildID == 2)
        FormShaderBuild2 = std::make_unique<TSkRuntimeShaderBuilder>(std::move(effect));
    else
        return;
    // A rebuilt slot may mend a failed frame: try again.
    if (FFrameFailed) {
        FFrameFailed = false;
        // The draw handler switched the animation off, so clearing the flag alone would bring no
        // new ticks.
        kvAnimatedPaintBox->Animation()->SetEnabled(true);
    }
    ShowSurfaceWhenReady();
}

void TkvGameForm::ShowSurfaceWhenReady() {
    // Both kvBuildShader calls end here, so the slots can be filled in either order; the second
    // one shows the surface. Later rebuilds stop at the visibility test.
    if (!FormShaderBuild1 || !FormShaderBuild2 || kvAnimatedPaintBox->Visible()) return;
    kvAnimatedPaintBox->SetParent(this);
    kvAnimatedPaintBox->SetAlign(TAlignLayout::Client);
    // The surface fills the client area, so it has to lie behind the sprites and other controls
    // that share the form as parent.
    kvAnimatedPaintBox->SendToBack();
    kvAnimatedPaintBox->OnAnimationDraw =
        TSkAnimationDrawEvent::Bind<&TkvGameForm::kvAnimatedPaintBoxAnimationDraw>(this);
    kvAnimatedPaintBox->SetVisible(true);
}

float TkvGameForm::ClockSeconds() const {
    const double elapsed = TimerService()->GetTick() - FTimerStart;
    // Rounds to steps of 100 nanoseconds: 1.23456789 seconds becomes 12345679 steps and then
    // 1.2345679 seconds, before narrowing to float.
    const long long ticks = std::llround(elapsed * 1e7);
    return float(double(ticks) * 1e-7);
}

void TkvGameForm::kvAnimatedPaintBoxAnimationDraw(TObject*, TCanvas* ACanvas, const TRectF& ADest, double, float) {
    if (!FormShaderBuild1 || !FormShaderBuild2 || FFrameFailed) return;
    try {
        DrawFrame(ACanvas, ADest);
    } catch (...) {
        // Once: a broken shader would fail every frame.
        FFrameFailed = true;
        // The animation stays off until kvBuildShader fills a slot again. Flag and stop both come
        // before the report, so a repaint arriving meanwhile returns at the guard above.
        kvAnimatedPaintBox->Animation()->SetEnabled(false);
        HandleUiException(this);
    }
}

void TkvGameForm::DrawFrame(TCanvas* canvas, const TRectF& dest) {
    // Time counts from the first drawn frame, not from the form's creation. FFrame grows only at
    // the end of a complete frame, so a failed first frame is repeated as frame 0 and restarts the
    // clock.
    if (FFrame == 0) FTimerStart = TimerService()->GetTick();
    const float t = ClockSeconds();
    const TPointF resolution(dest.Width(), dest.Height());

    // The state pass must run first, because the image pass below reads what it produces in this
    // same frame.
    TSkRuntimeShaderBuilder& buffer = *FormShaderBuild2;
    buffer.SetUniform(QStringLiteral("iResolution"), resolution);
    buffer.SetUniform(QStringLiteral("iTime"), t);
    // Seconds since the previous complete frame: with t at 2.016 after 2.000 the shader receives
    // about 0.016.
    buffer.SetUniform(QStringLiteral("iTimeDelta"), float(double(t) - double(FLastFrameTime)));
    buffer.SetUniform(QStringLiteral("iFrame"), int(FFrame));
    const float mouse[3] = {FMouse.X, FMouse.Y, FMouse.Z};
    buffer.SetUniform(QStringLiteral("iMouse"), mouse, 3);
    buffer.SetUniform(QStringLiteral("ivkLeftPressing"), FIsVKLeftPressing ? 1 : 0);
    buffer.SetUniform(QStringLiteral("ivkRightPressing"), FIsVKRightPressing ? 1 : 0);
    buffer.SetUniform(QStringLiteral("ivkSpacePressing"), FIsVKSpacePressing ? 1 : 0);
    // This is still the previous frame's output, which is how state survives between frames. On
    // the first frame there is none yet, and the shader can tell by iFrame being 0.
    buffer.SetChild(QStringLiteral("iChannel0"), FBufferAShader);
    ISkImage state = buffer.MakeImage(GameBufferImageInfo());
    // A raw shader hands the stored numbers over without colour conversion, as suits data rather
    // than colours. The assignment comes after MakeImage, which still needed the old state as its
    // input.
    FBufferAShader = state->MakeRawShader(TSkTileMode::Clamp, TSkTileMode::Clamp, TSkSamplingOptions());

    TSkRuntimeShaderBuilder& image = *FormShaderBuild1;
    image.SetUniform(QStringLiteral("iResolution"), resolution);
    image.SetUniform(QStringLiteral("iTime"), t);
    image.SetChild(QStringLiteral("iChannel0"), FBufferAShader);
    TSkPaint paint;
    paint.SetShader(image.MakeShader());
    SkDrawRect(canvas, dest, paint);

    ++FFrame;
    FLastFrameTime = t;
    // Space and the mouse press are one-shot signals: cleared here, they reach one complete frame
    // and not the next, unless raised again. The arrow flags stay set until their key is released.
    FIsVKSpacePressing = false;
    FMouse.Z = 0;
}

// ------------------------------------------------------------ input

void TkvGameForm::FormKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
    // Each flag is only ever raised here, so pressing right while left is held keeps both. The
    // flags are taken before the base handler runs, because Key and KeyChar are passed by
    // reference and could be changed there. Up and down are not sent to the shader; they are
    // exposed through reflection.
    FIsVKLeftPressing = FIsVKLeftPressing || Key == 37;
    FIsVKRightPressing = FIsVKRightPressing || Key == 39;
    FIsVKSpacePressing = FIsVKSpacePressing || KeyChar == QChar(32);
    FIsVKUpPressing = FIsVKUpPressing || Key == 38;
    FIsVKDownPressing = FIsVKDownPressing || Key == 40;
    TFrmKavrenaBasisForm::FormKeyDown(Sender, Key, KeyChar, Shift);
}

void TkvGameForm::FormKeyUp(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift) {
    // A flag falls only for the key being released, so letting go of left does not disturb a held
    // right.
    FIsVKLeftPressing = FIsVKLeftPressing && Key != 37;
    FIsVKRightPressing = FIsVKRightPressing && Key != 39;
    FIsVKSpacePressing = FIsVKSpacePressing && KeyChar != QChar(32);
    FIsVKUpPressing = FIsVKUpPressing && Key != 38;
    FIsVKDownPressing = FIsVKDownPressing && Key != 40;
    TFrmKavrenaBasisForm::FormKeyUp(Sender, Key, KeyChar, Shift);
}

void TkvGameForm::kvAnimatedPaintBoxMouseDown(TObject*, TMouseButton, TShiftState, float X, float Y) {
    // Z = 1 marks a fresh press for the next frame, after which DrawFrame sets it to 0 while X and
    // Y remain. Of two presses between frames only the later one is seen.
    FMouse = {X, Y, 1};
}

void TkvGameForm::kvAnimatedPaintBoxGesture(TObject*, const TGestureEventInfo& EventInfo, bool&) {
    // A double tap raises the same flag as the space bar, so the shader cannot tell them apart.
    if (EventInfo.GestureID == igiDoubleTap) FIsVKSpacePressing = true;
}

// ------------------------------------------------------------ sprites

TRectangle* TkvGameForm::GetPoolObj(TStringList* Pool) {
    if (Pool && Pool->Count() > 0) {
        // Taking the last entry avoids shifting the others. It leaves the list before its type is
        // checked, so an entry that is no rectangle is dropped and a new rectangle is returned
        // instead.
        const int last = Pool->Count() - 1;
        TObject* taken = Pool->Objects(last);
        Pool->Delete(last);
        if (auto* rect = ObjectAs<TRectangle>(taken)) return rect;
    }
    return new TRectangle(nullptr);
}

TRectangle* TkvGameForm::CallGameAnimation(float X, float Y, float Angle) {
    TRectangle* r = GetPoolObj(AnimationsPool);
    r->SetParent(this);
    r->SetWidth(float(AnimationWidth));
    r->SetHeight(float(AnimationHeight));
    // An angle of 90 therefore shows the picture unrotated, and 0 turns it by -90 degrees.
    r->SetRotationAngle(Angle - 90);
    r->Stroke()->SetKind(TBrushKind::None);
    r->Fill()->SetKind(TBrushKind::Bitmap);
    r->Fill()->Bitmap()->SetWrapMode(TWrapMode::Tile);
    auto* animation = ObjectAs<TBitmapListAnimation>(r->TagObject());
    if (!animation) {
        // The template's frames and settings, but the default duration.
        animation = new TBitmapListAnimation(r);
        animation->SetAnimationBitmap(kvAnimateBitmap->AnimationBitmap());
        animation->SetAnimationCount(kvAnimateBitmap->AnimationCount());
        animation->SetAnimationRowCount(kvAnimateBitmap->AnimationRowCount());
        animation->SetPropertyName(kvAnimateBitmap->PropertyName());
        animation->SetTrigger(kvAnimateBitmap->Trigger());
        // The tag is how the animation is found again, both here when the sprite is reused and in
        // PauseAllAnimations.
        r->SetTagObject(animation);
        animation->SetParent(r);
        animation->OnFinish = TNotifyEvent::Bind<&TkvGameForm::kvAnimateOnFinish>(this);
    }
    // Showing a pooled sprite fires its animation's trigger, which ends
    // the run just started (OnFinish) and starts it again: that end is no
    // finish of the sprite.
    FStartingSprite = r;
    animation->Start();
    // X and Y are the sprite's centre: at 75 x 75, a call with (200,100) puts the top left corner
    // at (162.5,62.5).
    r->Position()->SetPoint(TPointF(X - r->Width() / 2, Y - r->Height() / 2));
    r->SetTag(kGameSpriteTag);
    r->SetTagFloat(0);
    r->SetVisible(true);
    // Cleared only after SetVisible has fired the trigger; from here on an OnFinish counts as the
    // sprite's real end.
    FStartingSprite = nullptr;
    return r;
}

void TkvGameForm::kvAnimation(float X, float Y, float Angle, const QString& AnimationFileName) {
    // The file goes into the template's bitmap first, because a newly created sprite animation
    // takes its frames from there.
    kvAnimateBitmap->AnimationBitmap()->LoadFromFile(GameFilesFolder() + AnimationFileName);
    TRectangle* r = CallGameAnimation(X, Y, Angle);
    // Being listed keeps the sprite out of the pool when it finishes and lets PauseAllAnimations
    // reach it. Sprites made by calling CallGameAnimation directly are not listed, so pausing
    // passes them by.
    AnimationList->AddObject(QString(), r);
}

void TkvGameForm::kvAnimateOnFinish(TObject* Sender) {
    auto* animation = ObjectAs<TFmxObject>(Sender);
    // The sender is the animation; its owner is the sprite's rectangle, as set when
    // CallGameAnimation created it.
    auto* r = animation ? ObjectAs<TRectangle>(animation->Owner()) : nullptr;
    if (!r || r == FStartingSprite) return;
    // Hiding also prepares the next use, since the trigger needs a change back to visible. The
    // pool is searched before adding, because a rectangle entered twice could be handed out for
    // two sprites at once.
    r->SetVisible(false);
    // Sprites of kvAnimation stay listed; the others can be used again.
    if (AnimationList && AnimationList->IndexOfObject(r) < 0 && AnimationsPool &&
        AnimationsPool->IndexOfObject(r) < 0)
        AnimationsPool->AddObject(QString(), r);
}

void TkvGameForm::PauseAllAnimations(bool Value) {
    if (!AnimationList) return;
    for (int i = AnimationList->Count() - 1; i >= 0; --i) {
        auto* r = ObjectAs<TRectangle>(AnimationList->Objects(i));
        if (auto* animation = r ? ObjectAs<TBitmapListAnimation>(r->TagObject()) : nullptr)
            animation->SetPause(Value);
    }
}

// ------------------------------------------------------------ sounds and assets

int TkvGameForm::RegisterSound(const QString& SoundFilename) {
    const QString path = GameFilesFolder() + SoundFilename;
    // Callers get -1 for a missing file; otherwise the result is the index to pass to
    // PlayGameSound.
    if (!QFileInfo(path).isFile()) return -1;
    return AudioManager->AddSound(path);
}

void TkvGameForm::PlayGameSound(int Index) {
    // The switch is read when a sound is requested, so turning it off does not stop one already
    // playing.
    if (SoundIsActive) AudioManager->PlaySound(Index);
}

void TkvGameForm::AddGameAssetFromUrl(const QString& AssetFilenameURL) {
    // Uses the same folder that kvAnimation and RegisterSound read from, so an asset should be
    // added before they name it.
    EnsureAsset(GameFilesFolder(), AssetFilenameURL);
}

// The strings are the names seen through reflection. Renaming a C++ member does not change them,
// and each parameter list must follow the method's own order.
KV_REFLECT(TkvGameForm) {
    using F = TkvGameForm;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("kvAnimate", &F::kvAnimate, mvPublished);
    c.Field("kvAnimateBitmap", &F::kvAnimateBitmap, mvPublished);
    c.Field("MemBufferA", &F::MemBufferA, mvPublished);
    c.Field("MemImage", &F::MemImage, mvPublished);
    c.Field("FIsVKLeftPressing", &F::FIsVKLeftPressing);
    c.Field("FIsVKRightPressing", &F::FIsVKRightPressing);
    c.Field("FIsVKSpacePressing", &F::FIsVKSpacePressing);
    c.Field("FIsVKUpPressing", &F::FIsVKUpPressing);
    c.Field("FIsVKDownPressing", &F::FIsVKDownPressing);
    c.Field("SoundIsActive", &F::SoundIsActive);
    c.Field("AnimationWidth", &F::AnimationWidth);
    c.Field("AnimationHeight", &F::AnimationHeight);
    // Both slots are registered with a getter alone; they are filled through kvBuildShader, which
    // also shows the surface and restarts a stopped animation.
    c.Property("FormShaderBuild1", &F::GetFormShaderBuild1);
    c.Property("FormShaderBuild2", &F::GetFormShaderBuild2);
    c.Method("kvBuildShader", &F::kvBuildShader, {"BuildID", "ASourceCode"});
    c.Method("AddGameAssetFromUrl", &F::AddGameAssetFromUrl, {"AssetFilenameURL"});
    c.Method("RegisterSound", &F::RegisterSound, {"SoundFilename"});
    c.Method("PlayGameSound", &F::PlayGameSound, {"Index"});
    c.Method("GetPoolObj", &F::GetPoolObj, {"Pool"});
    c.Method("CallGameAnimation", &F::CallGameAnimation, {"X", "Y", "Angle"});
    c.Method("kvAnimation", &F::kvAnimation, {"X", "Y", "Angle", "AnimationFileName"});
    c.Method("PauseAllAnimations", &F::PauseAllAnimations, {"Value"});
    c.Method("ActiveAnimation", &F::ActiveAnimation);
    c.Method("kvAnimatedPaintBoxMouseDown", &F::kvAnimatedPaintBoxMouseDown, {"Sender", "Button", "Shift", "X", "Y"});
    c.Method("kvAnimateOnFinish", &F::kvAnimateOnFinish, {"Sender"});
    c.Method("FormCreate", &F::FormCreate, {"Sender"}, mvPublished);
}

} // namespace kv
