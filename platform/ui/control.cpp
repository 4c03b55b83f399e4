/*
 * Ties each control to a Qt graphics item and keeps geometry, layout, state, painting and input in
 * step between the two. Once a control is built, a move or resize from a setter, from its position
 * and size objects or from an alignment pass goes through SetBounds, which stores the numbers,
 * updates the item, then sets off layout and notifications. Flags keep these steps from running
 * into themselves: FAnchorMove marks a move made by layout, FDisableAlign a running layout,
 * FInResize a running Resize. Layout asked for during loading or an update bracket is only noted
 * in FNeedAlign. Painting runs through the item or, without a scene, through PaintTree; the
 * reflection tables at the end publish the members.
 */
#include "platform/ui/control.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/align_layout.h"
#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/canvas.h"
#include "platform/ui/control_item.h"
#include "platform/ui/dialog_key.h"
#include "platform/ui/effects.h"
#include "platform/ui/form.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/widget_host.h"

#include <QGraphicsScene>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {
// A disabled control is drawn at this share of its opacity.
constexpr float kDisabledOpacity = 0.6f;
} // namespace

// Copies the reference to the gesture manager, not the manager, so both objects then name the same
// component. A source of another type goes to the inherited Assign.
void TTouchManager::Assign(TPersistent* source) {
    if (auto* t = ObjectAs<TTouchManager>(source)) {
        FInteractiveGestures = t->FInteractiveGestures;
        FGestureManager = t->FGestureManager;
    } else {
        TPersistent::Assign(source);
    }
}

// The parts exist with their starting values before the body attaches the handlers, so creating
// them calls nothing back on a half-built control. Scale starts at 1 and the rotation centre at
// 0.5, the middle.
TControl::TControl(TComponent* owner)
    : TFmxObject(owner), FItem(std::make_unique<TControlItem>(this)),
      FPosition(std::make_unique<TPosition>()), FSize(std::make_unique<TControlSize>()),
      FMargins(std::make_unique<TBounds>()), FPadding(std::make_unique<TBounds>()),
      FScale(std::make_unique<TPosition>(TPointF(1, 1))),
      FRotationCenter(std::make_unique<TPosition>(TPointF(0.5f, 0.5f))),
      FTouch(std::make_unique<TTouchManager>()) {
    FPosition->OnChange = TNotifyEvent::Bind<&TControl::PositionChanged>(this);
    FSize->OnChange = TNotifyEvent::Bind<&TControl::SizeObjectChanged>(this);
    FMargins->OnChange = TNotifyEvent::Bind<&TControl::MarginsChanged>(this);
    FPadding->OnChange = TNotifyEvent::Bind<&TControl::PaddingChanged>(this);
    FScale->OnChange = TNotifyEvent::Bind<&TControl::TransformPartChanged>(this);
    FRotationCenter->OnChange = TNotifyEvent::Bind<&TControl::TransformPartChanged>(this);
    SetDefaultSize({50, 50});
}

// The form hears first, before the link to the parent is cut, since Form is asked through this
// control.
TControl::~TControl() {
    if (TCommonCustomForm* form = Form()) form->ControlGone(this);
    // Leave the parent while still a control, so it realigns the rest; the
    // children go before this item, which their items hang from.
    if (Parent()) Parent()->RemoveObject(this);
    DeleteChildren();
}

// Writes the size fields directly instead of calling SetBounds, so no layout, Resize or
// BoundsChanged runs while a constructor is still at work. The size also becomes the default that
// FSize compares against when the control is stored.
void TControl::SetDefaultSize(const TSizeF& size) {
    FItem->GeometryWillChange();
    FSize->SetDefaultValue(size);
    FW = size.cx;
    FH = size.cy;
    UpdateTransform();
}

QGraphicsItem* TControl::Item() const {
    return FItem.get();
}

QGraphicsItem* TControl::ChildItemParent() const {
    return FItem.get();
}

TRectF TControl::PaintRect() const {
    return LocalRect();
}

// ------------------------------------------------------------ geometry

void TControl::ApplyBounds(float x, float y, float width, float height) {
    // Qt must hear of a new bounding rectangle before it changes, or its index of the scene goes
    // stale. A move alone leaves the local rectangle as it is and needs no notice.
    if (width != FW || height != FH) FItem->GeometryWillChange();
    FX = x;
    FY = y;
    FW = width;
    FH = height;
    // The two objects mirror the fields. They are written without raising OnChange, which would
    // lead straight back into SetBounds.
    FPosition->SetPointNoChange({x, y});
    FSize->SetSizeNoChange({width, height});
    UpdateTransform();
    FItem->update();
}

// Applies the new bounds first, then records anchors and realigns the parent, then the children,
// then runs Resize, the hosted widget and BoundsChanged. Negative sizes become 0: a width of -5 is
// applied as 0.
void TControl::SetBounds(float x, float y, float width, float height) {
    width = std::max(0.0f, width);
    height = std::max(0.0f, height);
    const bool moved = x != FX || y != FY;
    const bool resized = width != FW || height != FH;
    if (!moved && !resized) {
        // The objects may have been set to the values we already have.
        FPosition->SetPointNoChange({FX, FY});
        return;
    }
    ApplyBounds(x, y, width, height);
    // When layout itself moves the control, both steps are skipped: recording anchors now would
    // overwrite the distances that layout works from, and the parent is already placing its
    // children.
    if (!FAnchorMove) {
        UpdateAnchorRules();
        if (FAlign != TAlignLayout::None) ParentRealign();
    }
    if (resized) {
        // The children are laid out before Resize, so an OnResize handler finds them in place
        // unless an update bracket is holding layout back.
        Realign();
        // A handler may set the size again. That inner call applies the bounds and realigns as
        // usual but does not enter Resize a second time, so a handler that corrects its own width
        // cannot recurse without end.
        if (!HasState(csLoading) && !HasState(csDestroying) && !FInResize) {
            FInResize = true;
            try {
                Resize();
            } catch (...) {
                FInResize = false;
                throw;
            }
            FInResize = false;
        }
    }
    if (TWidgetHost* host = WidgetHost()) host->UpdateGeometry();
    BoundsChanged();
}

// Puts back the earlier flag instead of clearing it, so a nested call does not end the outer one's
// protection. The flag is also restored when a handler throws, otherwise later moves by code would
// stop recording anchors.
void TControl::SetBoundsFromAlign(float x, float y, float width, float height) {
    const bool saved = FAnchorMove;
    FAnchorMove = true;
    try {
        SetBounds(x, y, width, height);
    } catch (...) {
        FAnchorMove = saved;
        throw;
    }
    FAnchorMove = saved;
}

void TControl::PositionChanged(TObject*) {
    SetBounds(FPosition->X(), FPosition->Y(), FW, FH);
}

void TControl::SizeObjectChanged(TObject*) {
    SetBounds(FX, FY, FSize->Width(), FSize->Height());
}

TRectF TControl::BoundsRect() const {
    return TRectF::FromSize(FX, FY, FW, FH);
}

void TControl::SetBoundsRect(const TRectF& value) {
    SetBounds(value.Left, value.Top, value.Width(), value.Height());
}

// Qt applies the last added step to a point first: scale, then the rotation about the centre, then
// the position through setPos. The centre is therefore measured in scaled units: with width 100,
// scale 2 and centre 0.5, cx is 100, the middle of the 200 units drawn.
void TControl::UpdateTransform() {
    const float sx = FScale->X(), sy = FScale->Y();
    QTransform t;
    if (FRotationAngle != 0) {
        const qreal cx = FRotationCenter->X() * FW * sx;
        const qreal cy = FRotationCenter->Y() * FH * sy;
        t.translate(cx, cy);
        t.rotate(FRotationAngle);
        t.translate(-cx, -cy);
    }
    if (sx != 1 || sy != 1) t.scale(sx, sy);
    FItem->setTransform(t);
    FItem->setPos(FX, FY);
}

void TControl::TransformPartChanged(TObject*) {
    UpdateTransform();
    Repaint();
}

void TControl::SetRotationAngle(float value) {
    if (FRotationAngle == value) return;
    FRotationAngle = value;
    UpdateTransform();
}

// Copies the linear part and the translation of the item's scene transform; scene coordinates
// serve as form coordinates throughout.
TMatrix TControl::AbsoluteMatrix() const {
    const QTransform t = FItem->sceneTransform();
    TMatrix m;
    m.m11 = float(t.m11());
    m.m12 = float(t.m12());
    m.m21 = float(t.m21());
    m.m22 = float(t.m22());
    m.m31 = float(t.dx());
    m.m32 = float(t.dy());
    return m;
}

TPointF TControl::LocalToAbsolute(const TPointF& point) const {
    return TPointF::FromQt(FItem->mapToScene(point.ToQt()));
}

TPointF TControl::AbsoluteToLocal(const TPointF& point) const {
    return TPointF::FromQt(FItem->mapFromScene(point.ToQt()));
}

// Multiplies the scales up the chain of parent controls and leaves rotation out: a scale of 2
// inside a parent scaled by 1.5 gives 3.
TPointF TControl::AbsoluteScale() const {
    TPointF s(FScale->X(), FScale->Y());
    for (TControl* p = FParentControl; p; p = p->FParentControl) {
        s.X *= p->FScale->X();
        s.Y *= p->FScale->Y();
    }
    return s;
}

// A rotated control maps to a slanted polygon, and its upright bounding box is returned: 100 by
// 100 turned by 45 degrees gives about 141 by 141.
TRectF TControl::AbsoluteRect() const {
    return TRectF::FromQt(FItem->mapToScene(LocalRect().ToQt()).boundingRect());
}

// Starts from AbsoluteRect and joins the same result of each visible child, so the union is made
// in scene coordinates. A control that clips its children stops the descent, since nothing below
// can show outside it.
TRectF TControl::ChildrenRect() const {
    TRectF result = AbsoluteRect();
    if (FClipChildren) return result;
    for (TFmxObject* child : ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        if (c && c->Visible()) result = TRectF::Union(result, c->ChildrenRect());
    }
    return result;
}

// ------------------------------------------------------------ alignment

void TControl::SetAlign(TAlignLayout value) {
    if (FAlign == value) return;
    const TAlignLayout old = FAlign;
    FAlign = value;
    // The new alignment brings its own anchors and replaces those set before, so custom anchors
    // have to be set after Align.
    FAnchors = AnchorsOfAlign(value);
    // While loading, only the values are kept; Loaded records the anchors and lays out the
    // children later.
    if (HasState(csLoading)) return;
    if (value == TAlignLayout::None) UpdateAnchorRules();
    // Leaving an alignment counts as well as taking one, because the siblings may now use the
    // space this control held.
    if (value != TAlignLayout::None || old != TAlignLayout::None) ParentRealign();
}

void TControl::SetAnchors(TAnchors value) {
    if (FAnchors == value) return;
    FAnchors = value;
    UpdateAnchorRules();
}

// Records what the alignment pass needs to keep the anchors when the parent is resized: a
// reference value per axis and the parent's size at this moment. It must run again after each move
// by code, and not during loading or layout.
void TControl::UpdateAnchorRules() {
    if (FAnchorMove || HasState(csLoading)) return;
    // Default anchors need no record, and the zero parent size marks that there is none.
    if (FAnchors == kDefaultAnchors) {
        FOriginalParentSize = {};
        return;
    }
    const bool left = FAnchors.Contains(akLeft), right = FAnchors.Contains(akRight);
    const bool top = FAnchors.Contains(akTop), bottom = FAnchors.Contains(akBottom);
    // With FX 10 and FW 50, right and left together record the width 50, right alone the position
    // 10, and no right anchor the centre 35. The vertical axis follows the same pattern with
    // bottom and top.
    FAnchorRules.X = right ? (left ? FW : FX) : FX + FW / 2;
    FAnchorRules.Y = bottom ? (top ? FH : FY) : FY + FH / 2;
    FOriginalParentSize = {};
    if (FParentControl) {
        const TSizeF area = FParentControl->AlignArea();
        FOriginalParentSize = {area.cx, area.cy};
    } else if (TCommonCustomForm* form = Parent() ? Parent()->Form() : nullptr; form && form == Parent()) {
        FOriginalParentSize = {float(form->ClientWidth()), float(form->ClientHeight())};
    }
}

void TControl::MarginsChanged(TObject*) {
    if (FAlign != TAlignLayout::None) ParentRealign();
}

void TControl::PaddingChanged(TObject*) {
    Realign();
}

// Reaches only the direct parent, control or form; with another kind of parent nothing happens.
void TControl::ParentRealign() {
    if (FParentControl)
        FParentControl->Realign();
    else if (TCommonCustomForm* form = Parent() ? Parent()->Form() : nullptr; form && form == Parent())
        form->Realign();
}

void TControl::Realign() {
    // Placing children can call back here through their own changes. Such a call is dropped, not
    // postponed, because the running pass is already placing them.
    if (FDisableAlign) return;
    // A postponed layout is remembered, and EndUpdate makes up for it once the count is back at
    // zero.
    if (FUpdating > 0 || HasState(csLoading) || HasState(csDestroying)) {
        FNeedAlign = true;
        return;
    }
    FNeedAlign = false;
    FDisableAlign = true;
    try {
        DoRealign();
    } catch (...) {
        FDisableAlign = false;
        throw;
    }
    FDisableAlign = false;
}

void TControl::DoRealign() {
    const TSizeF area = AlignArea();
    TAlignmentPass::Run(this, FPadding.get(), area.cx, area.cy, FLastWidth, FLastHeight);
}

// Raises the count on this control and, through the recursion, on its descendant controls.
// Brackets nest: after two calls here, the first EndUpdate leaves the count at 1 and lays out
// nothing.
void TControl::BeginUpdate() {
    ++FUpdating;
    for (TFmxObject* child : ChildList())
        if (auto* c = ObjectAs<TControl>(child)) c->BeginUpdate();
}

void TControl::EndUpdate() {
    // A child added inside the bracket never had its count raised. This check keeps it from going
    // below zero when the parent passes EndUpdate down.
    if (FUpdating == 0) return;
    // This control places its children before they place theirs, so each
    // lays out once, with its final size.
    if (--FUpdating == 0 && FNeedAlign) Realign();
    // Works on a copy, because layout in a child can run handlers that change the list being
    // walked.
    const std::vector<TFmxObject*> children = ChildList();
    for (TFmxObject* child : children)
        if (auto* c = ObjectAs<TControl>(child)) c->EndUpdate();
    if (FUpdating == 0) Repaint();
}

void TControl::Resize() {
    OnResize(this);
}

// Anchors are recorded before the layout, from the loaded bounds, since the setters skipped that
// work during loading.
void TControl::Loaded() {
    TFmxObject::Loaded();
    UpdateAnchorRules();
    Realign();
}

// ------------------------------------------------------------ parent and children

void TControl::ParentChanged() {
    // Null when the parent is a form or there is none; the code that looks for a form relies on
    // this.
    FParentControl = ObjectAs<TControl>(Parent());
    AttachItem();
    UpdateAnchorRules();
}

// Hangs the item from the parent control's item, or puts it at the top level of the scene when a
// form is the direct parent. Otherwise the item ends up in no scene and is not shown.
void TControl::AttachItem() {
    if (FParentControl) {
        FItem->setParentItem(FParentControl->ChildItemParent());
        return;
    }
    FItem->setParentItem(nullptr);
    TCommonCustomForm* form = Parent() ? Parent()->Form() : nullptr;
    QGraphicsScene* scene = form && form == Parent() ? form->Scene() : nullptr;
    // Clearing the parent item leaves an item at the top level of its old scene, so it has to be
    // taken out before it can join another scene or none.
    if (FItem->scene() && FItem->scene() != scene) FItem->scene()->removeItem(FItem.get());
    if (scene && FItem->scene() != scene) scene->addItem(FItem.get());
}

void TControl::ChildrenChanged() {
    UpdateZOrder();
    Realign();
}

void TControl::ChangeOrder() {
    if (FAlign != TAlignLayout::None) ParentRealign();
}

// Numbers only the controls, in child order, so later ones draw on top: control, other object,
// control get 0, none, 1.
void TControl::UpdateZOrder() {
    int z = 0;
    for (TFmxObject* child : ChildList())
        if (auto* c = ObjectAs<TControl>(child)) c->FItem->setZValue(z++);
}

int TControl::ControlsCount() const {
    int n = 0;
    for (TFmxObject* child : ChildList())
        if (child->Is<TControl>()) ++n;
    return n;
}

// The index counts controls only, as ControlsCount does. If the second of three children is not a
// control, Controls(1) is the third child. A negative or too large index falls through to the
// exception.
TControl* TControl::Controls(int index) const {
    int n = 0;
    for (TFmxObject* child : ChildList())
        if (auto* c = ObjectAs<TControl>(child)) {
            if (n == index) return c;
            ++n;
        }
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// ------------------------------------------------------------ state

void TControl::RecalcOpacity() {
    FItem->setOpacity(FOpacity * (FEnabled ? 1.0f : kDisabledOpacity));
}

void TControl::SetOpacity(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (FOpacity == value) return;
    FOpacity = value;
    RecalcOpacity();
}

// Repeats the product Qt makes when painting: a fully opaque, enabled control in a disabled parent
// of opacity 0.5 gives 0.3.
float TControl::AbsoluteOpacity() const {
    float result = FOpacity * (FEnabled ? 1.0f : kDisabledOpacity);
    for (TControl* p = FParentControl; p; p = p->FParentControl)
        result *= p->FOpacity * (p->FEnabled ? 1.0f : kDisabledOpacity);
    return result;
}

void TControl::SetVisible(bool value) {
    if (FVisible == value) return;
    FVisible = value;
    FItem->setVisible(value);
    // The form is told about hiding only, and after FVisible has changed, so it already sees the
    // control as hidden.
    if (!value) {
        if (TCommonCustomForm* form = Form()) form->ControlHidden(this);
    }
    if (FAlign != TAlignLayout::None && !HasState(csLoading)) ParentRealign();
    VisibleChanged();
    if (!HasState(csLoading)) StartTriggerAnimation(this, QStringLiteral("IsVisible"));
}

bool TControl::ParentedVisible() const {
    for (const TControl* c = this; c; c = c->FParentControl)
        if (!c->FVisible) return false;
    return true;
}

void TControl::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    RecalcOpacity();
    // FEnabled is already false here, so code run by the loss of focus sees the control as
    // disabled.
    if (!value && IsFocused()) ResetFocus();
    if (TWidgetHost* host = WidgetHost()) host->UpdateEnabled();
    EnabledChanged();
    Repaint();
}

bool TControl::AbsoluteEnabled() const {
    for (const TControl* c = this; c; c = c->FParentControl)
        if (!c->FEnabled) return false;
    return true;
}

void TControl::SetClipChildren(bool value) {
    if (FClipChildren == value) return;
    FClipChildren = value;
    FItem->setFlag(QGraphicsItem::ItemClipsChildrenToShape, value);
    Repaint();
}

void TControl::SetClipParent(bool value) {
    if (FClipParent == value) return;
    FClipParent = value;
    // The hole is cut while the parent paints, so the parent, not this control, has to be redrawn.
    if (FParentControl) FParentControl->Repaint();
}

// The default cursor means "not set here" and passes the question up to the next parent.
TCursor TControl::AbsoluteCursor() const {
    for (const TControl* c = this; c; c = c->FParentControl)
        if (c->FCursor != crDefault) return c->FCursor;
    return crDefault;
}

// ------------------------------------------------------------ focus

bool TControl::IsFocused() const {
    TCommonCustomForm* form = Form();
    return form && form->Focused() == this;
}

void TControl::SetFocus() {
    TCommonCustomForm* form = Form();
    // A request that cannot be met is ignored without an error: no form, CanFocus off, or this
    // control or an ancestor hidden or disabled.
    if (!form || !FCanFocus || !ParentedVisible() || !AbsoluteEnabled()) return;
    form->SetFocused(this);
}

void TControl::ResetFocus() {
    TCommonCustomForm* form = Form();
    if (!form || !form->Focused()) return;
    if (form->Focused() == this || IsChild(form->Focused())) form->SetFocused(nullptr);
}

// ------------------------------------------------------------ hit test

bool TControl::PointInObjectLocal(float x, float y) const {
    return LocalRect().Contains({x, y});
}

// Children are tried from last to first, the reverse of drawing order, so the topmost wins. A
// child may be hit outside its parent's bounds unless the parent clips. With HitTest off, a
// control still offers its children but never itself, and the point goes on to what lies beneath.
TControl* TControl::ObjectAtPoint(const TPointF& absolute) {
    if (!FVisible || !AbsoluteEnabled()) return nullptr;
    const TPointF local = AbsoluteToLocal(absolute);
    if (FClipChildren && !PointInObjectLocal(local.X, local.Y)) return nullptr;
    const std::vector<TFmxObject*>& children = ChildList();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* c = ObjectAs<TControl>(*it);
        if (!c || !c->FVisible) continue;
        if (TControl* hit = c->ObjectAtPoint(absolute)) return hit;
    }
    if (FHitTest && PointInObjectLocal(local.X, local.Y)) return this;
    return nullptr;
}

// ------------------------------------------------------------ painting

void TControl::Repaint() {
    FItem->update();
}

void TControl::InvalidateRect(const TRectF& rect) {
    FItem->update(rect.ToQt());
}

// During a paint this is the canvas handed to PaintItem, which may belong to a screenshot and not
// to the form.
TCanvas* TControl::Canvas() const {
    if (FTempCanvas) return FTempCanvas;
    TCommonCustomForm* form = Form();
    return form ? form->Canvas() : nullptr;
}

void TControl::Painting() {
    OnPainting(this, FTempCanvas, LocalRect());
}

void TControl::DoPaint() {
    OnPaint(this, FTempCanvas, LocalRect());
}

// Runs OnPainting, the control's own look and OnPaint in that order, so OnPaint draws over the
// look. The earlier canvas is kept and put back, so a paint started inside another returns to the
// outer canvas.
void TControl::PaintItem(TCanvas& canvas) {
    TCanvas* saved = FTempCanvas;
    FTempCanvas = &canvas;
    QPainter* painter = canvas.Painter();
    bool clipped = false;
    // Children that clip their parent leave a hole in its painting.
    for (TFmxObject* child : ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        if (!c || !c->FClipParent || !c->FVisible) continue;
        // One save covers all the holes. The painter is left untouched when no visible child clips
        // its parent.
        if (!clipped) {
            painter->save();
            clipped = true;
        }
        canvas.ExcludeClipRect(c->BoundsRect());
    }
    try {
        Painting();
        Paint();
        DoPaint();
    } catch (...) {
        // The save needs its restore on this path too, or the painter would keep the holes for
        // whatever is drawn next.
        if (clipped) painter->restore();
        FTempCanvas = saved;
        throw;
    }
    if (clipped) painter->restore();
    FTempCanvas = saved;
}

namespace {
// Paints a control and its visible descendants with their own transforms,
// without a scene (screenshots, forms never shown).
void PaintTree(QPainter& painter, TControl* control, bool root) {
    auto* item = static_cast<TControlItem*>(control->Item());
    painter.save();
    // The root's own position and transform are left out, so its top left lands on the painter's
    // origin. For a child, its transform applies first, then its position, then the parents': at
    // scale 2 and position 10, local x 5 becomes 20 in the parent.
    if (!root)
        painter.setTransform(item->transform() * QTransform::fromTranslate(item->pos().x(), item->pos().y()) *
                             painter.transform());
    item->paint(&painter, nullptr, nullptr);
    // Set after the control has painted itself, so it limits only the children; the restore below
    // removes it for the siblings.
    if (control->ClipChildren()) painter.setClipRect(control->LocalRect().ToQt(), Qt::IntersectClip);
    for (TFmxObject* child : control->ChildList()) {
        auto* c = ObjectAs<TControl>(child);
        if (c && c->Visible() && c->Opacity() > 0) PaintTree(painter, c, false);
    }
    painter.restore();
}
} // namespace

// Stretches the control to fill rect: 100 by 50 painted into 200 by 50 scales by 2 and 1. A
// control with zero width or height is not scaled, which avoids dividing by zero.
void TControl::PaintTo(TCanvas* canvas, const TRectF& rect) {
    if (!canvas || !canvas->Painter()) return;
    QPainter* painter = canvas->Painter();
    painter->save();
    painter->translate(rect.Left, rect.Top);
    if (FW > 0 && FH > 0) painter->scale(rect.Width() / FW, rect.Height() / FH);
    PaintTree(*painter, this, true);
    painter->restore();
}

// The caller owns the returned bitmap. Sizes round up and are at least 1: 10.2 by 0 gives 11 by 1
// pixels.
TBitmap* TControl::MakeScreenshot() {
    auto* bitmap = new TBitmap(std::max(1, int(std::ceil(FW))), std::max(1, int(std::ceil(FH))));
    // Painting happens on a separate QImage value, which is handed back with SetImage afterwards.
    // The inner block ends the painter first, as Qt wants before the image is used elsewhere.
    QImage image = bitmap->Image();
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        PaintTree(painter, this, true);
    }
    bitmap->SetImage(image);
    return bitmap;
}

// ------------------------------------------------------------ input steps

void TControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    // Focus moves before OnMouseDown, so the handler already finds this control focused if it can
    // take the focus.
    if (FCanFocus && !IsFocused()) SetFocus();
    OnMouseDown(this, button, shift, x, y);
    if (FAutoCapture)
        if (TCommonCustomForm* form = Form()) form->SetCaptured(this);
    // A double press calls DblClick at once and leaves a mark, so the release that follows does
    // not count as another click.
    if (shift.Contains(ssDouble)) {
        DblClick();
        FDoubleClick = true;
    } else if (button == mbLeft) {
        FPressed = true;
    }
}

// Offers the key to visible, enabled child controls until one sets it to 0. Escape goes from the
// last child to the first, other keys from first to last. The copy of the list keeps the walk
// valid when a handler adds or removes children.
void DialogKeyToChildren(const TFmxObject* parent, std::uint16_t& key, TShiftState shift) {
    std::vector<TFmxObject*> children = parent->ChildList();
    if (key == vkEscape) std::reverse(children.begin(), children.end());
    for (TFmxObject* child : children) {
        if (key == 0) return;
        if (auto* c = ObjectAs<TControl>(child); c && IsLiveObject(c) && c->Visible() && c->Enabled())
            c->DialogKey(key, shift);
    }
}

void TControl::DialogKey(std::uint16_t& key, TShiftState shift) {
    DialogKeyToChildren(this, key, shift);
}

void TControl::MouseMove(TShiftState shift, float x, float y) {
    OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    // Capture ends before OnMouseUp, so a handler that takes the capture again keeps it.
    if (TCommonCustomForm* form = Form(); form && form->Captured() == this) form->SetCaptured(nullptr);
    OnMouseUp(this, button, shift, x, y);
}

// A click needs a left press noted earlier, no double click, and a release inside: on a 50 by 50
// control, letting go at x 60 does nothing. Both marks are cleared before Click runs, so whatever
// the handler does starts from a fresh state.
void TControl::MouseClick(TMouseButton button, TShiftState shift, float x, float y) {
    const bool click = button == mbLeft && FPressed && !FDoubleClick && PointInObjectLocal(x, y);
    FPressed = false;
    FDoubleClick = false;
    if (click) Click();
}

void TControl::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    OnMouseWheel(this, shift, wheelDelta, handled);
}

void TControl::Click() {
    OnClick(this);
}

void TControl::DblClick() {
    OnDblClick(this);
}

void TControl::DoMouseEnter() {
    FIsMouseOver = true;
    OnMouseEnter(this);
}

// Also forgets the press, so after this step a release over the control no longer makes a click.
void TControl::DoMouseLeave() {
    FIsMouseOver = false;
    FPressed = false;
    OnMouseLeave(this);
}

// The key and character go by reference, so a handler can change or clear them for the code that
// called this step.
void TControl::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    OnKeyDown(this, key, keyChar, shift);
}

void TControl::KeyUp(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    OnKeyUp(this, key, keyChar, shift);
}

// The hosted widget is told before the event, both here and in DoExit, so handlers run after it
// has been updated.
void TControl::DoEnter() {
    if (TWidgetHost* host = WidgetHost()) host->SetFocused(true);
    OnEnter(this);
}

void TControl::DoExit() {
    if (TWidgetHost* host = WidgetHost()) host->SetFocused(false);
    OnExit(this);
}

QWidget* TControl::EmbeddedWidget() const {
    TWidgetHost* host = WidgetHost();
    return host ? host->Widget() : nullptr;
}

void TControl::Tap(const TPointF& point) {
    OnTap(this, point);
}

void TControl::Gesture(const TGestureEventInfo& info, bool& handled) {
    OnGesture(this, info, handled);
}

// Keeps a plain pointer: the control neither owns nor deletes the effect, and a caller must pass
// null before the effect goes away.
void TControl::SetEffect(TEffect* effect) {
    FEffect = effect;
}

// ------------------------------------------------------------ description

KV_REFLECT(TTouchManager) {
    c.Property("InteractiveGestures", &TTouchManager::InteractiveGestures,
               &TTouchManager::SetInteractiveGestures);
    c.Property("GestureManager", &TTouchManager::GestureManager, &TTouchManager::SetGestureManager);
}

// The defaults given here have to equal the starting values of the fields, because a value left
// out as default is expected to be there already in a new control.
KV_REFLECT(TControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Published, in the platform's (mostly alphabetical) order.
    c.Published("Align", &TControl::Align, &TControl::SetAlign).Default(TAlignLayout::None);
    // Stored only when they differ from what Align implies. Align is listed first for a reason to
    // keep: SetAlign replaces the anchors, so setting it after them would lose custom ones.
    c.Published("Anchors", &TControl::Anchors, &TControl::SetAnchors).StoredIf([](const TControl* self) {
        return self->Anchors() != AnchorsOfAlign(self->Align());
    });
    c.Published("AutoCapture", &TControl::AutoCapture, &TControl::SetAutoCapture).Default(false);
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(false);
    c.Published("ClipChildren", &TControl::ClipChildren, &TControl::SetClipChildren).Default(false);
    c.Published("ClipParent", &TControl::ClipParent, &TControl::SetClipParent).Default(false);
    c.Published("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(0);
    c.Published("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    // Not stored, like Width below, since Size already carries both numbers.
    c.Published("Height", &TControl::Height, &TControl::SetHeight).Stored(false);
    c.Published("Hint", &TControl::Hint, &TControl::SetHint);
    c.Published("HitTest", &TControl::HitTest, &TControl::SetHitTest).Default(true);
    c.Published("Locked", &TControl::Locked, &TControl::SetLocked).Default(false);
    c.Published("Margins", &TControl::Margins, &TControl::SetMargins);
    c.Published("Opacity", &TControl::Opacity, &TControl::SetOpacity).Default(1.0);
    c.Published("Padding", &TControl::Padding, &TControl::SetPadding);
    c.Published("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    c.Published("Position", &TControl::Position, &TControl::SetPosition);
    c.Published("RotationAngle", &TControl::RotationAngle, &TControl::SetRotationAngle);
    c.Published("RotationCenter", &TControl::RotationCenter, &TControl::SetRotationCenter);
    c.Published("Scale", &TControl::Scale, &TControl::SetScale);
    c.Published("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
    // A control still at its constructor's default size stores no size.
    c.Published("Size", &TControl::Size, &TControl::SetSize).StoredIf([](const TControl* self) {
        return !self->Size()->PlatformDefault();
    });
    c.Published("TabOrder", &TControl::TabOrder, &TControl::SetTabOrder).Default(-1);
    c.Published("TabStop", &TControl::TabStop, &TControl::SetTabStop).Default(true);
    c.Published("Touch", &TControl::Touch, &TControl::SetTouch);
    c.Published("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    c.Published("Width", &TControl::Width, &TControl::SetWidth).Stored(false);
    c.Event("OnClick", &TControl::OnClick);
    c.Event("OnDblClick", &TControl::OnDblClick);
    c.Event("OnEnter", &TControl::OnEnter);
    c.Event("OnExit", &TControl::OnExit);
    c.Event("OnGesture", &TControl::OnGesture);
    c.Event("OnKeyDown", &TControl::OnKeyDown);
    c.Event("OnKeyUp", &TControl::OnKeyUp);
    c.Event("OnMouseDown", &TControl::OnMouseDown);
    c.Event("OnMouseEnter", &TControl::OnMouseEnter);
    c.Event("OnMouseLeave", &TControl::OnMouseLeave);
    c.Event("OnMouseMove", &TControl::OnMouseMove);
    c.Event("OnMouseUp", &TControl::OnMouseUp);
    c.Event("OnMouseWheel", &TControl::OnMouseWheel);
    c.Event("OnPaint", &TControl::OnPaint);
    c.Event("OnPainting", &TControl::OnPainting);
    c.Event("OnResize", &TControl::OnResize);
    c.Event("OnResized", &TControl::OnResized);
    c.Event("OnTap", &TControl::OnTap);
    // Public.
    c.Property("ParentControl", &TControl::ParentControl);
    // Entries from here on with no setter can only be read; BoundsRect is the one property in this
    // group that can also be written.
    c.Property("AbsoluteOpacity", &TControl::AbsoluteOpacity);
    c.Property("AbsoluteEnabled", &TControl::AbsoluteEnabled);
    c.Property("AbsoluteScale", &TControl::AbsoluteScale);
    c.Property("AbsoluteMatrix", &TControl::AbsoluteMatrix);
    c.Property("AbsoluteRect", &TControl::AbsoluteRect);
    c.Property("BoundsRect", &TControl::BoundsRect, &TControl::SetBoundsRect);
    c.Property("LocalRect", &TControl::LocalRect);
    c.Property("ChildrenRect", &TControl::ChildrenRect);
    c.Property("ParentedVisible", &TControl::ParentedVisible);
    c.Property("IsVisible", &TControl::IsVisible);
    c.Property("IsFocused", &TControl::IsFocused);
    c.Property("IsMouseOver", &TControl::IsMouseOver);
    c.Property("Pressed", &TControl::Pressed);
    c.Property("Canvas", &TControl::Canvas);
    c.Property("ControlsCount", &TControl::ControlsCount);
    c.IndexedProperty("Controls", &TControl::Controls, nullptr, {"Index"});
    c.Method("SetBounds", &TControl::SetBounds, {"X", "Y", "AWidth", "AHeight"});
    c.Method("SetFocus", &TControl::SetFocus);
    c.Method("ResetFocus", &TControl::ResetFocus);
    c.Method("Repaint", &TControl::Repaint);
    c.Method("InvalidateRect", &TControl::InvalidateRect, {"ARect"});
    c.Method("Realign", &TControl::Realign);
    c.Method("BeginUpdate", &TControl::BeginUpdate);
    c.Method("EndUpdate", &TControl::EndUpdate);
    c.Method("IsUpdating", &TControl::IsUpdating);
    c.Method("MakeScreenshot", &TControl::MakeScreenshot);
    c.Method("PaintTo", &TControl::PaintTo, {"ACanvas", "ARect"});
    c.Method("LocalToAbsolute", &TControl::LocalToAbsolute, {"Point"});
    c.Method("AbsoluteToLocal", &TControl::AbsoluteToLocal, {"Point"});
    c.Method("PointInObjectLocal", &TControl::PointInObjectLocal, {"X", "Y"});
    c.Method("ObjectAtPoint", &TControl::ObjectAtPoint, {"AScreenPoint"});
}

} // namespace kv
