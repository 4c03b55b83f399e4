#pragma once
// TTrackBar: a value between Min and Max picked with a thumb (mouse drag,
// arrow keys). Every change of Value, by the user or by code, raises
// OnChange; OnTracking comes while the thumb is dragged.

#include "platform/ui/styled_control.h"

namespace kv {

class TTrackBar : public TStyledControl {
    KV_OBJECT(TTrackBar, TStyledControl)
public:
    explicit TTrackBar(TComponent* owner);

    float Min() const { return FMin; }
    void SetMin(float value);
    float Max() const { return FMax; }
    void SetMax(float value);
    float Value() const { return FValue; }
    void SetValue(float value);
    // The step of the keys, and of the thumb when it snaps (0: no snapping).
    float Frequency() const { return FFrequency; }
    void SetFrequency(float value) { FFrequency = std::max(0.0f, value); }
    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation value);

    TNotifyEvent OnChange;
    TNotifyEvent OnTracking;

    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseMove(TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
    void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) override;

protected:
    void Paint() override;

private:
    float ValueAt(float x, float y) const;
    bool FTracking = false;
    float FMin = 0;
    float FMax = 10;
    float FValue = 0;
    float FFrequency = 0;
    TOrientation FOrientation = TOrientation::Horizontal;
};

} // namespace kv
