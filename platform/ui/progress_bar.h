/*
 * Keeps a range, a value and a direction, which can be set in any order because they are combined
 * only when painting.
 */
#pragma once
// TProgressBar: shows how far Value is between Min and Max.

#include "platform/ui/styled_control.h"

namespace kv {

class TProgressBar : public TStyledControl {
    KV_OBJECT(TProgressBar, TStyledControl)
public:
    explicit TProgressBar(TComponent* owner);
    float Min() const { return FMin; }
    void SetMin(float value);
    float Max() const { return FMax; }
    void SetMax(float value);
    float Value() const { return FValue; }
    void SetValue(float value);
    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation value);

protected:
    void Paint() override;

private:
    // With these starting values Value reads as a percentage: 25 fills a quarter.
    float FMin = 0;
    float FMax = 100;
    float FValue = 0;
    TOrientation FOrientation = TOrientation::Horizontal;
};

} // namespace kv
