#pragma once
// TCanvas: drawing with the platform's operations on a Qt painter. A
// control paints on the canvas of its scene while it is being painted; a
// bitmap has a canvas of its own, drawn on between BeginScene and EndScene.
// Every operation takes an opacity (0..1) on top of the brush's colours.
// Fill paints areas and text, Stroke outlines, Font sets text.
//
// TPathData is a path of lines and curves for FillPath and DrawPath, also
// readable and writable as SVG path data ("M 0,0 L 10,0 Z").

#include "platform/rtl/persistent.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

#include <QPainterPath>
#include <QTransform>
#include <memory>

class QPainter;

namespace kv {

enum TFillTextFlag : std::uint8_t { ftRightToLeft };
using TFillTextFlags = TSet<TFillTextFlag, 1>;

class TPathData : public TPersistent {
    KV_OBJECT(TPathData, TPersistent)
public:
    TPathData() = default;

    void MoveTo(const TPointF& p);
    void LineTo(const TPointF& p);
    void CurveTo(const TPointF& control1, const TPointF& control2, const TPointF& end);
    void QuadCurveTo(const TPointF& control, const TPointF& end);
    void ClosePath();
    void AddEllipse(const TRectF& rect);
    void AddRectangle(const TRectF& rect, float xRadius, float yRadius, TCorners corners);
    void Clear();
    bool IsEmpty() const { return FPath.isEmpty(); }
    TRectF GetBounds() const;
    TPointF LastPoint() const;
    // SVG path data: M, L, H, V, C, S, Q, T, Z, absolute and relative.
    // EArgumentException for data it cannot read.
    QString Data() const;
    void SetData(const QString& value);

    void Assign(TPersistent* source) override;
    const QPainterPath& Path() const { return FPath; }

    TNotifyEvent OnChanged;

private:
    QPainterPath FPath;
};

// What SaveState keeps: the painter's state and the canvas's brushes and font.
class TCanvasSaveState : public TPersistent {
    KV_OBJECT(TCanvasSaveState, TPersistent)
public:
    TCanvasSaveState() = default;

private:
    friend class TCanvas;
    TBrush FFill;
    TStrokeBrush FStroke;
    TFont FFont;
    int FDepth = 0;
};

class TCanvas : public TPersistent {
    KV_OBJECT(TCanvas, TPersistent)
public:
    // A canvas that the scene attaches to its painter for each control.
    TCanvas();
    // The canvas of a bitmap.
    explicit TCanvas(TBitmap* bitmap);
    ~TCanvas() override;

    // The scene's use: paints through painter (w x h is the drawing area;
    // localToScene maps it into the scene, for Matrix).
    void Attach(QPainter* painter, float width, float height, const QTransform& localToScene = QTransform());
    void Detach();
    QPainter* Painter() const { return FPainter; }
    // Paints may nest (a control paints another one from its own paint):
    // the binding to give back afterwards.
    struct TBinding {
        QPainter* Painter = nullptr;
        float Width = 0, Height = 0;
        QTransform Base;
    };
    TBinding Binding() const { return {FPainter, FWidth, FHeight, FBase}; }
    void Rebind(const TBinding& binding) {
        FPainter = binding.Painter;
        FWidth = binding.Width;
        FHeight = binding.Height;
        FBase = binding.Base;
    }

    // On a bitmap's canvas: opens (first call) and closes (last call)
    // painting; false when the bitmap is empty. On a scene's canvas they
    // only count.
    bool BeginScene();
    void EndScene();
    int BeginSceneCount() const { return FSceneCount; }

    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    float Scale() const { return 1; }
    TBitmap* Bitmap() const { return FBitmap; }

    TBrush* Fill() const { return FFill.get(); }
    void SetFill(TBrush* value) { FFill->Assign(value); }
    TStrokeBrush* Stroke() const { return FStroke.get(); }
    void SetStroke(TStrokeBrush* value) { FStroke->Assign(value); }
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }

    void Clear(TAlphaColor color);
    void ClearRect(const TRectF& rect, TAlphaColor color = TAlphaColors::Null);

    void FillRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                  TCornerType cornerType = TCornerType::Round);
    void FillRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                  const TBrush* brush, TCornerType cornerType = TCornerType::Round);
    void DrawRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                  TCornerType cornerType = TCornerType::Round);
    void DrawRect(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                  const TStrokeBrush* brush, TCornerType cornerType = TCornerType::Round);
    // The outline of the given sides only.
    void DrawRectSides(const TRectF& rect, float xRadius, float yRadius, TCorners corners, float opacity,
                       TSides sides, const TStrokeBrush* brush, TCornerType cornerType = TCornerType::Round);
    void FillEllipse(const TRectF& rect, float opacity, const TBrush* brush = nullptr);
    void DrawEllipse(const TRectF& rect, float opacity, const TStrokeBrush* brush = nullptr);
    void DrawLine(const TPointF& p1, const TPointF& p2, float opacity, const TStrokeBrush* brush = nullptr);
    // Angles in degrees, clockwise from the positive x axis.
    void DrawArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle,
                 float opacity, const TStrokeBrush* brush = nullptr);
    void FillArc(const TPointF& center, const TPointF& radius, float startAngle, float sweepAngle,
                 float opacity, const TBrush* brush = nullptr);
    void FillPath(const TPathData* path, float opacity, const TBrush* brush = nullptr);
    void DrawPath(const TPathData* path, float opacity, const TStrokeBrush* brush = nullptr);
    void FillText(const TRectF& rect, const QString& text, bool wordWrap, float opacity, TFillTextFlags flags,
                  TTextAlign horzAlign, TTextAlign vertAlign = TTextAlign::Center);
    // The rectangle the text takes when filled into rect that way.
    TRectF MeasureText(const TRectF& rect, const QString& text, bool wordWrap, TTextAlign horzAlign,
                       TTextAlign vertAlign) const;
    float TextWidth(const QString& text) const;
    float TextHeight(const QString& text) const;
    void DrawBitmap(const TBitmap* bitmap, const TRectF& source, const TRectF& dest, float opacity,
                    bool highSpeed = false);

    // The state until the matching RestoreState (the caller owns it).
    TCanvasSaveState* SaveState();
    void RestoreState(TCanvasSaveState* state);
    void IntersectClipRect(const TRectF& rect);
    void ExcludeClipRect(const TRectF& rect);
    // The drawing matrix in the coordinates of the scene (a control's
    // absolute matrix while it paints).
    TMatrix Matrix() const;
    void SetMatrix(const TMatrix& matrix);
    void MultiplyMatrix(const TMatrix& matrix);

    // Filling and stroking Qt paths with the platform's brushes, for the
    // layer's own painting.
    void FillQtPath(const QPainterPath& path, const QRectF& bounds, const TBrush* brush, float opacity);
    void StrokeQtPath(const QPainterPath& path, const QRectF& bounds, const TStrokeBrush* brush,
                      float opacity);

private:
    bool Ready() const { return FPainter != nullptr; }
    void FillWith(const QPainterPath& path, const QRectF& bounds, const TBrush* brush, float opacity);
    void StrokeWith(const QPainterPath& path, const QRectF& bounds, const TStrokeBrush* brush, float opacity);

    QPainter* FPainter = nullptr;
    std::unique_ptr<QPainter> FOwnPainter; // the bitmap canvas's painter
    TBitmap* FBitmap = nullptr;
    QTransform FBase; // scene to device at Attach
    float FWidth = 0;
    float FHeight = 0;
    int FSceneCount = 0;
    std::unique_ptr<TBrush> FFill;
    std::unique_ptr<TStrokeBrush> FStroke;
    std::unique_ptr<TFont> FFont;
};

// The path of a rectangle with the given corners rounded (or cut).
QPainterPath RoundRectPath(const TRectF& rect, float xRadius, float yRadius, TCorners corners,
                           TCornerType type);

const TTypeInfo* KvTypeInfo(const TFillTextFlag*);
const TTypeInfo* KvTypeInfo(const TFillTextFlags*);

} // namespace kv
