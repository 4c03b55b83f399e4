#include "platform/ui/buttons.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/form.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/canvas.h"
#include "platform/ui/native_style.h"
#include "platform/ui/style_book.h"
#include "platform/ui/tool_glyphs.h"

#include <QPainter>
#include <QStyleOptionButton>

namespace kv {

TCustomButton::TCustomButton(TComponent* owner)
    : TTextControl(owner, TTextSettings::TDefaults{TTextAlign::Center, TTextAlign::Center, false,
                                                   TAlphaColors::Black}) {
    SetDefaultSize({80, 22});
    SetCanFocus(true);
}

void TCustomButton::SetStaysPressed(bool value) {
    FStaysPressed = value;
    if (!value) SetIsPressed(false);
}

void TCustomButton::SetIsPressed(bool value) {
    if (FIsPressed == value) return;
    FIsPressed = value;
    Repaint();
}

void TCustomButton::Click() {
    if (FStaysPressed) SetIsPressed(!FIsPressed);
    // The handler may free the button or its form.
    TCommonCustomForm* form = Form();
    const TModalResult result = FModalResult;
    TTextControl::Click();
    if (result != mrNone && form && IsLiveObject(form)) form->SetModalResult(result);
}

void TCustomButton::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    TTextControl::KeyDown(key, keyChar, shift);
    if (key == vkReturn || key == vkSpace) {
        key = 0;
        Click();
    }
}

void TCustomButton::DialogKey(std::uint16_t& key, TShiftState shift) {
    if ((FDefault && key == vkReturn) || (FCancel && key == vkEscape)) {
        key = 0;
        Click();
        return;
    }
    TTextControl::DialogKey(key, shift);
}

void TCustomButton::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TTextControl::MouseDown(button, shift, x, y);
    Repaint();
}

void TCustomButton::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TTextControl::MouseUp(button, shift, x, y);
    Repaint();
}

void TCustomButton::DoMouseEnter() {
    TTextControl::DoMouseEnter();
    Repaint();
}

void TCustomButton::DoMouseLeave() {
    TTextControl::DoMouseLeave();
    Repaint();
}

void TCustomButton::SetTintColor(TAlphaColor value) {
    if (FTintColor == value) return;
    FTintColor = value;
    Repaint();
}

void TCustomButton::PaintCaption(QPainter* painter) {
    // Without a caption the button shows the picture of its role.
    if (Text().isEmpty() && PaintToolGlyph(painter, StyleLookup(), LocalRect(), AbsoluteEnabled())) return;
    PaintOwnText(LocalRect());
}

void TCustomButton::Paint() {
    QPainter* painter = PaintingPainter(*this);
    if (!painter) return;
    // A look of the form's style book takes the place of the desktop's.
    const TStyleLook* look = FindStyleLook(*this, StyleLookup());
    if (!look) look = FindStyleLook(*this, QStringLiteral("buttonstyle"));
    if (look) {
        const float opacity = AbsoluteOpacity() * (FIsPressed ? 0.7f : 1.0f);
        if (look->Fill) {
            TBrush fill(TBrushKind::Solid, look->Fill);
            TempCanvas()->FillRect(LocalRect(), 3, 3, kAllCorners, opacity, &fill);
        }
        if (look->Stroke) {
            TStrokeBrush stroke(TBrushKind::Solid, look->Stroke);
            TempCanvas()->DrawRect(LocalRect(), 3, 3, kAllCorners, opacity, &stroke);
        }
        PaintStyleGlyph(painter, look->Glyph, LocalRect(), look->Text ? look->Text : TAlphaColors::Black);
        PaintCaption(painter);
        return;
    }
    if (FTintColor != TAlphaColors::Null) {
        TBrush tint(TBrushKind::Solid, FTintColor);
        TempCanvas()->FillRect(LocalRect(), 3, 3, kAllCorners, AbsoluteOpacity() * (FIsPressed ? 0.7f : 1.0f),
                               &tint);
        PaintCaption(painter);
        return;
    }
    QStyleOptionButton option;
    InitStyleOption(*this, option);
    if (FIsPressed)
        option.state |= QStyle::State_On | QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    if (FDefault) option.features |= QStyleOptionButton::DefaultButton;
    painter->save();
    painter->setOpacity(AbsoluteOpacity());
    NativeStyle()->drawControl(QStyle::CE_PushButtonBevel, &option, painter, nullptr);
    painter->restore();
    PaintCaption(painter);
}

KV_REFLECT(TCustomButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("ModalResult", &TCustomButton::ModalResult, &TCustomButton::SetModalResult).Default(mrNone);
    c.Published("Default", &TCustomButton::Default, &TCustomButton::SetDefault).Default(false);
    c.Published("Cancel", &TCustomButton::Cancel, &TCustomButton::SetCancel).Default(false);
    c.Published("StaysPressed", &TCustomButton::StaysPressed, &TCustomButton::SetStaysPressed).Default(false);
    c.Published("IsPressed", &TCustomButton::IsPressed, &TCustomButton::SetIsPressed).Default(false);
    c.Published("TintColor", &TCustomButton::TintColor, &TCustomButton::SetTintColor).Default(TAlphaColors::Null);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TCustomButton(owner) {
    SetCanFocus(false);
}

KV_REFLECT(TButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TSpeedButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(false);
}

} // namespace kv
