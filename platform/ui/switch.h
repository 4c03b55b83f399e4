#pragma once
// TSwitch: an on/off slider, a presented control as on the platform. Every
// change of IsChecked, by a click or by code, raises OnSwitch: flipping it
// twice runs the handler twice.

#include "platform/ui/styled_control.h"

namespace kv {

class TSwitch : public TPresentedControl {
    KV_OBJECT(TSwitch, TPresentedControl)
public:
    explicit TSwitch(TComponent* owner);
    bool IsChecked() const { return FIsChecked; }
    void SetIsChecked(bool value);

    TNotifyEvent OnSwitch;

    void Click() override;
    void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) override;

protected:
    void Paint() override;

private:
    bool FIsChecked = false;
};

} // namespace kv
