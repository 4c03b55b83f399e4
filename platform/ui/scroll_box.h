#pragma once
// Scroll boxes: their children live on a content part that moves under the
// box's viewport. Children placed into the box go into the content; they
// align within the viewport's size, and the content reaches as far as they
// do (plus the box's padding). The mouse wheel scrolls; thin bars show
// where the viewport is. With its pull-down refresh panel on, a box that
// scrolls vertically can be pulled down from its top (pull_down_refresh.h):
// a pull past the panel raises OnPullDownRefresh, and the panel shows its
// loading caption until StopPullDownRefresh.

#include "platform/ui/pull_down_refresh.h"
#include "platform/ui/styled_control.h"

#include <memory>

namespace kv {

class TCustomScrollBox;

class TScrollContent : public TControl {
    KV_OBJECT(TScrollContent, TControl)
public:
    explicit TScrollContent(TComponent* owner);
    TCustomScrollBox* ScrollBox() const;

protected:
    TSizeF AlignArea() const override;
    void ChildrenChanged() override;
    void DoRealign() override;
};

class TCustomScrollBox : public TStyledControl {
    KV_OBJECT(TCustomScrollBox, TStyledControl)
public:
    explicit TCustomScrollBox(TComponent* owner);
    ~TCustomScrollBox() override;

    TScrollContent* Content() const { return FContent; }
    // The content's point shown at the viewport's top left.
    TPointF ViewportPosition() const { return FViewport; }
    void SetViewportPosition(const TPointF& value);
    void ScrollBy(float dx, float dy);
    // The area the content covers, in content coordinates.
    TRectF ContentBounds() const;
    TSizeF ViewportSize() const { return {Width(), Height()}; }
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool value);

    void MouseWheel(TShiftState shift, int wheelDelta, bool& handled) override;
    void GetChildren(const TGetChildProc& proc, TComponent* root) override;
    // Its captions, and whether it is on (off by default).
    TPullDownRefreshPanel* PullDownRefreshPanel() const override { return FPull.get(); }
    void StopPullDownRefresh() { FPull->StopRefresh(); }

    TNotifyEvent OnViewportPositionChange;
    TNotifyEvent OnPullDownRefresh;

    // Which ways it scrolls.
    virtual bool CanScrollHorizontally() const { return true; }
    virtual bool CanScrollVertically() const { return true; }

protected:
    TCustomScrollBox(TComponent* owner, bool framed);
    void DoAddObject(TFmxObject* object) override;
    void DoRealign() override;
    void Paint() override;
    // The content's own controls were aligned anew.
    virtual void ContentRealigned() {}

private:
    friend class TScrollContent;
    friend class TScrollBarsItem;
    void ContentChanged();
    TPointF Clamped(const TPointF& p) const;
    // Where the content stands: scrolled, and pulled down.
    TPointF ContentPlace() const;
    TScrollContent* FContent = nullptr;
    std::unique_ptr<TPullDownRefreshPanel> FPull;
    QGraphicsItem* FBars = nullptr;
    TPointF FViewport;
    bool FShowScrollBars = true;
    bool FFramed = false;
};

class TScrollBox : public TCustomScrollBox {
    KV_OBJECT(TScrollBox, TCustomScrollBox)
public:
    explicit TScrollBox(TComponent* owner) : TCustomScrollBox(owner) {}
};

class TVertScrollBox : public TCustomScrollBox {
    KV_OBJECT(TVertScrollBox, TCustomScrollBox)
public:
    explicit TVertScrollBox(TComponent* owner) : TCustomScrollBox(owner) {}
    bool CanScrollHorizontally() const override { return false; }
};

class THorzScrollBox : public TCustomScrollBox {
    KV_OBJECT(THorzScrollBox, TCustomScrollBox)
public:
    explicit THorzScrollBox(TComponent* owner) : TCustomScrollBox(owner) {}
    bool CanScrollVertically() const override { return false; }
};

class TFramedScrollBox : public TCustomScrollBox {
    KV_OBJECT(TFramedScrollBox, TCustomScrollBox)
public:
    explicit TFramedScrollBox(TComponent* owner) : TCustomScrollBox(owner, true) {}
};

class TFramedVertScrollBox : public TCustomScrollBox {
    KV_OBJECT(TFramedVertScrollBox, TCustomScrollBox)
public:
    explicit TFramedVertScrollBox(TComponent* owner) : TCustomScrollBox(owner, true) {}
    bool CanScrollHorizontally() const override { return false; }
};

} // namespace kv
