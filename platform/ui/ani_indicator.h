#pragma once
// TAniIndicator: the turning circle of dots that says "busy". It turns
// while Enabled, on the timer service's clock (a test moves it by hand),
// and stops turning when disabled.

#include "platform/ui/styled_control.h"
#include "platform/ui/timer.h"

namespace kv {

class TAniIndicator : public TStyledControl {
    KV_OBJECT(TAniIndicator, TStyledControl)
public:
    explicit TAniIndicator(TComponent* owner);
    ~TAniIndicator() override;
    // The angle of the leading dot, in degrees (0 at the top, clockwise).
    float Angle() const { return FAngle; }

protected:
    void Paint() override;
    void EnabledChanged() override;
    void VisibleChanged() override;

private:
    void UpdateTimer();
    void Tick();
    TTimerService::THandle FTimer = 0;
    TTimerService* FService = nullptr;
    float FAngle = 0;
};

} // namespace kv
