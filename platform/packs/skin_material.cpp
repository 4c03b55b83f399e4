/*
 * Copies the skin kit's drawing settings between objects, paints backgrounds, texts and pictures
 * from them, and publishes them to reflection. The paint functions are free functions that take
 * the canvas, a rectangle, an opacity and the pressed state on each call and keep nothing between
 * calls. Each one reads the press effects of its own parameter object, so a pressed control can
 * shift its text while its background stays put. Picture painting first works out the destination
 * in SkinPictureRect and applies the press effect to that result.
 */
#include "platform/packs/skin_material.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace kv {

// The cast gives null for a null source as well as for another type, and both cases go to the base
// class. Fields are copied one by one, so a new field needs a line here and another in the
// reflection block below.
void TSkinBackColorParam::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TSkinBackColorParam*>(source);
    if (!s) return TPersistent::Assign(source);
    FillColor = s->FillColor;
    BorderColor = s->BorderColor;
    IsFill = s->IsFill;
    IsRound = s->IsRound;
    RoundWidth = s->RoundWidth;
    RoundHeight = s->RoundHeight;
    BorderWidth = s->BorderWidth;
    MouseDownEffect = s->MouseDownEffect;
}

void TSkinDrawTextParam::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TSkinDrawTextParam*>(source);
    if (!s) return TPersistent::Assign(source);
    FontColor = s->FontColor;
    FontStyle = s->FontStyle;
    FontName = s->FontName;
    FontSize = s->FontSize;
    FontVertAlign = s->FontVertAlign;
    FontHorzAlign = s->FontHorzAlign;
    VertAlign = s->VertAlign;
    HorzAlign = s->HorzAlign;
    IsWordWrap = s->IsWordWrap;
    MouseDownEffect = s->MouseDownEffect;
}

void TSkinDrawPictureParam::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TSkinDrawPictureParam*>(source);
    if (!s) return TPersistent::Assign(source);
    IsAutoFit = s->IsAutoFit;
    IsStretch = s->IsStretch;
    PictureHorzAlign = s->PictureHorzAlign;
    PictureVertAlign = s->PictureVertAlign;
    MouseDownEffect = s->MouseDownEffect;
}

// The three parameter objects are made once and stay the same for the material's whole life, so a
// pointer from a getter is valid until the material is destroyed.
TSkinMaterial::TSkinMaterial()
    : FBackColor(new TSkinBackColorParam), FDrawTextParam(new TSkinDrawTextParam),
      FDrawPictureParam(new TSkinDrawPictureParam) {}

TSkinMaterial::~TSkinMaterial() {
    Free(FBackColor);
    Free(FDrawTextParam);
    Free(FDrawPictureParam);
}

// Copies values into this material's own parameter objects and leaves the pointers alone. Copying
// the pointers would make two materials free the same objects in their destructors.
void TSkinMaterial::Assign(TPersistent* source) {
    auto* s = dynamic_cast<TSkinMaterial*>(source);
    if (!s) return TPersistent::Assign(source);
    FBackColor->Assign(s->FBackColor);
    FDrawTextParam->Assign(s->FDrawTextParam);
    FDrawPictureParam->Assign(s->FDrawPictureParam);
    FIsTransparent = s->FIsTransparent;
}

// The default branch serves fhaCenter and also any value outside the enumeration.
TTextAlign ToTextAlign(TFontHorzAlign value) {
    switch (value) {
    case fhaLeft: return TTextAlign::Leading;
    case fhaRight: return TTextAlign::Trailing;
    default: return TTextAlign::Center;
    }
}

TTextAlign ToTextAlign(TFontVertAlign value) {
    switch (value) {
    case fvaTop: return TTextAlign::Leading;
    case fvaBottom: return TTextAlign::Trailing;
    default: return TTextAlign::Center;
    }
}

namespace {

// A pressed part that fades draws at this share of its opacity, one that
// shifts moves by a unit right and down.
constexpr float kPressedAlpha = 0.7f;

// For example, an opacity of 0.5 becomes 0.35 while pressed with dectAlpha in the set; otherwise
// it passes through unchanged.
float PressedOpacity(float opacity, TDrawEffectTypes effect, bool pressed) {
    return pressed && effect.Contains(dectAlpha) ? opacity * kPressedAlpha : opacity;
}

// The rectangle is taken by value, so the caller's copy keeps its place. Both corners move
// together and the size stays the same.
TRectF PressedRect(TRectF rect, TDrawEffectTypes effect, bool pressed) {
    if (pressed && effect.Contains(dectOffset)) rect.Offset(1, 1);
    return rect;
}

} // namespace

void PaintSkinBackground(TCanvas& canvas, const TRectF& rect, const TSkinMaterial& material, float opacity,
                         bool pressed) {
    // Transparency drops the border as well as the fill. A new material starts transparent, so its
    // colours show once IsTransparent is set to false.
    if (material.IsTransparent()) return;
    const TSkinBackColorParam& back = *material.BackColor();
    const float o = PressedOpacity(opacity, back.MouseDownEffect, pressed);
    const TRectF r = PressedRect(rect, back.MouseDownEffect, pressed);
    // Zero radii give square corners; the stored RoundWidth and RoundHeight are kept for when
    // IsRound is turned on.
    const float rx = back.IsRound ? float(back.RoundWidth) : 0;
    const float ry = back.IsRound ? float(back.RoundHeight) : 0;
    if (back.IsFill) {
        TBrush fill(TBrushKind::Solid, back.FillColor);
        canvas.FillRect(r, rx, ry, kAllCorners, o, &fill);
    }
    // Drawn after the fill so that the border lies on top of it. The border does not depend on
    // IsFill, so an outline alone is possible.
    if (back.BorderWidth > 0) {
        TStrokeBrush stroke(TBrushKind::Solid, back.BorderColor);
        stroke.SetThickness(float(back.BorderWidth));
        TRectF inner = r;
        const float half = float(back.BorderWidth) / 2;
        // A stroke is centred on its outline, so the outline moves in by half the thickness to
        // keep the border inside the rectangle. With a width of 4 and edges at 0 and 100, the
        // outline runs at 2 and 98 and the stroke covers 0 to 4 and 96 to 100.
        inner.Inflate(-half, -half);
        canvas.DrawRect(inner, rx, ry, kAllCorners, o, &stroke);
    }
}

void PaintSkinText(TCanvas& canvas, const TRectF& rect, const QString& text, const TSkinDrawTextParam& param,
                   float opacity, bool pressed) {
    if (text.isEmpty()) return;
    TFont font;
    font.SetFamily(param.FontName);
    font.SetSize(float(param.FontSize));
    font.SetStyle(param.FontStyle);
    PaintText(&canvas, PressedRect(rect, param.MouseDownEffect, pressed), text, font, param.FontColor,
              ToTextAlign(param.FontHorzAlign), ToTextAlign(param.FontVertAlign), param.IsWordWrap,
              TTextTrimming::None, PressedOpacity(opacity, param.MouseDownEffect, pressed));
}

TRectF SkinPictureRect(const TRectF& rect, const TSizeF& picture, const TSkinDrawPictureParam& param) {
    // An empty size returns an empty rectangle, which also keeps the divisions below from dividing
    // by zero.
    if (picture.cx <= 0 || picture.cy <= 0) return {};
    // Stretching wins over auto fit and both alignments, and does not keep the picture's
    // proportions.
    if (param.IsStretch) return rect;
    TSizeF size = picture;
    if (param.IsAutoFit && (size.cx > rect.Width() || size.cy > rect.Height() || param.IsAutoFit)) {
        // The smaller ratio keeps the proportions and lets both sides fit. A 200 by 100 picture in
        // a 100 by 100 rectangle gets min(0.5, 1) = 0.5 and becomes 100 by 50; centred vertically,
        // it then starts 25 below the top.
        const float ratio = std::min(rect.Width() / size.cx, rect.Height() / size.cy);
        size = {size.cx * ratio, size.cy * ratio};
    }
    float x = rect.Left, y = rect.Top;
    switch (param.PictureHorzAlign) {
    // An unscaled picture wider than the rectangle gets a negative shift and sticks out equally on
    // both sides: 200 in 100 starts 50 to the left.
    case fhaCenter: x += (rect.Width() - size.cx) / 2; break;
    case fhaRight: x = rect.Right - size.cx; break;
    default: break;
    }
    switch (param.PictureVertAlign) {
    case fvaCenter: y += (rect.Height() - size.cy) / 2; break;
    case fvaBottom: y = rect.Bottom - size.cy; break;
    default: break;
    }
    return TRectF::FromSize(x, y, size.cx, size.cy);
}

void PaintSkinPicture(TCanvas& canvas, const TRectF& rect, const TBitmap& picture,
                      const TSkinDrawPictureParam& param, float opacity, bool pressed) {
    if (picture.IsEmpty()) return;
    const TRectF dest =
        PressedRect(SkinPictureRect(rect, TSizeF(float(picture.Width()), float(picture.Height())), param),
                    param.MouseDownEffect, pressed);
    canvas.DrawBitmap(&picture, TRectF(0, 0, float(picture.Width()), float(picture.Height())), dest,
                      PressedOpacity(opacity, param.MouseDownEffect, pressed));
}

// The names follow the order of the enumerators in the header, so a change there must be repeated
// here.
KV_REFLECT_ENUM(TFontVertAlign, "fvaTop", "fvaCenter", "fvaBottom")
KV_REFLECT_ENUM(TFontHorzAlign, "fhaLeft", "fhaCenter", "fhaRight")
KV_REFLECT_ENUM(TDrawEffectType, "dectOffset", "dectAlpha")
KV_REFLECT_SET(TDrawEffectTypes)

KV_REFLECT(TSkinBackColorParam) {
    c.Field("FillColor", &TSkinBackColorParam::FillColor, mvPublished);
    c.Field("BorderColor", &TSkinBackColorParam::BorderColor, mvPublished);
    c.Field("IsFill", &TSkinBackColorParam::IsFill, mvPublished);
    c.Field("IsRound", &TSkinBackColorParam::IsRound, mvPublished);
    c.Field("RoundWidth", &TSkinBackColorParam::RoundWidth, mvPublished);
    c.Field("RoundHeight", &TSkinBackColorParam::RoundHeight, mvPublished);
    c.Field("BorderWidth", &TSkinBackColorParam::BorderWidth, mvPublished);
    c.Field("MouseDownEffect", &TSkinBackColorParam::MouseDownEffect, mvPublished);
}

KV_REFLECT(TSkinDrawTextParam) {
    c.Field("FontColor", &TSkinDrawTextParam::FontColor, mvPublished);
    c.Field("FontStyle", &TSkinDrawTextParam::FontStyle, mvPublished);
    c.Field("FontName", &TSkinDrawTextParam::FontName, mvPublished);
    c.Field("FontSize", &TSkinDrawTextParam::FontSize, mvPublished);
    c.Field("FontVertAlign", &TSkinDrawTextParam::FontVertAlign, mvPublished);
    c.Field("FontHorzAlign", &TSkinDrawTextParam::FontHorzAlign, mvPublished);
    c.Field("VertAlign", &TSkinDrawTextParam::VertAlign, mvPublished);
    c.Field("HorzAlign", &TSkinDrawTextParam::HorzAlign, mvPublished);
    c.Field("IsWordWrap", &TSkinDrawTextParam::IsWordWrap, mvPublished);
    c.Field("MouseDownEffect", &TSkinDrawTextParam::MouseDownEffect, mvPublished);
}

KV_REFLECT(TSkinDrawPictureParam) {
    c.Field("IsAutoFit", &TSkinDrawPictureParam::IsAutoFit, mvPublished);
    c.Field("IsStretch", &TSkinDrawPictureParam::IsStretch, mvPublished);
    c.Field("PictureHorzAlign", &TSkinDrawPictureParam::PictureHorzAlign, mvPublished);
    c.Field("PictureVertAlign", &TSkinDrawPictureParam::PictureVertAlign, mvPublished);
    c.Field("MouseDownEffect", &TSkinDrawPictureParam::MouseDownEffect, mvPublished);
}

KV_REFLECT(TSkinMaterial) {
    c.Published("BackColor", &TSkinMaterial::BackColor);
    c.Published("DrawTextParam", &TSkinMaterial::DrawTextParam);
    // Both names return the same object, so a change made through DrawCaptionParam shows in
    // DrawTextParam too.
    c.Published("DrawCaptionParam", &TSkinMaterial::DrawCaptionParam);
    c.Published("DrawPictureParam", &TSkinMaterial::DrawPictureParam);
    c.Published("IsTransparent", &TSkinMaterial::IsTransparent, &TSkinMaterial::SetIsTransparent);
}

} // namespace kv
