/*
 * Holds the shared steps for building and styling the account screens, with the password eye's
 * state and caption kept in step by ShowOrMaskPassword.
 */
#include "cloud/forms/form_building.h"

#include "platform/base/localization.h"
#include "platform/ui/bounds.h"
#include "platform/ui/buttons.h"
#include "platform/ui/edit.h"
#include "platform/ui/font.h"
#include "platform/ui/styled_control.h"

namespace kv {

// Only creates the button, pressed and captioned to match; the caller binds its click and masks
// the edit.
TButton* AddPasswordEye(TComponent* owner, TFmxObject* row, const QString& name) {
    auto* eye = AddControl<TButton>(owner, row, name, TAlignLayout::Right);
    eye->SetWidth(64);
    SetControlMargins(eye, 6, 0, 0, 0);
    eye->SetStaysPressed(true);
    eye->SetIsPressed(true);
    eye->SetText(LocalizeText(QStringLiteral("Show|Göster")));
    return eye;
}

void ShowOrMaskPassword(TEdit* edit, TButton* eye) {
    edit->SetPassword(eye->IsPressed());
    eye->SetText(LocalizeText(eye->IsPressed() ? QStringLiteral("Show|Göster") : QStringLiteral("Hide|Gizle")));
}

void SetControlMargins(TControl* control, float left, float top, float right, float bottom) {
    TBounds* m = control->Margins();
    m->SetLeft(left);
    m->SetTop(top);
    m->SetRight(right);
    m->SetBottom(bottom);
}

// With bold false the font style is left as it is, so this does not remove an earlier bold.
void SetTextLook(TTextControl* control, float size, TAlphaColor color, bool bold) {
    TTextSettings* settings = control->TextSettings();
    settings->Font()->SetSize(size);
    if (bold) settings->Font()->SetStyle(TFontStyles{fsBold});
    settings->SetFontColor(color);
    // What the style would otherwise decide is now the control's own.
    TStyledSettings styled = control->StyledSettings();
    styled.Exclude(TStyledSetting::Size).Exclude(TStyledSetting::FontColor);
    if (bold) styled.Exclude(TStyledSetting::Style);
    control->SetStyledSettings(styled);
}

// Adds 32 to the codes of A to Z: "A" (65) becomes "a" (97), while "İ" and digits pass unchanged.
QString AsciiLower(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return result;
}

} // namespace kv
