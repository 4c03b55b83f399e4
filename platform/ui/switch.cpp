/*
 * Draws an on/off slider and flips it on a click or the space bar. Both inputs end in
 * SetIsChecked, the one place that changes the state, repaints and raises OnSwitch. That handler
 * may free the switch, so code running after it must first check that the object is still alive.
 */
#include "platform/ui/switch.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/native_style.h"

#include <QApplication>
#include <QPainter>

namespace kv {

TSwitch::TSwitch(TComponent* owner) : TPresentedControl(owner) {
    SetDefaultSize({78, 27});
    SetCanFocus(true);
}

void TSwitch::SetIsChecked(bool value) {
    if (FIsChecked == value) return;
    FIsChecked = value;
    Repaint();
    // A value set while loading is taken over without calling the handler.
    if (!HasState(csLoading)) OnSwitch(this);
}

void TSwitch::Click() {
    SetIsChecked(!FIsChecked);
    if (IsLiveObject(this)) TPresentedControl::Click();
}

void TSwitch::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    TPresentedControl::KeyDown(key, keyChar, shift);
    if (key == vkSpace) {
        // The key is marked as used before Click, because the handlers run there may free the
        // switch.
        key = 0;
        Click();
    }
}

void TSwitch::Paint() {
    QPainter* painter = PaintingPainter(*this);
    if (!painter) return;
    const QPalette palette = QApplication::palette();
    const QRectF track(1, 1, Width() - 2, Height() - 2);
    const qreal radius = track.height() / 2;
    painter->save();
    painter->setOpacity(AbsoluteOpacity());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(palette.color(QPalette::Mid), 1));
    painter->setBrush(FIsChecked ? palette.color(QPalette::Highlight) : palette.color(QPalette::Button));
    painter->drawRoundedRect(track, radius, radius);
    // The thumb sits at the end the state names.
    const qreal d = track.height() - 4;
    // At the default 78 by 27 the track is 76 by 25 from (1, 1), so d is 21 and x is 3 when off,
    // 54 when on.
    const qreal x = FIsChecked ? track.right() - 2 - d : track.left() + 2;
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawEllipse(QRectF(x, track.top() + 2, d, d));
    painter->restore();
}

KV_REFLECT(TSwitch) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("IsChecked", &TSwitch::IsChecked, &TSwitch::SetIsChecked).Default(false);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Event("OnSwitch", &TSwitch::OnSwitch);
}

} // namespace kv
