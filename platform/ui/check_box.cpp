/*
 * Keeps a checked flag, flips it on a left click or Space, and draws it in the native Qt style
 * beside the control's text. The mouse and key handlers call the virtual Toggle, which goes
 * through the virtual SetIsChecked, so a radio button reuses them although its own Toggle can only
 * switch it on. Both Paint methods share PaintIndicator and differ in the flag they pass.
 */
#include "platform/ui/check_box.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/form.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/native_style.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace kv {

TCheckControl::TCheckControl(TComponent* owner)
    : TTextControl(owner, TTextSettings::TDefaults{TTextAlign::Leading, TTextAlign::Center, true,
                                                   TAlphaColors::Black}) {
    SetDefaultSize({120, 19});
    SetCanFocus(true);
}

void TCheckControl::SetIsChecked(bool value) {
    if (FIsChecked == value) return;
    // Stored before OnChange runs, so a handler reads the new value; assigning that value again
    // from there ends at the test above.
    FIsChecked = value;
    Repaint();
    if (!HasState(csLoading)) OnChange(this);
}

void TCheckControl::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    TTextControl::KeyDown(key, keyChar, shift);
    if (key == vkSpace) {
        // Zeroing the key by reference tells the caller it is used up.
        key = 0;
        Toggle();
    }
}

void TCheckControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TTextControl::MouseDown(button, shift, x, y);
    Repaint();
}

void TCheckControl::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    // Decided before the inherited call, so that nothing it changes in the pressed state can
    // affect the answer.
    const bool toggles = button == mbLeft && Pressed() && PointInObjectLocal(x, y);
    TTextControl::MouseUp(button, shift, x, y);
    // The click that follows sees the new state.
    if (toggles && IsLiveObject(this)) Toggle();
    Repaint();
}

void TCheckControl::PaintIndicator(bool radio) {
    QPainter* painter = PaintingPainter(*this);
    if (!painter) return;
    QStyleOptionButton option;
    InitStyleOption(*this, option);
    const QStyle::PrimitiveElement element =
        radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox;
    const int w =
        NativeStyle()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth);
    const int h =
        NativeStyle()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight);
    // Centres vertically: height 19 with h = 13 gives a top of 3, while h = 14 gives 2.5, cut to
    // 2.
    option.rect = QRect(0, int((Height() - h) / 2), w, h);
    option.state |= FIsChecked ? QStyle::State_On : QStyle::State_Off;
    painter->save();
    painter->setOpacity(AbsoluteOpacity());
    NativeStyle()->drawPrimitive(element, &option, painter, nullptr);
    painter->restore();
    // Drawn after restore, so the opacity set for the indicator does not carry over to the text.
    PaintOwnText(TRectF(float(w + 4), 0, Width(), Height()));
}

void TCheckBox::Paint() {
    PaintIndicator(false);
}

void TRadioButton::SetIsChecked(bool value) {
    if (value == IsChecked()) return;
    TCheckControl::SetIsChecked(value);
    if (!value || HasState(csLoading)) return;
    // The rest of the group goes off.
    std::vector<TRadioButton*> group;
    // Walks the whole tree below the form, so radio buttons in nested containers count too.
    // Pointers are only gathered here, because unchecking raises OnChange and a handler could
    // alter the child lists during the walk.
    std::function<void(TFmxObject*)> collect = [&](TFmxObject* object) {
        for (TFmxObject* child : object->ChildList()) {
            if (auto* radio = ObjectAs<TRadioButton>(child);
                radio && radio != this && radio->FGroupName == FGroupName)
                group.push_back(radio);
            collect(child);
        }
    };
    if (TCommonCustomForm* form = Form())
        collect(form);
    else if (Parent())
        for (TFmxObject* sibling : Parent()->ChildList())
            if (auto* radio = ObjectAs<TRadioButton>(sibling);
                radio && radio != this && radio->FGroupName == FGroupName)
                group.push_back(radio);
    // This button has already raised its OnChange, so that handler still finds the old one
    // checked. The nested call stops at the !value test and does not search the group again.
    for (TRadioButton* radio : group)
        if (IsLiveObject(radio)) radio->SetIsChecked(false);
}

void TRadioButton::Paint() {
    PaintIndicator(true);
}

KV_REFLECT(TCheckControl) {
    c.Published("IsChecked", &TCheckControl::IsChecked, &TCheckControl::SetIsChecked).Default(false);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Event("OnChange", &TCheckControl::OnChange);
}

KV_REFLECT(TCheckBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TRadioButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("GroupName", &TRadioButton::GroupName, &TRadioButton::SetGroupName);
}

} // namespace kv
