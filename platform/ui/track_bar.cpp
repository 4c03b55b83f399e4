/*
 * Turns mouse positions and keys into a value between two bounds and draws it through the native
 * slider style. Mouse input goes through ValueAt, keys add or subtract a step, and both end in
 * SetValue, the one place that clamps, repaints and raises OnChange. Paint works from the stored
 * value alone, mapping it to whole slider steps. Handlers may destroy the control, so the mouse
 * methods check that it is still alive after calling out.
 */
#include "platform/ui/track_bar.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/native_style.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <cmath>

namespace kv {

namespace {

// The style draws sliders in whole steps; this many over the range.
constexpr int kSliderSteps = 1000;

} // namespace

TTrackBar::TTrackBar(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({100, 20});
    SetCanFocus(true);
}

// A Min above Max pulls Max up with it, so FMin <= FMax holds for the clamp. Passing FValue
// through SetValue again moves it into the new range, and OnChange comes only if that changes it.
void TTrackBar::SetMin(float value) {
    FMin = value;
    if (FMax < FMin) FMax = FMin;
    SetValue(FValue);
    Repaint();
}

void TTrackBar::SetMax(float value) {
    FMax = value;
    if (FMin > FMax) FMin = FMax;
    SetValue(FValue);
    Repaint();
}

void TTrackBar::SetValue(float value) {
    // Designs set Value before Min and Max: it is clamped once they are read.
    if (!HasState(csLoading)) value = std::clamp(value, FMin, FMax);
    // An equal value ends here, so a drag that stays on one snapped step raises no OnChange.
    if (FValue == value) return;
    FValue = value;
    Repaint();
    if (!HasState(csLoading)) OnChange(this);
}

void TTrackBar::SetOrientation(TOrientation value) {
    FOrientation = value;
    Repaint();
}

// Snapping counts from FMin and can pass FMax: with 0 to 10 and a Frequency of 4, the far end
// gives 10 / 4 = 2.5, rounded to 3, hence 12. SetValue then clamps it to 10. A control without
// length yields FMin.
float TTrackBar::ValueAt(float x, float y) const {
    const bool horizontal = FOrientation == TOrientation::Horizontal;
    const float length = horizontal ? Width() : Height();
    const float at = horizontal ? x : y;
    float share = length > 0 ? std::clamp(at / length, 0.0f, 1.0f) : 0;
    float value = FMin + (FMax - FMin) * share;
    if (FFrequency > 0) value = FMin + std::round((value - FMin) / FFrequency) * FFrequency;
    return value;
}

void TTrackBar::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TStyledControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || !IsLiveObject(this)) return;
    FTracking = true;
    SetValue(ValueAt(x, y));
}

void TTrackBar::MouseMove(TShiftState shift, float x, float y) {
    TStyledControl::MouseMove(shift, x, y);
    if (!FTracking || !IsLiveObject(this)) return;
    SetValue(ValueAt(x, y));
    // OnChange may have destroyed the bar inside SetValue.
    if (IsLiveObject(this)) OnTracking(this);
}

void TTrackBar::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    FTracking = false;
    TStyledControl::MouseUp(button, shift, x, y);
}

void TTrackBar::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    TStyledControl::KeyDown(key, keyChar, shift);
    // Without a Frequency a key moves a tenth of the range, 1 for 0 to 10.
    const float step = FFrequency > 0 ? FFrequency : (FMax - FMin) / 10;
    switch (key) {
    case vkLeft:
    case vkDown: SetValue(FValue - step); break;
    case vkRight:
    case vkUp: SetValue(FValue + step); break;
    case vkHome: SetValue(FMin); break;
    case vkEnd: SetValue(FMax); break;
    default: return;
    }
    // A zero key tells the caller that it was used; other keys return above unchanged.
    key = 0;
}

void TTrackBar::Paint() {
    QPainter* painter = PaintingPainter(*this);
    if (!painter) return;
    QStyleOptionSlider option;
    InitStyleOption(*this, option);
    option.orientation = FOrientation == TOrientation::Horizontal ? Qt::Horizontal : Qt::Vertical;
    option.minimum = 0;
    option.maximum = kSliderSteps;
    // An empty range puts the thumb at the start instead of dividing by zero. A Value of 2.5 in 0
    // to 10 gives 0.25, slider step 250.
    const float share = FMax > FMin ? (FValue - FMin) / (FMax - FMin) : 0;
    option.sliderPosition = option.sliderValue = int(std::lround(share * kSliderSteps));
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    painter->save();
    painter->setOpacity(AbsoluteOpacity());
    NativeStyle()->drawComplexControl(QStyle::CC_Slider, &option, painter, nullptr);
    painter->restore();
}

KV_REFLECT(TTrackBar) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Min", &TTrackBar::Min, &TTrackBar::SetMin);
    c.Published("Max", &TTrackBar::Max, &TTrackBar::SetMax);
    c.Published("Value", &TTrackBar::Value, &TTrackBar::SetValue);
    c.Published("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency);
    c.Published("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation)
        .Default(TOrientation::Horizontal);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Event("OnChange", &TTrackBar::OnChange);
    c.Event("OnTracking", &TTrackBar::OnTracking);
}

} // namespace kv
