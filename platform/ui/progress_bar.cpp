/*
 * Draws the bar with the native Qt style. The setters store a value and ask for a repaint without
 * checking it against the others; Paint sorts out odd combinations when it turns them into a share
 * of the range.
 */
#include "platform/ui/progress_bar.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/native_style.h"

#include <QPainter>
#include <QStyleOptionProgressBar>
#include <cmath>

namespace kv {

TProgressBar::TProgressBar(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({100, 20});
    // Agrees with the default published for HitTest below; change both together.
    SetHitTest(false);
}

void TProgressBar::SetMin(float value) {
    FMin = value;
    Repaint();
}

void TProgressBar::SetMax(float value) {
    FMax = value;
    Repaint();
}

void TProgressBar::SetValue(float value) {
    FValue = value;
    Repaint();
}

void TProgressBar::SetOrientation(TOrientation value) {
    FOrientation = value;
    Repaint();
}

void TProgressBar::Paint() {
    QPainter* painter = PaintingPainter(*this);
    if (!painter) return;
    QStyleOptionProgressBar option;
    InitStyleOption(*this, option);
    if (FOrientation == TOrientation::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = 0;
    option.maximum = 1000;
    // The style option takes whole numbers, hence thousandths: 20 in a range of 0 to 80 is 0.25,
    // drawn as 250. A Value outside the range is clamped, and an empty or reversed range gives 0
    // without dividing.
    const float share = FMax > FMin ? std::clamp((FValue - FMin) / (FMax - FMin), 0.0f, 1.0f) : 0;
    option.progress = int(std::lround(share * 1000));
    option.textVisible = false;
    // Keeps the opacity from carrying over to whatever this painter draws next.
    painter->save();
    painter->setOpacity(AbsoluteOpacity());
    NativeStyle()->drawControl(QStyle::CE_ProgressBar, &option, painter, nullptr);
    painter->restore();
}

KV_REFLECT(TProgressBar) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Min", &TProgressBar::Min, &TProgressBar::SetMin);
    c.Published("Max", &TProgressBar::Max, &TProgressBar::SetMax);
    c.Published("Value", &TProgressBar::Value, &TProgressBar::SetValue);
    c.Published("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation)
        .Default(TOrientation::Horizontal);
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(false);
}

} // namespace kv
