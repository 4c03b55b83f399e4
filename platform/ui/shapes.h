#pragma once
// Shapes: controls that fill and stroke a figure. A shape is filled
// $FFE0E0E0 and stroked black, 1 unit thick, inside its bounds (the stroke
// never spills out of the control).

#include "platform/ui/brush.h"
#include "platform/ui/control.h"

namespace kv {

class TShape : public TControl {
    KV_OBJECT(TShape, TControl)
public:
    explicit TShape(TComponent* owner);

    TBrush* Fill() const { return FFill.get(); }
    void SetFill(TBrush* value) { FFill->Assign(value); }
    TStrokeBrush* Stroke() const { return FStroke.get(); }
    void SetStroke(TStrokeBrush* value) { FStroke->Assign(value); }

    TRectF PaintRect() const override;

protected:
    // The figure's rectangle: the local rectangle less half the stroke.
    TRectF ShapeRect() const;
    bool HasStroke() const { return !FStroke->IsNone() && FStroke->Thickness() > 0; }

private:
    void BrushChanged(TObject*) { Repaint(); }
    std::unique_ptr<TBrush> FFill;
    std::unique_ptr<TStrokeBrush> FStroke;
};

class TRectangle : public TShape {
    KV_OBJECT(TRectangle, TShape)
public:
    explicit TRectangle(TComponent* owner) : TShape(owner) {}

    float XRadius() const { return FXRadius; }
    void SetXRadius(float value);
    float YRadius() const { return FYRadius; }
    void SetYRadius(float value);
    TCorners Corners() const { return FCorners; }
    void SetCorners(TCorners value);
    TCornerType CornerType() const { return FCornerType; }
    void SetCornerType(TCornerType value);
    TSides Sides() const { return FSides; }
    void SetSides(TSides value);

protected:
    void Paint() override;

private:
    float FXRadius = 0;
    float FYRadius = 0;
    TCorners FCorners = kAllCorners;
    TCornerType FCornerType = TCornerType::Round;
    TSides FSides = kAllSides;
};

class TEllipse : public TShape {
    KV_OBJECT(TEllipse, TShape)
public:
    explicit TEllipse(TComponent* owner) : TShape(owner) {}
    bool PointInObjectLocal(float x, float y) const override;

protected:
    void Paint() override;
};

// An ellipse that keeps to a circle in the middle of its bounds.
class TCircle : public TEllipse {
    KV_OBJECT(TCircle, TEllipse)
public:
    explicit TCircle(TComponent* owner) : TEllipse(owner) {}
    bool PointInObjectLocal(float x, float y) const override;

protected:
    void Paint() override;
    TRectF CircleRect() const;
};

class TLine : public TShape {
    KV_OBJECT(TLine, TShape)
public:
    explicit TLine(TComponent* owner) : TShape(owner) {}
    TLineType LineType() const { return FLineType; }
    void SetLineType(TLineType value);

protected:
    void Paint() override;

private:
    TLineType FLineType = TLineType::Diagonal;
};

} // namespace kv
