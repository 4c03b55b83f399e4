#pragma once
// Buttons: a click (mouse, Space or Return while focused) raises OnClick,
// then hands ModalResult to the form, which ends its modal run. A Default
// button takes Return and a Cancel button Escape from anywhere on the
// form. With StaysPressed every click flips IsPressed. A TintColor other
// than null paints the button in that colour in place of the desktop's.
// A button without a caption whose StyleLookup names a tool-button role
// (tool_glyphs.h) shows that role's icon.

#include "platform/ui/styled_control.h"

namespace kv {

class TCustomButton : public TTextControl {
    KV_OBJECT(TCustomButton, TTextControl)
public:
    explicit TCustomButton(TComponent* owner);

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    bool StaysPressed() const { return FStaysPressed; }
    void SetStaysPressed(bool value);
    bool IsPressed() const { return FIsPressed; }
    void SetIsPressed(bool value);
    TAlphaColor TintColor() const { return FTintColor; }
    void SetTintColor(TAlphaColor value);

    void Click() override;
    void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) override;
    void DialogKey(std::uint16_t& key, TShiftState shift) override;
    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    void Paint() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;

private:
    void PaintCaption(QPainter* painter);
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
    bool FStaysPressed = false;
    bool FIsPressed = false;
    TAlphaColor FTintColor = TAlphaColors::Null;
};

class TButton : public TCustomButton {
    KV_OBJECT(TButton, TCustomButton)
public:
    using TCustomButton::TCustomButton;
};

// A tool-bar button: it takes no focus, so a click leaves the focus where
// it was.
class TSpeedButton : public TCustomButton {
    KV_OBJECT(TSpeedButton, TCustomButton)
public:
    explicit TSpeedButton(TComponent* owner);
};

} // namespace kv
