#pragma once
// The platform's float geometry: points, sizes, rectangles (left, top,
// right, bottom) and 3 x 3 matrices, in the units of the scene (one unit is
// one logical pixel). Scripts see them as records.

#include "platform/rtl/reflection_values.h"

#include <QPointF>
#include <QRectF>
#include <cmath>

namespace kv {

struct TPointF {
    float X = 0;
    float Y = 0;

    TPointF() = default;
    constexpr TPointF(float x, float y) : X(x), Y(y) {}
    TPointF operator+(const TPointF& p) const { return {X + p.X, Y + p.Y}; }
    TPointF operator-(const TPointF& p) const { return {X - p.X, Y - p.Y}; }
    friend bool operator==(const TPointF& a, const TPointF& b) { return a.X == b.X && a.Y == b.Y; }
    QPointF ToQt() const { return {X, Y}; }
    static TPointF FromQt(const QPointF& p) { return {float(p.x()), float(p.y())}; }
};

struct TSizeF {
    float cx = 0;
    float cy = 0;

    TSizeF() = default;
    constexpr TSizeF(float width, float height) : cx(width), cy(height) {}
    float Width() const { return cx; }
    float Height() const { return cy; }
    friend bool operator==(const TSizeF& a, const TSizeF& b) { return a.cx == b.cx && a.cy == b.cy; }
};

struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    TRectF() = default;
    constexpr TRectF(float left, float top, float right, float bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom) {}
    static TRectF FromSize(float left, float top, float width, float height) {
        return {left, top, left + width, top + height};
    }

    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    TSizeF Size() const { return {Width(), Height()}; }
    TPointF TopLeft() const { return {Left, Top}; }
    TPointF BottomRight() const { return {Right, Bottom}; }
    TPointF CenterPoint() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // The left and top edges are inside, the right and bottom ones are not.
    bool Contains(const TPointF& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    // A positive overlap; rectangles that only touch do not intersect.
    bool IntersectsWith(const TRectF& r) const {
        return Left < r.Right && r.Left < Right && Top < r.Bottom && r.Top < Bottom;
    }
    void Offset(float dx, float dy) {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    void Inflate(float dx, float dy) {
        Left -= dx;
        Right += dx;
        Top -= dy;
        Bottom += dy;
    }
    // Scales this rectangle to fit into bounds keeping its proportions,
    // centred there; gives the ratio (1 when bounds are empty).
    float Fit(const TRectF& bounds);
    static TRectF Union(const TRectF& a, const TRectF& b);
    static TRectF Intersect(const TRectF& a, const TRectF& b);

    friend bool operator==(const TRectF& a, const TRectF& b) {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
    QRectF ToQt() const { return QRectF(Left, Top, Width(), Height()); }
    static TRectF FromQt(const QRectF& r) {
        return {float(r.left()), float(r.top()), float(r.right()), float(r.bottom())};
    }
};

struct TPoint {
    int X = 0;
    int Y = 0;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

struct TPoint3D {
    float X = 0;
    float Y = 0;
    float Z = 0;
};

// Row vectors: a point p maps to p * M, so A * B applies A first.
struct TMatrix {
    float m11 = 1, m12 = 0, m13 = 0;
    float m21 = 0, m22 = 1, m23 = 0;
    float m31 = 0, m32 = 0, m33 = 1;

    static TMatrix Identity() { return {}; }
    static TMatrix CreateTranslation(float dx, float dy);
    static TMatrix CreateScaling(float sx, float sy);
    static TMatrix CreateRotation(float radians);
    TMatrix operator*(const TMatrix& b) const;
    TPointF Transform(const TPointF& p) const;
    TMatrix Inverse() const;
    friend bool operator==(const TMatrix& a, const TMatrix& b);
};

inline TPointF PointF(float x, float y) {
    return {x, y};
}
inline TRectF RectF(float left, float top, float right, float bottom) {
    return {left, top, right, bottom};
}

const TTypeInfo* KvTypeInfo(const TPointF*);
const TTypeInfo* KvTypeInfo(const TSizeF*);
const TTypeInfo* KvTypeInfo(const TRectF*);
const TTypeInfo* KvTypeInfo(const TPoint*);
const TTypeInfo* KvTypeInfo(const TRect*);
const TTypeInfo* KvTypeInfo(const TPoint3D*);
const TTypeInfo* KvTypeInfo(const TMatrix*);

} // namespace kv
