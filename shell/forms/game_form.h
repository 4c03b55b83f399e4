#pragma once
// TkvGameForm: a base form for small games. Two run-time shaders draw it
// frame by frame on an animated paint box: slot 2, the buffer pass,
// renders a 14 x 14 half-float state image that it reads back on the next
// frame (the whole game state lives there), and slot 1, the image pass,
// draws the picture from the state image of the frame. Keys, mouse-downs
// and double taps reach the shaders as uniforms; sprites are rectangles
// playing a frame strip, taken from a pool; sounds go through the form's
// audio manager.
//
// The surface fills the client area and shows once both slots are built;
// a frame with an empty slot draws nothing. A frame that fails (a shader
// lacking a uniform the pass sets, say) is reported once and the surface
// stops until a slot is rebuilt. Sprites started by CallGameAnimation
// alone go back to the pool when their strip has played; those of
// kvAnimation stay in AnimationList.

#include "platform/packs/runtime_shader.h"
#include "shell/forms/basis_form.h"

#include <memory>

namespace kv {

class TAudioManager;
class TBitmapListAnimation;
class TCanvas;
class TMemo;
class TRectangle;
class TStringList;
class TkvAnimatedPaintBox;

class TkvGameForm : public TFrmKavrenaBasisForm {
    KV_OBJECT(TkvGameForm, TFrmKavrenaBasisForm)
public:
    explicit TkvGameForm(TComponent* AOwner);
    ~TkvGameForm() override;

    // The texts of the default shaders the memos hold.
    static QString DefaultBufferShader();
    static QString DefaultImageShader();

    void kvBuildShader(int BuildID, const QString& ASourceCode);
    void AddGameAssetFromUrl(const QString& AssetFilenameURL);
    int RegisterSound(const QString& SoundFilename);
    void PlayGameSound(int Index);
    TRectangle* GetPoolObj(TStringList* Pool);
    TRectangle* CallGameAnimation(float X, float Y, float Angle);
    void kvAnimation(float X, float Y, float Angle, const QString& AnimationFileName);
    void PauseAllAnimations(bool Value);
    TBitmapListAnimation* ActiveAnimation() const { return kvAnimateBitmap; }

    void kvAnimatedPaintBoxAnimationDraw(TObject* ASender, TCanvas* ACanvas, const TRectF& ADest, double AProgress,
                                         float AOpacity);
    void kvAnimatedPaintBoxMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void kvAnimatedPaintBoxGesture(TObject* Sender, const TGestureEventInfo& EventInfo, bool& Handled);
    void kvAnimateOnFinish(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    void FormKeyUp(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);

    TSkRuntimeShaderBuilder* GetFormShaderBuild1() const { return FormShaderBuild1.get(); }
    TSkRuntimeShaderBuilder* GetFormShaderBuild2() const { return FormShaderBuild2.get(); }
    // The state image the last frame's buffer pass made (nil before).
    const TSkImage* BufferImage() const { return FBufferAShader ? FBufferAShader->Image() : nullptr; }
    TkvAnimatedPaintBox* PaintBox() const { return kvAnimatedPaintBox; }
    int FrameCount() const { return FFrame; }

    // ---- the design's components
    TRectangle* kvAnimate = nullptr;
    TBitmapListAnimation* kvAnimateBitmap = nullptr;
    TMemo* MemBufferA = nullptr;
    TMemo* MemImage = nullptr;

    // ---- public fields
    bool FIsVKLeftPressing = false;
    bool FIsVKRightPressing = false;
    bool FIsVKSpacePressing = false;
    bool FIsVKUpPressing = false;
    bool FIsVKDownPressing = false;
    bool SoundIsActive = false;
    std::int32_t AnimationWidth = 75;
    std::int32_t AnimationHeight = 75;
    std::unique_ptr<TSkRuntimeShaderBuilder> FormShaderBuild1; // the image pass
    std::unique_ptr<TSkRuntimeShaderBuilder> FormShaderBuild2; // the buffer pass

private:
    // Creation's own steps, once (also for a form whose creation handler
    // went to a form unit).
    void MakeGameParts();
    void DrawFrame(TCanvas* canvas, const TRectF& dest);
    // Places and shows the surface once both slots hold a builder.
    void ShowSurfaceWhenReady();
    // Seconds since the clock was started, to the stopwatch's 100 ns.
    float ClockSeconds() const;

    TStringList* AnimationsPool = nullptr;
    TStringList* AnimationList = nullptr;
    TAudioManager* AudioManager = nullptr;
    std::int32_t FFrame = 0;
    float FLastFrameTime = 0;
    TPoint3D FMouse;
    double FTimerStart = 0; // the timer service's clock when frame 0 was drawn
    TkvAnimatedPaintBox* kvAnimatedPaintBox = nullptr;
    ISkShader FBufferAShader;
    // A frame failed: none is drawn until a slot is rebuilt.
    bool FFrameFailed = false;
    TRectangle* FStartingSprite = nullptr;
};

} // namespace kv
