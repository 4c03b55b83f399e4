#pragma once
// Fonts and text settings. Sizes are in logical pixels, as the platform
// has them (a size of 12 is text 12 units high), whatever the screen.

#include "platform/rtl/method.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/fmx_types.h"

#include <QFont>

class QPaintDevice;

namespace kv {

class TFont : public TPersistent {
    KV_OBJECT(TFont, TPersistent)
public:
    static constexpr float kDefaultSize = 12;
    static const QString& DefaultFamily();

    TFont();

    const QString& Family() const { return FFamily; }
    void SetFamily(const QString& value);
    float Size() const { return FSize; }
    void SetSize(float value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    bool IsFamilyStored() const { return FFamily != DefaultFamily(); }
    bool IsSizeStored() const { return FSize != kDefaultSize; }

    void Assign(TPersistent* source) override;
    friend bool operator==(const TFont& a, const TFont& b) {
        return a.FFamily == b.FFamily && a.FSize == b.FSize && a.FStyle == b.FStyle;
    }

    // The Qt font for painting on device (nil: a 96 dpi reference), at the
    // size in logical pixels.
    QFont ToQFont(const QPaintDevice* device = nullptr) const;

    TNotifyEvent OnChanged;

private:
    void Changed();
    QString FFamily;
    float FSize = kDefaultSize;
    TFontStyles FStyle;
};

// The defaults a text control gives its settings (a label leads, a text
// object centres).
struct TTextDefaults {
    TTextAlign HorzAlign = TTextAlign::Leading;
    TTextAlign VertAlign = TTextAlign::Center;
    bool WordWrap = false;
    TAlphaColor FontColor = TAlphaColors::Black;
};

class TTextSettings : public TPersistent {
    KV_OBJECT(TTextSettings, TPersistent)
public:
    using TDefaults = TTextDefaults;
    TTextSettings() : TTextSettings(TTextDefaults()) {}
    explicit TTextSettings(const TTextDefaults& defaults);
    ~TTextSettings() override;

    TFont* Font() const { return FFont; }
    void SetFont(TFont* value) { FFont->Assign(value); }
    TAlphaColor FontColor() const { return FFontColor; }
    void SetFontColor(TAlphaColor value);
    TTextAlign HorzAlign() const { return FHorzAlign; }
    void SetHorzAlign(TTextAlign value);
    TTextAlign VertAlign() const { return FVertAlign; }
    void SetVertAlign(TTextAlign value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TTextTrimming Trimming() const { return FTrimming; }
    void SetTrimming(TTextTrimming value);
    const TDefaults& Defaults() const { return FDefaults; }

    void Assign(TPersistent* source) override;

    TNotifyEvent OnChanged;

private:
    void Changed();
    void FontChanged(TObject*) { Changed(); }
    TDefaults FDefaults;
    TFont* FFont;
    TAlphaColor FFontColor;
    TTextAlign FHorzAlign;
    TTextAlign FVertAlign;
    bool FWordWrap;
    TTextTrimming FTrimming = TTextTrimming::None;
};

} // namespace kv
