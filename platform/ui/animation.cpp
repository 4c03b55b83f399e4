/*
 * Changes properties of a parent object over time. One shared clock calls ProcessTick on the
 * running animations; that moves FTime, and ProcessAnimation turns it, through NormalizedTime and
 * the easing curves, into a value written to the property that a dotted path names. Start puts an
 * animation on the clock, and Finish takes it off before OnFinish fires. Triggers start animations
 * that are already children of an object, while TAnimator builds temporary ones as children of its
 * target. Delay, Duration and the clock's steps share one unit, that of the timer service's
 * GetTick.
 */
#include "platform/ui/animation.h"

#include "platform/rtl/reflection.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/threads.h"
#include "platform/ui/application.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_guard.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kv {

// ------------------------------------------------------------ curves

namespace {

// The curves in the form (t, b, c, d) that easing curves are usually written
// in: time t of duration d, from b by c. Here b = 0, c = 1 and d = 1.
constexpr double kPi = std::numbers::pi;

double PowerIn(double t, int n) {
    return std::pow(t, n);
}

// This is 1 - (1 - t)^n, the ease-in curve turned half round. The power of t - 1 is positive for
// even n and negative for odd n, hence two forms: t = 0.5 gives 1 - 0.25 = 0.75 for n = 2 and
// -0.125 + 1 = 0.875 for n = 3.
double PowerOut(double t, int n) {
    return n % 2 == 0 ? 1 - std::pow(t - 1, n) : std::pow(t - 1, n) + 1;
}

double BounceOut(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double EaseIn(TInterpolationType kind, double t) {
    switch (kind) {
    case TInterpolationType::Linear: return t;
    case TInterpolationType::Quadratic: return PowerIn(t, 2);
    case TInterpolationType::Cubic: return PowerIn(t, 3);
    case TInterpolationType::Quartic: return PowerIn(t, 4);
    case TInterpolationType::Quintic: return PowerIn(t, 5);
    case TInterpolationType::Sinusoidal: return 1 - std::cos(t * kPi / 2);
    // 2^-10 is about 0.001 and not 0, so the start is pinned to an exact 0. EaseOut pins its end
    // for the same reason.
    case TInterpolationType::Exponential: return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
    case TInterpolationType::Circular: return 1 - std::sqrt(1 - t * t);
    case TInterpolationType::Elastic: {
        if (t == 0 || t == 1) return t;
        // s is a quarter of the period p. At the end of the curve the sine is therefore sin(-pi /
        // 2) = -1, which the leading minus turns into 1.
        const double p = 0.3, s = p / 4;
        t -= 1;
        return -(std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / p));
    }
    case TInterpolationType::Back: {
        // The result is negative until t reaches s / (s + 1), about 0.63, so the value first backs
        // away from its goal: t = 0.5 gives 0.25 * (1.351 - 1.702), about -0.088.
        const double s = 1.70158;
        return t * t * ((s + 1) * t - s);
    }
    // The ease-in bounce is the ease-out one run backwards and turned upside down, so the small
    // bounces come first.
    case TInterpolationType::Bounce: return 1 - BounceOut(1 - t);
    }
    return t;
}

double EaseOut(TInterpolationType kind, double t) {
    switch (kind) {
    case TInterpolationType::Linear: return t;
    case TInterpolationType::Quadratic: return PowerOut(t, 2);
    case TInterpolationType::Cubic: return PowerOut(t, 3);
    case TInterpolationType::Quartic: return PowerOut(t, 4);
    case TInterpolationType::Quintic: return PowerOut(t, 5);
    case TInterpolationType::Sinusoidal: return std::sin(t * kPi / 2);
    case TInterpolationType::Exponential: return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case TInterpolationType::Circular: return std::sqrt(1 - (t - 1) * (t - 1));
    case TInterpolationType::Elastic: {
        if (t == 0 || t == 1) return t;
        const double p = 0.3, s = p / 4;
        return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
    }
    case TInterpolationType::Back: {
        const double s = 1.70158;
        // With t moved to -1..0, this is the ease-in curve turned half round: it overshoots 1 by
        // about a tenth before settling on it.
        t -= 1;
        return t * t * ((s + 1) * t + s) + 1;
    }
    case TInterpolationType::Bounce: return BounceOut(t);
    }
    return t;
}

double EaseInOut(TInterpolationType kind, double t) {
    switch (kind) {
    case TInterpolationType::Elastic: {
        // Its own curve: a longer period, the swing split between the halves.
        if (t == 0 || t == 1) return t;
        const double p = 0.3 * 1.5, s = p / 4;
        // Maps t to -1..1 so that the halves meet at 0. There the second form gives -1 * 0.5 + 1 =
        // 0.5, the middle of the way.
        t = t * 2 - 1;
        if (t < 0) return -0.5 * (std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPi / p));
        return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) * 0.5 + 1;
    }
    case TInterpolationType::Back: {
        const double s = 1.70158 * 1.525;
        // t runs over 0..2: the first half uses 0..1, the second is shifted to -1..0. At the join
        // the second form gives 0.5 * (-1 + 2) = 0.5.
        t *= 2;
        if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
        t -= 2;
        return 0.5 * (t * t * ((s + 1) * t + s) + 2);
    }
    default:
        // The first half eases in, the second eases out.
        if (t < 0.5) return EaseIn(kind, t * 2) / 2;
        // Each half is squeezed to half the time and half the height. Quadratic at t = 0.75 takes
        // EaseOut(0.5) = 0.75 and returns 0.5 + 0.375 = 0.875.
        return 0.5 + EaseOut(kind, t * 2 - 1) / 2;
    }
}

} // namespace

double InterpolateValue(TInterpolationType interpolation, TAnimationType type, double t) {
    // The curves count on t within 0..1; above 1, Circular would take the root of a negative
    // number. Only the input is limited: Back and Elastic can still return values below 0 or above
    // 1.
    t = std::clamp(t, 0.0, 1.0);
    switch (type) {
    case TAnimationType::In: return EaseIn(interpolation, t);
    case TAnimationType::Out: return EaseOut(interpolation, t);
    case TAnimationType::InOut: return EaseInOut(interpolation, t);
    }
    return t;
}

TAlphaColor InterpolateColor(TAlphaColor start, TAlphaColor stop, float t) {
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = (std::uint32_t(start) >> shift) & 0xFF;
        const int b = (std::uint32_t(stop) >> shift) & 0xFF;
        // Channels, alpha included, are mixed one by one: from 255 to 0 at t = 0.25 gives 191.25,
        // rounded to 191. Clamping is needed because an overshooting curve would otherwise push a
        // channel past its eight bits and into its neighbours.
        const int c = std::clamp(int(std::lround(a + (b - a) * double(t))), 0, 255);
        result |= std::uint32_t(c) << shift;
    }
    return AlphaColor(result);
}

// ------------------------------------------------------------ the frame clock

namespace {

// Runs every started animation from one timer of the timer service, about
// sixty times a second, while any animation runs.
class TAnimationClock {
public:
    static constexpr int kFrameMs = 16;

    void Add(TAnimation* animation) {
        // A restarted animation may still be listed; a second entry would advance it twice per
        // tick.
        if (std::find(FRunning.begin(), FRunning.end(), animation) != FRunning.end()) return;
        FRunning.push_back(animation);
        // A timer belongs to the service that made it, so when the current service has changed,
        // the old timer is released and a new one made. FLast is read again with it, as ticks of
        // two services can't be subtracted.
        if (!FHandle || FService != TimerService()) {
            Release();
            FService = TimerService();
            FLast = FService->GetTick();
            FHandle = FService->CreateTimer(kFrameMs, [this] { Tick(); });
        }
    }

    void Remove(TAnimation* animation) {
        auto it = std::find(FRunning.begin(), FRunning.end(), animation);
        if (it == FRunning.end()) return;
        // Ticks walk a copy; a removed entry is only cleared there.
        *it = nullptr;
        // Outside a tick the cleared entry goes at once, and the timer with the last one. During a
        // tick this waits until its end, so a finish handler that starts an animation again finds
        // the timer still in place.
        if (!FTicking) Compact();
    }

    int Count() const {
        // Entries cleared during a tick are still in the list, so its size would count too many.
        return int(
            std::count_if(FRunning.begin(), FRunning.end(), [](TAnimation* a) { return a != nullptr; }));
    }

private:
    void Tick() {
        const double now = FService->GetTick();
        // The step is the time that really passed, not kFrameMs, so a late timer makes animations
        // jump further but not run slower.
        const float delta = float(now - FLast);
        FLast = now;
        FTicking = true;
        // Handlers may start animations and so grow FRunning during the loop. Those new to the
        // list get their first step on the next tick.
        const std::vector<TAnimation*> running = FRunning;
        for (TAnimation* animation : running) {
            // A finish handler may free other animations of this tick.
            if (!animation || std::find(FRunning.begin(), FRunning.end(), animation) == FRunning.end())
                continue;
            GuardUi(animation, [&] { animation->ProcessTick(delta); });
        }
        FTicking = false;
        Compact();
    }

    void Compact() {
        // When nothing is left the timer goes too. The next Add takes a fresh FLast, so idle time
        // does not count as animation time.
        FRunning.erase(std::remove(FRunning.begin(), FRunning.end(), nullptr), FRunning.end());
        if (FRunning.empty()) Release();
    }

    void Release() {
        if (FHandle && FService) FService->DestroyTimer(FHandle);
        FHandle = 0;
        FService = nullptr;
    }

    std::vector<TAnimation*> FRunning;
    TTimerService* FService = nullptr;
    TTimerService::THandle FHandle = 0;
    double FLast = 0;
    bool FTicking = false;
};

TAnimationClock& Clock() {
    static TAnimationClock clock;
    return clock;
}

// "IsVisible=true;IsMouseOver=false": every named state of instance holds.
bool TriggerHolds(const QString& trigger, TFmxObject* instance, const QString& name) {
    // Records whether the state that just changed occurs in the trigger. Without it, any other
    // notification would start the animation whenever the conditions happened to hold. For
    // "IsVisible=true;IsMouseOver=false", a change of IsMouseOver starts it only if IsVisible is
    // true as well.
    bool named = false;
    for (const QString& part : trigger.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        // A part without "=" or with an unknown or unreadable property makes the whole trigger
        // fail.
        if (eq < 0) return false;
        const QString property = part.left(eq).trimmed();
        const bool wanted = SameText(part.mid(eq + 1).trimmed(), QStringLiteral("true"));
        if (SameText(property, name)) named = true;
        const TPropertyInfo* info = GetProperty(instance->ClassType(), property);
        if (!info || !info->IsReadable()) return false;
        if (info->GetValue(instance).AsBoolean() != wanted) return false;
    }
    return named;
}

} // namespace

int RunningAnimationCount() {
    return Clock().Count();
}

// ------------------------------------------------------------ TAnimation

TAnimation::TAnimation(TComponent* owner) : TFmxObject(owner) {
    SetStored(true);
}

TAnimation::~TAnimation() {
    // The clock keeps plain pointers, so a dying animation has to leave it. OnFinish is not fired
    // on this way out.
    Clock().Remove(this);
}

float TAnimation::NormalizedTime() const {
    // Without a positive duration there is no fraction to take; the animation then counts as being
    // at its end.
    if (FDuration <= 0) return 1;
    return float(InterpolateValue(FInterpolation, FAnimationType, FTime / FDuration));
}

void TAnimation::Start() {
    // Property paths start at the parent, so without one there is nothing to animate.
    if (!Parent()) return;
    if (std::abs(FDuration) < 0.001f) {
        // Too short to run: straight to the end.
        FDelayTime = 0;
        FTime = FInverse ? 0 : FDuration;
        FirstFrame();
        ProcessAnimation();
        OnProcess(this);
        // This path does not use the clock: OnProcess and OnFinish have both fired by the time
        // Start returns. Callers must therefore set values and handlers before calling it.
        FRunning = false;
        DoFinish();
        return;
    }
    FDelayTime = FDelay;
    FRunning = true;
    FPause = false;
    // An inverse run counts FTime from Duration down to 0. It reads the same curve backwards and
    // leaves the start and stop values as they are.
    FTime = FInverse ? FDuration : 0;
    // Without a delay the first value shows at once and not a tick later. With one, ProcessTick
    // does these steps when the delay has run out, so FirstFrame reads the property as it is then.
    if (FDelay <= 0) {
        FirstFrame();
        ProcessAnimation();
        OnProcess(this);
    }
    Clock().Add(this);
}

void TAnimation::ProcessTick(float deltaTime) {
    // A paused animation stays on the clock; its ticks just pass without moving the delay or
    // FTime.
    if (!FRunning || FPause) return;
    if (FDelayTime > 0) {
        // The tick that ends the delay shows the first frame only, and what it overran is dropped.
        // A delay of 0.1 with steps of 0.016 ends on the seventh tick, at 0.112, and FTime starts
        // moving on the eighth.
        FDelayTime -= deltaTime;
        if (FDelayTime <= 0) {
            FDelayTime = 0;
            FirstFrame();
            ProcessAnimation();
            OnProcess(this);
        }
        return;
    }
    FTime += FInverse ? -deltaTime : deltaTime;
    bool ended = false;
    if (FTime >= FDuration) {
        // Pulled back to the exact end, so that the last value written is not past it.
        FTime = FDuration;
        if (FLoop) {
            if (FAutoReverse)
                FInverse = true;
            else
                FTime = 0;
        } else if (FAutoReverse) {
            FInverse = true;
            // Marks the way back. When FTime reaches 0 again, the branch below sees the mark, sets
            // FInverse back to false for the next Start and ends the run. With Duration 1 the
            // whole run thus takes about 2.
            FAutoReverseDone = true;
        } else {
            ended = true;
        }
    } else if (FTime <= 0) {
        FTime = 0;
        if (FLoop) {
            if (FAutoReverse)
                FInverse = false;
            else
                FTime = FDuration;
        } else if (FAutoReverseDone) {
            FInverse = false;
            FAutoReverseDone = false;
            ended = true;
        } else {
            ended = true;
        }
    }
    // The final value is written before Finish, so OnFinish handlers find the property at its end.
    ProcessAnimation();
    OnProcess(this);
    if (ended) Finish();
}

void TAnimation::Finish() {
    // Both steps come before the handler: if it calls Start again, clearing FRunning or leaving
    // the clock afterwards would kill the new run.
    FRunning = false;
    Clock().Remove(this);
    DoFinish();
}

void TAnimation::Stop() {
    if (!FRunning) return;
    // Jumps to the end of the present direction, writes that value and finishes. StopAtCurrent
    // leaves the property where it is; both fire OnFinish.
    FTime = FInverse ? 0 : FDuration;
    ProcessAnimation();
    OnProcess(this);
    Finish();
}

void TAnimation::StopAtCurrent() {
    if (!FRunning) return;
    Finish();
}

void TAnimation::DoFinish() {
    OnFinish(this);
}

void TAnimation::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    // During loading only the flag is kept, and Loaded starts the animation once its other
    // properties are set. Finishing does not clear FEnabled, so running again this way takes false
    // and then true.
    if (HasState(csLoading) || HasState(csDesigning)) return;
    if (FEnabled)
        Start();
    else
        Stop();
}

void TAnimation::Loaded() {
    TFmxObject::Loaded();
    if (FEnabled && !HasState(csDesigning)) Start();
}

void TAnimation::StartTrigger(TFmxObject* instance, const QString& trigger) {
    if (!instance) return;
    // The inverse trigger is tried first, and when it holds the forward one is not looked at.
    if (!FTriggerInverse.isEmpty() && TriggerHolds(FTriggerInverse, instance, trigger)) {
        StopAtCurrent();
        FInverse = true;
        Start();
        return;
    }
    if (!FTrigger.isEmpty() && TriggerHolds(FTrigger, instance, trigger)) {
        // Ends a present run without writing its end value, which Stop would do.
        StopAtCurrent();
        // Undoes the direction an inverse trigger may have left. Without such a trigger, Inverse
        // stays as it was set.
        if (!FTriggerInverse.isEmpty()) FInverse = false;
        Start();
    }
}

void StartTriggerAnimation(TFmxObject* instance, const QString& trigger) {
    if (!instance) return;
    // A started animation's handlers may change the children.
    const std::vector<TFmxObject*> children = instance->ChildList();
    for (TFmxObject* child : children)
        if (auto* animation = dynamic_cast<TAnimation*>(child); animation && IsLiveObject(animation))
            animation->StartTrigger(instance, trigger);
}

// ------------------------------------------------------------ property paths

bool TCustomPropertyAnimation::FindProperty(TObject*& instance, const TPropertyInfo*& property) const {
    // Walks the path one name at a time. For "Fill.Color" it reads Fill from the parent as an
    // object, then looks up Color there and returns true with instance set to the Fill object, not
    // the parent. After false, neither output may be used, as instance can have stopped halfway.
    instance = Parent();
    property = nullptr;
    if (!instance || FPropertyName.isEmpty()) return false;
    const QStringList parts = FPropertyName.split(u'.');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const TPropertyInfo* info = GetProperty(instance->ClassType(), parts[i]);
        if (!info || !info->IsReadable()) return false;
        if (i + 1 == parts.size()) {
            property = info;
            return true;
        }
        // Each name before the last must lead to an object, since the next one is looked up on it.
        if (info->Kind() != TTypeKind::tkClass) return false;
        instance = VariantToObject(info->GetValue(instance));
        if (!instance) return false;
    }
    return false;
}

void TFloatAnimation::FirstFrame() {
    if (!FStartFromCurrent) return;
    TObject* instance;
    const TPropertyInfo* property;
    // Overwrites StartValue with the property's present value. If the path can't be resolved, the
    // old StartValue stays.
    if (FindProperty(instance, property)) FStartValue = float(property->GetValue(instance).AsDouble());
}

void TFloatAnimation::ProcessAnimation() {
    TObject* instance;
    const TPropertyInfo* property;
    // The path is resolved anew for each frame, so no pointer to an inner object is kept between
    // ticks.
    if (!FindProperty(instance, property) || !property->IsWritable()) return;
    const float value = FStartValue + (FStopValue - FStartValue) * NormalizedTime();
    property->SetValue(instance, Variant(value));
}

void TColorAnimation::FirstFrame() {
    if (!FStartFromCurrent) return;
    TObject* instance;
    const TPropertyInfo* property;
    if (FindProperty(instance, property))
        FStartValue = AlphaColor(std::uint32_t(property->GetValue(instance).AsInt64()));
}

void TColorAnimation::ProcessAnimation() {
    TObject* instance;
    const TPropertyInfo* property;
    if (!FindProperty(instance, property) || !property->IsWritable()) return;
    const TAlphaColor color = InterpolateColor(FStartValue, FStopValue, NormalizedTime());
    // Passed as an unsigned number, as TTypeTraits<TAlphaColor> does; as a signed 32-bit one, an
    // opaque colour would be negative.
    property->SetValue(instance, Variant::FromLongWord(std::uint32_t(color)));
}

// ------------------------------------------------------------ bitmaps

namespace {

// The bitmap the path names (a bitmap property of the parent's parts).
TBitmap* TargetBitmap(TObject* instance, const TPropertyInfo* property) {
    if (property->Kind() != TTypeKind::tkClass) return nullptr;
    return dynamic_cast<TBitmap*>(VariantToObject(property->GetValue(instance)));
}

} // namespace

TBitmapListAnimation::TBitmapListAnimation(TComponent* owner)
    : TCustomPropertyAnimation(owner), FAnimationBitmap(std::make_unique<TBitmap>()) {}

TBitmapListAnimation::~TBitmapListAnimation() = default;

void TBitmapListAnimation::SetAnimationBitmap(TBitmap* value) {
    // Copies into the bitmap this animation owns; the pointer passed in is not kept.
    FAnimationBitmap->Assign(value);
}

void TBitmapListAnimation::ProcessAnimation() {
    TObject* instance;
    const TPropertyInfo* property;
    if (!FindProperty(instance, property) || FAnimationBitmap->IsEmpty()) return;
    TBitmap* target = TargetBitmap(instance, property);
    if (!target) return;
    // The sheet is a grid read row by row. With 8 frames in 2 rows there are 4 columns, so a 400 x
    // 200 sheet has frames of 100 x 100. The lower limit of 1 covers fewer frames than rows.
    const int columns = std::max(1, FAnimationCount / FAnimationRowCount);
    const int frameWidth = FAnimationBitmap->Width() / columns;
    const int frameHeight = FAnimationBitmap->Height() / FAnimationRowCount;
    if (frameWidth <= 0 || frameHeight <= 0) return;
    // With 8 frames, 0.6 gives 4.8 and so frame 4, which is column 0 of row 1. A time of 1 would
    // give frame 8 and is held at 7; curves that leave 0..1 are held in range too.
    const int frame = std::clamp(int(std::trunc(NormalizedTime() * FAnimationCount)), 0, FAnimationCount - 1);
    // Several ticks can fall on one frame, so it is not copied again. The size test still
    // refreshes a target that has meanwhile got other dimensions.
    if (frame == FLastFrame && target->Width() == frameWidth && target->Height() == frameHeight) return;
    FLastFrame = frame;
    const QRect source((frame % columns) * frameWidth, (frame / columns) * frameHeight, frameWidth,
                       frameHeight);
    target->SetImage(FAnimationBitmap->Image().copy(source));
}

TBitmapAnimation::TBitmapAnimation(TComponent* owner)
    : TCustomPropertyAnimation(owner), FStartValue(std::make_unique<TBitmap>()),
      FStopValue(std::make_unique<TBitmap>()) {}

TBitmapAnimation::~TBitmapAnimation() = default;

void TBitmapAnimation::SetStartValue(TBitmap* value) {
    FStartValue->Assign(value);
}

void TBitmapAnimation::SetStopValue(TBitmap* value) {
    FStopValue->Assign(value);
}

void TBitmapAnimation::ProcessAnimation() {
    TObject* instance;
    const TPropertyInfo* property;
    if (!FindProperty(instance, property)) return;
    TBitmap* target = TargetBitmap(instance, property);
    if (!target) return;
    const float t = NormalizedTime();
    // The start image sets the size of the result, and the stop image is stretched to it. With
    // only one image present, that one fades in or out alone.
    const TBitmap* base = FStartValue->IsEmpty() ? FStopValue.get() : FStartValue.get();
    if (base->IsEmpty()) return;
    QImage image(base->Width(), base->Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the finished image is handed to the target.
        QPainter painter(&image);
        const QRectF area(0, 0, image.width(), image.height());
        if (!FStartValue->IsEmpty()) {
            painter.setOpacity(1 - t);
            painter.drawImage(area, FStartValue->Image());
        }
        if (!FStopValue->IsEmpty()) {
            painter.setOpacity(t);
            painter.drawImage(area, FStopValue->Image());
        }
    }
    target->SetImage(image);
}

// ------------------------------------------------------------ one-off animations

namespace {

// Makes the animation a child of target, because its path is resolved from the parent. It takes
// its start value from the property when the first frame comes, so callers only add the stop
// value.
template <class TAni>
TAni* MakeOneOff(TFmxObject* target, const QString& propertyName, float duration, float delay,
                 TAnimationType type, TInterpolationType interpolation) {
    auto* animation = new TAni(nullptr);
    animation->SetParent(target);
    animation->SetStored(false);
    animation->SetAnimationType(type);
    animation->SetInterpolation(interpolation);
    animation->SetDuration(duration);
    animation->SetDelay(delay);
    animation->SetPropertyName(propertyName);
    animation->SetStartFromCurrent(true);
    return animation;
}

// Frees a one-off animation once its finish notification has returned.
void FreeWhenFinished(TAnimation* animation) {
    animation->OnFinish = [](TObject* sender) {
        // Freeing it right here would destroy the animation while its own Finish is still running.
        // The target may have freed it before the queued call comes, hence the check.
        TThread::ForceQueue(nullptr, [sender] {
            if (IsLiveObject(sender)) TObject::Free(sender);
        });
    };
}

} // namespace

void TAnimator::AnimateFloat(TFmxObject* target, const QString& propertyName, float newValue, float duration,
                             TAnimationType type, TInterpolationType interpolation) {
    AnimateFloatDelay(target, propertyName, newValue, duration, 0, type, interpolation);
}

void TAnimator::AnimateFloatDelay(TFmxObject* target, const QString& propertyName, float newValue,
                                  float duration, float delay, TAnimationType type,
                                  TInterpolationType interpolation) {
    if (!target) return;
    // Stop sends an earlier animation of this property to its end value, so the two don't write in
    // turn. The new one then starts from there.
    StopPropertyAnimation(target, propertyName);
    auto* animation = MakeOneOff<TFloatAnimation>(target, propertyName, duration, delay, type, interpolation);
    animation->SetStopValue(newValue);
    // Has to be set before Start, which fires OnFinish itself when the duration is close to zero.
    FreeWhenFinished(animation);
    animation->Start();
}

void TAnimator::AnimateFloatWait(TFmxObject* target, const QString& propertyName, float newValue,
                                 float duration, TAnimationType type, TInterpolationType interpolation) {
    if (!target) return;
    StopPropertyAnimation(target, propertyName);
    auto* animation = MakeOneOff<TFloatAnimation>(target, propertyName, duration, 0, type, interpolation);
    animation->SetStopValue(newValue);
    // The loop below handles messages so that the clock can go on ticking while the caller waits.
    // Other handlers run during that time, so the caller's objects may have changed on return.
    animation->Start();
    // The animation goes with its target when a handler frees that meanwhile.
    while (IsLiveObject(animation) && animation->Running() && !Application()->Terminated())
        Application()->HandleMessage();
    // Freed here and not by FreeWhenFinished, as the loop still asks Running() after OnFinish has
    // fired.
    if (IsLiveObject(animation)) TObject::Free(animation);
}

void TAnimator::AnimateColor(TFmxObject* target, const QString& propertyName, TAlphaColor newValue,
                             float duration, TAnimationType type, TInterpolationType interpolation) {
    if (!target) return;
    StopPropertyAnimation(target, propertyName);
    auto* animation = MakeOneOff<TColorAnimation>(target, propertyName, duration, 0, type, interpolation);
    animation->SetStopValue(newValue);
    FreeWhenFinished(animation);
    animation->Start();
}

void TAnimator::StopPropertyAnimation(TFmxObject* target, const QString& propertyName) {
    if (!target) return;
    // Works on a copy, since Stop fires handlers that may add or remove children. It stops any
    // property animation on the same path, not just those made by TAnimator; ones that aren't
    // running are left alone.
    const std::vector<TFmxObject*> children = target->ChildList();
    for (TFmxObject* child : children)
        if (auto* animation = dynamic_cast<TCustomPropertyAnimation*>(child);
            animation && IsLiveObject(animation) && SameText(animation->PropertyName(), propertyName))
            animation->Stop();
}

// ------------------------------------------------------------ description

KV_REFLECT_ENUM(TAnimationType, "In", "Out", "InOut")
KV_REFLECT_ENUM(TInterpolationType, "Linear", "Quadratic", "Cubic", "Quartic", "Quintic", "Sinusoidal",
                "Exponential", "Circular", "Elastic", "Back", "Bounce")

KV_REFLECT(TAnimation) {
    c.Method("Start", &TAnimation::Start);
    c.Method("Stop", &TAnimation::Stop);
    c.Method("StopAtCurrent", &TAnimation::StopAtCurrent);
    c.Property("Running", &TAnimation::Running);
    c.Property("NormalizedTime", &TAnimation::NormalizedTime);
    c.Published("AnimationType", &TAnimation::AnimationType, &TAnimation::SetAnimationType)
        .Default(TAnimationType::In);
    c.Published("AutoReverse", &TAnimation::AutoReverse, &TAnimation::SetAutoReverse).Default(false);
    // Written through SetEnabled, so setting it by name also starts or stops the animation, except
    // during loading or designing.
    c.Published("Enabled", &TAnimation::Enabled, &TAnimation::SetEnabled).Default(false);
    c.Published("Delay", &TAnimation::Delay, &TAnimation::SetDelay);
    c.Published("Duration", &TAnimation::Duration, &TAnimation::SetDuration);
    c.Published("Interpolation", &TAnimation::Interpolation, &TAnimation::SetInterpolation)
        .Default(TInterpolationType::Linear);
    c.Published("Inverse", &TAnimation::Inverse, &TAnimation::SetInverse).Default(false);
    c.Published("Loop", &TAnimation::Loop, &TAnimation::SetLoop).Default(false);
    c.Published("Pause", &TAnimation::Pause, &TAnimation::SetPause).Default(false);
    c.Published("Trigger", &TAnimation::Trigger, &TAnimation::SetTrigger);
    c.Published("TriggerInverse", &TAnimation::TriggerInverse, &TAnimation::SetTriggerInverse);
    c.Event("OnProcess", &TAnimation::OnProcess);
    c.Event("OnFinish", &TAnimation::OnFinish);
}

KV_REFLECT(TCustomPropertyAnimation) {
    c.Published("PropertyName", &TCustomPropertyAnimation::PropertyName,
                &TCustomPropertyAnimation::SetPropertyName);
}

KV_REFLECT(TFloatAnimation) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("StartValue", &TFloatAnimation::StartValue, &TFloatAnimation::SetStartValue);
    c.Published("StartFromCurrent", &TFloatAnimation::StartFromCurrent, &TFloatAnimation::SetStartFromCurrent)
        .Default(false);
    c.Published("StopValue", &TFloatAnimation::StopValue, &TFloatAnimation::SetStopValue);
}

KV_REFLECT(TColorAnimation) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("StartValue", &TColorAnimation::StartValue, &TColorAnimation::SetStartValue);
    c.Published("StartFromCurrent", &TColorAnimation::StartFromCurrent, &TColorAnimation::SetStartFromCurrent)
        .Default(false);
    c.Published("StopValue", &TColorAnimation::StopValue, &TColorAnimation::SetStopValue);
}

KV_REFLECT(TBitmapListAnimation) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("AnimationBitmap", &TBitmapListAnimation::AnimationBitmap,
                &TBitmapListAnimation::SetAnimationBitmap);
    c.Published("AnimationCount", &TBitmapListAnimation::AnimationCount,
                &TBitmapListAnimation::SetAnimationCount)
        .Default(1);
    c.Published("AnimationRowCount", &TBitmapListAnimation::AnimationRowCount,
                &TBitmapListAnimation::SetAnimationRowCount)
        .Default(1);
}

// Has no StartFromCurrent, unlike the float and colour animations: with an empty StartValue, the
// stop image fades in from transparent.
KV_REFLECT(TBitmapAnimation) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("StartValue", &TBitmapAnimation::StartValue, &TBitmapAnimation::SetStartValue);
    c.Published("StopValue", &TBitmapAnimation::StopValue, &TBitmapAnimation::SetStopValue);
}

} // namespace kv
