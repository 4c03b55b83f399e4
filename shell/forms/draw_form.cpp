/*
 * Builds a small drawing window in code and passes the user's choices on to one TkvPaintBox, which
 * does the drawing. MakeDesign creates the visible parts in the constructor, while the surface
 * itself is created in FormCreate, so handlers that use it test FPaintBox first. A tool, colour or
 * thickness change is pushed to the surface at once. A stamp travels from mouse down on a list
 * item through DragImage to DropStamp, which puts a bitmap or asked-for text on the surface.
 * Answers that arrive later (queued drops, dialogs, permissions, the camera) hold a weak reference
 * to FAlive and do nothing once FormDestroy or the destructor has cleared it.
 */
#include "shell/forms/draw_form.h"

#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/threads.h"
#include "platform/ui/buttons.h"
#include "platform/ui/camera_capture.h"
#include "platform/ui/color_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/effects.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/list_box.h"
#include "platform/ui/panels.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "platform/ui/track_bar.h"
#include "shell/forms/draw_form_pictures.h"
#include "shell/picture_files.h"
#include "wrappers/ui/paint_box.h"
#include "wrappers/ui/plain_wrappers.h"

#include <cmath>

namespace kv {

namespace {

// Shared by the title shadow, the starting background colour and the erase tool, which paints with
// it.
constexpr TAlphaColor kDrawFormOpaqueBlack = AlphaColor(0xFF000000u);
// Side of the dragged picture. Both DragImage and the bitmap copied into it use this value, so the
// picture fills the image without further scaling.
constexpr float kDragImageSide = 50;

// One row of the tool menu: the component name and caption of its list item, the drawing function
// handed to the surface, and whether the shape is drawn as an outline. Filled and outline variants
// share one function and differ in NoFill alone, as rows 3 and 4 do with fdRectangle.
struct TDrawFormTool {
    const char* Name;
    const char* Text;
    TFunctionDraw Tool;
    bool NoFill;
};

// The tool menu, by item index; the erase tool is a filled rectangle in
// opaque black.
constexpr TDrawFormTool kDrawFormTools[kDrawFormToolCount] = {
    {"BtnNoneDraw", "None", fdNone, false},
    {"BtnDrawPen", "Draw", fdPen, false},
    {"BtnDrawLine", "Line", fdLine, false},
    {"BtnDrawFilledRectangle", "Filled Rectangle", fdRectangle, false},
    {"BtnDrawLineRectangle", "Rectangle", fdRectangle, true},
    {"BtnDrawFilledEllipse", "Filled Ellipse", fdEllipse, false},
    {"BtnDrawLineEllipse", "Ellipse", fdEllipse, true},
    {"BtnDrawErase", "Erase Rectangle", fdRectangle, false},
    {"BtnDrawClear", "Clear", fdFillBgr, false},
};
// Position of the BtnDrawErase row counted from 0. It has to follow the row if the table is
// reordered, because DrawListBoxChange recognises the eraser by this index and not by its
// function, which the filled rectangle uses too.
constexpr int kDrawFormEraseIndex = 7;

// Creates a part with its owner and its visual parent given separately: the owner governs
// lifetime, the parent governs where it is shown. The callers pass the form as owner even for
// parts nested in a toolbar or panel.
template <class T> T* MakeDrawFormPart(TComponent* owner, TFmxObject* parent, const char* name) {
    auto* part = new T(owner);
    part->SetName(QString::fromLatin1(name));
    part->SetParent(parent);
    return part;
}

} // namespace

// Handlers are bound from here on, but there is no surface until FormCreate runs, so an event in
// between must find FPaintBox null and return.
TkvDrawForm::TkvDrawForm(TComponent* AOwner) : TkvStyleForm(AOwner) {
    MakeDesign();
}

// Clears the flag for the case that FormDestroy did not run before. Callbacks test the value as
// well as the weak pointer, so they stop even while the shared flag still exists.
TkvDrawForm::~TkvDrawForm() {
    *FAlive = false;
}

// Lays out the whole form without a stored design. The colour boxes, the tool list and the slider
// get their starting values before their OnChange is bound, so setting them up calls no handler;
// FormCreate later hands the colours and the thickness to the surface itself.
void TkvDrawForm::MakeDesign() {
    using F = TkvDrawForm;
    SetCaption(QStringLiteral("DrawForm"));
    SetClientWidth(717);
    SetClientHeight(547);

    ToolBarTop = MakeDrawFormPart<TToolBar>(this, LytTopBar, "ToolBarTop");
    ToolBarTop->SetAlign(TAlignLayout::Center);
    ToolBarTop->SetWidth(151);
    ToolBarTop->SetHeight(44);
    LblAppName = MakeDrawFormPart<TLabel>(this, ToolBarTop, "LblAppName");
    LblAppName->SetAlign(TAlignLayout::Contents);
    LblAppName->SetText(QStringLiteral("Draw App"));
    LblAppName->SetTextAlign(TTextAlign::Center);
    FormShadowEffect = MakeDrawFormPart<TShadowEffect>(this, ToolBarTop, "FormShadowEffect");
    FormShadowEffect->SetDistance(3);
    FormShadowEffect->SetDirection(45);
    FormShadowEffect->SetSoftness(0.3f);
    FormShadowEffect->SetOpacity(0.6f);
    FormShadowEffect->SetShadowColor(kDrawFormOpaqueBlack);
    ScreenshotButton = MakeDrawFormPart<TSpeedButton>(this, ToolBarTop, "ScreenshotButton");
    ScreenshotButton->SetAlign(TAlignLayout::Right);
    ScreenshotButton->SetWidth(44);
    ScreenshotButton->SetStyleLookup(QStringLiteral("actiontoolbutton"));
    ScreenshotButton->OnClick = TNotifyEvent::Bind<&F::ScreenshotButtonClick>(this);
    TakePhotoButton = MakeDrawFormPart<TSpeedButton>(this, ToolBarTop, "TakePhotoButton");
    TakePhotoButton->SetAlign(TAlignLayout::Left);
    TakePhotoButton->SetWidth(44);
    TakePhotoButton->SetStyleLookup(QStringLiteral("cameratoolbutton"));
    TakePhotoButton->OnClick = TNotifyEvent::Bind<&F::TakePhotoButtonClick>(this);

    DragImage = MakeDrawFormPart<TImage>(this, this, "DragImage");
    DragImage->SetWidth(kDragImageSide);
    DragImage->SetHeight(kDragImageSide);
    // The image lies under the pointer during a drag. Without hit testing it cannot take the mouse
    // events that the stamp item and the list need.
    DragImage->SetHitTest(false);
    DragImage->SetVisible(false);

    IconsListBox = MakeDrawFormPart<TListBox>(this, this, "IconsListBox");
    IconsListBox->SetAlign(TAlignLayout::Left);
    IconsListBox->SetWidth(49);
    IconsListBox->SetItemHeight(49);
    IconsListBox->SetStyleLookup(QStringLiteral("transparentlistboxstyle"));
    IconsListBox->SetAlternatingRowBackground(true);
    IconsListBox->OnMouseMove = TMouseMoveEvent::Bind<&F::IconsListBoxMouseMove>(this);
    IconsListBox->OnMouseUp = TMouseEvent::Bind<&F::IconsListBoxMouseUp>(this);
    // Addresses of the published fields in list order, so that the loop can fill each field with
    // the item it has just made.
    TListBoxItem** stamps[kDrawFormStampCount] = {&ListBoxItem1, &ListBoxItem2, &ListBoxItem3,
                                                  &ListBoxItem4, &ListBoxItem5, &ListBoxItem6,
                                                  &ListBoxItem7, &ListBoxItem8, &ListBoxItem9};
    for (int i = 0; i < kDrawFormStampCount; ++i) {
        TListBoxItem* item = AddStampItem();
        // The names count from 1 while the index counts from 0: i = 0 gives ListBoxItem1, i = 8
        // gives ListBoxItem9, matching the field names.
        item->SetName(QStringLiteral("ListBoxItem%1").arg(i + 1));
        item->SetText(DrawFormStampName(i));
        // The form owns this bitmap just for the current pass of the loop; it is deleted at the
        // closing brace.
        std::unique_ptr<TBitmap> picture(MakeDrawFormStamp(i));
        item->ItemData()->SetBitmap(picture.get());
        *stamps[i] = item;
    }
    ListBoxItem9->SetTag(1); // the text stamp

    PanelMenu = MakeDrawFormPart<TPanel>(this, this, "PanelMenu");
    // Places the menu 10 from the right edge and directly above the 44 high bottom bar. With the
    // 717 by 547 client area set above, that is left 506 and top 128. The client size must
    // therefore be set before this line, and the anchors then keep both distances when the form is
    // resized.
    PanelMenu->SetBounds(float(ClientWidth()) - 201 - 10, float(ClientHeight()) - 44 - 375, 201, 375);
    PanelMenu->SetAnchors(TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom});
    Rectangle1 = MakeDrawFormPart<TRectangle>(this, PanelMenu, "Rectangle1");
    Rectangle1->SetAlign(TAlignLayout::Contents);
    Rectangle1->Fill()->SetColor(AlphaColor(0xFF202020u));
    DrawListBox = MakeDrawFormPart<TListBox>(this, PanelMenu, "DrawListBox");
    DrawListBox->SetAlign(TAlignLayout::Client);
    DrawListBox->SetItemHeight(40);
    // Must stay in the same order as kDrawFormTools, since one index picks the name, the caption,
    // the icon and the field that receives the item.
    TListBoxItem** tools[kDrawFormToolCount] = {&BtnNoneDraw,          &BtnDrawPen,           &BtnDrawLine,
                                                &BtnDrawFilledRectangle, &BtnDrawLineRectangle, &BtnDrawFilledEllipse,
                                                &BtnDrawLineEllipse,   &BtnDrawErase,         &BtnDrawClear};
    for (int i = 0; i < kDrawFormToolCount; ++i) {
        auto* item = MakeDrawFormPart<TListBoxItem>(this, DrawListBox, kDrawFormTools[i].Name);
        item->SetText(QString::fromLatin1(kDrawFormTools[i].Text));
        std::unique_ptr<TBitmap> icon(MakeDrawFormToolIcon(i));
        item->ItemData()->SetBitmap(icon.get());
        *tools[i] = item;
    }
    // Index 1 is the pen. The handler is not bound yet, so the menu button gets its icon in
    // FormCreate.
    DrawListBox->SetItemIndex(1);
    DrawListBox->OnChange = TNotifyEvent::Bind<&F::DrawListBoxChange>(this);
    DrawListBox->OnClick = TNotifyEvent::Bind<&F::DrawListBoxClick>(this);

    Toolbar = MakeDrawFormPart<TToolBar>(this, this, "Toolbar");
    Toolbar->SetAlign(TAlignLayout::Bottom);
    Toolbar->SetHeight(44);
    ForegroundColorBox = MakeDrawFormPart<TColorBox>(this, Toolbar, "ForegroundColorBox");
    ForegroundColorBox->SetBounds(8, 8, 28, 28);
    ForegroundColorBox->SetColor(AlphaColor(0xFFFFFFFFu));
    ForegroundColorBox->OnChange = TNotifyEvent::Bind<&F::ForegroundColorBoxChange>(this);
    BackgroundColorBox = MakeDrawFormPart<TColorBox>(this, Toolbar, "BackgroundColorBox");
    BackgroundColorBox->SetBounds(44, 8, 28, 28);
    BackgroundColorBox->SetColor(kDrawFormOpaqueBlack);
    BackgroundColorBox->OnChange = TNotifyEvent::Bind<&F::BackgroundColorBoxChange>(this);
    ImageMenu = MakeDrawFormPart<TImage>(this, Toolbar, "ImageMenu");
    ImageMenu->SetBounds(84, 6, 32, 32);
    ImageMenu->OnClick = TNotifyEvent::Bind<&F::ImageMenuClick>(this);
    LineWidthText = MakeDrawFormPart<TText>(this, Toolbar, "LineWidthText");
    LineWidthText->SetBounds(128, 8, 90, 28);
    LineWidthText->SetText(QStringLiteral("Line Width:"));
    LineWidthText->Font()->SetSize(14);
    LineWidthText->SetColor(AlphaColor(0xFFFFFFFFu));
    LineThicknessTB = MakeDrawFormPart<TTrackBar>(this, Toolbar, "LineThicknessTB");
    // The slider takes the bar's width past its caption: the form is 355
    // wide once created, and a slider of fixed width ran off its edge.
    LineThicknessTB->SetHeight(20);
    LineThicknessTB->SetAlign(TAlignLayout::Client);
    // The caption ends at 128 + 90 = 218, so 224 leaves a gap of 6 before the slider. On a form
    // 355 wide the slider gets 355 - 224 - 8 = 123.
    LineThicknessTB->Margins()->SetLeft(224);
    // Top and bottom margins of 12 leave 44 - 24 = 20 of the bar's height, the slider height set
    // above.
    LineThicknessTB->Margins()->SetTop(12);
    LineThicknessTB->Margins()->SetRight(8);
    LineThicknessTB->Margins()->SetBottom(12);
    LineThicknessTB->SetMin(1);
    LineThicknessTB->SetMax(50);
    // Set after the limits, so the value already lies inside the range of 1 to 50.
    LineThicknessTB->SetValue(2);
    LineThicknessTB->OnChange = TNotifyEvent::Bind<&F::LineThicknessTBChange>(this);

    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetName(QStringLiteral("SaveDialog1"));
    SaveDialog1->SetDefaultExt(QStringLiteral("png"));
    SaveDialog1->SetFileName(QStringLiteral("image.png"));
    SaveDialog1->SetFilter(QStringLiteral("PNG|*.png"));

    OnCreate = TNotifyEvent::Bind<&F::FormCreate>(this);
    OnDestroy = TNotifyEvent::Bind<&F::FormDestroy>(this);
    OnMouseMove = TMouseMoveEvent::Bind<&F::FormMouseMove>(this);
}

// ------------------------------------------------------------ creation

void TkvDrawForm::FormCreate(TObject* Sender) {
    TkvStyleForm::FormCreate(Sender);
    // A second call must not build a second surface or reset the colours and visibility of the
    // first.
    if (FPaintBox) return;
    FPaintBox = new TkvPaintBox(this);
    // The surface fills the client area, so it goes behind the other children; otherwise it could
    // cover the stamp list and the drag image.
    FPaintBox->SendToBack();
    // Null marks that no colours are saved, which DrawListBoxChange relies on when the first tool
    // is chosen.
    FOriginalBGColor = TAlphaColors::Null;
    FOriginalFGColor = TAlphaColors::Null;
    // The boxes were filled before the surface existed, so their white foreground and black
    // background are handed over here.
    FPaintBox->SetForegroundColor(ForegroundColorBox->Color());
    FPaintBox->SetBackgroundColor(BackgroundColorBox->Color());
    FPaintBox->SetAlign(TAlignLayout::Client);
    // The resize these margins cause fills the picture from the surface's
    // black backup.
    FPaintBox->Margins()->SetTop(10);
    FPaintBox->Margins()->SetLeft(10);
    FPaintBox->Margins()->SetRight(5);
    FPaintBox->Margins()->SetBottom(10);
    FPaintBox->OnMouseDown = TMouseEvent::Bind<&TkvDrawForm::PaintBoxMouseDown>(this);
    // Called directly because the slider got its value of 2 before its handler was bound and
    // before there was a surface to take it.
    LineThicknessTBChange(LineThicknessTB);
    if (TListBoxItem* selected = DrawListBox->Selected()) ImageMenu->Bitmap()->Assign(selected->ItemData()->Bitmap());
    PanelMenu->BringToFront();
    Toolbar->BringToFront();
    // The drawing parts start hidden; DrawApp(true) has to be called to show them.
    DrawApp(false);
}

// Ends the use of the surface before the form object itself is gone. The steps after the base
// handler are ordered: first the flag, then the surface, then the pointer.
void TkvDrawForm::FormDestroy(TObject* Sender) {
    TFrmKavrenaBasisForm::FormDestroy(Sender);
    *FAlive = false;
    // The flag is already false, so queued drops and late dialog or camera answers return before
    // touching the freed surface. The null pointer set next makes the remaining handlers skip it
    // as well.
    TObject::Free(FPaintBox);
    FPaintBox = nullptr;
}

// Switches the surface, both toolbars and the stamp list together. It may be called without a
// surface, in which case the other three still change.
void TkvDrawForm::DrawApp(bool aVisible) {
    if (FPaintBox) FPaintBox->SetVisible(aVisible);
    Toolbar->SetVisible(aVisible);
    IconsListBox->SetVisible(aVisible);
    ToolBarTop->SetVisible(aVisible);
}

// A press on the surface closes an open tool menu, so the menu does not stay in the way of the
// drawing.
void TkvDrawForm::PaintBoxMouseDown(TObject*, TMouseButton, TShiftState, float, float) {
    if (PanelMenu->Visible()) PanelMenu->SetVisible(false);
}

// ------------------------------------------------------------ tools and colours

void TkvDrawForm::DrawListBoxChange(TObject*) {
    if (ImageMenu) {
        // With no item selected the button keeps its previous icon, but the menu is still closed.
        if (TListBoxItem* selected = DrawListBox->Selected())
            ImageMenu->Bitmap()->Assign(selected->ItemData()->Bitmap());
        PanelMenu->SetVisible(false);
    }
    if (!FPaintBox) return;
    // Filling is the default again before the index is checked, so an outline tool's setting does
    // not remain when the index is out of range.
    FPaintBox->SetNoFill(false);
    // 0 means nothing was saved.
    if (FOriginalBGColor != TAlphaColors::Null) {
        // Colours are restored before a new pair may be saved below. With white on black, choosing
        // the eraser saves both and turns both boxes black; choosing the line tool next brings
        // white and black back here and clears the saved pair.
        BackgroundColorBox->SetColor(FOriginalBGColor);
        FOriginalBGColor = TAlphaColors::Null;
    }
    if (FOriginalFGColor != TAlphaColors::Null) {
        ForegroundColorBox->SetColor(FOriginalFGColor);
        FOriginalFGColor = TAlphaColors::Null;
    }
    const int index = DrawListBox->ItemIndex();
    // The index is -1 when nothing is selected, and it is used below to read the table, so it has
    // to be checked first.
    if (index < 0 || index >= kDrawFormToolCount) return;
    if (index == kDrawFormEraseIndex) {
        // Both colours must be saved before the boxes are blackened, or black would be saved as
        // the user's foreground.
        FOriginalFGColor = ForegroundColorBox->Color();
        FOriginalBGColor = BackgroundColorBox->Color();
        ForegroundColorBox->SetColor(kDrawFormOpaqueBlack);
        BackgroundColorBox->SetColor(kDrawFormOpaqueBlack);
    }
    // Function and outline flag are set as a pair from one row: index 5 gives a filled ellipse,
    // index 6 the same function with NoFill set.
    FPaintBox->SetFuncDraw(kDrawFormTools[index].Tool);
    FPaintBox->SetNoFill(kDrawFormTools[index].NoFill);
}

// Clicking the tool that is already selected changes no selection, so the menu is closed here as
// well as in DrawListBoxChange.
void TkvDrawForm::DrawListBoxClick(TObject*) {
    PanelMenu->SetVisible(false);
}

// Opens the menu when it is closed and closes it when it is open, so the same button serves both.
void TkvDrawForm::ImageMenuClick(TObject*) {
    PanelMenu->SetVisible(!PanelMenu->Visible());
}

void TkvDrawForm::ForegroundColorBoxChange(TObject*) {
    if (FPaintBox) FPaintBox->SetForegroundColor(ForegroundColorBox->Color());
}

void TkvDrawForm::BackgroundColorBoxChange(TObject*) {
    if (FPaintBox) FPaintBox->SetBackgroundColor(BackgroundColorBox->Color());
}

void TkvDrawForm::LineThicknessTBChange(TObject*) {
    if (FPaintBox) FPaintBox->SetThickness(LineThicknessTB->Value());
}

// ------------------------------------------------------------ stamps

TListBoxItem* TkvDrawForm::AddStampItem() {
    // The list is both owner and parent of a stamp, unlike the designed parts, which belong to the
    // form.
    auto* item = new TListBoxItem(IconsListBox);
    item->SetParent(IconsListBox);
    // Tag 0 means a picture stamp and 1 the text stamp. DropStamp decides by this value, so added
    // items are pictures unless the caller changes the tag.
    item->SetTag(0);
    item->SetTagString(QString());
    // Bound for built-in and added stamps alike, so items added later can be dragged in the same
    // way.
    item->OnMouseDown = TMouseEvent::Bind<&TkvDrawForm::ListBoxItem1MouseDown>(this);
    item->OnMouseMove = TMouseMoveEvent::Bind<&TkvDrawForm::StampItemMouseMove>(this);
    item->OnMouseUp = TMouseEvent::Bind<&TkvDrawForm::StampItemMouseUp>(this);
    return item;
}

// Removes the built-in stamps along with any added ones.
void TkvDrawForm::IconsListClear() {
    IconsListBox->Clear();
}

// Adds a stamp whose picture is loaded by LoadImageFile, with the application's file path as the
// base, or an empty base when there is no application object.
void TkvDrawForm::IconsListAddNewItem(const QString& AUrlFile) {
    IconsListBox->BeginUpdate();
    try {
        TListBoxItem* item = AddStampItem();
        TKvaApp* app = AppObject();
        LoadImageFile(app ? app->FAppFilesPath : QString(), AUrlFile, item->ItemData()->Bitmap());
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the failing path too, or the list would stay in its
        // update state. The exception then goes on to the caller.
        IconsListBox->EndUpdate();
        throw;
    }
    IconsListBox->EndUpdate();
}

void TkvDrawForm::IconsListAddNewItemByBitmap(TBitmap* aBitmap) {
    IconsListBox->BeginUpdate();
    TListBoxItem* item = AddStampItem();
    item->ItemData()->SetBitmap(aBitmap);
    IconsListBox->EndUpdate();
}

// Starts a drag. X and Y are relative to the pressed item, and a copy of its picture is shown
// under the pointer while the item stays in the list.
void TkvDrawForm::ListBoxItem1MouseDown(TObject* Sender, TMouseButton, TShiftState, float X, float Y) {
    auto* item = ObjectAs<TListBoxItem>(Sender);
    if (!FPaintBox || !item) return;
    TBitmap picture;
    picture.Assign(item->ItemData()->Bitmap());
    // The copy is resized, not the item's own bitmap, which keeps its size for later drags.
    picture.Resize(int(kDragImageSide), int(kDragImageSide));
    DragImage->Bitmap()->Assign(&picture);
    const float half = std::trunc(float(picture.Width()) / 2);
    // Adds the item's and the list's offsets to reach form coordinates, then centres the picture.
    // With the list at (0, 44), the item at height 98 and a press at (20, 10), half is 25 and the
    // image goes to (-5, 127).
    DragImage->SetBounds(X + IconsListBox->Position()->X() - half,
                         item->Position()->Y() + Y + IconsListBox->Position()->Y() - half, kDragImageSide,
                         kDragImageSide);
    // The drag image carries the stamp's kind, so DropStamp need not know which item was pressed.
    DragImage->SetTag(item->Tag());
    DragImage->SetVisible(true);
    DragImage->BringToFront();
    // The stamp keeps the mouse until its release, wherever the pointer
    // goes: over the surface the moves would draw with the current tool and
    // the release would never reach the stamp.
    if (TCommonCustomForm* form = item->Form()) form->SetCaptured(item);
}

// Takes list coordinates, whether called by the list or through StampItemMouseMove.
void TkvDrawForm::IconsListBoxMouseMove(TObject*, TShiftState, float X, float Y) {
    // A visible drag image is the sign that a drag is running; ordinary moves over the list end
    // here.
    if (!DragImage->Visible()) return;
    const float half = DragImage->Width() / 2;
    // With the list at (0, 44), a pointer at (40, 100) and a width of 50, the image moves to (15,
    // 119), centred on the pointer.
    DragImage->SetBounds(X + IconsListBox->Position()->X() - half, Y + IconsListBox->Position()->Y() - half,
                         DragImage->Width(), DragImage->Height());
}

// Puts the drop off until the current mouse event has been handled, since the drop may open a
// dialog. The position is copied into the queued call because the event's values are gone by then.
void TkvDrawForm::IconsListBoxMouseUp(TObject*, TMouseButton, TShiftState, float X, float Y) {
    if (!FPaintBox) return;
    std::weak_ptr<bool> alive = FAlive;
    TThread::ForceQueue(nullptr, [this, alive, X, Y] {
        if (const auto a = alive.lock(); a && *a) DropStamp(X, Y);
    });
}

// Finishes a drag at list coordinates X and Y. A release without a running drag finds DragImage
// hidden and changes nothing.
void TkvDrawForm::DropStamp(float X, float Y) {
    if (!FPaintBox || !DragImage->Visible()) return;
    // The stamp lands on the surface where the pointer let it go.
    const TPointF at = FPaintBox->AbsoluteToLocal(IconsListBox->LocalToAbsolute({X, Y}));
    if (DragImage->Tag() == 1) {
        DragImage->SetTag(0);
        std::weak_ptr<bool> alive = FAlive;
        // The answer comes through a callback, so this function may go on to hide the drag image
        // while the text is still being typed.
        TDialogService::InputQuery(LocalizeText(QStringLiteral("Enter your text|Metin Giriniz")),
                                   {QStringLiteral("Text:")}, {QString()},
                                   [this, alive, at](TModalResult result, const QStringList& values) {
                                       const auto a = alive.lock();
                                       // Anything but OK leaves the picture unchanged. The form
                                       // and the surface are tested again because they may have
                                       // gone while the question was open.
                                       if (!a || !*a || result != mrOk || !FPaintBox) return;
                                       // The text uses the font of the line width caption, set to
                                       // size 14 in MakeDesign.
                                       FPaintBox->StampText(at.X, at.Y, LineWidthText->Font(),
                                                            values.isEmpty() ? QString() : values.first());
                                       FPaintBox->Repaint();
                                   });
    } else {
        FPaintBox->StampBitmap(at.X, at.Y, DragImage->Bitmap());
        FPaintBox->Repaint();
    }
    DragImage->SetVisible(false);
    // Tells the surface that the pointer has left once the drop is over, the same call
    // FormMouseMove makes.
    FPaintBox->MouseLeave();
}

// The pressed stamp holds the mouse capture, so moves arrive in its coordinates even outside the
// list. They are converted to list coordinates and passed to the list's own handler, which keeps
// the drag logic in one place.
void TkvDrawForm::StampItemMouseMove(TObject* Sender, TShiftState Shift, float X, float Y) {
    auto* item = ObjectAs<TControl>(Sender);
    if (!item) return;
    const TPointF p = IconsListBox->AbsoluteToLocal(item->LocalToAbsolute(TPointF(X, Y)));
    IconsListBoxMouseMove(IconsListBox, Shift, p.X, p.Y);
}

// Forwards the captured release in the same way; without it the drag would not end when the
// pointer is let go over the surface.
void TkvDrawForm::StampItemMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y) {
    auto* item = ObjectAs<TControl>(Sender);
    if (!item) return;
    const TPointF p = IconsListBox->AbsoluteToLocal(item->LocalToAbsolute(TPointF(X, Y)));
    IconsListBoxMouseUp(IconsListBox, Button, Shift, p.X, p.Y);
}

// A move that reaches the form itself is not over the surface, so the surface is told that the
// pointer has left.
void TkvDrawForm::FormMouseMove(TObject*, TShiftState, float, float) {
    if (FPaintBox) FPaintBox->MouseLeave();
}

// ------------------------------------------------------------ saving and photos

void TkvDrawForm::ScreenshotButtonClick(TObject*) {
    // The dialog is not opened without a surface, and cancelling it writes nothing.
    if (FPaintBox && SaveDialog1->Execute()) FPaintBox->SaveToFile(SaveDialog1->FileName());
}

// Asks for the permissions first; the camera is started in PermissionResult once they are granted.
// On a platform without a permission service the button does nothing.
void TkvDrawForm::TakePhotoButtonClick(TObject*) {
    TPermissionsService* service = TPlatformServices::Permissions();
    if (!service) return;
    std::weak_ptr<bool> alive = FAlive;
    // Shared by both callbacks. It holds the flag weakly, so a pending request does not keep it
    // alive, and the form pointer is used just after this test succeeds.
    const auto live = [alive] {
        const auto a = alive.lock();
        return a && *a;
    };
    service->RequestPermissions(
        {FPermissionCamera, FPermissionReadExternalStorage, FPermissionWriteExternalStorage},
        [this, live](const QStringList& permissions, const std::vector<TPermissionStatus>& results) {
            if (live()) PermissionResult(permissions, results);
        },
        [this, live](const QStringList& permissions, const std::function<void()>& postRationale) {
            if (live()) DisplayRationale(this, permissions, postRationale);
        });
}

// Builds one message from the permissions that need explaining, then continues the request when it
// is closed. The write permission adds no text of its own.
void TkvDrawForm::DisplayRationale(TObject*, const QStringList& APermissions,
                                   const std::function<void()>& APostRationaleProc) {
    QString message;
    for (const QString& permission : APermissions) {
        if (permission == FPermissionCamera)
            message += LocalizeText(QStringLiteral("The app needs to access the camera to take a photo|"
                                                   "Fotoğraf çekmek için uygulamanın kameraya erişmesi gerekiyor")) +
                       QStringLiteral("\r\n\r\n");
        else if (permission == FPermissionReadExternalStorage)
            message += LocalizeText(QStringLiteral("The app needs to load photo files from your device|"
                                                   "Uygulamanın cihazınızdan fotoğraf dosyaları yüklemesi gerekiyor"));
    }
    // The continuation is captured by value, because the message can be closed after the reference
    // passed in has ended. The form is not used here, so no FAlive test is needed.
    TDialogService::ShowMessage(message, [APostRationaleProc](TModalResult) {
        if (APostRationaleProc) APostRationaleProc();
    });
}

void TkvDrawForm::PermissionResult(const QStringList&, const std::vector<TPermissionStatus>& AGrantResults) {
    // The size must match the three permissions requested. The test also matters for an empty
    // result, for which all_of alone would return true.
    const bool granted = AGrantResults.size() == 3 &&
                         std::all_of(AGrantResults.begin(), AGrantResults.end(),
                                     [](TPermissionStatus s) { return s == TPermissionStatus::Granted; });
    if (!granted) {
        TDialogService::ShowMessage(
            LocalizeText(QStringLiteral("Cannot take picture because the required permissions are not granted|"
                                        "Gerekli izinler verilmediğinden fotoğraf çekilemiyor")));
        return;
    }
    std::weak_ptr<bool> alive = FAlive;
    kv::TakePhotoFromCamera([this, alive](TBitmap* Image) {
        if (const auto a = alive.lock(); a && *a) TakePhotoFromCameraDidFinishTaking(Image);
    });
}

// Receives the photo, makes it both a new stamp and the picture on the surface. A null image or a
// missing surface leaves both as they were.
void TkvDrawForm::TakePhotoFromCameraDidFinishTaking(TBitmap* Image) {
    if (!Image || !FPaintBox) return;
    // Only the width is limited, and narrower photos are not enlarged. On a surface 300 wide, a
    // 1200 by 900 photo gives factor 4 and becomes 300 by 225, keeping its proportions.
    if (float(Image->Width()) > FPaintBox->Width()) {
        const float factor = float(Image->Width()) / FPaintBox->Width();
        // Rounded half to even, as the platform rounds.
        Image->Resize(int(std::nearbyint(Image->Width() / factor)), int(std::nearbyint(Image->Height() / factor)));
    }
    // Runs after the resize, which changes the image in place, so the stamp and the surface get
    // the same reduced picture.
    IconsListAddNewItemByBitmap(Image);
    FPaintBox->LoadFromBitmap(Image);
}

// Makes the form's parts and handlers reachable by name. The names are plain strings, so renaming
// a member does not rename its entry, and parameter names are listed in the order of the
// arguments.
KV_REFLECT(TkvDrawForm) {
    using F = TkvDrawForm;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("ToolBarTop", &F::ToolBarTop, mvPublished);
    c.Field("LblAppName", &F::LblAppName, mvPublished);
    c.Field("FormShadowEffect", &F::FormShadowEffect, mvPublished);
    c.Field("ScreenshotButton", &F::ScreenshotButton, mvPublished);
    c.Field("TakePhotoButton", &F::TakePhotoButton, mvPublished);
    c.Field("DragImage", &F::DragImage, mvPublished);
    c.Field("IconsListBox", &F::IconsListBox, mvPublished);
    c.Field("ListBoxItem1", &F::ListBoxItem1, mvPublished);
    c.Field("ListBoxItem2", &F::ListBoxItem2, mvPublished);
    c.Field("ListBoxItem3", &F::ListBoxItem3, mvPublished);
    c.Field("ListBoxItem4", &F::ListBoxItem4, mvPublished);
    c.Field("ListBoxItem5", &F::ListBoxItem5, mvPublished);
    c.Field("ListBoxItem6", &F::ListBoxItem6, mvPublished);
    c.Field("ListBoxItem7", &F::ListBoxItem7, mvPublished);
    c.Field("ListBoxItem8", &F::ListBoxItem8, mvPublished);
    c.Field("ListBoxItem9", &F::ListBoxItem9, mvPublished);
    c.Field("PanelMenu", &F::PanelMenu, mvPublished);
    c.Field("Rectangle1", &F::Rectangle1, mvPublished);
    c.Field("DrawListBox", &F::DrawListBox, mvPublished);
    c.Field("BtnNoneDraw", &F::BtnNoneDraw, mvPublished);
    c.Field("BtnDrawPen", &F::BtnDrawPen, mvPublished);
    c.Field("BtnDrawLine", &F::BtnDrawLine, mvPublished);
    c.Field("BtnDrawFilledRectangle", &F::BtnDrawFilledRectangle, mvPublished);
    c.Field("BtnDrawLineRectangle", &F::BtnDrawLineRectangle, mvPublished);
    c.Field("BtnDrawFilledEllipse", &F::BtnDrawFilledEllipse, mvPublished);
    c.Field("BtnDrawLineEllipse", &F::BtnDrawLineEllipse, mvPublished);
    c.Field("BtnDrawErase", &F::BtnDrawErase, mvPublished);
    c.Field("BtnDrawClear", &F::BtnDrawClear, mvPublished);
    c.Field("Toolbar", &F::Toolbar, mvPublished);
    c.Field("ForegroundColorBox", &F::ForegroundColorBox, mvPublished);
    c.Field("BackgroundColorBox", &F::BackgroundColorBox, mvPublished);
    c.Field("ImageMenu", &F::ImageMenu, mvPublished);
    c.Field("LineThicknessTB", &F::LineThicknessTB, mvPublished);
    c.Field("LineWidthText", &F::LineWidthText, mvPublished);
    c.Field("SaveDialog1", &F::SaveDialog1, mvPublished);
    // These four are the calls meant for use from outside the form's own events; they are added
    // without the published visibility given to the event handlers below.
    c.Method("DrawApp", &F::DrawApp, {"aVisible"});
    c.Method("IconsListClear", &F::IconsListClear);
    c.Method("IconsListAddNewItem", &F::IconsListAddNewItem, {"AUrlFile"});
    c.Method("IconsListAddNewItemByBitmap", &F::IconsListAddNewItemByBitmap, {"aBitmap"});
    c.Method("FormCreate", &F::FormCreate, {"Sender"}, mvPublished);
    c.Method("FormDestroy", &F::FormDestroy, {"Sender"}, mvPublished);
    c.Method("BackgroundColorBoxChange", &F::BackgroundColorBoxChange, {"Sender"}, mvPublished);
    c.Method("ForegroundColorBoxChange", &F::ForegroundColorBoxChange, {"Sender"}, mvPublished);
    c.Method("DrawListBoxChange", &F::DrawListBoxChange, {"Sender"}, mvPublished);
    c.Method("DrawListBoxClick", &F::DrawListBoxClick, {"Sender"}, mvPublished);
    c.Method("ImageMenuClick", &F::ImageMenuClick, {"Sender"}, mvPublished);
    c.Method("LineThicknessTBChange", &F::LineThicknessTBChange, {"Sender"}, mvPublished);
    c.Method("ListBoxItem1MouseDown", &F::ListBoxItem1MouseDown, {"Sender", "Button", "Shift", "X", "Y"},
             mvPublished);
    c.Method("IconsListBoxMouseMove", &F::IconsListBoxMouseMove, {"Sender", "Shift", "X", "Y"}, mvPublished);
    c.Method("IconsListBoxMouseUp", &F::IconsListBoxMouseUp, {"Sender", "Button", "Shift", "X", "Y"},
             mvPublished);
    c.Method("FormMouseMove", &F::FormMouseMove, {"Sender", "Shift", "X", "Y"}, mvPublished);
    c.Method("ScreenshotButtonClick", &F::ScreenshotButtonClick, {"Sender"}, mvPublished);
    c.Method("TakePhotoButtonClick", &F::TakePhotoButtonClick, {"Sender"}, mvPublished);
    c.Method("TakePhotoFromCameraDidFinishTaking", &F::TakePhotoFromCameraDidFinishTaking, {"Image"},
             mvPublished);
}

} // namespace kv
