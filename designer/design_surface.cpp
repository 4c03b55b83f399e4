// The design surface of the designer window: the snapshot of the design
// form, the structure tree built from it, the selection with its handles,
// and moving and resizing by mouse on the 8-pixel grid. Every change goes
// to the live design form at once.

#include "designer/designer_error.h"
#include "designer/designer_facade.h"
#include "designer/designer_pages.h"
#include "designer/designer_palette.h"
#include "designer/designer_dictionary.h"
#include "designer/designer_window.h"
#include "platform/packs/ux_object_inspector.h"
#include "platform/rtl/class_list.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/panels.h"
#include "platform/ui/list_box.h"
#include "platform/ui/platform_services.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/tree_view.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// SelectCtrl places the handles with the literal offsets 10 and 5, this size and its half; change
// them together.
constexpr float kHandleSize = 10;
constexpr TAlphaColor kFrameColor = TAlphaColor(0xFFFF0000);
constexpr TAlphaColor kGuideColor = TAlphaColor(0xFF008000);

// Toward zero, as the grid has always snapped: -3 gives 0, -9 gives -8.
float SnapToDesignGrid(float value) { return std::trunc(value / kDesignGrid) * kDesignGrid; }

// Without a screen service the snapshot is shown at scale 1.
float DesignScreenScale() {
    TScreenService* screen = TPlatformServices::ScreenScale();
    return screen ? screen->GetScreenScale() : 1.f;
}

// Gives texts such as "Button1: TButton"; an object that is not a component gets an empty name.
// The object must not be null.
QString DesignItemText(TObject* object) {
    const auto* component = ObjectAs<TComponent>(object);
    return u"%1: %2"_s.arg(component ? component->Name() : QString(), object->ClassName());
}

// The snapshot's tree and the hit test both use this rule, so what cannot be seen in the tree
// cannot be picked by mouse either.
bool IsNamedDesignControl(TFmxObject* object) {
    const auto* control = ObjectAs<TControl>(object);
    return control && !control->Name().isEmpty();
}

// A one-pixel line or frame lands on whole pixels when drawn through
// pixel centres.
void StrokeDesignRect(TCanvas* canvas, const TRectF& rect, TAlphaColor color) {
    TStrokeBrush brush(TBrushKind::Solid, color);
    brush.SetThickness(1);
    // A rectangle from 0 to 100 is stroked from 0.5 to 99.5, so the line fills pixels 0 and 99 and
    // stays inside the rectangle.
    canvas->DrawRect(TRectF(rect.Left + 0.5f, rect.Top + 0.5f, rect.Right - 0.5f, rect.Bottom - 0.5f), 0, 0, {}, 1,
                     &brush);
}

void StrokeDesignLine(TCanvas* canvas, const TPointF& from, const TPointF& to, TAlphaColor color) {
    TStrokeBrush brush(TBrushKind::Solid, color);
    brush.SetThickness(1);
    canvas->DrawLine(TPointF(from.X + 0.5f, from.Y + 0.5f), TPointF(to.X + 0.5f, to.Y + 0.5f), 1, &brush);
}


// Runs one step of a mouse gesture on the design image: an error that is
// not the designer's own reaches the user as the gesture's failure text.
template <class TStep> void RunDesignGestureStep(const QString& failure, TStep&& step) {
    try {
        step();
    } catch (const wFFM&) {
        // A wFFM already carries a text meant for the user, so it passes unchanged; anything else
        // is replaced by the gesture's text.
        throw;
    } catch (...) {
        throw wFFM(failure);
    }
}

// The ghost's update bracket, closed on every way out (also when a step
// before it fails, so no update is closed that was never opened).
class TGhostUpdate {
public:
    explicit TGhostUpdate(TImage* ghost) : FGhost(ghost) { FGhost->BeginUpdate(); }
    ~TGhostUpdate() { FGhost->EndUpdate(); }
    // A copy would close the same update a second time in its destructor.
    TGhostUpdate(const TGhostUpdate&) = delete;
    TGhostUpdate& operator=(const TGhostUpdate&) = delete;

private:
    TImage* FGhost;
};

} // namespace

// Makes one hidden 10 by 10 handle. The tag tells HandleMouseMove which edges to move, as all
// eight handles share the same three mouse methods.
TRectangle* TForm_FFM_Main::NewHandle(const QString& name, int tag, TCursor cursor) {
    auto* handle = new TRectangle(this);
    handle->SetName(name);
    handle->SetParent(ImageFFM);
    handle->SetBounds(0, 0, kHandleSize, kHandleSize);
    handle->SetTag(tag);
    handle->SetCursor(cursor);
    handle->SetVisible(false);
    // The pointer leaves so small a square at once during a drag; with the capture the moves and
    // the release still arrive here.
    handle->SetAutoCapture(true);
    handle->OnMouseDown = TMouseEvent::Bind<&TForm_FFM_Main::HandleMouseDown>(this);
    handle->OnMouseMove = TMouseMoveEvent::Bind<&TForm_FFM_Main::HandleMouseMove>(this);
    handle->OnMouseUp = TMouseEvent::Bind<&TForm_FFM_Main::HandleMouseUp>(this);
    return handle;
}

// Builds the nest ScrollBox1, Rectangle2, Rectangle1, ImageFFM, with the handles and the ghost R_M
// as children of the image. Each parent must exist before its child is attached, which fixes the
// order. The two rectangles take no mouse input, so a press beside the image reaches the scroll
// box and clears the selection.
void TForm_FFM_Main::CreateSurface() {
    ScrollBox1->OnMouseDown = TMouseEvent::Bind<&TForm_FFM_Main::ScrollBoxMouseDown>(this);
    Rectangle2 = new TRectangle(this);
    Rectangle2->SetName(u"Rectangle2"_s);
    Rectangle2->SetParent(ScrollBox1);
    Rectangle2->SetHitTest(false);
    Rectangle1 = new TRectangle(this);
    Rectangle1->SetName(u"Rectangle1"_s);
    Rectangle1->SetParent(Rectangle2);
    // Cuts whatever sticks out of the form's area, handles included; this is why the form's own
    // handles are moved to the scroll box when the form is selected.
    Rectangle1->SetClipChildren(true);
    Rectangle1->SetHitTest(false);
    ImageFFM = new TImage(this);
    ImageFFM->SetName(u"ImageFFM"_s);
    ImageFFM->SetParent(Rectangle1);
    // The picture is not stretched, so a mouse position on the image is a position on the form.
    ImageFFM->SetWrapMode(TImageWrapMode::Original);
    ImageFFM->SetAutoCapture(true);
    ImageFFM->OnMouseDown = TMouseEvent::Bind<&TForm_FFM_Main::ImageMouseDown>(this);
    ImageFFM->OnMouseMove = TMouseMoveEvent::Bind<&TForm_FFM_Main::ImageMouseMove>(this);
    ImageFFM->OnMouseUp = TMouseEvent::Bind<&TForm_FFM_Main::ImageMouseUp>(this);
    ImageFFM->OnPaint = TOnPaintEvent::Bind<&TForm_FFM_Main::ImagePaint>(this);
    ImageFFM->OnResize = TNotifyEvent::Bind<&TForm_FFM_Main::ImageResize>(this);
    // Tags 1 to 4 are left, top, right and bottom, 5 to 8 the corners left-top, left-bottom,
    // right-top and right-bottom. HandleMouseMove decodes these numbers, so both places change
    // together.
    R_L = NewHandle(u"R_L"_s, 1, crSizeWE);
    R_T = NewHandle(u"R_T"_s, 2, crSizeNS);
    R_R = NewHandle(u"R_R"_s, 3, crSizeWE);
    R_B = NewHandle(u"R_B"_s, 4, crSizeNS);
    R_LT = NewHandle(u"R_LT"_s, 5, crSizeNWSE);
    R_LB = NewHandle(u"R_LB"_s, 6, crSizeNESW);
    R_RT = NewHandle(u"R_RT"_s, 7, crSizeNESW);
    R_RB = NewHandle(u"R_RB"_s, 8, crSizeNWSE);
    // The ghost is a half-transparent picture of the selected object that follows the mouse; the
    // object itself changes only on release. It takes no mouse input, so the image below it keeps
    // receiving the drag, and it stretches its picture while a handle resizes it.
    R_M = new TImage(this);
    R_M->SetName(u"R_M"_s);
    R_M->SetParent(ImageFFM);
    R_M->SetOpacity(0.8f);
    R_M->SetWrapMode(TImageWrapMode::Stretch);
    R_M->SetHitTest(false);
    R_M->SetVisible(false);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(u"PopupMenu1"_s);
    MenuItem1 = new TMenuItem(this);
    MenuItem1->SetName(u"MenuItem1"_s);
    MenuItem1->SetText(u"Z Sırası"_s);
    MenuItem1->SetParent(PopupMenu1);
    MenuItem3 = new TMenuItem(this);
    MenuItem3->SetName(u"MenuItem3"_s);
    MenuItem3->SetText(u"Öne Taşı"_s);
    MenuItem3->SetParent(MenuItem1);
    MenuItem3->OnClick = TNotifyEvent::Bind<&TForm_FFM_Main::MenuItem3Click>(this);
    MenuItem4 = new TMenuItem(this);
    MenuItem4->SetName(u"MenuItem4"_s);
    MenuItem4->SetText(u"Geri Taşı"_s);
    MenuItem4->SetParent(MenuItem1);
    MenuItem4->OnClick = TNotifyEvent::Bind<&TForm_FFM_Main::MenuItem4Click>(this);
}

void TForm_FFM_Main::ShowHandles(bool AVisible) {
    for (TRectangle* handle : Handles()) {
        handle->SetVisible(AVisible);
        // Undoes the zero opacity that HandleMouseMove gives to the handle being dragged.
        handle->SetOpacity(1);
    }
}

// Null when nothing is selected and also when the form is, because the form is not a TControl. The
// gestures tell a control from the form by this.
TControl* TForm_FFM_Main::CatchedControl() const { return ObjectAs<TControl>(fCatchedCtrl); }

// The form can hold controls; for other objects the first palette row whose class the object
// descends from decides. The row order therefore matters: a base class listed before its
// descendant answers for both. Rows whose class is not registered are passed over, and an object
// without a row is no container.
bool TForm_FFM_Main::IsContainerControl(TObject* AObject) {
    if (!AObject) return false;
    if (AObject->Is<TCommonCustomForm>()) return true;
    for (const rDesignerPaletteRow& row : DesignerPalette()) {
        TClass rowClass = GetClass(row.Class_);
        if (rowClass && AObject->InheritsFrom(rowClass)) return row.CanParent;
    }
    return false;
}

// Turns a position on the form into one relative to the control's parent by taking off the
// position of each ancestor control. With a parent at (40, 24) inside a panel at (16, 8), (120,
// 88) becomes (64, 56). The control's own position is not taken off.
TPointF TForm_FFM_Main::ToParentPos(TControl* AControl, const TPointF& P) {
    TPointF result = P;
    for (TFmxObject* ancestor = AControl->Parent(); ancestor; ancestor = ancestor->Parent())
        if (auto* control = ObjectAs<TControl>(ancestor)) {
            result.X -= control->Position()->X();
            result.Y -= control->Position()->Y();
        }
    return result;
}

// Paints the live form at scale 1 into a new bitmap, which the caller must free. The clearing
// comes first so that pixels the form leaves unpainted are transparent; if no scene can be opened,
// the cleared bitmap is returned.
TBitmap* TForm_FFM_Main::FormPicture() const {
    TCommonCustomForm* form = FFacade->EditCtrl;
    auto* plain = new TBitmap(int(form->CanvasWidth()), int(form->CanvasHeight()));
    plain->Clear(TAlphaColors::Null);
    if (plain->Canvas()->BeginScene()) {
        form->PaintTo(plain->Canvas());
        plain->Canvas()->EndScene();
    }
    return plain;
}

void TForm_FFM_Main::ShowSnapshot(std::unique_ptr<TBitmap> APlain, float AScale) {
    if (AScale == 1) {
        ImageFFM->Bitmap()->Assign(APlain.get());
        // Forgets the remembered picture, so that a later call with another scale does not take
        // the image as up to date.
        FSnapshotPlain = QImage();
        return;
    }
    // Painted once at 1 and scaled up smoothly: cheaper than painting every
    // control at the screen's scale. The image keeps its picture while the
    // form paints the same pixels again (as on every step of a drag): the
    // scaling would give the same picture once more.
    const QImage& plain = APlain->Image();
    // Three things must agree: the scale, the form's pixels and the key of the image now shown.
    // The key catches the case where something else has replaced the image's bitmap since the last
    // call.
    if (AScale == FSnapshotScale && plain == FSnapshotPlain &&
        ImageFFM->Bitmap()->Image().cacheKey() == FSnapshotShown)
        return;
    const float width = float(APlain->Width()), height = float(APlain->Height());
    // At scale 1.5 a form of 400 by 300 gives 600 by 450 pixels, which the bitmap scale set below
    // shows again as 400 by 300.
    TBitmap scaled(int(width * AScale), int(height * AScale));
    scaled.Clear(TAlphaColors::Null);
    if (scaled.Canvas()->BeginScene()) {
        scaled.Canvas()->DrawBitmap(APlain.get(), TRectF(0, 0, width, height),
                                    TRectF(0, 0, width * AScale, height * AScale), 1, false);
        scaled.Canvas()->EndScene();
    }
    // Image coordinates stay form coordinates whatever the scale.
    scaled.SetBitmapScale(AScale);
    ImageFFM->Bitmap()->Assign(&scaled);
    FSnapshotPlain = plain;
    FSnapshotScale = AScale;
    // Read after Assign, since the key has to be that of the image on display and not that of the
    // local bitmap.
    FSnapshotShown = ImageFFM->Bitmap()->Image().cacheKey();
}

// Repaints the snapshot and, unless AOnlyDraw is set, rebuilds the structure tree. The drag steps
// pass true, because they change neither the names nor the nesting and run on every mouse move.
// Without a design form nothing happens.
void TForm_FFM_Main::Refresh_FFM(bool AOnlyDraw) {
    TCommonCustomForm* form = FFacade->EditCtrl;
    if (!form) return;
    try {
        // A form resized to nothing has no picture.
        if (form->CanvasWidth() < 1 || form->CanvasHeight() < 1) {
            ImageFFM->Bitmap()->Assign(nullptr);
            FSnapshotPlain = QImage();
        } else {
            ShowSnapshot(std::unique_ptr<TBitmap>(FormPicture()), DesignScreenScale());
        }
        ImageFFM->Repaint();
        if (AOnlyDraw) return;
        TTreeView* tree = FormStructer->TreeViewStructer;
        tree->BeginUpdate();
        tree->Clear();
        TTreeViewItem* root = tree->Add(DesignItemText(form), form);
        // The tree was cleared, so the selection is put back while the items are created;
        // SelectCtrl has to set fCatchedCtrl before it calls this.
        if (fCatchedCtrl == form) tree->SetSelected(root);
        // A lambda cannot name itself, so it receives itself as the first argument to recurse.
        const auto addChildren = [&](auto& self, TTreeViewItem* item, TFmxObject* object) -> void {
            for (TFmxObject* child : object->ChildList()) {
                // An unnamed child is left out together with everything below it.
                if (!IsNamedDesignControl(child)) continue;
                TTreeViewItem* childItem = item->Add(DesignItemText(child), child);
                if (fCatchedCtrl == child) tree->SetSelected(childItem);
                self(self, childItem, child);
            }
        };
        addChildren(addChildren, root, form);
        tree->ExpandAll();
        tree->EndUpdate();
    } catch (...) {
        FormStructer->TreeViewStructer->EndUpdate();
        throw wFFM(u"Bilinmeyen hata"_s);
    }
}

// Makes an object the current selection and brings the inspector, the captions, the tree, the
// snapshot and the handles into line with it. Null clears the selection, the form gets three
// handles, a control gets eight. The gestures also call it with the object already selected, to
// refresh everything after a change.
void TForm_FFM_Main::SelectCtrl(TObject* AObject) {
    ShowHandles(AObject != nullptr);
    // The same object again shows its values as they are now (after a move
    // or a resize).
    if (AObject != FormInspector->Inspected())
        FormInspector->ApplyInpector(AObject);
    else
        UxInspector->RefreshValues();
    const QString caption = Dictionary().Res_Com_Form3 +
                            (AObject ? u" =  %1"_s.arg(DesignItemText(AObject)) : u" =  Nil"_s);
    FormInspector->SetCaption(caption);
    // The pane may be too narrow for the selection's name and class.
    Frame_Inspector->SetText(caption);
    Frame_Inspector->SetHint(caption);
    Frame_Inspector->SetShowHint(true);
    fCatchedCtrl = AObject;
    Refresh_FFM(false);
    if (!AObject) return;
    TCommonCustomForm* form = FFacade->EditCtrl;
    if (AObject == form) {
        ShowHandles(false);
        // The form's handles stand outside its picture, on the scroll area.
        const float cw = form->CanvasWidth(), ch = form->CanvasHeight();
        const auto place = [&](TRectangle* handle, float x, float y) {
            handle->SetParent(ScrollBox1);
            handle->Position()->SetPoint({x, y});
            handle->SetVisible(true);
        };
        // Only the right and bottom edges can be dragged, as the form's top left corner stays at
        // the origin. The 5 centres a handle on its edge: for a width of 400 the bottom one spans
        // 195 to 205.
        place(R_B, cw / 2 - 5, ch);
        place(R_R, cw, ch / 2 - 5);
        place(R_RB, cw, ch);
        return;
    }
    auto* control = ObjectAs<TControl>(AObject);
    if (!control) {
        ShowHandles(false);
        return;
    }
    // These three may still be on the scroll box from a selection of the form; the positions below
    // are image coordinates.
    for (TRectangle* handle : {R_B, R_R, R_RB}) handle->SetParent(ImageFFM);
    const TPointF scale = control->AbsoluteScale();
    R_M->Scale()->SetPoint({1, 1});
    // With the control's scale the ghost can be given the control's unscaled width and height, and
    // these can be written back unchanged on release.
    R_M->Scale()->SetPoint(scale);
    const TPointF P = control->LocalToAbsolute({0, 0});
    const float w = control->Width() * scale.X, h = control->Height() * scale.Y;
    // The handles stand just outside the frame. For a control at (40, 24) of 80 by 32, the top one
    // goes to (75, 14) and the right one to (120, 35).
    R_T->Position()->SetPoint({P.X + w / 2 - 5, P.Y - 10});
    R_B->Position()->SetPoint({P.X + w / 2 - 5, P.Y + h});
    R_L->Position()->SetPoint({P.X - 10, P.Y + h / 2 - 5});
    R_R->Position()->SetPoint({P.X + w, P.Y + h / 2 - 5});
    R_LT->Position()->SetPoint({P.X - 10, P.Y - 10});
    R_LB->Position()->SetPoint({P.X - 10, P.Y + h});
    R_RT->Position()->SetPoint({P.X + w, P.Y - 10});
    R_RB->Position()->SetPoint({P.X + w, P.Y + h});
}

// Finds the innermost named control under P by descending from AObject. P is changed on the way
// and ends up relative to the object found: (50, 40) over a panel at (16, 16) becomes (34, 24),
// and over a button at (24, 16) inside it (10, 8). The first call passes ANested false, so the
// root's position is not taken off and a miss gives null.
TObject* TForm_FFM_Main::HitTestDesign(TObject* AObject, TPointF& P, THitMode AMode, bool ANested) {
    TObject* result = ANested ? AObject : nullptr;
    auto* control = ObjectAs<TControl>(AObject);
    if (ANested && control) {
        P.X -= control->Position()->X();
        P.Y -= control->Position()->Y();
    }
    // When inserting, the search does not look inside a control that cannot be a parent.
    if (AMode == THitMode::Insert && !IsContainerControl(AObject)) return control ? AObject : result;
    auto* object = ObjectAs<TFmxObject>(AObject);
    if (!object) return result;
    const std::vector<TFmxObject*>& children = object->ChildList();
    // Later children are painted over earlier ones, so the search runs backwards to meet the
    // topmost first. The first hit is final and no sibling is tried after it, which is why P may
    // be changed in place.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (!IsNamedDesignControl(*it)) continue;
        // The cast holds because IsNamedDesignControl has accepted only TControl objects.
        auto* child = static_cast<TControl*>(*it);
        const TPointF scale = child->AbsoluteScale();
        const float x = child->Position()->X(), y = child->Position()->Y();
        // Both edges belong to the control.
        if (P.X >= x && x + child->Width() * scale.X >= P.X && P.Y >= y && y + child->Height() * scale.Y >= P.Y)
            return HitTestDesign(child, P, AMode, true);
    }
    return result;
}

void TForm_FFM_Main::ScrollBoxMouseDown(TObject*, TMouseButton, TShiftState, float, float) { SelectCtrl(nullptr); }

void TForm_FFM_Main::ImageMouseDown(TObject*, TMouseButton Button, TShiftState, float X, float Y) {
    MarkModified();
    if (Button != mbLeft) return;
    RunDesignGestureStep(u"Nesne eklenemedi"_s, [&] {
        // A class chosen in the palette list turns the press into an insertion; otherwise it
        // selects and prepares a drag.
        if (ListBoxObjects->ItemIndex() != -1) {
            InsertControl({X, Y});
            return;
        }
        SP = {X, Y};
        // The hit test changes its point, so it gets a copy; SP must remain the press point in
        // image coordinates for the moves that follow.
        TPointF P = SP;
        TObject* hit = HitTestDesign(FFacade->EditCtrl, P, THitMode::Select, false);
        // A press on an empty spot selects the form.
        SelectCtrl(hit ? hit : FFacade->EditCtrl);
        if (TControl* control = CatchedControl()) {
            // Taken once at the press, so the ghost shows the control as it was before the drag.
            std::unique_ptr<TBitmap> shot(control->MakeScreenshot());
            R_M->Bitmap()->Assign(shot.get());
        }
    });
}

void TForm_FFM_Main::ImageMouseMove(TObject*, TShiftState Shift, float X, float Y) {
    TControl* control = CatchedControl();
    // A move counts only if the press began on the image and a control is selected; the form
    // cannot be dragged.
    if (!Shift.Contains(ssLeft) || !control || !ImageFFM->Pressed()) return;
    RunDesignGestureStep(u"Nesne eklenemedi"_s, [&] {
        Refresh_FFM(true);
        {
            const TGhostUpdate update(R_M);
            R_M->SetBounds(R_M->Position()->X(), R_M->Position()->Y(), control->Width(), control->Height());
            R_M->SetVisible(true);
            ShowHandles(false);
            const TPointF P = control->LocalToAbsolute({0, 0});
            // The distance is measured from the press point each time, so rounding does not add
            // up. A control at 16 pressed at 20 and dragged to 31 gives 27, which snaps to 24.
            R_M->Position()->SetPoint({SnapToDesignGrid(P.X + X - SP.X), SnapToDesignGrid(P.Y + Y - SP.Y)});
        }
        // Comes after the ghost has moved, as ImagePaint takes the guide lines from the ghost's
        // position.
        ImageFFM->Repaint();
    });
}

void TForm_FFM_Main::ImageMouseUp(TObject*, TMouseButton Button, TShiftState, float X, float Y) {
    if (Button == mbRight) {
        // The image's context menu.
        const TPointF at = ImageFFM->LocalToAbsolute({X, Y});
        // The menu wants screen coordinates, so the point goes from the image to the window and
        // then to the screen.
        const QPoint screen = Window() ? Window()->mapToGlobal(QPoint(int(at.X), int(at.Y))) : QPoint();
        PopupMenu1->Popup(float(screen.x()), float(screen.y()));
        return;
    }
    TControl* control = CatchedControl();
    // The ghost becomes visible only with the first move, so a plain click leaves the position
    // alone, even one off the grid.
    if (Button != mbLeft || !control || !R_M->Visible()) return;
    try {
        // The ghost lives in image coordinates, the control in those of its parent.
        control->Position()->SetPoint(ToParentPos(control, R_M->Position()->Point()));
        R_M->SetVisible(false);
        ShowHandles(true);
        // Selecting again redraws the snapshot with the tree.
        SelectCtrl(fCatchedCtrl);
    } catch (const wFFM&) {
        throw;
    } catch (const Exception& e) {
        throw wFFM(u"Nesne eklenemedi: [Msg: %1]"_s.arg(e.Message()));
    } catch (const std::exception& e) {
        throw wFFM(u"Nesne eklenemedi: [Msg: %1]"_s.arg(QString::fromUtf8(e.what())));
    }
}

// Prepares the ghost for a resize without showing it: a control's screenshot at the control's
// place, or the whole form's picture at the origin. WP keeps the press point inside the handle.
void TForm_FFM_Main::HandleMouseDown(TObject*, TMouseButton Button, TShiftState, float X, float Y) {
    MarkModified();
    if (Button != mbLeft || !fCatchedCtrl) return;
    WP = {X, Y};
    if (TControl* control = CatchedControl()) {
        R_M->Position()->SetPoint(control->LocalToAbsolute({0, 0}));
        std::unique_ptr<TBitmap> shot(control->MakeScreenshot());
        R_M->Bitmap()->Assign(shot.get());
    } else {
        R_M->Position()->SetPoint({0, 0});
        // The ghost may still carry the scale of the control selected before.
        R_M->Scale()->SetPoint({1, 1});
        std::unique_ptr<TBitmap> picture(FormPicture());
        R_M->Bitmap()->Assign(picture.get());
    }
}

void TForm_FFM_Main::HandleMouseMove(TObject* Sender, TShiftState Shift, float X, float Y) {
    auto* handle = ObjectAs<TRectangle>(Sender);
    // Other handles also receive moves while the pointer passes over them; only the pressed one
    // resizes.
    if (!Shift.Contains(ssLeft) || !fCatchedCtrl || !handle || !handle->Pressed()) return;
    RunDesignGestureStep(u"Nesne boyutlandırılamadı"_s, [&] {
        Refresh_FFM(true);
        TControl* control = CatchedControl();
        TCommonCustomForm* form = FFacade->EditCtrl;
        // Each step starts again from the object's real size, which does not change before the
        // release, so the steps do not accumulate.
        const float W = control ? control->Width() : form->CanvasWidth();
        const float H = control ? control->Height() : form->CanvasHeight();
        {
            const TGhostUpdate update(R_M);
            R_M->SetBounds(R_M->Position()->X(), R_M->Position()->Y(), W, H);
            R_M->SetVisible(true);
            // The pressed handle keeps the mouse, so it only turns invisible.
            for (TRectangle* other : Handles())
                if (other != handle) other->SetVisible(false);
            handle->SetOpacity(0);
            // The handle stays where it is during the drag, so this is the whole distance since
            // the press.
            const float dx = X - WP.X, dy = Y - WP.Y;
            const int tag = int(handle->Tag());
            const bool left = tag == 1 || tag == 5 || tag == 6;
            const bool top = tag == 2 || tag == 5 || tag == 7;
            const bool right = tag == 3 || tag == 7 || tag == 8;
            const bool bottom = tag == 4 || tag == 6 || tag == 8;
            float x = R_M->Position()->X(), y = R_M->Position()->Y(), w = W, h = H;
            // Moving the left or top edge shifts the position and changes the size the opposite
            // way. The form has no such handles, so its position stays.
            if (control) {
                if (left) {
                    x = control->LocalToAbsolute({dx, 0}).X;
                    w = W - dx;
                }
                if (top) {
                    y = control->LocalToAbsolute({0, dy}).Y;
                    h = H - dy;
                }
            }
            if (right) w = W + dx;
            if (bottom) h = H + dy;
            // Only the edges the handle moves go to the grid: the bottom handle
            // leaves an off-grid width (and the left edge) as they are. No size
            // below one grid step: a control or form of no size could neither
            // be seen nor be taken by a handle again.
            const auto snapSize = [](float v) { return std::max(kDesignGrid, SnapToDesignGrid(v)); };
            R_M->SetBounds(left ? SnapToDesignGrid(x) : x, top ? SnapToDesignGrid(y) : y,
                           left || right ? snapSize(w) : w, top || bottom ? snapSize(h) : h);
        }
        ImageFFM->Repaint();
    });
}

// Writes the ghost's bounds to the control or its size to the form. If the ghost is not visible,
// no move has taken place and nothing is written.
void TForm_FFM_Main::HandleMouseUp(TObject*, TMouseButton Button, TShiftState, float, float) {
    if (Button != mbLeft || !fCatchedCtrl || !R_M->Visible()) return;
    RunDesignGestureStep(u"Nesne boyutlandırılamadı"_s, [&] {
        if (TControl* control = CatchedControl()) {
            const TPointF P = ToParentPos(control, R_M->Position()->Point());
            control->SetBounds(P.X, P.Y, R_M->Width(), R_M->Height());
        } else if (TCommonCustomForm* form = FFacade->EditCtrl) {
            // The ghost measures the form's inner area, while Width includes the border, so only
            // the difference is added: outer 816, inner 800 and a ghost of 640 give 656.
            form->SetWidth(form->Width() + int(std::trunc(R_M->Width())) - int(form->CanvasWidth()));
            form->SetHeight(form->Height() + int(std::trunc(R_M->Height())) - int(form->CanvasHeight()));
            SizeDesignImage();
        }
        R_M->SetVisible(false);
        ShowHandles(true);
        // Selecting again redraws the snapshot with the tree.
        SelectCtrl(fCatchedCtrl);
    });
}

// Draws a green line along each edge of the ghost and lengthens it to cover the siblings that have
// an edge on the same line, which shows the alignment during a drag.
void TForm_FFM_Main::DrawGuides(TCanvas* Canvas, TControl* AControl) {
    const TPointF ghostScale = R_M->AbsoluteScale();
    const float left = R_M->Position()->X(), top = R_M->Position()->Y();
    const float right = left + R_M->Width() * ghostScale.X, bottom = top + R_M->Height() * ghostScale.Y;
    const float bottomLine = top + R_M->Height() * R_M->Scale()->Y();
    const float rightLine = left + R_M->Width() * R_M->Scale()->X();
    float topX1 = left, topX2 = right, bottomX1 = left, bottomX2 = right;
    float leftY1 = top, leftY2 = bottom, rightY1 = top, rightY2 = bottom;
    if (TFmxObject* parent = AControl->Parent())
        for (TFmxObject* child : parent->ChildList()) {
            auto* other = ObjectAs<TControl>(child);
            // The dragged control is still at its old place and would line up with itself.
            if (!other || other == AControl) continue;
            const TPointF scale = other->AbsoluteScale();
            const float x = other->Position()->X(), y = other->Position()->Y();
            const float w = other->Width() * scale.X, h = other->Height() * scale.Y;
            const TPointF at = other->LocalToAbsolute({0, 0});
            // Either the sibling's top or its bottom may meet the ghost's top. The comparison is
            // exact, so a sibling half a pixel off does not count. With a ghost from 24 to 104 and
            // a sibling at 160 of width 80 directly on the form, the line grows to run from 24 to
            // 240.
            if (y == top || y + h == top) {
                topX1 = std::min(topX1, at.X);
                topX2 = std::max(topX2, at.X + w);
            }
            if (y + h == bottom || y == bottom) {
                bottomX1 = std::min(bottomX1, at.X);
                bottomX2 = std::max(bottomX2, at.X + w);
            }
            if (x == left || x + w == left) {
                leftY1 = std::min(leftY1, at.Y);
                leftY2 = std::max(leftY2, at.Y + h);
            }
            if (x + w == right || x == right) {
                rightY1 = std::min(rightY1, at.Y);
                rightY2 = std::max(rightY2, at.Y + h);
            }
        }
    // The end is drawn inclusively through pixel centres, hence the 1 taken off.
    StrokeDesignLine(Canvas, {topX1, top}, {topX2 - 1, top}, kGuideColor);
    StrokeDesignLine(Canvas, {bottomX1, bottomLine}, {bottomX2 - 1, bottomLine}, kGuideColor);
    StrokeDesignLine(Canvas, {left, leftY1}, {left, leftY2 - 1}, kGuideColor);
    StrokeDesignLine(Canvas, {rightLine, rightY1}, {rightLine, rightY2 - 1}, kGuideColor);
}

// Draws over the snapshot: a red frame round the form or the selected control, and the guides
// while the ghost is visible. During a drag the frame stays at the control's old place, because
// the control has not moved yet.
void TForm_FFM_Main::ImagePaint(TObject*, TCanvas* Canvas, const TRectF&) {
    TCommonCustomForm* form = FFacade->EditCtrl;
    if (!form || !fCatchedCtrl) return;
    if (fCatchedCtrl == form) {
        StrokeDesignRect(Canvas, TRectF(0, 0, form->CanvasWidth(), form->CanvasHeight()), kFrameColor);
        return;
    }
    TControl* control = CatchedControl();
    if (!control) return;
    if (R_M->Visible()) DrawGuides(Canvas, control);
    const TPointF P = control->LocalToAbsolute({0, 0});
    const TPointF scale = control->AbsoluteScale();
    StrokeDesignRect(Canvas, TRectF::FromSize(P.X, P.Y, control->Width() * scale.X, control->Height() * scale.Y),
                     kFrameColor);
}

void TForm_FFM_Main::ImageResize(TObject*) {
    TCommonCustomForm* form = FFacade->EditCtrl;
    if (!form) return;
    // Both rectangles take their size from the form, not from the image. The outer one is a pixel
    // larger, so it shows at the right and bottom edges.
    Rectangle1->SetBounds(0, 0, form->CanvasWidth(), form->CanvasHeight());
    Rectangle2->SetBounds(0, 0, form->CanvasWidth() + 1, form->CanvasHeight() + 1);
}

} // namespace kv
