#pragma once
// Check boxes and radio buttons: a click (or Space while focused) changes
// IsChecked, which raises OnChange, before OnClick runs. Code that sets
// IsChecked raises OnChange too. Checking a radio button unchecks the
// others of its GroupName on the same form (among its siblings when it is
// on none).

#include "platform/ui/styled_control.h"

namespace kv {

class TCheckControl : public TTextControl {
    KV_OBJECT(TCheckControl, TTextControl)
public:
    explicit TCheckControl(TComponent* owner);

    bool IsChecked() const { return FIsChecked; }
    virtual void SetIsChecked(bool value);

    TNotifyEvent OnChange;

    void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    // What a click does to IsChecked.
    virtual void Toggle() { SetIsChecked(!IsChecked()); }
    // Draws the check box's or the radio button's indicator at the left,
    // the text beside it.
    void PaintIndicator(bool radio);

private:
    bool FIsChecked = false;
};

class TCheckBox : public TCheckControl {
    KV_OBJECT(TCheckBox, TCheckControl)
public:
    using TCheckControl::TCheckControl;

protected:
    void Paint() override;
};

class TRadioButton : public TCheckControl {
    KV_OBJECT(TRadioButton, TCheckControl)
public:
    using TCheckControl::TCheckControl;
    const QString& GroupName() const { return FGroupName; }
    void SetGroupName(const QString& value) { FGroupName = value; }
    void SetIsChecked(bool value) override;

protected:
    void Toggle() override { SetIsChecked(true); }
    void Paint() override;

private:
    QString FGroupName;
};

} // namespace kv
