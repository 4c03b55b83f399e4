/*
 * Shows the frames of a GIF in a control and plays them with a timer. Changes to the data come
 * back through TGIFImageData::Changed to GIFDataChanged, which outside loading stops the timer and
 * goes back to frame 0. Every frame is rendered into the one shared FBitmap, and Paint draws only
 * that bitmap, so it never touches the GIF data itself. Play starts the timer, and from then on
 * PlayerTick advances FActiveFrame, renders it and sets the wait for the next tick.
 */
#include "platform/ui/gif_image.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/message_manager.h"
#include "platform/ui/timer.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kv {

void TGIFImageData::Changed() {
    if (FImage) FImage->GIFDataChanged();
}

// FGIFData gets a pointer to this control while it is still being built. FPlayer is made last, in
// the order the header declares the members, and stays disabled until Play.
TGIFImage::TGIFImage(TComponent* AOwner)
    : TControl(AOwner), FBitmap(std::make_unique<TBitmap>()),
      FFill(std::make_unique<TBrush>(TBrushKind::None, TAlphaColors::White)),
      FGIFData(std::make_unique<TGIFImageData>(this)), FPlayer(std::make_unique<TTimer>()) {
    SetDefaultSize({100, 100});
    FFill->OnChanged = TNotifyEvent::Bind<&TGIFImage::FillChanged>(this);
    FPlayer->SetEnabled(false);
    FPlayer->SetOnTimer(TNotifyEvent::Bind<&TGIFImage::PlayerTick>(this));
    // The lambda captures this, so the id is kept for the destructor to unsubscribe with.
    FScaleChangedId = TMessageManager::DefaultManager().SubscribeToMessage(
        TScaleChangedMessage::StaticClass(), [this](TObject*, TMessageBase*) { Repaint(); });
}

TGIFImage::~TGIFImage() {
    // The subscription goes first, because its lambda would call Repaint on a control that is
    // being destroyed. The timer goes before the data, since PlayerTick reads FGIFData.
    TMessageManager::DefaultManager().Unsubscribe(TScaleChangedMessage::StaticClass(), FScaleChangedId);
    FPlayer.reset();
    FGIFData.reset();
}

// Nothing is reset here: stopping, going back to frame 0 and OnChange all follow from the data's
// change notice.
void TGIFImage::LoadFromStream(TStream* AStream) {
    FGIFData->LoadFromStream(AStream);
}

void TGIFImage::LoadFromFile(const QString& AFilename) {
    FGIFData->LoadFromFile(AFilename);
}

void TGIFImage::SaveToStream(TStream* AStream) {
    FGIFData->SaveToStream(AStream);
}

void TGIFImage::SaveToFile(const QString& AFilename) {
    FGIFData->SaveToFile(AFilename);
}

// A call that cannot play returns silently and fires no OnPlay, so IsPlaying may still be false
// afterwards. The timer is enabled before DoPlay, so an OnPlay handler already sees IsPlaying as
// true.
void TGIFImage::Play() {
    if (HasState(csDesigning) || IsPlaying() || FGIFData->FrameCount() < 2 || FGIFData->IsEmpty()) return;
    FPlayer->SetInterval(1);
    FPlayer->SetEnabled(true);
    DoPlay();
}

// Does not ask whether playback was running: OnStop fires on each call. Callers that want it only
// for a real stop test IsPlaying first, as SetIsPlaying and VisibleChanged do.
void TGIFImage::Stop() {
    FPlayer->SetEnabled(false);
    DoStop();
}

bool TGIFImage::IsPlaying() const {
    return FPlayer->Enabled();
}

void TGIFImage::SetIsPlaying(bool value) {
    if (value == IsPlaying()) return;
    if (value)
        Play();
    else
        Stop();
}

void TGIFImage::SetSpeed(float value) {
    // The floor keeps the division in PlayerTick away from zero and negative speeds; 0 becomes
    // 0.1. A new speed counts from the next tick, as the interval already set is left alone.
    FSpeed = std::max(value, 0.1f);
}

void TGIFImage::SetWrapMode(TImageWrapMode value) {
    if (FWrapMode == value) return;
    FWrapMode = value;
    Repaint();
}

void TGIFImage::SetDisableInterpolation(bool value) {
    FDisableInterpolation = value;
    Repaint();
}

void TGIFImage::SetBitmap(TBitmap* value) {
    // The picture set here lasts only until the next frame is rendered into the same bitmap.
    FBitmap->Assign(value);
    Repaint();
}

void TGIFImage::ShowActiveFrame() {
    // With no frames the upper limit is max(0, -1) = 0, so the index becomes 0 and the clamp never
    // gets a limit below its lower one.
    FActiveFrame = std::clamp(FActiveFrame, 0, std::max(0, FGIFData->FrameCount() - 1));
    FGIFData->Render(FActiveFrame, FBitmap.get());
    Repaint();
}

void TGIFImage::SetActiveFrame(int value) {
    FActiveFrame = value;
    // During loading the frames may not be there yet, and clamping now would lose the stored
    // index. Loaded calls ShowActiveFrame later, which clamps and renders it.
    if (HasState(csLoading)) return;
    ShowActiveFrame();
}

void TGIFImage::PlayerTick(TObject*) {
    const int count = FGIFData->FrameCount();
    if (count == 0) {
        Stop();
        return;
    }
    // The index is clamped before the step, as the frame count may have changed since it was set.
    // With 3 frames, index 2 becomes 3, which is past the last one, and wraps to 0.
    FActiveFrame = std::clamp(FActiveFrame, 0, count - 1) + 1;
    if (FActiveFrame > count - 1) {
        FActiveFrame = 0;
        if (!FLoop) {
            // The timer is switched off directly and not through Stop, so that frame 0 is already
            // shown when OnStop fires.
            FPlayer->SetEnabled(false);
            // The picture stays in step with ActiveFrame.
            ShowActiveFrame();
            DoStop();
            return;
        }
    }
    const double started = TimerService()->GetTick();
    FGIFData->Render(FActiveFrame, FBitmap.get());
    Repaint();
    const double renderMs = (TimerService()->GetTick() - started) * 1000.0;
    const double delay = FGIFData->Frames(FActiveFrame).Delay();
    // GetTick is in seconds, hence the factor 1000 above. Rendering time is taken off the frame's
    // delay before dividing by the speed: a delay of 100 ms, 20 ms of rendering and speed 2 give
    // 40 ms. If rendering took longer than the delay, the wait is 1 ms.
    FPlayer->SetInterval(std::max(1, int(std::lround((delay - renderMs) / FSpeed))));
}

void TGIFImage::GIFDataChanged() {
    // While loading, the stored ActiveFrame must survive the arrival of the data, so only OnChange
    // fires.
    if (!HasState(csLoading)) {
        Stop();
        FActiveFrame = 0;
        ShowActiveFrame();
    }
    DoChange();
}

void TGIFImage::DoPlay() {
    OnPlay(this);
}

void TGIFImage::DoStop() {
    OnStop(this);
}

void TGIFImage::DoChange() {
    OnChange(this);
}

void TGIFImage::Loaded() {
    TControl::Loaded();
    if (FGIFData->IsEmpty()) return;
    ShowActiveFrame();
    if (Visible() && FAutoPlay) Play();
}

// Hiding stops the timer, so no frames are rendered unseen. Showing renders the current frame
// again and goes on from it, not from frame 0, if AutoPlay is set.
void TGIFImage::VisibleChanged() {
    TControl::VisibleChanged();
    if (!Visible()) {
        if (IsPlaying()) Stop();
        return;
    }
    if (FGIFData->IsEmpty()) return;
    ShowActiveFrame();
    if (FAutoPlay) Play();
}

TRectF GIFImageWrapRect(TImageWrapMode mode, const TSizeF& picture, const TRectF& box, float screenScale) {
    const float scale = screenScale > 0 ? screenScale : 1;
    // Rounds position and size separately and derives the right and bottom edges from them, so the
    // size does not vary with the position. At scale 1, a left of 10.4 and a width of 20.4 give 10
    // to 30; rounding the right edge 30.8 by itself would give 31.
    const auto snap = [scale](TRectF r) {
        const auto px = [scale](float v) { return std::round(v * scale) / scale; };
        const float w = px(r.Width()), h = px(r.Height());
        r.Left = px(r.Left);
        r.Top = px(r.Top);
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
        return r;
    };
    switch (mode) {
    case TImageWrapMode::Original:
    case TImageWrapMode::Tile:
    case TImageWrapMode::Stretch: return ImageDestRect(mode, picture, box);
    case TImageWrapMode::Fit:
    case TImageWrapMode::Center:
    case TImageWrapMode::Place: return snap(ImageDestRect(mode, picture, box));
    }
    return box;
}

void TGIFImage::Paint() {
    TCanvas* canvas = TempCanvas();
    if (!canvas) return;
    const TRectF box = LocalRect();
    const float opacity = AbsoluteOpacity();
    if (!FFill->IsNone()) canvas->FillRect(box, 0, 0, kAllCorners, opacity, FFill.get());
    if (!FBitmap->IsEmpty()) {
        const float bitmapScale = FBitmap->BitmapScale();
        // The size in logical units: 200 pixels at bitmap scale 2 take up 100 units.
        const TSizeF picture(FBitmap->Width() / bitmapScale, FBitmap->Height() / bitmapScale);
        const TRectF source(0, 0, float(FBitmap->Width()), float(FBitmap->Height()));
        QPainter* p = canvas->Painter();
        p->save();
        if (FWrapMode == TImageWrapMode::Tile) {
            p->setClipRect(box.ToQt(), Qt::IntersectClip);
            for (float y = box.Top; y < box.Bottom; y += picture.cy)
                for (float x = box.Left; x < box.Right; x += picture.cx)
                    canvas->DrawBitmap(FBitmap.get(), source, TRectF::FromSize(x, y, picture.cx, picture.cy),
                                       opacity, true);
        } else {
            // In these two modes the picture keeps its size and may be larger than the box, so it
            // is cut there. The clip ends with the restore below.
            if (FWrapMode == TImageWrapMode::Original || FWrapMode == TImageWrapMode::Center)
                p->setClipRect(box.ToQt(), Qt::IntersectClip);
            canvas->DrawBitmap(FBitmap.get(), source, GIFImageWrapRect(FWrapMode, picture, box, FScreenScale),
                               opacity, FDisableInterpolation);
        }
        p->restore();
    }
    if (HasState(csDesigning) && !Locked()) {
        TStrokeBrush frame(TBrushKind::Solid, AlphaColor(0xA0909090));
        frame.SetDash(TStrokeDash::Dash);
        TRectF r = box;
        // Moved in by half a unit, so that a line one unit wide lies inside the control's edge.
        r.Inflate(-0.5f, -0.5f);
        canvas->DrawRect(r, 0, 0, kAllCorners, opacity, &frame);
    }
}

KV_REFLECT(TGIFImageData) {}

// The defaults repeat the member initialisers in the header; change both together.
KV_REFLECT(TGIFImage) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("AutoPlay", &TGIFImage::AutoPlay, &TGIFImage::SetAutoPlay).Default(true);
    c.Published("ActiveFrame", &TGIFImage::ActiveFrame, &TGIFImage::SetActiveFrame).Default(0);
    c.Published("DisableInterpolation", &TGIFImage::DisableInterpolation, &TGIFImage::SetDisableInterpolation)
        .Default(false);
    c.Published("Fill", &TGIFImage::Fill, &TGIFImage::SetFill);
    c.Published("GIFData", &TGIFImage::GIFData, &TGIFImage::SetGIFData);
    c.Published("IsPlaying", &TGIFImage::IsPlaying, &TGIFImage::SetIsPlaying).Default(false);
    c.Published("Loop", &TGIFImage::Loop, &TGIFImage::SetLoop).Default(true);
    c.Published("Speed", &TGIFImage::Speed, &TGIFImage::SetSpeed).Default(1.0);
    c.Published("WrapMode", &TGIFImage::WrapMode, &TGIFImage::SetWrapMode).Default(TImageWrapMode::Fit);
    c.Property("Bitmap", &TGIFImage::Bitmap, &TGIFImage::SetBitmap);
    c.Property("IsEmpty", &TGIFImage::IsEmpty);
    c.Method("Play", &TGIFImage::Play);
    c.Method("Stop", &TGIFImage::Stop);
    c.Method("LoadFromStream", &TGIFImage::LoadFromStream, {"AStream"});
    c.Method("LoadFromFile", &TGIFImage::LoadFromFile, {"AFilename"});
    c.Method("SaveToStream", &TGIFImage::SaveToStream, {"AStream"});
    c.Method("SaveToFile", &TGIFImage::SaveToFile, {"AFilename"});
    c.Event("OnChange", &TGIFImage::OnChange);
    c.Event("OnPlay", &TGIFImage::OnPlay);
    c.Event("OnStop", &TGIFImage::OnStop);
}

} // namespace kv
