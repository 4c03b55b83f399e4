/*
 * Animates a row of fading dots or bars along a circle or a line. UpdateTimer keeps a timer only
 * while the control is active, visible and not being destroyed; each Tick advances FPhase and asks
 * for a repaint, and Paint derives every position from that one number. Whatever changes one of
 * those conditions has to call UpdateTimer, as SetActive and VisibleChanged do.
 */
#include "platform/packs/ux_waiting_indicator.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {
// 25 frames a second.
constexpr int kWaitingFrameMs = 40;
constexpr int kWaitingDots = 8;
} // namespace

TUxWaitingIndicator::TUxWaitingIndicator(TComponent* AOwner) : TStyledControl(AOwner) {
    SetDefaultSize({50, 50});
    SetHitTest(false);
}

TUxWaitingIndicator::~TUxWaitingIndicator() {
    // The timer's callback holds this object's pointer, so the timer must not outlive it.
    if (FTimer) FService->DestroyTimer(FTimer);
}

void TUxWaitingIndicator::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    UpdateTimer();
    Repaint();
}

void TUxWaitingIndicator::SetIndicatorShape(TUxWaitingIndicatorShape value) {
    FIndicatorShape = value;
    Repaint();
}

void TUxWaitingIndicator::SetMoveShape(TUxWaitingMoveShape value) {
    FMoveShape = value;
    Repaint();
}

void TUxWaitingIndicator::SetAnimationSpeed(int value) {
    // No repaint is needed: the speed shows only from the next Tick on.
    FAnimationSpeed = std::clamp(value, 1, 10);
}

void TUxWaitingIndicator::SetColor(TAlphaColor value) {
    FColor = value;
    Repaint();
}

void TUxWaitingIndicator::VisibleChanged() {
    TStyledControl::VisibleChanged();
    UpdateTimer();
}

void TUxWaitingIndicator::UpdateTimer() {
    const bool moving = FActive && Visible() && !HasState(csDestroying);
    if (moving && !FTimer) {
        // The service is remembered so that the timer is given back to the one that made it. A
        // zero FTimer means there is no timer.
        FService = TimerService();
        FTimer = FService->CreateTimer(kWaitingFrameMs, [this] { Tick(); });
    } else if (!moving && FTimer) {
        FService->DestroyTimer(FTimer);
        FTimer = 0;
    }
}

void TUxWaitingIndicator::Tick() {
    // Speed 1 moves 3 degrees a frame, a full round in 120 frames or 4.8 seconds; speed 10 takes
    // 12 frames.
    FPhase = (FPhase + 3 * FAnimationSpeed) % 360;
    Repaint();
}

void TUxWaitingIndicator::Paint() {
    if (!FActive) return;
    TCanvas* canvas = TempCanvas();
    TBrush brush(TBrushKind::Solid, FColor);
    const float side = std::min(Width(), Height());
    const float dot = side / 12;
    const TPointF centre{Width() / 2, Height() / 2};
    for (int i = 0; i < kWaitingDots; ++i) {
        // The leading dot is the strongest; the others fade behind it.
        const float fade = 1.0f - float(i) / kWaitingDots;
        // Integer division gives a gap of 360 / 8 / 2 = 22 degrees, so the last dot trails the
        // first by 154. The step goes negative while FPhase is small.
        const float step = float(FPhase - i * (360 / kWaitingDots / 2));
        TPointF p;
        if (FMoveShape == wmsCircle) {
            const float angle = step * float(M_PI) / 180.0f;
            // This equals a third of the side. A bar reaches two dots above and below its centre,
            // so even at the top of the circle it just touches the edge.
            const float radius = side / 2 - 2 * dot;
            // Angle 0 is at the top and growing angles run clockwise, as Y grows downwards.
            p = {centre.X + radius * std::sin(angle), centre.Y - radius * std::cos(angle)};
        } else {
            // The line needs a share from 0 to below 1, so negative steps wrap to the far end: -22
            // becomes 338, or about 0.94 of the way.
            const float x = std::fmod(step < 0 ? step + 360 : step, 360.0f) / 360.0f;
            p = {dot + x * (Width() - 2 * dot), centre.Y};
        }
        // With wisProgress the dots shrink as they fade, from the full radius for the first to
        // 0.5625 of it for the last, whose fade is 1/8.
        const float r = FIndicatorShape == wisProgress ? dot * (0.5f + fade / 2) : dot;
        if (FIndicatorShape == wisBars)
            canvas->FillRect(TRectF(p.X - r / 2, p.Y - 2 * r, p.X + r / 2, p.Y + 2 * r), 0, 0, {},
                             Opacity() * fade, &brush);
        else
            canvas->FillEllipse(TRectF(p.X - r, p.Y - r, p.X + r, p.Y + r), Opacity() * fade, &brush);
    }
}

KV_REFLECT_ENUM(TUxWaitingIndicatorShape, "wisProgress", "wisDots", "wisBars")
KV_REFLECT_ENUM(TUxWaitingMoveShape, "wmsCircle", "wmsLine")

KV_REFLECT(TUxWaitingIndicator) {
    using W = TUxWaitingIndicator;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The defaults given here match the field initialisers and, for HitTest, what the constructor
    // sets.
    c.Published("Active", &W::Active, &W::SetActive).Default(false);
    c.Published("IndicatorShape", &W::IndicatorShape, &W::SetIndicatorShape).Default(wisProgress);
    c.Published("MoveShape", &W::MoveShape, &W::SetMoveShape).Default(wmsCircle);
    c.Published("AnimationSpeed", &W::AnimationSpeed, &W::SetAnimationSpeed).Default(1);
    c.Published("Color", &W::Color, &W::SetColor);
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
}

} // namespace kv
