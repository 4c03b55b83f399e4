/*
 * Implements the rectangle fitting and matrix arithmetic of the geometry types and registers the
 * types for scripts. Matrices act on row vectors, which fixes where offsets and sines stand and
 * the order of products. Cases without a sensible result return a neutral value instead of
 * raising: a ratio of 1, an empty rectangle or the identity.
 */
#include "platform/ui/geometry.h"

#include "platform/rtl/reflection_builder.h"

#include <algorithm>

namespace kv {

float TRectF::Fit(const TRectF& bounds) {
    // The rectangle stays unchanged here; the test also keeps the divisions below away from zero.
    if (bounds.Width() * bounds.Height() == 0 || Width() <= 0 || Height() <= 0) return 1;
    // The ratio is old size over new, and the larger one makes both sides fit. A 200 x 100
    // rectangle in bounds (0, 0, 50, 50) has ratios 4 and 2; 4 gives 50 x 25, centred as (0, 12.5,
    // 50, 37.5). A ratio below 1 enlarges.
    const float ratio = std::max(Width() / bounds.Width(), Height() / bounds.Height());
    const float w = Width() / ratio;
    const float h = Height() / ratio;
    Left = bounds.Left + (bounds.Width() - w) / 2;
    Top = bounds.Top + (bounds.Height() - h) / 2;
    Right = Left + w;
    Bottom = Top + h;
    return ratio;
}

// Empty rectangles get no special treatment: {} joined with (10, 10, 20, 20) gives (0, 0, 20, 20).
TRectF TRectF::Union(const TRectF& a, const TRectF& b) {
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

TRectF TRectF::Intersect(const TRectF& a, const TRectF& b) {
    TRectF r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
             std::min(a.Bottom, b.Bottom)};
    // Separate rectangles give all zeros. Ones that only touch keep their place: (0, 0, 10, 10)
    // and (10, 0, 20, 10) give (10, 0, 10, 10), for which IsEmpty is true.
    if (r.Right < r.Left || r.Bottom < r.Top) return {};
    return r;
}

TMatrix TMatrix::CreateTranslation(float dx, float dy) {
    // Starts as the identity; the offsets go into the third row because points are row vectors.
    TMatrix m;
    m.m31 = dx;
    m.m32 = dy;
    return m;
}

TMatrix TMatrix::CreateScaling(float sx, float sy) {
    TMatrix m;
    m.m11 = sx;
    m.m22 = sy;
    return m;
}

TMatrix TMatrix::CreateRotation(float radians) {
    TMatrix m;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // A quarter turn takes (1, 0) to about (0, 1), which is clockwise on screen, where Y grows
    // downwards.
    m.m11 = c;
    m.m12 = s;
    m.m21 = -s;
    m.m22 = c;
    return m;
}

// The order matters: moving by (10, 0) times scaling by 2 takes (1, 1) to (22, 2), while the
// reverse product takes it to (12, 2).
TMatrix TMatrix::operator*(const TMatrix& b) const {
    TMatrix r;
    r.m11 = m11 * b.m11 + m12 * b.m21 + m13 * b.m31;
    r.m12 = m11 * b.m12 + m12 * b.m22 + m13 * b.m32;
    r.m13 = m11 * b.m13 + m12 * b.m23 + m13 * b.m33;
    r.m21 = m21 * b.m11 + m22 * b.m21 + m23 * b.m31;
    r.m22 = m21 * b.m12 + m22 * b.m22 + m23 * b.m32;
    r.m23 = m21 * b.m13 + m22 * b.m23 + m23 * b.m33;
    r.m31 = m31 * b.m11 + m32 * b.m21 + m33 * b.m31;
    r.m32 = m31 * b.m12 + m32 * b.m22 + m33 * b.m32;
    r.m33 = m31 * b.m13 + m32 * b.m23 + m33 * b.m33;
    return r;
}

// The third column is not used, so there is no perspective division.
TPointF TMatrix::Transform(const TPointF& p) const {
    return {p.X * m11 + p.Y * m21 + m31, p.X * m12 + p.Y * m22 + m32};
}

TMatrix TMatrix::Inverse() const {
    const float det =
        m11 * (m22 * m33 - m23 * m32) - m12 * (m21 * m33 - m23 * m31) + m13 * (m21 * m32 - m22 * m31);
    // A matrix that cannot be inverted, such as a scaling by 0, gives the identity, not zeros.
    if (det == 0) return {};
    // The cofactors, transposed, are divided by the determinant. Scaling by (2, 4) has determinant
    // 8, so m11 becomes 4 / 8 = 0.5 and m22 becomes 2 / 8 = 0.25.
    const float k = 1 / det;
    TMatrix r;
    r.m11 = (m22 * m33 - m23 * m32) * k;
    r.m12 = (m13 * m32 - m12 * m33) * k;
    r.m13 = (m12 * m23 - m13 * m22) * k;
    r.m21 = (m23 * m31 - m21 * m33) * k;
    r.m22 = (m11 * m33 - m13 * m31) * k;
    r.m23 = (m13 * m21 - m11 * m23) * k;
    r.m31 = (m21 * m32 - m22 * m31) * k;
    r.m32 = (m12 * m31 - m11 * m32) * k;
    r.m33 = (m11 * m22 - m12 * m21) * k;
    return r;
}

// Compares exactly, so matrices that differ by rounding are unequal.
bool operator==(const TMatrix& a, const TMatrix& b) {
    return a.m11 == b.m11 && a.m12 == b.m12 && a.m13 == b.m13 && a.m21 == b.m21 && a.m22 == b.m22 &&
           a.m23 == b.m23 && a.m31 == b.m31 && a.m32 == b.m32 && a.m33 == b.m33;
}

KV_REFLECT_RECORD(TPointF) {
    r.Field("X", &TPointF::X).Field("Y", &TPointF::Y);
    r.Constructor<float, float>("Create", {"X", "Y"});
}

// Scripts see the fields as cx and cy, though the constructor's parameters are named Width and
// Height.
KV_REFLECT_RECORD(TSizeF) {
    r.Field("cx", &TSizeF::cx).Field("cy", &TSizeF::cy);
    r.Constructor<float, float>("Create", {"Width", "Height"});
    r.Method("Width", &TSizeF::Width);
    r.Method("Height", &TSizeF::Height);
}

KV_REFLECT_RECORD(TRectF) {
    r.Field("Left", &TRectF::Left).Field("Top", &TRectF::Top).Field("Right", &TRectF::Right);
    r.Field("Bottom", &TRectF::Bottom);
    r.Constructor<float, float, float, float>("Create", {"Left", "Top", "Right", "Bottom"});
    r.Method("Width", &TRectF::Width);
    r.Method("Height", &TRectF::Height);
    r.Method("IsEmpty", &TRectF::IsEmpty);
    r.Method("Contains", &TRectF::Contains, {"Point"});
    r.Method("IntersectsWith", &TRectF::IntersectsWith, {"R"});
    r.Method("CenterPoint", &TRectF::CenterPoint);
    r.Method("Offset", &TRectF::Offset, {"DX", "DY"});
    r.Method("Inflate", &TRectF::Inflate, {"DX", "DY"});
}

KV_REFLECT_RECORD(TPoint) {
    r.Field("X", &TPoint::X).Field("Y", &TPoint::Y);
}

KV_REFLECT_RECORD(TRect) {
    r.Field("Left", &TRect::Left).Field("Top", &TRect::Top).Field("Right", &TRect::Right);
    r.Field("Bottom", &TRect::Bottom);
    r.Method("Width", &TRect::Width);
    r.Method("Height", &TRect::Height);
}

KV_REFLECT_RECORD(TPoint3D) {
    r.Field("X", &TPoint3D::X).Field("Y", &TPoint3D::Y).Field("Z", &TPoint3D::Z);
}

// Only the elements are registered here, not the products or the inverse.
KV_REFLECT_RECORD(TMatrix) {
    r.Field("m11", &TMatrix::m11).Field("m12", &TMatrix::m12).Field("m13", &TMatrix::m13);
    r.Field("m21", &TMatrix::m21).Field("m22", &TMatrix::m22).Field("m23", &TMatrix::m23);
    r.Field("m31", &TMatrix::m31).Field("m32", &TMatrix::m32).Field("m33", &TMatrix::m33);
}

} // namespace kv
