/*
 * Skinned controls, each with a material of its own. Constructors set what differs from the
 * material's defaults; the Paint overrides hand material, rectangle and opacity to the PaintSkin
 * functions, background first, then picture, then caption, so later layers lie on top. New texts
 * and picture change events lead to Repaint, which brings them to the screen. The image list owns
 * its pictures and passes their changes on through its own OnChange, which a viewer binds when the
 * list is assigned to it. The reflection blocks at the end register constructors and properties
 * under string names.
 */
#include "platform/packs/skin_controls.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace kv {

namespace {

constexpr TAlphaColor kEditBorder = AlphaColor(0xFFBDBDBD);
constexpr TAlphaColor kLabelText = AlphaColor(0xFF333333);
constexpr TAlphaColor kButtonFill = AlphaColor(0xFF1E88E5);

// An opaque white box with a thin grey border: the input controls.
void InputMaterial(TSkinMaterial& m) {
    // The fill colour is not set here, so it stays at the material's default.
    m.SetIsTransparent(false);
    m.BackColor()->IsFill = true;
    m.BackColor()->BorderColor = kEditBorder;
    m.BackColor()->BorderWidth = 1;
}

// Builds the font used for measuring. Colour and alignment are left out because they do not change
// the extent of the text.
void FontOf(const TSkinDrawTextParam& p, TFont& font) {
    font.SetFamily(p.FontName);
    font.SetSize(float(p.FontSize));
    font.SetStyle(p.FontStyle);
}

} // namespace

TSkinFMXEdit::TSkinFMXEdit(TComponent* owner) : TEdit(owner) {
    InputMaterial(*SelfOwnMaterial());
}

// Draws the background only and does not call the inherited Paint. The pressed flag is fixed at
// false, so the box looks the same while the mouse is held down.
void TSkinFMXEdit::Paint() {
    if (TCanvas* canvas = TempCanvas())
        PaintSkinBackground(*canvas, LocalRect(), *SelfOwnMaterial(), AbsoluteOpacity(), false);
}

TSkinFMXDateEdit::TSkinFMXDateEdit(TComponent* owner) : TDateEdit(owner) {
    InputMaterial(*SelfOwnMaterial());
}

void TSkinFMXDateEdit::Paint() {
    if (TCanvas* canvas = TempCanvas())
        PaintSkinBackground(*canvas, LocalRect(), *SelfOwnMaterial(), AbsoluteOpacity(), false);
}

TSkinFMXMemo::TSkinFMXMemo(TComponent* owner) : TMemo(owner) {
    InputMaterial(*SelfOwnMaterial());
}

TSkinFMXControl::TSkinFMXControl(TComponent* owner) : TControl(owner) {}

// The layer that the label, button, image and viewer paint first, before drawing their content
// over it. ShowsPressed() needs both the press and the pointer over the control, so a paint after
// dragging off shows the normal look.
void TSkinFMXControl::Paint() {
    if (TCanvas* canvas = TempCanvas())
        PaintSkinBackground(*canvas, LocalRect(), *SelfOwnMaterial(), AbsoluteOpacity(), ShowsPressed());
}

// The inherited handling comes first, so the repaint asked for here and in MouseUp follows it and
// picks up the press state it leaves.
void TSkinFMXControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseDown(button, shift, x, y);
    Repaint();
}

void TSkinFMXControl::MouseUp(TMouseButton button, TShiftState shift, float x, float y) {
    TControl::MouseUp(button, shift, x, y);
    Repaint();
}

// Touches only the caption's parameters; the background keeps the material's defaults. AutoSize
// starts off, so the default size holds until something else sets one.
TSkinFMXLabel::TSkinFMXLabel(TComponent* owner) : TSkinFMXControl(owner) {
    TSkinDrawTextParam& p = *SelfOwnMaterial()->DrawCaptionParam();
    p.FontName = TFont::DefaultFamily();
    p.FontSize = 14;
    p.FontColor = kLabelText;
    p.FontHorzAlign = fhaLeft;
    p.FontVertAlign = fvaCenter;
    SetDefaultSize(TSizeF(120, 17));
}

// The early return matters when a list fills the same label for item after item: an unchanged text
// costs no measuring and no repaint. Otherwise the size is settled before the repaint.
void TSkinFMXLabel::SetText(const QString& value) {
    if (FText == value) return;
    FText = value;
    AdjustSize();
    Repaint();
}

// Switching it on fits the label at once. Switching it off keeps the last size, since AdjustSize
// then returns early.
void TSkinFMXLabel::SetAutoSize(bool value) {
    FAutoSize = value;
    AdjustSize();
}

// With word wrap the current width is the limit and only the height follows the text: a label 120
// wide stays 120 wide and changes its height. Without wrap the text gives both width and height,
// and the position is kept.
void TSkinFMXLabel::AdjustSize() {
    if (!FAutoSize) return;
    const TSkinDrawTextParam& p = *SelfOwnMaterial()->DrawCaptionParam();
    TFont font;
    FontOf(p, font);
    const TSizeF size = MeasureTextSize(FText, font, p.IsWordWrap, Width());
    if (p.IsWordWrap)
        SetHeight(size.cy);
    else
        SetBounds(Position()->X(), Position()->Y(), size.cx, size.cy);
}

void TSkinFMXLabel::Paint() {
    TSkinFMXControl::Paint();
    if (TCanvas* canvas = TempCanvas())
        PaintSkinText(*canvas, LocalRect(), FText, *SelfOwnMaterial()->DrawCaptionParam(), AbsoluteOpacity(),
                      ShowsPressed());
}

// Opaque by default; TSkinItemDesignerPanel derives from this class and turns transparency back
// on.
TSkinFMXPanel::TSkinFMXPanel(TComponent* owner) : TSkinFMXControl(owner) {
    SelfOwnMaterial()->SetIsTransparent(false);
    SelfOwnMaterial()->BackColor()->IsFill = true;
    SetDefaultSize(TSizeF(200, 100));
}

TSkinFMXButton::TSkinFMXButton(TComponent* owner)
    : TSkinFMXControl(owner), FNormalPicture(std::make_unique<TSkinPicture>()) {
    TSkinMaterial& m = *SelfOwnMaterial();
    m.SetIsTransparent(false);
    m.BackColor()->IsFill = true;
    m.BackColor()->FillColor = kButtonFill;
    m.BackColor()->IsRound = true;
    m.BackColor()->RoundWidth = 4;
    m.BackColor()->RoundHeight = 4;
    TSkinDrawTextParam& p = *m.DrawCaptionParam();
    p.FontColor = TAlphaColors::White;
    p.FontSize = 14;
    p.FontHorzAlign = fhaCenter;
    p.FontVertAlign = fvaCenter;
    // The picture object exists from the initializer list on, so the handler can be bound here,
    // and a picture that changes later repaints the button.
    FNormalPicture->OnChange = TNotifyEvent::Bind<&TSkinFMXButton::PictureChanged>(this);
    // The base control does not ask for focus; the button does.
    SetCanFocus(true);
    SetDefaultSize(TSizeF(80, 30));
}

// Unlike the label, this repaints even for an unchanged text and leaves the size alone.
void TSkinFMXButton::SetText(const QString& value) {
    FText = value;
    Repaint();
}

// Picture and caption both get the whole rectangle; their own draw parameters decide where in it
// they land.
void TSkinFMXButton::Paint() {
    TSkinFMXControl::Paint();
    TCanvas* canvas = TempCanvas();
    if (!canvas) return;
    const TSkinMaterial& m = *SelfOwnMaterial();
    PaintSkinPicture(*canvas, LocalRect(), *FNormalPicture->Bitmap(), *m.DrawPictureParam(),
                     AbsoluteOpacity(), ShowsPressed());
    PaintSkinText(*canvas, LocalRect(), FText, *m.DrawCaptionParam(), AbsoluteOpacity(), ShowsPressed());
}

TSkinFMXImage::TSkinFMXImage(TComponent* owner)
    : TSkinFMXControl(owner), FPicture(std::make_unique<TSkinPicture>()) {
    FPicture->OnChange = TNotifyEvent::Bind<&TSkinFMXImage::PictureChanged>(this);
    SetDefaultSize(TSizeF(100, 100));
}

// Changes the content of the control's own FPicture, so the pointer from Picture() stays the same.
// Null clears it, which keeps a panel reused for the next item from showing the previous item's
// image. The cast only fits the const pointer to Assign's parameter.
void TSkinFMXImage::SetBindingPicture(const TSkinPicture* picture) {
    if (picture)
        FPicture->Assign(const_cast<TSkinPicture*>(picture));
    else
        FPicture->Clear();
}

void TSkinFMXImage::Paint() {
    TSkinFMXControl::Paint();
    if (TCanvas* canvas = TempCanvas())
        PaintSkinPicture(*canvas, LocalRect(), *FPicture->Bitmap(), *SelfOwnMaterial()->DrawPictureParam(),
                         AbsoluteOpacity(), ShowsPressed());
}

TSkinImageList::TSkinImageList(TComponent* owner) : TComponent(owner) {}

TSkinImageList::~TSkinImageList() = default;

// The handler is bound before OnChange fires, so a listener finds the new entry counted, though
// still empty. The list keeps ownership. The returned pointer holds until that entry is deleted or
// the list cleared: a growing vector moves the owning pointers, not the pictures.
TSkinPicture* TSkinImageList::Add() {
    FPictures.push_back(std::make_unique<TSkinPicture>());
    FPictures.back()->OnChange = TNotifyEvent::Bind<&TSkinImageList::PictureChanged>(this);
    OnChange(this);
    return FPictures.back().get();
}

// Null for an index outside the list, negative ones included; the viewer's Paint relies on this.
TSkinPicture* TSkinImageList::Items(int index) const {
    return index >= 0 && index < Count() ? FPictures[std::size_t(index)].get() : nullptr;
}

// Destroys the picture and moves later ones down: after Delete(1) on four pictures, the old 2 and
// 3 are 1 and 2. An index out of range changes nothing and fires no event.
void TSkinImageList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FPictures.erase(FPictures.begin() + index);
    OnChange(this);
}

void TSkinImageList::Clear() {
    FPictures.clear();
    OnChange(this);
}

TSkinFMXImageListViewer::TSkinFMXImageListViewer(TComponent* owner) : TSkinFMXControl(owner) {
    SetDefaultSize(TSizeF(200, 150));
}

// Detaches from the list, so neither its OnChange nor its free notification still points at this
// viewer.
TSkinFMXImageListViewer::~TSkinFMXImageListViewer() {
    SetImageList(nullptr);
}

// The old list is released completely before the new one is attached; null only detaches. The
// viewer does not own the list, so it asks for a free notification to learn of its destruction.
// Binding OnChange replaces whatever handler the list had.
void TSkinFMXImageListViewer::SetImageList(TSkinImageList* value) {
    if (FImageList == value) return;
    if (FImageList) {
        FImageList->OnChange = nullptr;
        FImageList->RemoveFreeNotification(this);
    }
    FImageList = value;
    if (FImageList) {
        FImageList->FreeNotification(this);
        FImageList->OnChange = TNotifyEvent::Bind<&TSkinFMXImageListViewer::ListChanged>(this);
    }
    Repaint();
}

// Only negative values are corrected. An index past the end is kept, and Paint then shows just the
// background until the list has such a picture.
void TSkinFMXImageListViewer::SetImageIndex(int value) {
    FImageIndex = std::max(0, value);
    Repaint();
}

// Moves on before the inherited Click, which therefore sees the new index. The remainder wraps
// round: with 3 pictures, 2 goes to 0, and an index of 7 goes to 8 % 3 = 2. The Count() test
// prevents a division by zero.
void TSkinFMXImageListViewer::Click() {
    if (FImageList && FImageList->Count() > 0) SetImageIndex((FImageIndex + 1) % FImageList->Count());
    TSkinFMXControl::Click();
}

// The list is being destroyed, so forgetting the pointer is enough; its OnChange needs no reset.
void TSkinFMXImageListViewer::Notification(TComponent* component, TOperation operation) {
    TSkinFMXControl::Notification(component, operation);
    if (operation == opRemove && component == FImageList) FImageList = nullptr;
}

void TSkinFMXImageListViewer::Paint() {
    TSkinFMXControl::Paint();
    TCanvas* canvas = TempCanvas();
    if (!canvas || !FImageList) return;
    if (TSkinPicture* picture = FImageList->Items(FImageIndex))
        PaintSkinPicture(*canvas, LocalRect(), *picture->Bitmap(), *SelfOwnMaterial()->DrawPictureParam(),
                         AbsoluteOpacity(), false);
}

KV_REFLECT(TSkinFMXEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Registered without a setter: the material can be changed through its own properties but not
    // replaced.
    c.Published("SelfOwnMaterial", &TSkinFMXEdit::SelfOwnMaterial);
}

KV_REFLECT(TSkinFMXDateEdit) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("SelfOwnMaterial", &TSkinFMXDateEdit::SelfOwnMaterial);
}

KV_REFLECT(TSkinFMXMemo) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("SelfOwnMaterial", &TSkinFMXMemo::SelfOwnMaterial);
}

KV_REFLECT(TSkinFMXControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("SelfOwnMaterial", &TSkinFMXControl::SelfOwnMaterial);
}

KV_REFLECT(TSkinFMXLabel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Text", &TSkinFMXLabel::Text, &TSkinFMXLabel::SetText);
    // Caption and Text are two names for the same string.
    c.Published("Caption", &TSkinFMXLabel::Caption, &TSkinFMXLabel::SetCaption);
    c.Published("AutoSize", &TSkinFMXLabel::AutoSize, &TSkinFMXLabel::SetAutoSize);
}

KV_REFLECT(TSkinFMXPanel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

KV_REFLECT(TSkinFMXButton) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Text", &TSkinFMXButton::Text, &TSkinFMXButton::SetText);
    c.Published("Caption", &TSkinFMXButton::Caption, &TSkinFMXButton::SetCaption);
    c.Published("NormalPicture", &TSkinFMXButton::NormalPicture);
}

KV_REFLECT(TSkinFMXImage) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Picture", &TSkinFMXImage::Picture);
}

KV_REFLECT(TSkinImageList) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Count", &TSkinImageList::Count);
    c.Method("Add", &TSkinImageList::Add);
    c.Method("Items", &TSkinImageList::Items, {"Index"});
    c.Method("Delete", &TSkinImageList::Delete, {"Index"});
    c.Method("Clear", &TSkinImageList::Clear);
}

KV_REFLECT(TSkinFMXImageListViewer) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("ImageList", &TSkinFMXImageListViewer::ImageList, &TSkinFMXImageListViewer::SetImageList);
    c.Published("ImageIndex", &TSkinFMXImageListViewer::ImageIndex, &TSkinFMXImageListViewer::SetImageIndex);
}

} // namespace kv
