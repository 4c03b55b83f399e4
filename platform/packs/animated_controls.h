#pragma once
// The canvas pack's animated controls: an image that plays a Lottie
// animation (rlottie) or a GIF (our own decoder), and a paint box whose
// OnAnimationDraw runs for every frame. Both are driven by a TSkAnimation:
// Progress runs from 0 to 1 over Duration seconds (again from 0 while Loop
// is on) whenever the animation is enabled and the control can show it.
// Frames come from the timer service (timer.h), so tests move the clock.

#include "platform/rtl/method.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/control.h"
#include "platform/ui/fmx_types.h"
#include "platform/ui/geometry.h"

#include <QByteArray>
#include <functional>
#include <memory>

namespace kv {

class TBitmap;
class TCanvas;
class TStream;
class TTimer;

class TSkAnimation : public TPersistent {
    KV_OBJECT(TSkAnimation, TPersistent)
public:
    // onProcess runs after every change of Progress.
    explicit TSkAnimation(std::function<void()> onProcess = {});
    ~TSkAnimation() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Loop() const { return FLoop; }
    void SetLoop(bool value) { FLoop = value; }
    // Seconds.
    double Duration() const { return FDuration; }
    void SetDuration(double value);
    // 0 to 1.
    double Progress() const { return FProgress; }
    void SetProgress(double value);
    double Speed() const { return FSpeed; }
    void SetSpeed(double value) { FSpeed = value > 0 ? value : FSpeed; }
    // Frames are coming.
    bool Running() const;
    // Again from the start.
    void Start();
    // The owning control tells whether it can show frames now.
    void SetCanRun(bool value);

    TNotifyEvent OnFinish;

private:
    void Update();
    void Tick(TObject*);
    std::function<void()> FOnProcess;
    std::unique_ptr<TTimer> FTimer;
    bool FEnabled = true;
    bool FLoop = true;
    bool FCanRun = false;
    bool FFinished = false;
    double FDuration = 0;
    double FProgress = 0;
    double FSpeed = 1;
    double FLastTick = 0;
};

// What an animated image plays.
class TSkAnimationCodec {
public:
    virtual ~TSkAnimationCodec() = default;
    virtual double Duration() const = 0;
    virtual TSizeF Size() const = 0;
    // The frame at progress (0 to 1) into target.
    virtual void Render(double progress, TBitmap* target) = 0;
};

class TSkAnimatedImage : public TControl {
    KV_OBJECT(TSkAnimatedImage, TControl)
public:
    explicit TSkAnimatedImage(TComponent* AOwner);
    ~TSkAnimatedImage() override;

    // A GIF or a Lottie animation (JSON); anything else raises
    // EAnimatedImageError and leaves the image empty.
    void LoadFromFile(const QString& AFileName);
    void LoadFromStream(TStream* AStream);
    void LoadFromData(const QByteArray& AData);
    const QByteArray& Data() const { return FData; }
    bool IsEmpty() const { return !FCodec; }

    TSkAnimation* Animation() const { return FAnimation.get(); }
    TImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TImageWrapMode value);
    // The frame shown now (for painting and tests).
    TBitmap* Frame();

protected:
    void Paint() override;
    void VisibleChanged() override;

private:
    void Processed();
    std::unique_ptr<TSkAnimation> FAnimation;
    std::unique_ptr<TSkAnimationCodec> FCodec;
    std::unique_ptr<TBitmap> FFrame;
    double FFrameProgress = -1;
    QByteArray FData;
    TImageWrapMode FWrapMode = TImageWrapMode::Fit;
};

KV_EXCEPTION_CLASS(EAnimatedImageError, Exception, "The animation cannot be read")

using TSkAnimationDrawEvent =
    Event<void(TObject* ASender, TCanvas* ACanvas, const TRectF& ADest, double AProgress, float AOpacity)>;

class TSkAnimatedPaintBox : public TControl {
    KV_OBJECT(TSkAnimatedPaintBox, TControl)
public:
    explicit TSkAnimatedPaintBox(TComponent* AOwner);
    ~TSkAnimatedPaintBox() override;

    TSkAnimation* Animation() const { return FAnimation.get(); }
    TSkAnimationDrawEvent OnAnimationDraw;

protected:
    void Paint() override;
    void VisibleChanged() override;

private:
    std::unique_ptr<TSkAnimation> FAnimation;
};

const std::vector<TClass>& AnimatedControlClasses();

} // namespace kv
