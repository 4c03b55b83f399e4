#pragma once
// Styled controls: controls whose look comes from a style (StyleLookup
// names one), and TTextControl, the base of controls that show a text.
//
// A text control's TextSettings take effect only for what StyledSettings
// leaves out: with Size in StyledSettings the style's size (12) is used,
// whatever TextSettings.Font.Size says, as on the platform. Designs that
// set a size therefore also clear Size from StyledSettings.

#include "platform/ui/control.h"
#include "platform/ui/font.h"

namespace kv {

class TStyledControl : public TControl {
    KV_OBJECT(TStyledControl, TControl)
public:
    explicit TStyledControl(TComponent* owner) : TControl(owner) {}
    const QString& StyleLookup() const { return FStyleLookup; }
    void SetStyleLookup(const QString& value);

protected:
    // Called when the style to use changed.
    virtual void ApplyStyleLookup() { Repaint(); }

private:
    QString FStyleLookup;
};

// A styled control drawn by a presentation of its own (the switch is one):
// scripts may make one bare; it adds nothing to the styled control.
class TPresentedControl : public TStyledControl {
    KV_OBJECT(TPresentedControl, TStyledControl)
public:
    explicit TPresentedControl(TComponent* owner) : TStyledControl(owner) {}
};

class TTextControl : public TStyledControl {
    KV_OBJECT(TTextControl, TStyledControl)
public:
    explicit TTextControl(TComponent* owner);

    const QString& Text() const { return FText; }
    // Virtual: subclasses mirror the text elsewhere (a caption).
    virtual void SetText(const QString& value);
    TTextSettings* TextSettings() const { return FTextSettings.get(); }
    void SetTextSettings(TTextSettings* value) { FTextSettings->Assign(value); }
    TStyledSettings StyledSettings() const { return FStyledSettings; }
    void SetStyledSettings(TStyledSettings value);
    // The settings in effect: the style's for what StyledSettings holds.
    void ResultingFont(TFont& font) const;
    TAlphaColor ResultingFontColor() const;
    // Shorthands of the text settings.
    TFont* Font() const { return FTextSettings->Font(); }
    void SetFont(TFont* value) { FTextSettings->SetFont(value); }
    TAlphaColor FontColor() const { return FTextSettings->FontColor(); }
    void SetFontColor(TAlphaColor value) { FTextSettings->SetFontColor(value); }
    TTextAlign TextAlign() const { return FTextSettings->HorzAlign(); }
    void SetTextAlign(TTextAlign value) { FTextSettings->SetHorzAlign(value); }
    TTextAlign VertTextAlign() const { return FTextSettings->VertAlign(); }
    void SetVertTextAlign(TTextAlign value) { FTextSettings->SetVertAlign(value); }
    bool WordWrap() const { return FTextSettings->WordWrap(); }
    void SetWordWrap(bool value) { FTextSettings->SetWordWrap(value); }
    TTextTrimming Trimming() const { return FTextSettings->Trimming(); }
    void SetTrimming(TTextTrimming value) { FTextSettings->SetTrimming(value); }

protected:
    TTextControl(TComponent* owner, const TTextSettings::TDefaults& defaults);
    // After the text or its settings changed.
    virtual void DoTextChanged() { Repaint(); }
    // Paints the text into rect with the resulting settings.
    void PaintOwnText(const TRectF& rect);

private:
    void SettingsChanged(TObject*) { DoTextChanged(); }
    QString FText;
    std::unique_ptr<TTextSettings> FTextSettings;
    TStyledSettings FStyledSettings = kAllStyledSettings;
};

} // namespace kv
