/*
 * Holds the font and text settings of controls and tells their owner when a value changes. A
 * setter that gets the value it already has returns without an event, so listeners may relayout or
 * repaint on each call. A TTextSettings owns its font and passes the font's changes on as its own,
 * which leaves a control one event to watch. The descriptions at the end decide which properties
 * are worth storing.
 */
#include "platform/ui/font.h"

#include "platform/rtl/reflection_builder.h"

#include <QPaintDevice>

namespace kv {

// ------------------------------------------------------------ TFont

const QString& TFont::DefaultFamily() {
    // The platform's default family; Qt falls back to an installed font of
    // the same kind when it is missing.
    static const QString family = QStringLiteral("Segoe UI");
    return family;
}

TFont::TFont() : FFamily(DefaultFamily()) {}

void TFont::Changed() {
    OnChanged(this);
}

void TFont::SetFamily(const QString& value) {
    if (FFamily == value) return;
    FFamily = value;
    Changed();
}

void TFont::SetSize(float value) {
    if (FSize == value) return;
    FSize = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value) {
    if (FStyle == value) return;
    FStyle = value;
    Changed();
}

void TFont::Assign(TPersistent* source) {
    if (auto* f = ObjectAs<TFont>(source)) {
        // An equal font raises no event; otherwise the three fields are copied directly, not
        // through the setters, so that one event covers them.
        if (*this == *f) return;
        FFamily = f->FFamily;
        FSize = f->FSize;
        FStyle = f->FStyle;
        Changed();
    } else {
        TPersistent::Assign(source);
    }
}

QFont TFont::ToQFont(const QPaintDevice* device) const {
    QFont font(FFamily);
    font.setStyleHint(QFont::SansSerif);
    // Point size such that the device shows FSize pixels.
    const int dpi = device ? device->logicalDpiY() : 96;
    // Turns pixels into points: size 12 gives 9 points at 96 dpi and 6 points at 144 dpi, both 12
    // pixels high. The floor of 0.5 keeps the size above zero, which Qt requires, and a device
    // that reports no dpi counts as 96.
    font.setPointSizeF(std::max(0.5f, FSize) * 72.0 / (dpi > 0 ? dpi : 96));
    font.setBold(FStyle.Contains(fsBold));
    font.setItalic(FStyle.Contains(fsItalic));
    font.setUnderline(FStyle.Contains(fsUnderline));
    font.setStrikeOut(FStyle.Contains(fsStrikeOut));
    return font;
}

// ------------------------------------------------------------ TTextSettings

TTextSettings::TTextSettings(const TDefaults& defaults)
    : FDefaults(defaults), FFont(new TFont), FFontColor(defaults.FontColor), FHorzAlign(defaults.HorzAlign),
      FVertAlign(defaults.VertAlign), FWordWrap(defaults.WordWrap) {
    // A change made directly on the font, such as Font()->SetSize, thus reaches OnChanged of the
    // settings too.
    FFont->OnChanged = TNotifyEvent::Bind<&TTextSettings::FontChanged>(this);
}

TTextSettings::~TTextSettings() {
    delete FFont;
}

void TTextSettings::Changed() {
    OnChanged(this);
}

void TTextSettings::SetFontColor(TAlphaColor value) {
    if (FFontColor == value) return;
    FFontColor = value;
    Changed();
}

void TTextSettings::SetHorzAlign(TTextAlign value) {
    if (FHorzAlign == value) return;
    FHorzAlign = value;
    Changed();
}

void TTextSettings::SetVertAlign(TTextAlign value) {
    if (FVertAlign == value) return;
    FVertAlign = value;
    Changed();
}

void TTextSettings::SetWordWrap(bool value) {
    if (FWordWrap == value) return;
    FWordWrap = value;
    Changed();
}

void TTextSettings::SetTrimming(TTextTrimming value) {
    if (FTrimming == value) return;
    FTrimming = value;
    Changed();
}

void TTextSettings::Assign(TPersistent* source) {
    if (auto* t = ObjectAs<TTextSettings>(source)) {
        // If the fonts differ, this already raises OnChanged through FontChanged, before the
        // fields below are copied; the Changed at the end reports the finished state. FDefaults is
        // not copied, since it belongs to the control that made these settings.
        FFont->Assign(t->FFont);
        FFontColor = t->FFontColor;
        FHorzAlign = t->FHorzAlign;
        FVertAlign = t->FVertAlign;
        FWordWrap = t->FWordWrap;
        FTrimming = t->FTrimming;
        Changed();
    } else {
        TPersistent::Assign(source);
    }
}

KV_REFLECT(TFont) {
    c.Constructor<>("Create");
    c.Published("Family", &TFont::Family, &TFont::SetFamily).StoredIf([](const TFont* f) {
        return f->IsFamilyStored();
    });
    c.Published("Size", &TFont::Size, &TFont::SetSize).Default(double(TFont::kDefaultSize));
    c.Published("Style", &TFont::Style, &TFont::SetStyle).Default(0);
}

KV_REFLECT(TTextSettings) {
    c.Published("Font", &TTextSettings::Font, &TTextSettings::SetFont);
    // The defaults differ between instances, so a fixed Default value would not do. Settings built
    // with a default of Center store Leading but not Center, while those built with Leading do the
    // reverse.
    c.Published("FontColor", &TTextSettings::FontColor, &TTextSettings::SetFontColor)
        .StoredIf([](const TTextSettings* t) { return t->FontColor() != t->Defaults().FontColor; });
    c.Published("HorzAlign", &TTextSettings::HorzAlign, &TTextSettings::SetHorzAlign)
        .StoredIf([](const TTextSettings* t) { return t->HorzAlign() != t->Defaults().HorzAlign; });
    c.Published("VertAlign", &TTextSettings::VertAlign, &TTextSettings::SetVertAlign)
        .StoredIf([](const TTextSettings* t) { return t->VertAlign() != t->Defaults().VertAlign; });
    c.Published("WordWrap", &TTextSettings::WordWrap, &TTextSettings::SetWordWrap)
        .StoredIf([](const TTextSettings* t) { return t->WordWrap() != t->Defaults().WordWrap; });
    c.Published("Trimming", &TTextSettings::Trimming, &TTextSettings::SetTrimming)
        .Default(TTextTrimming::None);
}

} // namespace kv
