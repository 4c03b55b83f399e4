/*
 * Paints and measures text, and builds on both a control that can take the size of its text.
 * PaintText and MeasureTextSize are free functions that depend on nothing but their arguments. In
 * TText, changes to the text, the settings or AutoSize go through AdjustSize, which waits while
 * the control is loading; Loaded then makes up for it.
 */
#include "platform/ui/text.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace kv {

void PaintText(TCanvas* canvas, const TRectF& rect, const QString& text, const TFont& font, TAlphaColor color,
               TTextAlign horz, TTextAlign vert, bool wordWrap, TTextTrimming trimming, float opacity) {
    if (!canvas || text.isEmpty()) return;
    // The canvas's own font and fill are overwritten and not put back, so a caller that draws on
    // must set them again.
    canvas->Font()->Assign(const_cast<TFont*>(&font));
    canvas->Fill()->SetKind(TBrushKind::Solid);
    canvas->Fill()->SetColor(color);
    QString shown = text;
    // Shortening applies to unwrapped text only, and needs a painter because the font is measured
    // for the device being drawn on.
    if (trimming != TTextTrimming::None && !wordWrap && canvas->Painter()) {
        const QFontMetricsF metrics(font.ToQFont(canvas->Painter()->device()));
        shown = metrics.elidedText(text, Qt::ElideRight, rect.Width(),
                                   trimming == TTextTrimming::Character ? Qt::TextSingleLine
                                                                        : Qt::TextSingleLine);
    }
    canvas->FillText(rect, shown, wordWrap, opacity, {}, horz, vert);
}

TSizeF MeasureTextSize(const QString& text, const TFont& font, bool wordWrap, float maxWidth) {
    const QFontMetricsF metrics(font.ToQFont());
    const int flags = wordWrap ? Qt::TextWordWrap : 0;
    // Unwrapped text is measured in a box of 1e6, in effect without a limit. Empty text is
    // measured as a space, so it still has the height of a line.
    const QRectF r = metrics.boundingRect(QRectF(0, 0, wordWrap ? maxWidth : 1e6, 1e6), flags,
                                          text.isEmpty() ? QStringLiteral(" ") : text);
    // Rounded up so that the text fits: 87.3 by 15.2 becomes 88 by 16.
    return {float(std::ceil(r.width())), float(std::ceil(r.height()))};
}

TText::TText(TComponent* owner)
    : TControl(owner), FTextSettings(std::make_unique<TTextSettings>(TTextSettings::TDefaults{
                           TTextAlign::Center, TTextAlign::Center, false, TAlphaColors::Black})) {
    // The shorthand setters such as SetColor merely forward to the settings and rely on this
    // binding for resizing and repainting.
    FTextSettings->OnChanged = TNotifyEvent::Bind<&TText::SettingsChanged>(this);
}

void TText::SetText(const QString& value) {
    if (FText == value) return;
    FText = value;
    AdjustSize();
    Repaint();
}

void TText::SetAutoSize(bool value) {
    if (FAutoSize == value) return;
    FAutoSize = value;
    AdjustSize();
}

void TText::SettingsChanged(TObject*) {
    AdjustSize();
    Repaint();
}

void TText::Loaded() {
    TControl::Loaded();
    AdjustSize();
}

void TText::AdjustSize() {
    if (!FAutoSize || HasState(csLoading)) return;
    const TSizeF s = MeasureTextSize(FText, *FTextSettings->Font(), FTextSettings->WordWrap(), Width());
    // Wrapped text keeps its width, which was the limit it was measured with, and only its height
    // follows the text. The position never changes.
    SetBounds(Position()->X(), Position()->Y(), FTextSettings->WordWrap() ? Width() : s.cx, s.cy);
}

void TText::Paint() {
    PaintText(TempCanvas(), LocalRect(), FText, *FTextSettings->Font(), FTextSettings->FontColor(),
              FTextSettings->HorzAlign(), FTextSettings->VertAlign(), FTextSettings->WordWrap(),
              FTextSettings->Trimming(), AbsoluteOpacity());
}

KV_REFLECT(TText) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("AutoSize", &TText::AutoSize, &TText::SetAutoSize).Default(false);
    c.Published("Text", &TText::Text, &TText::SetText);
    c.Published("TextSettings", &TText::TextSettings, &TText::SetTextSettings);
    // The shorthands from here on are not stored, since TextSettings already carries the same
    // values.
    c.Published("Font", &TText::Font, &TText::SetFont).Stored(false);
    c.Published("Color", &TText::Color, &TText::SetColor).Stored(false);
    c.Published("HorzTextAlign", &TText::HorzTextAlign, &TText::SetHorzTextAlign).Stored(false);
    c.Published("VertTextAlign", &TText::VertTextAlign, &TText::SetVertTextAlign).Stored(false);
    c.Published("WordWrap", &TText::WordWrap, &TText::SetWordWrap).Stored(false);
    c.Published("Trimming", &TText::Trimming, &TText::SetTrimming).Stored(false);
}

} // namespace kv
