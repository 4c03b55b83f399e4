#pragma once
// The small persistent objects of a control's geometry: TBounds (margins,
// padding), TPosition (position, scale, rotation centre) and TControlSize.
// Each tells its owner of a change through OnChange and writes to form text
// only what differs from its default ("Margins.Left = 10").

#include "platform/rtl/method.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/geometry.h"

namespace kv {

class TBounds : public TPersistent {
    KV_OBJECT(TBounds, TPersistent)
public:
    explicit TBounds(const TRectF& defaultValue = TRectF());

    float Left() const { return FRect.Left; }
    float Top() const { return FRect.Top; }
    float Right() const { return FRect.Right; }
    float Bottom() const { return FRect.Bottom; }
    void SetLeft(float value);
    void SetTop(float value);
    void SetRight(float value);
    void SetBottom(float value);
    const TRectF& Rect() const { return FRect; }
    void SetRect(const TRectF& value);
    const TRectF& DefaultValue() const { return FDefault; }
    bool IsDefault() const { return FRect == FDefault; }
    bool IsEmpty() const { return FRect == TRectF(); }
    // r with these bounds taken off every side.
    TRectF PaddingRect(const TRectF& r) const;
    // r grown by these bounds on every side.
    TRectF MarginRect(const TRectF& r) const;

    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    void Change();
    TRectF FRect;
    TRectF FDefault;
};

class TPosition : public TPersistent {
    KV_OBJECT(TPosition, TPersistent)
public:
    explicit TPosition(const TPointF& defaultValue = TPointF());

    float X() const { return FPoint.X; }
    float Y() const { return FPoint.Y; }
    void SetX(float value);
    void SetY(float value);
    const TPointF& Point() const { return FPoint; }
    void SetPoint(const TPointF& value);
    const TPointF& DefaultValue() const { return FDefault; }
    // Sets the value without telling the owner (the owner's own updates).
    void SetPointNoChange(const TPointF& value) { FPoint = value; }

    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    void Change();
    TPointF FPoint;
    TPointF FDefault;
};

// A control's size. PlatformDefault stays on while the control has the
// size it was made with; form text carries the size once it changed.
class TControlSize : public TPersistent {
    KV_OBJECT(TControlSize, TPersistent)
public:
    explicit TControlSize(const TSizeF& defaultValue = TSizeF());

    float Width() const { return FSize.cx; }
    float Height() const { return FSize.cy; }
    void SetWidth(float value);
    void SetHeight(float value);
    const TSizeF& Size() const { return FSize; }
    void SetSize(const TSizeF& value);
    bool PlatformDefault() const { return FPlatformDefault; }
    void SetPlatformDefault(bool value);
    const TSizeF& DefaultValue() const { return FDefault; }
    // The owner's own updates: the new size, no longer the default one,
    // without telling the owner.
    void SetSizeNoChange(const TSizeF& value) {
        FSize = value;
        FPlatformDefault = false;
    }
    // The size a control is made with.
    void SetDefaultValue(const TSizeF& value) {
        FDefault = value;
        FSize = value;
        FPlatformDefault = true;
    }

    void Assign(TPersistent* source) override;

    TNotifyEvent OnChange;

private:
    void Change();
    TSizeF FSize;
    TSizeF FDefault;
    bool FPlatformDefault = true;
};

} // namespace kv
