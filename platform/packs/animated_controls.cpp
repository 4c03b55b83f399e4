/*
 * Plays GIF and Lottie pictures in one control and lets an event handler draw in another, both
 * driven by the same kind of timer clock. TSkAnimation turns elapsed time into a progress from 0
 * to 1 and calls its owner back; the owner repaints, and a picture is rendered only when its frame
 * is asked for, as Paint does. Update runs the timer only while the animation is enabled, allowed
 * by its owner, has a duration and is not finished.
 */
#include "platform/packs/animated_controls.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/gif_data.h"
#include "platform/ui/gif_image.h"
#include "platform/ui/timer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <rlottie.h>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// About sixty frames a second.
constexpr int kSkAnimationFrameMs = 16;

// A GIF's frames laid out on its time line; frames without a delay of
// their own show for 100 ms, as browsers show them.
class TSkGifCodec final : public TSkAnimationCodec {
public:
    explicit TSkGifCodec(const QByteArray& bytes) {
        TBytesStream stream(bytes);
        FData.LoadFromStream(&stream);
        // The ends add up: delays of 50, 0 and 200 give 50, 150 and 350, a duration of 0.35 s.
        for (int i = 0; i < FData.FrameCount(); ++i) {
            const int delay = FData.Frames(i).Delay();
            FEnds.push_back((FEnds.empty() ? 0 : FEnds.back()) + (delay > 0 ? delay : 100));
        }
    }
    bool IsEmpty() const { return FEnds.empty(); }
    double Duration() const override { return FEnds.empty() ? 0 : FEnds.back() / 1000.0; }
    TSizeF Size() const override { return {float(FData.Header().ScreenWidth), float(FData.Header().ScreenHeight)}; }
    // Picks the first frame that ends after the moment asked for. With ends 50, 150 and 350,
    // progress 0.5 is 175 ms and gives index 2; so does exactly 150 ms, as a frame's end belongs
    // to the next one. Progress 1 runs past the last entry, hence the min.
    void Render(double progress, TBitmap* target) override {
        if (FEnds.empty()) return;
        const double at = std::clamp(progress, 0.0, 1.0) * FEnds.back();
        const auto frame = std::upper_bound(FEnds.begin(), FEnds.end(), at) - FEnds.begin();
        FData.Render(int(std::min<std::ptrdiff_t>(frame, std::ptrdiff_t(FEnds.size()) - 1)), target);
    }

private:
    TGIFData FData;
    std::vector<int> FEnds; // ms at which each frame ends
};

// Renders at the picture's own size, read once at construction, and leaves scaling to Paint. The
// animation handed in must not be null.
class TSkLottieCodec final : public TSkAnimationCodec {
public:
    explicit TSkLottieCodec(std::unique_ptr<rlottie::Animation> animation) : FAnimation(std::move(animation)) {
        FAnimation->size(FWidth, FHeight);
    }
    double Duration() const override { return FAnimation->duration(); }
    TSizeF Size() const override { return {float(FWidth), float(FHeight)}; }
    void Render(double progress, TBitmap* target) override {
        if (FWidth == 0 || FHeight == 0) return;
        // rlottie writes premultiplied ARGB straight into this image's memory, so the format must
        // match and the row length comes from bytesPerLine. The fill is needed because a new
        // QImage holds undefined pixels.
        QImage image(int(FWidth), int(FHeight), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<std::uint32_t*>(image.bits()), FWidth, FHeight,
                                 std::size_t(image.bytesPerLine()));
        FAnimation->renderSync(FAnimation->frameAtPos(std::clamp(progress, 0.0, 1.0)), surface);
        target->SetImage(image);
    }

private:
    std::unique_ptr<rlottie::Animation> FAnimation;
    std::size_t FWidth = 0, FHeight = 0;
};

// Lottie pictures larger than this are refused (rlottie draws them whole).
constexpr std::size_t kSkMaxLottieSide = 8192;

// The first bytes decide: data that starts with GIF but has no frames is not tried as Lottie. Nil
// means there is no picture to play.
std::unique_ptr<TSkAnimationCodec> MakeSkAnimationCodec(const QByteArray& data) {
    if (data.startsWith("GIF")) {
        auto gif = std::make_unique<TSkGifCodec>(data);
        if (!gif->IsEmpty()) return gif;
        return nullptr;
    }
    if (auto lottie = rlottie::Animation::loadFromData(data.toStdString(), std::string(), std::string(), false)) {
        std::size_t w = 0, h = 0;
        lottie->size(w, h);
        // At the limit, one frame already takes 8192 x 8192 x 4 bytes, or 256 MiB.
        if (w > 0 && h > 0 && w <= kSkMaxLottieSide && h <= kSkMaxLottieSide && lottie->totalFrame() > 0)
            return std::make_unique<TSkLottieCodec>(std::move(lottie));
    }
    return nullptr;
}

} // namespace

// ------------------------------------------------------------ animation

TSkAnimation::TSkAnimation(std::function<void()> onProcess)
    : FOnProcess(std::move(onProcess)), FTimer(std::make_unique<TTimer>()) {
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kSkAnimationFrameMs);
    FTimer->SetOnTimer(TNotifyEvent::Bind<&TSkAnimation::Tick>(this));
}

TSkAnimation::~TSkAnimation() = default;

bool TSkAnimation::Running() const {
    return FTimer->Enabled();
}

void TSkAnimation::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    Update();
}

void TSkAnimation::SetDuration(double value) {
    FDuration = std::max(0.0, value);
    Update();
}

// A value below 1 revives a finished animation. Setting 1 does not mark it finished; without Loop,
// a running timer does that at its next tick.
void TSkAnimation::SetProgress(double value) {
    FProgress = std::clamp(value, 0.0, 1.0);
    if (FProgress < 1) FFinished = false;
    if (FOnProcess) FOnProcess();
    Update();
}

// Rewinds but does not enable: a disabled animation goes to 0 and stays there.
void TSkAnimation::Start() {
    FFinished = false;
    SetProgress(0);
}

// The owner's condition is kept apart from Enabled, so hiding a control leaves that setting alone.
void TSkAnimation::SetCanRun(bool value) {
    FCanRun = value;
    Update();
}

void TSkAnimation::Update() {
    const bool run = FEnabled && FCanRun && FDuration > 0 && !FFinished;
    // Leaving early while the timer runs keeps FLastTick, so a setter called between two ticks
    // loses no time.
    if (run == FTimer->Enabled()) return;
    // Time spent stopped is not counted: a control shown again goes on where it was hidden.
    if (run) FLastTick = TimerService()->GetTick();
    FTimer->SetEnabled(run);
}

void TSkAnimation::Tick(TObject*) {
    const double now = TimerService()->GetTick();
    // Uses measured time, not a count of ticks, so late ticks do not slow the animation. Half a
    // second at speed 1 with duration 2 adds 0.25. Update runs the timer only with a duration
    // above 0, which keeps the division valid.
    const double step = (now - FLastTick) * FSpeed / FDuration;
    FLastTick = now;
    double progress = FProgress + step;
    if (progress >= 1) {
        if (FLoop) {
            // Keeps the overshoot: 0.9 plus 0.25 goes on at 0.15, not at 0.
            progress = std::fmod(progress, 1.0);
        } else {
            // The state is complete before the callbacks and nothing is written after them, so an
            // OnFinish handler can call Start to play again.
            FProgress = 1;
            FFinished = true;
            FTimer->SetEnabled(false);
            if (FOnProcess) FOnProcess();
            OnFinish(this);
            return;
        }
    }
    FProgress = progress;
    if (FOnProcess) FOnProcess();
}

// ------------------------------------------------------------ image

TSkAnimatedImage::TSkAnimatedImage(TComponent* AOwner)
    : TControl(AOwner), FAnimation(std::make_unique<TSkAnimation>([this] { Processed(); })),
      FFrame(std::make_unique<TBitmap>()) {
    SetDefaultSize({100, 100});
}

TSkAnimatedImage::~TSkAnimatedImage() {
    // The clock goes first, because its callback holds this control and must not run while the
    // rest is torn down.
    FAnimation.reset();
}

void TSkAnimatedImage::LoadFromFile(const QString& AFileName) {
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TSkAnimatedImage::LoadFromStream(TStream* AStream) {
    if (!AStream) throw EAnimatedImageError();
    AStream->SetPosition(0);
    LoadFromData(AStream->ReadAll());
}

void TSkAnimatedImage::LoadFromData(const QByteArray& AData) {
    FCodec = MakeSkAnimationCodec(AData);
    FData = FCodec ? AData : QByteArray();
    FFrame->SetSize(0, 0);
    // Start puts the progress at 0, so -1 makes the next Frame render the new picture even if the
    // old one also stood at 0.
    FFrameProgress = -1;
    FAnimation->SetDuration(FCodec ? FCodec->Duration() : 0);
    FAnimation->Start();
    FAnimation->SetCanRun(FCodec && Visible());
    // Raised last, so unreadable data leaves an empty, stopped control. Empty data just clears the
    // picture without an error.
    if (!FCodec && !AData.isEmpty()) throw EAnimatedImageError();
}

void TSkAnimatedImage::SetWrapMode(TImageWrapMode value) {
    FWrapMode = value;
    Repaint();
}

TBitmap* TSkAnimatedImage::Frame() {
    // Repaints at an unchanged progress reuse the bitmap. Without a codec the emptied bitmap is
    // returned, not nil.
    if (FCodec && FFrameProgress != FAnimation->Progress()) {
        FFrameProgress = FAnimation->Progress();
        FCodec->Render(FFrameProgress, FFrame.get());
    }
    return FFrame.get();
}

void TSkAnimatedImage::Processed() {
    Repaint();
}

void TSkAnimatedImage::VisibleChanged() {
    TControl::VisibleChanged();
    FAnimation->SetCanRun(FCodec && Visible());
}

void TSkAnimatedImage::Paint() {
    TCanvas* canvas = TempCanvas();
    TBitmap* frame = Frame();
    if (!canvas || frame->IsEmpty()) return;
    const TSizeF picture(float(frame->Width()), float(frame->Height()));
    const TRectF box = LocalRect();
    QPainter* p = canvas->Painter();
    p->save();
    // Whatever rectangle the wrap mode gives, the picture stays inside the control. Intersecting
    // respects a clip already set, and save and restore keep this one from later drawing.
    p->setClipRect(box.ToQt(), Qt::IntersectClip);
    canvas->DrawBitmap(frame, TRectF(0, 0, picture.cx, picture.cy), GIFImageWrapRect(FWrapMode, picture, box),
                       AbsoluteOpacity());
    p->restore();
}

// ------------------------------------------------------------ paint box

TSkAnimatedPaintBox::TSkAnimatedPaintBox(TComponent* AOwner)
    : TControl(AOwner), FAnimation(std::make_unique<TSkAnimation>([this] { Repaint(); })) {
    SetDefaultSize({100, 100});
    // No picture supplies a duration here, so one pass takes a second at speed 1, and the clock
    // can run from creation without anything being loaded.
    FAnimation->SetDuration(1);
    FAnimation->SetCanRun(Visible());
}

TSkAnimatedPaintBox::~TSkAnimatedPaintBox() {
    FAnimation.reset();
}

void TSkAnimatedPaintBox::VisibleChanged() {
    TControl::VisibleChanged();
    FAnimation->SetCanRun(Visible());
}

void TSkAnimatedPaintBox::Paint() {
    // The opacity is only handed over, not applied to the canvas: the handler has to use it in its
    // own drawing.
    if (TCanvas* canvas = TempCanvas())
        OnAnimationDraw(this, canvas, LocalRect(), FAnimation->Progress(), AbsoluteOpacity());
}

const std::vector<TClass>& AnimatedControlClasses() {
    static const std::vector<TClass> classes = {TSkAnimation::StaticClass(), TSkAnimatedImage::StaticClass(),
                                                TSkAnimatedPaintBox::StaticClass()};
    return classes;
}

KV_REFLECT_EVENT(TSkAnimationDrawEvent, "ASender", "ACanvas", "ADest", "AProgress", "AOpacity")

KV_REFLECT(TSkAnimation) {
    // No Create is registered for this class, unlike the two controls, which each make their own
    // TSkAnimation.
    c.Published("Enabled", &TSkAnimation::Enabled, &TSkAnimation::SetEnabled).Default(true);
    c.Published("Loop", &TSkAnimation::Loop, &TSkAnimation::SetLoop).Default(true);
    c.Published("Duration", &TSkAnimation::Duration, &TSkAnimation::SetDuration);
    c.Published("Speed", &TSkAnimation::Speed, &TSkAnimation::SetSpeed).Default(1.0);
    c.Property("Progress", &TSkAnimation::Progress, &TSkAnimation::SetProgress);
    // Registered without a setter: it reports the timer's state, so it is false for an enabled
    // animation whose control is hidden.
    c.Property("Running", &TSkAnimation::Running);
    c.Method("Start", &TSkAnimation::Start);
    c.Event("OnFinish", &TSkAnimation::OnFinish);
}

KV_REFLECT(TSkAnimatedImage) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Animation", &TSkAnimatedImage::Animation);
    c.Published("WrapMode", &TSkAnimatedImage::WrapMode, &TSkAnimatedImage::SetWrapMode)
        .Default(TImageWrapMode::Fit);
    c.Property("IsEmpty", &TSkAnimatedImage::IsEmpty);
    c.Method("LoadFromFile", &TSkAnimatedImage::LoadFromFile, {"AFileName"});
    c.Method("LoadFromStream", &TSkAnimatedImage::LoadFromStream, {"AStream"});
}

KV_REFLECT(TSkAnimatedPaintBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Animation", &TSkAnimatedPaintBox::Animation);
    c.Event("OnAnimationDraw", &TSkAnimatedPaintBox::OnAnimationDraw);
}

} // namespace kv
