#pragma once
// Animations: objects placed under the object they animate (their Parent)
// that move one of its properties, named by a path ("Position.X",
// "Fill.Color", "Fill.Bitmap.Bitmap"), from StartValue to StopValue over
// Duration seconds. Time runs on the timer service's clock (timer.h): one
// frame timer ticks every running animation, so a test that installs the
// manual service moves animations by moving its clock.
//
// The value at time t is the interpolation of t / Duration: one of the
// platform's eleven curves, eased In, Out or InOut. Start jumps to the
// first value (after Delay), Stop jumps to the last and fires OnFinish,
// as the platform's do. A trigger ("IsVisible=true") starts an animation
// when its parent's named state changes to the given value; the inverse
// trigger runs it backwards.

#include "platform/ui/alpha_color.h"
#include "platform/ui/fmx_object.h"
#include "platform/ui/ui_events.h"

#include <memory>

namespace kv {

class TBitmap;
class TPropertyInfo;

enum class TAnimationType : std::uint8_t { In, Out, InOut };
enum class TInterpolationType : std::uint8_t {
    Linear,
    Quadratic,
    Cubic,
    Quartic,
    Quintic,
    Sinusoidal,
    Exponential,
    Circular,
    Elastic,
    Back,
    Bounce,
};
const TTypeInfo* KvTypeInfo(const TAnimationType*);
const TTypeInfo* KvTypeInfo(const TInterpolationType*);

// The eased share of the way at a share of the time (both 0 at the start
// and 1 at the end; Elastic and Back overshoot in between).
double InterpolateValue(TInterpolationType interpolation, TAnimationType type, double t);
TAlphaColor InterpolateColor(TAlphaColor start, TAlphaColor stop, float t);

class TAnimation : public TFmxObject {
    KV_OBJECT(TAnimation, TFmxObject)
public:
    explicit TAnimation(TComponent* owner);
    ~TAnimation() override;

    void Start();
    // Jumps to the end (the start when running inversely), then OnFinish.
    void Stop();
    // Ends where the animation is, then OnFinish.
    void StopAtCurrent();
    // Starts the animation when trigger names its trigger and the parent's
    // states all hold; backwards when it names the inverse trigger.
    void StartTrigger(TFmxObject* instance, const QString& trigger);

    float Duration() const { return FDuration; }
    void SetDuration(float value) { FDuration = value; }
    float Delay() const { return FDelay; }
    void SetDelay(float value) { FDelay = value; }
    TAnimationType AnimationType() const { return FAnimationType; }
    void SetAnimationType(TAnimationType value) { FAnimationType = value; }
    TInterpolationType Interpolation() const { return FInterpolation; }
    void SetInterpolation(TInterpolationType value) { FInterpolation = value; }
    bool AutoReverse() const { return FAutoReverse; }
    void SetAutoReverse(bool value) { FAutoReverse = value; }
    bool Inverse() const { return FInverse; }
    void SetInverse(bool value) { FInverse = value; }
    bool Loop() const { return FLoop; }
    void SetLoop(bool value) { FLoop = value; }
    // Starting or stopping; in a design being read, the start waits for Loaded.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Pause() const { return FPause; }
    void SetPause(bool value) { FPause = value; }
    bool Running() const { return FRunning; }
    const QString& Trigger() const { return FTrigger; }
    void SetTrigger(const QString& value) { FTrigger = value; }
    const QString& TriggerInverse() const { return FTriggerInverse; }
    void SetTriggerInverse(const QString& value) { FTriggerInverse = value; }
    // The eased share of the way at the current time.
    float NormalizedTime() const;
    // Seconds into the run (Duration at the end).
    float CurrentTime() const { return FTime; }

    // One step of the frame clock.
    void ProcessTick(float deltaTime);

    TNotifyEvent OnProcess;
    TNotifyEvent OnFinish;

    void Loaded() override;

protected:
    // Called once the delay has passed, before the first value is applied.
    virtual void FirstFrame() {}
    // Applies the value of the current time to the target.
    virtual void ProcessAnimation() = 0;
    virtual void DoFinish();

private:
    void Finish();
    float FDuration = 0.2f;
    float FDelay = 0;
    float FDelayTime = 0;
    float FTime = 0;
    TAnimationType FAnimationType = TAnimationType::In;
    TInterpolationType FInterpolation = TInterpolationType::Linear;
    QString FTrigger;
    QString FTriggerInverse;
    bool FAutoReverse = false;
    // Running back after the forward half of an auto-reversed run.
    bool FAutoReverseDone = false;
    bool FInverse = false;
    bool FLoop = false;
    bool FEnabled = false;
    bool FPause = false;
    bool FRunning = false;
};

// An animation of one property of its parent named by a path.
class TCustomPropertyAnimation : public TAnimation {
    KV_OBJECT(TCustomPropertyAnimation, TAnimation)
public:
    using TAnimation::TAnimation;
    const QString& PropertyName() const { return FPropertyName; }
    void SetPropertyName(const QString& value) { FPropertyName = value; }

protected:
    // The object and the property the path names, or false when the parent
    // has no such property (the animation then changes nothing).
    bool FindProperty(TObject*& instance, const TPropertyInfo*& property) const;

private:
    QString FPropertyName;
};

class TFloatAnimation : public TCustomPropertyAnimation {
    KV_OBJECT(TFloatAnimation, TCustomPropertyAnimation)
public:
    using TCustomPropertyAnimation::TCustomPropertyAnimation;
    float StartValue() const { return FStartValue; }
    void SetStartValue(float value) { FStartValue = value; }
    float StopValue() const { return FStopValue; }
    void SetStopValue(float value) { FStopValue = value; }
    // Starts from the property's value at the first frame.
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool value) { FStartFromCurrent = value; }

protected:
    void FirstFrame() override;
    void ProcessAnimation() override;

private:
    float FStartValue = 0;
    float FStopValue = 0;
    bool FStartFromCurrent = false;
};

class TColorAnimation : public TCustomPropertyAnimation {
    KV_OBJECT(TColorAnimation, TCustomPropertyAnimation)
public:
    using TCustomPropertyAnimation::TCustomPropertyAnimation;
    TAlphaColor StartValue() const { return FStartValue; }
    void SetStartValue(TAlphaColor value) { FStartValue = value; }
    TAlphaColor StopValue() const { return FStopValue; }
    void SetStopValue(TAlphaColor value) { FStopValue = value; }
    bool StartFromCurrent() const { return FStartFromCurrent; }
    void SetStartFromCurrent(bool value) { FStartFromCurrent = value; }

protected:
    void FirstFrame() override;
    void ProcessAnimation() override;

private:
    TAlphaColor FStartValue = TAlphaColors::White;
    TAlphaColor FStopValue = TAlphaColors::White;
    bool FStartFromCurrent = false;
};

// Shows the frames of a strip (AnimationCount frames in AnimationRowCount
// rows, left to right, then top to bottom) in the bitmap the path names.
class TBitmapListAnimation : public TCustomPropertyAnimation {
    KV_OBJECT(TBitmapListAnimation, TCustomPropertyAnimation)
public:
    explicit TBitmapListAnimation(TComponent* owner);
    ~TBitmapListAnimation() override;
    TBitmap* AnimationBitmap() const { return FAnimationBitmap.get(); }
    void SetAnimationBitmap(TBitmap* value);
    int AnimationCount() const { return FAnimationCount; }
    void SetAnimationCount(int value) { FAnimationCount = std::max(1, value); }
    int AnimationRowCount() const { return FAnimationRowCount; }
    void SetAnimationRowCount(int value) { FAnimationRowCount = std::max(1, value); }
    // The frame shown last (-1 before the first).
    int CurrentFrame() const { return FLastFrame; }

protected:
    void ProcessAnimation() override;

private:
    std::unique_ptr<TBitmap> FAnimationBitmap;
    int FAnimationCount = 1;
    int FAnimationRowCount = 1;
    int FLastFrame = -1;
};

// Cross-fades its parent's bitmap property from StartValue to StopValue.
class TBitmapAnimation : public TCustomPropertyAnimation {
    KV_OBJECT(TBitmapAnimation, TCustomPropertyAnimation)
public:
    explicit TBitmapAnimation(TComponent* owner);
    ~TBitmapAnimation() override;
    TBitmap* StartValue() const { return FStartValue.get(); }
    void SetStartValue(TBitmap* value);
    TBitmap* StopValue() const { return FStopValue.get(); }
    void SetStopValue(TBitmap* value);

protected:
    void ProcessAnimation() override;

private:
    std::unique_ptr<TBitmap> FStartValue;
    std::unique_ptr<TBitmap> FStopValue;
};

// Tells the animations among instance's children that its state named by
// trigger changed ("IsVisible").
void StartTriggerAnimation(TFmxObject* instance, const QString& trigger);

// One-off animations of a property of target, freed once they finished.
class TAnimator {
public:
    static void AnimateFloat(TFmxObject* target, const QString& propertyName, float newValue,
                             float duration = 0.2f, TAnimationType type = TAnimationType::In,
                             TInterpolationType interpolation = TInterpolationType::Linear);
    static void AnimateFloatDelay(TFmxObject* target, const QString& propertyName, float newValue,
                                  float duration = 0.2f, float delay = 0,
                                  TAnimationType type = TAnimationType::In,
                                  TInterpolationType interpolation = TInterpolationType::Linear);
    // Returns once the animation ended; messages and the frame clock go on
    // meanwhile.
    static void AnimateFloatWait(TFmxObject* target, const QString& propertyName, float newValue,
                                 float duration = 0.2f, TAnimationType type = TAnimationType::In,
                                 TInterpolationType interpolation = TInterpolationType::Linear);
    static void AnimateColor(TFmxObject* target, const QString& propertyName, TAlphaColor newValue,
                             float duration = 0.2f, TAnimationType type = TAnimationType::In,
                             TInterpolationType interpolation = TInterpolationType::Linear);
    // Stops every animation of target that moves propertyName.
    static void StopPropertyAnimation(TFmxObject* target, const QString& propertyName);
};

// The number of animations the frame clock runs now.
int RunningAnimationCount();

} // namespace kv
