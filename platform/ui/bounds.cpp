/*
 * Holds the values behind a control's margins, position and size, and reports their changes. A
 * setter stores the new value first and then calls Change(), which fires OnChange with the object
 * as sender, so a handler already reads the new state. Assign copies from an object of the same
 * type and leaves other sources to TPersistent. The default given at construction stays with the
 * object, and for TBounds and TPosition the tables at the end compare against it to decide what is
 * stored.
 */
#include "platform/ui/bounds.h"

#include "platform/rtl/reflection_builder.h"

namespace kv {

// ------------------------------------------------------------ TBounds

TBounds::TBounds(const TRectF& defaultValue) : FRect(defaultValue), FDefault(defaultValue) {}

void TBounds::Change() {
    OnChange(this);
}

void TBounds::SetLeft(float value) {
    // An equal value ends here, so a handler that writes the same value back from OnChange does
    // not start another round.
    if (FRect.Left == value) return;
    FRect.Left = value;
    Change();
}
void TBounds::SetTop(float value) {
    if (FRect.Top == value) return;
    FRect.Top = value;
    Change();
}
void TBounds::SetRight(float value) {
    if (FRect.Right == value) return;
    FRect.Right = value;
    Change();
}
void TBounds::SetBottom(float value) {
    if (FRect.Bottom == value) return;
    FRect.Bottom = value;
    Change();
}
// Replaces the four sides with one notice; going through the single setters could send up to four,
// with a half-updated rectangle seen in between.
void TBounds::SetRect(const TRectF& value) {
    if (FRect == value) return;
    FRect = value;
    Change();
}

// Right and bottom move inwards: (0, 0, 100, 50) with bounds of 10, 5, 10, 5 gives (10, 5, 90,
// 45). Nothing is clamped, so bounds larger than r give a right edge left of the left one.
TRectF TBounds::PaddingRect(const TRectF& r) const {
    return {r.Left + FRect.Left, r.Top + FRect.Top, r.Right - FRect.Right, r.Bottom - FRect.Bottom};
}

// The inverse of PaddingRect for the same bounds: (10, 5, 90, 45) grows back to (0, 0, 100, 50).
TRectF TBounds::MarginRect(const TRectF& r) const {
    return {r.Left - FRect.Left, r.Top - FRect.Top, r.Right + FRect.Right, r.Bottom + FRect.Bottom};
}

void TBounds::Assign(TPersistent* source) {
    // Only the rectangle is taken over; this object keeps its own default and its own OnChange.
    if (auto* b = ObjectAs<TBounds>(source))
        SetRect(b->FRect);
    else
        TPersistent::Assign(source);
}

// ------------------------------------------------------------ TPosition

TPosition::TPosition(const TPointF& defaultValue) : FPoint(defaultValue), FDefault(defaultValue) {}

void TPosition::Change() {
    OnChange(this);
}

void TPosition::SetX(float value) {
    if (FPoint.X == value) return;
    FPoint.X = value;
    Change();
}
void TPosition::SetY(float value) {
    if (FPoint.Y == value) return;
    FPoint.Y = value;
    Change();
}
void TPosition::SetPoint(const TPointF& value) {
    if (FPoint == value) return;
    FPoint = value;
    Change();
}

void TPosition::Assign(TPersistent* source) {
    if (auto* p = ObjectAs<TPosition>(source))
        SetPoint(p->FPoint);
    else
        TPersistent::Assign(source);
}

// ------------------------------------------------------------ TControlSize

TControlSize::TControlSize(const TSizeF& defaultValue) : FSize(defaultValue), FDefault(defaultValue) {}

void TControlSize::Change() {
    OnChange(this);
}

// Passes through SetSize with the other dimension unchanged, so the comparison and the flag reset
// stay in one place.
void TControlSize::SetWidth(float value) {
    SetSize({value, FSize.cy});
}
void TControlSize::SetHeight(float value) {
    SetSize({FSize.cx, value});
}

void TControlSize::SetSize(const TSizeF& value) {
    // Setting the size it already has leaves FPlatformDefault as it was.
    if (FSize == value) return;
    FSize = value;
    // Cleared before Change(), so the handler sees the new size and the flag agree.
    FPlatformDefault = false;
    Change();
}

void TControlSize::SetPlatformDefault(bool value) {
    if (FPlatformDefault == value) return;
    FPlatformDefault = value;
    // Turning the flag on drops the current size: with a default of 50 x 50, a control at 80 x 50
    // returns to 50 x 50. Turning it off keeps the size.
    if (value) FSize = FDefault;
    Change();
}

void TControlSize::Assign(TPersistent* source) {
    if (auto* s = ObjectAs<TControlSize>(source)) {
        // Written directly because SetSize would clear the flag that is copied next. There is no
        // comparison, so the notice goes out even when both objects are equal.
        FSize = s->FSize;
        FPlatformDefault = s->FPlatformDefault;
        Change();
    } else {
        TPersistent::Assign(source);
    }
}

KV_REFLECT(TBounds) {
    // Each side is judged alone: with an all-zero default and only Left at 10, Left is stored and
    // the other three are left out.
    c.Published("Left", &TBounds::Left, &TBounds::SetLeft).StoredIf([](const TBounds* b) {
        return b->Left() != b->DefaultValue().Left;
    });
    c.Published("Top", &TBounds::Top, &TBounds::SetTop).StoredIf([](const TBounds* b) {
        return b->Top() != b->DefaultValue().Top;
    });
    c.Published("Right", &TBounds::Right, &TBounds::SetRight).StoredIf([](const TBounds* b) {
        return b->Right() != b->DefaultValue().Right;
    });
    c.Published("Bottom", &TBounds::Bottom, &TBounds::SetBottom).StoredIf([](const TBounds* b) {
        return b->Bottom() != b->DefaultValue().Bottom;
    });
    c.Property("Rect", &TBounds::Rect, &TBounds::SetRect);
    c.Method("PaddingRect", &TBounds::PaddingRect, {"R"});
    c.Method("MarginRect", &TBounds::MarginRect, {"R"});
}

KV_REFLECT(TPosition) {
    c.Published("X", &TPosition::X, &TPosition::SetX).StoredIf([](const TPosition* p) {
        return p->X() != p->DefaultValue().X;
    });
    c.Published("Y", &TPosition::Y, &TPosition::SetY).StoredIf([](const TPosition* p) {
        return p->Y() != p->DefaultValue().Y;
    });
    c.Property("Point", &TPosition::Point, &TPosition::SetPoint);
}

KV_REFLECT(TControlSize) {
    // Width and Height are stored whatever their value, without a comparison to DefaultValue().
    c.Published("Width", &TControlSize::Width, &TControlSize::SetWidth).StoredIf([](const TControlSize*) {
        return true;
    });
    c.Published("Height", &TControlSize::Height, &TControlSize::SetHeight).StoredIf([](const TControlSize*) {
        return true;
    });
    // This default must match the initial value of FPlatformDefault, since a value equal to it can
    // be left out of the form text.
    c.Published("PlatformDefault", &TControlSize::PlatformDefault, &TControlSize::SetPlatformDefault)
        .Default(true);
    c.Property("Size", &TControlSize::Size, &TControlSize::SetSize);
}

} // namespace kv
