#pragma once
// The skin kit's material: every skinned control owns one (never a shared
// style). It holds the background rectangle, the transparency, the text
// parameter the control draws its caption with and the picture parameter,
// and paints them onto a canvas.

#include "platform/rtl/persistent.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/fmx_types.h"
#include "platform/ui/geometry.h"

#include <QString>

namespace kv {

class TBitmap;
class TCanvas;

enum TFontVertAlign : std::uint8_t { fvaTop, fvaCenter, fvaBottom };
enum TFontHorzAlign : std::uint8_t { fhaLeft, fhaCenter, fhaRight };
// What a press does to a part: it shifts by a unit, it fades.
enum TDrawEffectType : std::uint8_t { dectOffset, dectAlpha };
using TDrawEffectTypes = TSet<TDrawEffectType, 1>;
const TTypeInfo* KvTypeInfo(const TFontVertAlign*);
const TTypeInfo* KvTypeInfo(const TFontHorzAlign*);
const TTypeInfo* KvTypeInfo(const TDrawEffectType*);
const TTypeInfo* KvTypeInfo(const TDrawEffectTypes*);

class TSkinBackColorParam : public TPersistent {
    KV_OBJECT(TSkinBackColorParam, TPersistent)
public:
    TSkinBackColorParam() = default;
    void Assign(TPersistent* source) override;

    TAlphaColor FillColor = TAlphaColors::White;
    TAlphaColor BorderColor = TAlphaColors::Black;
    bool IsFill = false;
    bool IsRound = false;
    double RoundWidth = 6;
    double RoundHeight = 6;
    double BorderWidth = 0;
    TDrawEffectTypes MouseDownEffect;
};

class TSkinDrawTextParam : public TPersistent {
    KV_OBJECT(TSkinDrawTextParam, TPersistent)
public:
    TSkinDrawTextParam() = default;
    void Assign(TPersistent* source) override;

    TAlphaColor FontColor = TAlphaColors::Black;
    TFontStyles FontStyle;
    QString FontName = QStringLiteral("Segoe UI");
    double FontSize = 12;
    TFontVertAlign FontVertAlign = fvaCenter;
    TFontHorzAlign FontHorzAlign = fhaLeft;
    // The framework-style alignments that component setup writes beside
    // the kit's own; drawing follows the kit's.
    TTextAlign VertAlign = TTextAlign::Center;
    TTextAlign HorzAlign = TTextAlign::Leading;
    bool IsWordWrap = false;
    TDrawEffectTypes MouseDownEffect;
};

class TSkinDrawPictureParam : public TPersistent {
    KV_OBJECT(TSkinDrawPictureParam, TPersistent)
public:
    TSkinDrawPictureParam() = default;
    void Assign(TPersistent* source) override;

    bool IsAutoFit = false;
    bool IsStretch = false;
    TFontHorzAlign PictureHorzAlign = fhaCenter;
    TFontVertAlign PictureVertAlign = fvaCenter;
    TDrawEffectTypes MouseDownEffect;
};

class TSkinMaterial : public TPersistent {
    KV_OBJECT(TSkinMaterial, TPersistent)
public:
    TSkinMaterial();
    ~TSkinMaterial() override;
    void Assign(TPersistent* source) override;

    TSkinBackColorParam* BackColor() const { return FBackColor; }
    TSkinDrawTextParam* DrawTextParam() const { return FDrawTextParam; }
    // Labels and buttons name their text parameter so.
    TSkinDrawTextParam* DrawCaptionParam() const { return FDrawTextParam; }
    TSkinDrawPictureParam* DrawPictureParam() const { return FDrawPictureParam; }
    bool IsTransparent() const { return FIsTransparent; }
    void SetIsTransparent(bool value) { FIsTransparent = value; }

private:
    TSkinBackColorParam* FBackColor;
    TSkinDrawTextParam* FDrawTextParam;
    TSkinDrawPictureParam* FDrawPictureParam;
    bool FIsTransparent = true;
};

// Drawing with a material, for the kit's controls. pressed applies the
// parts' press effects.
void PaintSkinBackground(TCanvas& canvas, const TRectF& rect, const TSkinMaterial& material, float opacity,
                         bool pressed);
void PaintSkinText(TCanvas& canvas, const TRectF& rect, const QString& text, const TSkinDrawTextParam& param,
                   float opacity, bool pressed);
void PaintSkinPicture(TCanvas& canvas, const TRectF& rect, const TBitmap& picture,
                      const TSkinDrawPictureParam& param, float opacity, bool pressed);
// Where a picture of that size goes in rect by the picture parameter.
TRectF SkinPictureRect(const TRectF& rect, const TSizeF& picture, const TSkinDrawPictureParam& param);
// The kit's alignments as the framework's.
TTextAlign ToTextAlign(TFontHorzAlign value);
TTextAlign ToTextAlign(TFontVertAlign value);

} // namespace kv
