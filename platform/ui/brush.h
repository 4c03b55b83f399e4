#pragma once
// Fills and strokes: TBrush (none, solid, gradient with relative start and
// stop points, bitmap in three wrap modes) and TStrokeBrush (thickness,
// cap, join, dash). Each owner gives its brushes their defaults (a shape
// is filled $FFE0E0E0 and stroked black); form text carries what differs.

#include "platform/rtl/collection.h"
#include "platform/rtl/method.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/bounds.h"
#include "platform/ui/fmx_types.h"

#include <vector>

namespace kv {

class TBitmap;

class TGradientPoint : public TCollectionItem {
    KV_OBJECT(TGradientPoint, TCollectionItem)
public:
    explicit TGradientPoint(TCollection* collection) : TCollectionItem(collection) {}

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor value);
    float Offset() const { return FOffset; }
    void SetOffset(float value);
    void Assign(TPersistent* source) override;

private:
    TAlphaColor FColor = TAlphaColors::Black;
    float FOffset = 0;
};

class TGradient;

class TGradientPoints : public TCollection {
    KV_OBJECT(TGradientPoints, TCollection)
public:
    explicit TGradientPoints(TGradient* owner);
    TGradientPoint* Points(int index) const { return ItemAs<TGradientPoint>(index); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* item) override;

private:
    TGradient* FGradient;
};

class TGradient : public TPersistent {
    KV_OBJECT(TGradient, TPersistent)
public:
    TGradient();
    ~TGradient() override;

    TGradientPoints* Points() const { return FPoints; }
    TGradientStyle Style() const { return FStyle; }
    void SetStyle(TGradientStyle value);
    // Relative to the filled area: (0, 0) its top left, (1, 1) its bottom right.
    TPosition* StartPosition() const { return FStartPosition; }
    TPosition* StopPosition() const { return FStopPosition; }
    void SetStartPosition(TPosition* value) { FStartPosition->Assign(value); }
    void SetStopPosition(TPosition* value) { FStopPosition->Assign(value); }
    // The colours of the first and the last point.
    TAlphaColor Color() const;
    void SetColor(TAlphaColor value);
    TAlphaColor Color1() const;
    void SetColor1(TAlphaColor value);
    // The colour at an offset between the points.
    TAlphaColor InterpolateColor(float offset) const;

    void Assign(TPersistent* source) override;
    void Changed();

    TNotifyEvent OnChanged;

private:
    void PositionChanged(TObject*) { Changed(); }
    TGradientPoints* FPoints;
    TGradientStyle FStyle = TGradientStyle::Linear;
    TPosition* FStartPosition;
    TPosition* FStopPosition;
};

class TBrushBitmap : public TPersistent {
    KV_OBJECT(TBrushBitmap, TPersistent)
public:
    TBrushBitmap();
    ~TBrushBitmap() override;

    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* value);
    TWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TWrapMode value);

    void Assign(TPersistent* source) override;

    TNotifyEvent OnChanged;

private:
    void BitmapChanged(TObject*) { OnChanged(this); }
    TBitmap* FBitmap;
    TWrapMode FWrapMode = TWrapMode::Tile;
};

class TBrush : public TPersistent {
    KV_OBJECT(TBrush, TPersistent)
public:
    TBrush(TBrushKind defaultKind = TBrushKind::Solid, TAlphaColor defaultColor = TAlphaColors::White);
    ~TBrush() override;

    TBrushKind Kind() const { return FKind; }
    void SetKind(TBrushKind value);
    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor value);
    TGradient* Gradient() const { return FGradient; }
    void SetGradient(TGradient* value) { FGradient->Assign(value); }
    TBrushBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBrushBitmap* value) { FBitmap->Assign(value); }
    TBrushKind DefaultKind() const { return FDefaultKind; }
    TAlphaColor DefaultColor() const { return FDefaultColor; }
    // Nothing is drawn with it.
    bool IsNone() const { return FKind == TBrushKind::None || FKind == TBrushKind::Resource; }

    void Assign(TPersistent* source) override;

    TNotifyEvent OnChanged;

protected:
    void Changed();

private:
    void PartChanged(TObject*) { Changed(); }
    TBrushKind FKind;
    TAlphaColor FColor;
    TBrushKind FDefaultKind;
    TAlphaColor FDefaultColor;
    TGradient* FGradient;
    TBrushBitmap* FBitmap;
};

class TStrokeBrush : public TBrush {
    KV_OBJECT(TStrokeBrush, TBrush)
public:
    TStrokeBrush(TBrushKind defaultKind = TBrushKind::Solid, TAlphaColor defaultColor = TAlphaColors::Black);

    float Thickness() const { return FThickness; }
    void SetThickness(float value);
    TStrokeCap Cap() const { return FCap; }
    void SetCap(TStrokeCap value);
    TStrokeJoin Join() const { return FJoin; }
    void SetJoin(TStrokeJoin value);
    TStrokeDash Dash() const { return FDash; }
    void SetDash(TStrokeDash value);
    // Dash and gap lengths in units of the thickness (Custom dash).
    const std::vector<float>& CustomDash() const { return FCustomDash; }
    void SetCustomDash(const std::vector<float>& dash, float offset = 0);
    float DashOffset() const { return FDashOffset; }
    // The pattern the dash kind stands for (empty: solid).
    std::vector<float> DashArray() const;

    void Assign(TPersistent* source) override;

private:
    float FThickness = 1;
    TStrokeCap FCap = TStrokeCap::Flat;
    TStrokeJoin FJoin = TStrokeJoin::Miter;
    TStrokeDash FDash = TStrokeDash::Solid;
    std::vector<float> FCustomDash;
    float FDashOffset = 0;
};

} // namespace kv
