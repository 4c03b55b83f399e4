/*
 * Draws a ring of dots that fades away behind a leading dot and turns it by timer. Enabled and
 * visible changes both lead to UpdateTimer, which creates or destroys the timer; each tick
 * advances FAngle and asks for a repaint, and Paint places the dots from that angle.
 */
#include "platform/ui/ani_indicator.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <cmath>

namespace kv {

namespace {
constexpr int kDots = 12;
constexpr int kFrameMs = 80;
} // namespace

TAniIndicator::TAniIndicator(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({50, 50});
    SetHitTest(false);
    // The platform's indicator starts switched off.
    SetEnabled(false);
}

TAniIndicator::~TAniIndicator() {
    // The timer's callback captures this, so it must not outlive the control.
    if (FTimer) FService->DestroyTimer(FTimer);
}

void TAniIndicator::UpdateTimer() {
    const bool turning = Enabled() && Visible() && !HasState(csDestroying);
    if (turning && !FTimer) {
        FService = TimerService();
        FTimer = FService->CreateTimer(kFrameMs, [this] { Tick(); });
    } else if (!turning && FTimer) {
        FService->DestroyTimer(FTimer);
        FTimer = 0;
    }
}

void TAniIndicator::Tick() {
    // One tick turns 360 / 12 = 30 degrees, so 12 ticks of 80 ms make a full turn in about a
    // second.
    FAngle = std::fmod(FAngle + 360.0f / kDots, 360.0f);
    Repaint();
}

void TAniIndicator::EnabledChanged() {
    TStyledControl::EnabledChanged();
    UpdateTimer();
    Repaint();
}

void TAniIndicator::VisibleChanged() {
    TStyledControl::VisibleChanged();
    UpdateTimer();
}

void TAniIndicator::Paint() {
    TCanvas* canvas = TempCanvas();
    // Drawn at full strength when on: a disabled control would be faded.
    const float opacity = Enabled() ? Opacity() : AbsoluteOpacity();
    const float side = std::min(Width(), Height());
    const float radius = side / 2 - side / 10;
    const float dot = side / 14;
    const TPointF centre{Width() / 2, Height() / 2};
    for (int i = 0; i < kDots; ++i) {
        // Dot i trails the leading one by i * 30 degrees. At FAngle 0, dot 1 sits left of the top,
        // so the tail fades against the clockwise turn.
        const float angle = (FAngle - i * 360.0f / kDots) * float(M_PI) / 180.0f;
        const TPointF p{centre.X + radius * std::sin(angle), centre.Y - radius * std::cos(angle)};
        TBrush brush(TBrushKind::Solid, AlphaColor(0xFF5A5A5A));
        const float fade = Enabled() ? 1.0f - float(i) / kDots : 0.35f;
        canvas->FillEllipse(TRectF(p.X - dot, p.Y - dot, p.X + dot, p.Y + dot), opacity * fade, &brush);
    }
}

KV_REFLECT(TAniIndicator) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(false);
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
}

} // namespace kv
