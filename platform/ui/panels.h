#pragma once
// Containers with a look of their own: TPanel (a framed background),
// TGroupBox (a frame with a caption), TToolBar (a bar at the top) and
// TExpander (a header that shows or hides its content).

#include "platform/ui/styled_control.h"

namespace kv {

class TPanel : public TStyledControl {
    KV_OBJECT(TPanel, TStyledControl)
public:
    explicit TPanel(TComponent* owner);

protected:
    void Paint() override;
};

class TGroupBox : public TTextControl {
    KV_OBJECT(TGroupBox, TTextControl)
public:
    explicit TGroupBox(TComponent* owner);

protected:
    void Paint() override;
};

class TToolBar : public TStyledControl {
    KV_OBJECT(TToolBar, TStyledControl)
public:
    explicit TToolBar(TComponent* owner);

protected:
    void Paint() override;
};

class TExpander : public TTextControl {
    KV_OBJECT(TExpander, TTextControl)
public:
    static constexpr float kHeaderHeight = 25;

    explicit TExpander(TComponent* owner);

    bool IsExpanded() const { return FExpanded; }
    void SetIsExpanded(bool value);
    // A click on the header toggles.
    void MouseClick(TMouseButton button, TShiftState shift, float x, float y) override;
    TNotifyEvent OnExpandedChanged;

protected:
    void Paint() override;
    void DoRealign() override;
    TSizeF AlignArea() const override { return {Width(), std::max(0.0f, Height() - kHeaderHeight)}; }

private:
    bool FExpanded = true;
    float FExpandedHeight = 0;
};

} // namespace kv
