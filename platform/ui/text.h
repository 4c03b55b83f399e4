#pragma once
// TText: a text drawn with its own settings (centred both ways by
// default); with AutoSize it takes the size of its text.

#include "platform/ui/control.h"
#include "platform/ui/font.h"

namespace kv {

class TText : public TControl {
    KV_OBJECT(TText, TControl)
public:
    explicit TText(TComponent* owner);

    const QString& Text() const { return FText; }
    virtual void SetText(const QString& value);
    TTextSettings* TextSettings() const { return FTextSettings.get(); }
    void SetTextSettings(TTextSettings* value) { FTextSettings->Assign(value); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // Shorthands of the text settings, as the platform has them.
    TFont* Font() const { return FTextSettings->Font(); }
    void SetFont(TFont* value) { FTextSettings->SetFont(value); }
    TAlphaColor Color() const { return FTextSettings->FontColor(); }
    void SetColor(TAlphaColor value) { FTextSettings->SetFontColor(value); }
    TTextAlign HorzTextAlign() const { return FTextSettings->HorzAlign(); }
    void SetHorzTextAlign(TTextAlign value) { FTextSettings->SetHorzAlign(value); }
    TTextAlign VertTextAlign() const { return FTextSettings->VertAlign(); }
    void SetVertTextAlign(TTextAlign value) { FTextSettings->SetVertAlign(value); }
    bool WordWrap() const { return FTextSettings->WordWrap(); }
    void SetWordWrap(bool value) { FTextSettings->SetWordWrap(value); }
    TTextTrimming Trimming() const { return FTextSettings->Trimming(); }
    void SetTrimming(TTextTrimming value) { FTextSettings->SetTrimming(value); }

    void Loaded() override;

protected:
    void Paint() override;
    void AdjustSize();

private:
    void SettingsChanged(TObject*);
    QString FText;
    std::unique_ptr<TTextSettings> FTextSettings;
    bool FAutoSize = false;
};

// The text of a text settings object painted into rect of canvas with its
// alignment, wrapping and trimming.
void PaintText(TCanvas* canvas, const TRectF& rect, const QString& text, const TFont& font, TAlphaColor color,
               TTextAlign horz, TTextAlign vert, bool wordWrap, TTextTrimming trimming, float opacity);
// The size text needs with that font (wrapped to maxWidth when wordWrap).
TSizeF MeasureTextSize(const QString& text, const TFont& font, bool wordWrap, float maxWidth);

} // namespace kv
