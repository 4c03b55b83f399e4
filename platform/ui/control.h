#pragma once
// TControl: a visual object of the scene. Its geometry is float and lives
// in its parent's coordinates: Position, Size, Scale (from the top left),
// RotationAngle around RotationCenter (relative, 0.5 is the middle).
// Opacity multiplies down to the children (a disabled control is drawn at
// 0.6 of it). Align places it in its parent with its Margins, inside the
// parent's Padding; Anchors keep its distances when the parent resizes
// (align_layout.h). Children draw in order, the last on top.
//
// Behind each control stands a Qt graphics item that paints it (Paint, the
// OnPainting and OnPaint events) and carries its transform; mouse and keys
// come from the form, which finds the control under the pointer by its own
// hit test (ObjectAtPoint: visible, enabled, HitTest on, the topmost
// child first). Qt never reaches code above this layer: everything arrives
// through the virtual steps and events below.

#include "platform/ui/bounds.h"
#include "platform/ui/fmx_object.h"
#include "platform/ui/fmx_types.h"
#include "platform/ui/geometry.h"
#include "platform/ui/ui_events.h"

#include <memory>

class QGraphicsItem;
class QPainter;
class QWidget;

namespace kv {

class TBitmap;
class TCanvas;
class TEffect;
class TControlItem;
class TPullDownRefreshPanel;
class TWidgetHost;

// The touch settings of a control or form (gestures are recognised by the
// input layer).
class TTouchManager : public TPersistent {
    KV_OBJECT(TTouchManager, TPersistent)
public:
    TTouchManager() = default;
    TInteractiveGestures InteractiveGestures() const { return FInteractiveGestures; }
    void SetInteractiveGestures(TInteractiveGestures value) { FInteractiveGestures = value; }
    TComponent* GestureManager() const { return FGestureManager; }
    void SetGestureManager(TComponent* value) { FGestureManager = value; }
    void Assign(TPersistent* source) override;

private:
    TInteractiveGestures FInteractiveGestures;
    TObjectRef<TComponent> FGestureManager;
};

class TControl : public TFmxObject {
    KV_OBJECT(TControl, TFmxObject)
public:
    // A control without parent is not shown.
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // ------------------------------------------------------------ geometry
    TPosition* Position() const { return FPosition.get(); }
    void SetPosition(TPosition* value) { FPosition->Assign(value); }
    TControlSize* Size() const { return FSize.get(); }
    void SetSize(TControlSize* value) { FSize->Assign(value); }
    float Width() const { return FW; }
    float Height() const { return FH; }
    void SetWidth(float value) { SetBounds(FX, FY, value, FH); }
    void SetHeight(float value) { SetBounds(FX, FY, FW, value); }
    virtual void SetBounds(float x, float y, float width, float height);
    // In the parent's coordinates, without the scale.
    TRectF BoundsRect() const;
    void SetBoundsRect(const TRectF& value);
    // (0, 0, Width, Height).
    TRectF LocalRect() const { return {0, 0, Width(), Height()}; }
    // The bounding box of the control in form coordinates.
    TRectF AbsoluteRect() const;
    // The control and its visible descendants, in the parent's coordinates.
    TRectF ChildrenRect() const;

    TPointF LocalToAbsolute(const TPointF& point) const;
    TPointF AbsoluteToLocal(const TPointF& point) const;
    // Local to form coordinates, through every ancestor's position, scale and rotation.
    TMatrix AbsoluteMatrix() const;
    TPointF AbsoluteScale() const;

    TAlignLayout Align() const { return FAlign; }
    void SetAlign(TAlignLayout value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);
    TBounds* Margins() const { return FMargins.get(); }
    void SetMargins(TBounds* value) { FMargins->Assign(value); }
    TBounds* Padding() const { return FPadding.get(); }
    void SetPadding(TBounds* value) { FPadding->Assign(value); }

    float RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(float value);
    TPosition* RotationCenter() const { return FRotationCenter.get(); }
    void SetRotationCenter(TPosition* value) { FRotationCenter->Assign(value); }
    TPosition* Scale() const { return FScale.get(); }
    void SetScale(TPosition* value) { FScale->Assign(value); }

    // ------------------------------------------------------------ state
    float Opacity() const { return FOpacity; }
    void SetOpacity(float value);
    // Opacity times the ancestors' (times 0.6 when disabled).
    float AbsoluteOpacity() const;
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Visible, and so are all ancestors.
    bool ParentedVisible() const;
    bool IsVisible() const { return FVisible; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool AbsoluteEnabled() const;
    bool HitTest() const { return FHitTest; }
    void SetHitTest(bool value) { FHitTest = value; }
    bool ClipChildren() const { return FClipChildren; }
    void SetClipChildren(bool value);
    bool ClipParent() const { return FClipParent; }
    void SetClipParent(bool value);
    bool Locked() const { return FLocked; }
    void SetLocked(bool value) { FLocked = value; }
    bool AutoCapture() const { return FAutoCapture; }
    void SetAutoCapture(bool value) { FAutoCapture = value; }
    const QString& Hint() const { return FHint; }
    void SetHint(const QString& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value) { FParentShowHint = value; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value) { FCursor = value; }
    // The cursor shown over the control (its own, else its parents').
    TCursor AbsoluteCursor() const;
    TTouchManager* Touch() const { return FTouch.get(); }
    void SetTouch(TTouchManager* value) { FTouch->Assign(value); }
    bool IsMouseOver() const { return FIsMouseOver; }
    bool Pressed() const { return FPressed; }

    // ------------------------------------------------------------ focus
    bool CanFocus() const { return FCanFocus; }
    void SetCanFocus(bool value) { FCanFocus = value; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int value) { FTabOrder = value; }
    bool IsFocused() const;
    void SetFocus();
    // Takes the focus away from this control (and its children).
    void ResetFocus();

    // ------------------------------------------------------------ children
    TControl* ParentControl() const { return FParentControl; }
    int ControlsCount() const;
    TControl* Controls(int index) const;
    // The topmost control at a point in form coordinates (this one or a
    // descendant), or none.
    TControl* ObjectAtPoint(const TPointF& absolute);
    // Whether a point in local coordinates is inside the control's shape.
    virtual bool PointInObjectLocal(float x, float y) const;

    // ------------------------------------------------------------ layout
    // Lays out the children now, or once the update ends.
    void Realign();
    // An update bracket of the control and its children: changes inside it
    // realign once, at the end.
    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FUpdating > 0; }

    // ------------------------------------------------------------ painting
    void Repaint();
    void InvalidateRect(const TRectF& rect);
    // The canvas while the control paints, else its form's, else none.
    TCanvas* Canvas() const;
    // A picture of the control and its children.
    TBitmap* MakeScreenshot();
    // Paints the control and its children onto canvas into rect.
    void PaintTo(TCanvas* canvas, const TRectF& rect);
    TEffect* Effect() const { return FEffect; }

    // ------------------------------------------------------------ events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TOnPaintEvent OnPainting;
    TOnPaintEvent OnPaint;
    TNotifyEvent OnResize;
    TNotifyEvent OnResized;
    TTapEvent OnTap;
    TGestureEvent OnGesture;

    // ------------------------------------------------------------ the steps
    // Called by the form; overrides call the inherited step first.
    virtual void MouseDown(TMouseButton button, TShiftState shift, float x, float y);
    virtual void MouseMove(TShiftState shift, float x, float y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, float x, float y);
    virtual void MouseWheel(TShiftState shift, int wheelDelta, bool& handled);
    virtual void MouseClick(TMouseButton button, TShiftState shift, float x, float y);
    virtual void Click();
    virtual void DblClick();
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift);
    virtual void KeyUp(std::uint16_t& key, QChar& keyChar, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void Tap(const TPointF& point);
    // A key the focused control left alone goes round the form's controls
    // (Return to the default button, Escape to the cancel button); a control
    // that takes it clears key.
    virtual void DialogKey(std::uint16_t& key, TShiftState shift);
    virtual void Gesture(const TGestureEventInfo& info, bool& handled);

    void Loaded() override;

    // Layout code (a parent placing its children) moves and sizes a control
    // with this: anchors are not re-recorded and the parent does not
    // realign again.
    void SetBoundsFromAlign(float x, float y, float width, float height);

    // The layer's own: the item behind the control, and the one its
    // children hang from.
    QGraphicsItem* Item() const;
    virtual QGraphicsItem* ChildItemParent() const;
    // Paints the control itself (not its children) through canvas.
    void PaintItem(TCanvas& canvas);
    // The area painting may touch, in local coordinates.
    virtual TRectF PaintRect() const;
    // The Qt widget an input control hosts (widget_host.h), which gets the
    // mouse over the control and the keys its handlers leave alone; the
    // control keeps it sized, enabled and focused with itself.
    virtual TWidgetHost* WidgetHost() const { return nullptr; }
    QWidget* EmbeddedWidget() const;
    // The panel a press on the control or its children can pull down
    // (pull_down_refresh.h), or none; the form hands it the left button.
    virtual TPullDownRefreshPanel* PullDownRefreshPanel() const { return nullptr; }

protected:
    // Constructors of subclasses give their default size with this.
    void SetDefaultSize(const TSizeF& size);
    // Paints the control's own look (children paint themselves on top).
    virtual void Paint() {}
    virtual void Painting();
    virtual void DoPaint();
    // After a change of size: the children realign, then this runs.
    virtual void Resize();
    // Places the children (the platform's alignment rules, align_layout.h).
    virtual void DoRealign();
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    // The position or size changed, by code or by alignment.
    virtual void BoundsChanged() {}

    void ParentChanged() override;
    void ChildrenChanged() override;
    void ChangeOrder() override;

    // The canvas of the current paint (Canvas returns it).
    TCanvas* TempCanvas() const { return FTempCanvas; }
    // The parent of the children's alignment area, for containers whose
    // children live in an inner part (scroll boxes).
    virtual TSizeF AlignArea() const { return {Width(), Height()}; }

    // Repaints after a change of a look property.
    void Changed() { Repaint(); }

private:
    friend class TAlignmentPass;
    friend class TCommonCustomForm;
    friend class TEffect;
    friend class TControlItem;

    void PositionChanged(TObject*);
    void SizeObjectChanged(TObject*);
    void MarginsChanged(TObject*);
    void PaddingChanged(TObject*);
    void TransformPartChanged(TObject*);
    void UpdateTransform();
    void UpdateItemFlags();
    void UpdateZOrder();
    void AttachItem();
    void ParentRealign();
    void UpdateAnchorRules();
    void RecalcOpacity();
    void SetEffect(TEffect* effect);
    void ApplyBounds(float x, float y, float width, float height);

    std::unique_ptr<TControlItem> FItem;
    // The geometry as last applied (the position and size objects mirror it).
    float FX = 0, FY = 0, FW = 0, FH = 0;
    std::unique_ptr<TPosition> FPosition;
    std::unique_ptr<TControlSize> FSize;
    std::unique_ptr<TBounds> FMargins;
    std::unique_ptr<TBounds> FPadding;
    std::unique_ptr<TPosition> FScale;
    std::unique_ptr<TPosition> FRotationCenter;
    std::unique_ptr<TTouchManager> FTouch;
    TControl* FParentControl = nullptr;
    TEffect* FEffect = nullptr;
    TCanvas* FTempCanvas = nullptr;
    TAlignLayout FAlign = TAlignLayout::None;
    TAnchors FAnchors = kDefaultAnchors;
    TPointF FAnchorRules;
    TPointF FOriginalParentSize;
    float FLastWidth = 0;
    float FLastHeight = 0;
    float FOpacity = 1;
    float FRotationAngle = 0;
    int FUpdating = 0;
    int FTabOrder = -1;
    QString FHint;
    TCursor FCursor = crDefault;
    bool FVisible = true;
    bool FEnabled = true;
    bool FHitTest = true;
    bool FClipChildren = false;
    bool FClipParent = false;
    bool FLocked = false;
    bool FAutoCapture = false;
    bool FShowHint = false;
    bool FParentShowHint = true;
    bool FCanFocus = false;
    bool FTabStop = true;
    bool FIsMouseOver = false;
    bool FPressed = false;
    bool FDoubleClick = false;
    bool FNeedAlign = false;
    bool FDisableAlign = false;
    bool FAnchorMove = false;
    bool FInResize = false;
};

} // namespace kv
