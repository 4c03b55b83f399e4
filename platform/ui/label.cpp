/*
 * Paints a text and, with AutoSize on, fits the label's bounds to the measured text whenever the
 * text or the AutoSize setting changes, and once more after loading.
 */
#include "platform/ui/label.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/text.h"

namespace kv {

TLabel::TLabel(TComponent* owner)
    : TTextControl(owner, TTextSettings::TDefaults{TTextAlign::Leading, TTextAlign::Center, true,
                                                   TAlphaColors::Black}) {
    SetDefaultSize({120, 17});
    SetHitTest(false);
}

void TLabel::SetAutoSize(bool value) {
    if (FAutoSize == value) return;
    FAutoSize = value;
    AdjustSize();
}

void TLabel::Loaded() {
    TTextControl::Loaded();
    AdjustSize();
}

void TLabel::DoTextChanged() {
    AdjustSize();
    Repaint();
}

void TLabel::AdjustSize() {
    // While a form loads, text, font and width may still be incomplete, so measuring waits for
    // Loaded, which calls this again.
    if (!FAutoSize || HasState(csLoading)) return;
    TFont font;
    ResultingFont(font);
    const bool wrap = TextSettings()->WordWrap();
    const TSizeF s = MeasureTextSize(Text(), font, wrap, Width());
    // With wrapping the width is given and the measured height is taken; without it both come from
    // the text. The position stays.
    SetBounds(Position()->X(), Position()->Y(), wrap ? Width() : s.cx, s.cy);
}

void TLabel::Paint() {
    PaintOwnText(LocalRect());
}

KV_REFLECT(TLabel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // The declared default agrees with FAutoSize's initial value.
    c.Published("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(false);
    // A label takes no clicks unless asked to.
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
}

} // namespace kv
