/*
 * Stores one colour and fills the control's whole local rectangle with it; a change requests a
 * repaint before OnChange is raised, and stays silent while loading.
 */
#include "platform/ui/color_box.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"

namespace kv {

TColorBox::TColorBox(TComponent* owner) : TControl(owner) {
    SetDefaultSize({50, 50});
}

void TColorBox::SetColor(TAlphaColor value) {
    if (FColor == value) return;
    FColor = value;
    Repaint();
    if (!HasState(csLoading)) OnChange(this);
}

void TColorBox::Paint() {
    TCanvas* canvas = Canvas();
    if (!canvas) return;
    // A local brush passed by address, so painting does not assign the canvas's own Fill.
    TBrush fill(TBrushKind::Solid, FColor);
    canvas->FillRect(LocalRect(), 0, 0, kAllCorners, AbsoluteOpacity(), &fill);
}

KV_REFLECT(TColorBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Color", &TColorBox::Color, &TColorBox::SetColor).Default(TAlphaColors::Null);
    c.Event("OnChange", &TColorBox::OnChange);
}

} // namespace kv
