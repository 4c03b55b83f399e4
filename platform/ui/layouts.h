#pragma once
// Layouts: invisible containers. TLayout only places its children by their
// alignment; TScaledLayout draws them scaled from its original size;
// TGridLayout puts them in cells of one size, row by row (or column by
// column); TFlowLayout lines them up like words of a text.

#include "platform/ui/control.h"

namespace kv {

class TContentItem;

class TLayout : public TControl {
    KV_OBJECT(TLayout, TControl)
public:
    explicit TLayout(TComponent* owner);
};

// Children are laid out in the original size and drawn scaled to the
// layout's size.
class TScaledLayout : public TControl {
    KV_OBJECT(TScaledLayout, TControl)
public:
    explicit TScaledLayout(TComponent* owner);
    ~TScaledLayout() override;

    float OriginalWidth() const { return FOriginalWidth; }
    void SetOriginalWidth(float value);
    float OriginalHeight() const { return FOriginalHeight; }
    void SetOriginalHeight(float value);

    QGraphicsItem* ChildItemParent() const override;
    void Loaded() override;

protected:
    TSizeF AlignArea() const override { return {FOriginalWidth, FOriginalHeight}; }
    void BoundsChanged() override { UpdateScale(); }

private:
    void UpdateScale();
    std::unique_ptr<TContentItem> FContent;
    float FOriginalWidth = 50;
    float FOriginalHeight = 50;
};

class TGridLayout : public TControl {
    KV_OBJECT(TGridLayout, TControl)
public:
    explicit TGridLayout(TComponent* owner);

    float ItemWidth() const { return FItemWidth; }
    void SetItemWidth(float value);
    float ItemHeight() const { return FItemHeight; }
    void SetItemHeight(float value);
    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation value);

protected:
    void DoRealign() override;

private:
    float FItemWidth = 64;
    float FItemHeight = 64;
    TOrientation FOrientation = TOrientation::Horizontal;
};

class TFlowLayout : public TControl {
    KV_OBJECT(TFlowLayout, TControl)
public:
    explicit TFlowLayout(TComponent* owner);

    TFlowJustify Justify() const { return FJustify; }
    void SetJustify(TFlowJustify value);
    TFlowJustify JustifyLastLine() const { return FJustifyLastLine; }
    void SetJustifyLastLine(TFlowJustify value);
    TFlowDirection FlowDirection() const { return FFlowDirection; }
    void SetFlowDirection(TFlowDirection value);
    float HorizontalGap() const { return FHorizontalGap; }
    void SetHorizontalGap(float value);
    float VerticalGap() const { return FVerticalGap; }
    void SetVerticalGap(float value);

protected:
    void DoRealign() override;

private:
    TFlowJustify FJustify = TFlowJustify::Left;
    TFlowJustify FJustifyLastLine = TFlowJustify::Left;
    TFlowDirection FFlowDirection = TFlowDirection::LeftToRight;
    float FHorizontalGap = 0;
    float FVerticalGap = 0;
};

} // namespace kv
