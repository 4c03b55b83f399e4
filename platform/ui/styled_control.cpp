/*
 * Implements the style name of styled controls and the text handling of text controls. Changes to
 * the text, to StyledSettings or to the text settings all end in DoTextChanged, which subclasses
 * may override. At paint time the font and colour are worked out afresh from StyledSettings, the
 * control's own settings and the form's style book.
 */
#include "platform/ui/styled_control.h"

#include "platform/ui/style_book.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/text.h"

namespace kv {

void TStyledControl::SetStyleLookup(const QString& value) {
    if (FStyleLookup == value) return;
    // The name is stored before the virtual call, so an override of ApplyStyleLookup already sees
    // the new one.
    FStyleLookup = value;
    ApplyStyleLookup();
}

TTextControl::TTextControl(TComponent* owner) : TTextControl(owner, TTextSettings::TDefaults()) {}

TTextControl::TTextControl(TComponent* owner, const TTextSettings::TDefaults& defaults)
    : TStyledControl(owner), FTextSettings(std::make_unique<TTextSettings>(defaults)) {
    // The shorthand setters such as SetWordWrap write straight to the settings object; this
    // binding is what turns their changes into DoTextChanged.
    FTextSettings->OnChanged = TNotifyEvent::Bind<&TTextControl::SettingsChanged>(this);
}

void TTextControl::SetText(const QString& value) {
    if (FText == value) return;
    FText = value;
    DoTextChanged();
}

void TTextControl::SetStyledSettings(TStyledSettings value) {
    if (FStyledSettings == value) return;
    FStyledSettings = value;
    DoTextChanged();
}

void TTextControl::ResultingFont(TFont& font) const {
    const TFont* own = FTextSettings->Font();
    // A default-constructed TFont stands for the style's font. Each part is chosen separately:
    // with only Size left out of StyledSettings and an own size of 20, the result is 20 with the
    // default family and style.
    TFont style;
    font.SetFamily(FStyledSettings.Contains(TStyledSetting::Family) ? style.Family() : own->Family());
    font.SetSize(FStyledSettings.Contains(TStyledSetting::Size) ? style.Size() : own->Size());
    font.SetStyle(FStyledSettings.Contains(TStyledSetting::Style) ? style.Style() : own->Style());
}

TAlphaColor TTextControl::ResultingFontColor() const {
    if (!FStyledSettings.Contains(TStyledSetting::FontColor)) return FTextSettings->FontColor();
    // The form's style book, when it has a text colour for this control.
    for (const QString& name : {StyleLookup(), QStringLiteral("text")})
        if (const TStyleLook* look = FindStyleLook(*this, name); look && look->Text) return look->Text;
    return TAlphaColors::Black;
}

void TTextControl::PaintOwnText(const TRectF& rect) {
    TFont font;
    ResultingFont(font);
    PaintText(TempCanvas(), rect, FText, font, ResultingFontColor(), FTextSettings->HorzAlign(),
              FTextSettings->VertAlign(), FTextSettings->WordWrap(), FTextSettings->Trimming(),
              AbsoluteOpacity());
}

KV_REFLECT(TStyledControl) {
    c.Published("StyleLookup", &TStyledControl::StyleLookup, &TStyledControl::SetStyleLookup);
}

KV_REFLECT(TPresentedControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TTextControl) {
    c.Published("Text", &TTextControl::Text, &TTextControl::SetText);
    c.Published("TextSettings", &TTextControl::TextSettings, &TTextControl::SetTextSettings);
    c.Published("StyledSettings", &TTextControl::StyledSettings, &TTextControl::SetStyledSettings)
        .Default(kAllStyledSettings);
    // The shorthands from here on read and write the same data as TextSettings, so they are marked
    // as not stored to keep it from being saved twice.
    c.Published("Font", &TTextControl::Font, &TTextControl::SetFont).Stored(false);
    c.Published("FontColor", &TTextControl::FontColor, &TTextControl::SetFontColor).Stored(false);
    c.Published("TextAlign", &TTextControl::TextAlign, &TTextControl::SetTextAlign).Stored(false);
    c.Published("VertTextAlign", &TTextControl::VertTextAlign, &TTextControl::SetVertTextAlign).Stored(false);
    c.Published("WordWrap", &TTextControl::WordWrap, &TTextControl::SetWordWrap).Stored(false);
    c.Published("Trimming", &TTextControl::Trimming, &TTextControl::SetTrimming).Stored(false);
}

} // namespace kv
