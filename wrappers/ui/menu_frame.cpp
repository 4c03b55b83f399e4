/*
 * Builds a frame holding a backdrop, a side bar with a scroll box and one animation, and slides
 * the bar in and out with it. The side and the direction, FMenuPosition and isOpening, are the
 * shared state; UpdateMenuGeometry turns them into the bar's alignment and the slide's two ends.
 * Show and CloseMenuBar therefore set the direction first, refresh the geometry next and start the
 * animation last. When the slide finishes, the direction decides whether the frame hides. The part
 * pointers can be null, so they are tested before use.
 */
#include "wrappers/ui/menu_frame.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/animation.h"
#include "platform/ui/brush.h"
#include "wrappers/ui/plain_wrappers.h"

namespace kv {

namespace {
// Keeps the bar fully outside the frame before it slides in and after it
// slid out.
constexpr float kMenuSlideMargin = 30;
} // namespace

TKvMenuFrame::TKvMenuFrame(TComponent* AOwner) : TKvLayout(AOwner) {
    // While designing no parts are made: the four pointers stay null and UpdateMenuGeometry
    // returns at once.
    if ((ComponentState() & csDesigning) == 0) {
        RecBlankSpace = new TKvRecTangle(this);
        // The parts are made anew by each constructor run, so they are kept out of the stored
        // form; storing them would give a loaded frame two sets.
        RecBlankSpace->SetStored(false);
        RecBlankSpace->SetParent(this);
        RecBlankSpace->SetAlign(TAlignLayout::Client);
        RecBlankSpace->Fill()->SetKind(TBrushKind::Solid);
        RecBlankSpace->Fill()->SetColor(TAlphaColors::Black);
        RecBlankSpace->Stroke()->SetKind(TBrushKind::None);
        RecBlankSpace->SetOpacity(0.7f);
        RecBlankSpace->OnClick = TNotifyEvent::Bind<&TKvMenuFrame::BlankSpaceClick>(this);

        MenuBar = new TKvRecTangle(this);
        MenuBar->SetStored(false);
        MenuBar->SetParent(this);
        MenuBar->SetAlign(TAlignLayout::Right);
        MenuBar->SetWidth(170);
        MenuBar->Fill()->SetKind(TBrushKind::Solid);
        MenuBar->Fill()->SetColor(AlphaColor(0xFFF0FFFF));

        VertScrollBox = new TKvVertScrollBox(this);
        VertScrollBox->SetStored(false);
        VertScrollBox->SetParent(MenuBar);
        VertScrollBox->SetAlign(TAlignLayout::Client);
        VertScrollBox->Margins()->SetRect(TRectF(10, 10, 10, 10));

        menuAnimation = new TFloatAnimation(MenuBar);
        menuAnimation->SetStored(false);
        menuAnimation->SetParent(MenuBar);
        menuAnimation->SetPropertyName(QStringLiteral("Position.X"));
        menuAnimation->SetDuration(0.1f);
        menuAnimation->OnFinish = TNotifyEvent::Bind<&TKvMenuFrame::MenuAnimationFinished>(this);
        // The bar owns it; the frame hears when it goes.
        FreeNotification(menuAnimation);
    }
    isOpening = true;
    FMenuPosition = kvRight;
    UpdateMenuGeometry();
}

// Only prepares a slide and starts nothing. With a frame 400 wide and a bar of 170, outside is
// 200: a right bar opens from 600 to 230 and closes from 230 to 600, a left bar opens from -200 to
// 0 and closes from 0 to -200.
void TKvMenuFrame::UpdateMenuGeometry() {
    if (!MenuBar || !menuAnimation) return;
    const float w = Width();
    const float b = MenuBar->Width();
    const float outside = b + kMenuSlideMargin;
    float start = 0;
    float stop = 0;
    if (FMenuPosition == kvRight) {
        MenuBar->SetAlign(TAlignLayout::Right);
        start = isOpening ? w + outside : w - b;
        stop = isOpening ? w - b : w + outside;
        // On the right this follows the direction, so it is W - B when the next slide closes.
        FMenuStartPosition = start;
    } else {
        MenuBar->SetAlign(TAlignLayout::Left);
        start = isOpening ? -outside : 0;
        stop = isOpening ? 0 : -outside;
        // Where a left bar starts is told as outside, whichever way it slides.
        FMenuStartPosition = -outside;
    }
    menuAnimation->SetStartValue(start);
    menuAnimation->SetStopValue(stop);
}

void TKvMenuFrame::SetMenuPosition(TKvMenuPosition value) {
    FMenuPosition = value;
    UpdateMenuGeometry();
}

// The geometry is worked out again on each call, so a frame resized since the last slide still
// gets fitting ends.
void TKvMenuFrame::Show() {
    SetVisible(true);
    isOpening = true;
    UpdateMenuGeometry();
    if (menuAnimation) menuAnimation->Start();
}

void TKvMenuFrame::CloseMenuBar() {
    isOpening = false;
    UpdateMenuGeometry();
    if (menuAnimation)
        menuAnimation->Start();
    else
        SetVisible(false); // no slide to wait for
}

void TKvMenuFrame::AddNewObjectToMenu(TComponent*) {}

// The direction is read when the slide ends, not when it began: if Show is called during a closing
// slide, the frame stays visible.
void TKvMenuFrame::MenuAnimationFinished(TObject*) {
    if (menuAnimation) menuAnimation->Stop();
    if (!isOpening) SetVisible(false);
}

void TKvMenuFrame::BlankSpaceClick(TObject*) {
    CloseMenuBar();
}

void TKvMenuFrame::DoRealign() {
    // Moving the bar realigns the frame, which would put an aligned bar
    // back on its side at once: during a slide it stays where it was put.
    const bool sliding = MenuBar && menuAnimation && menuAnimation->Running();
    // Taken before the inherited realign, which may move the bar; afterwards the animated position
    // would be lost. Y, width and height are read after it, so the bar still follows a new frame
    // height.
    const float x = sliding ? MenuBar->Position()->X() : 0;
    TKvLayout::DoRealign();
    if (sliding)
        MenuBar->SetBoundsFromAlign(x, MenuBar->Position()->Y(), MenuBar->Width(), MenuBar->Height());
}

void TKvMenuFrame::Notification(TComponent* component, TOperation operation) {
    TKvLayout::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == RecBlankSpace) RecBlankSpace = nullptr;
    if (component == MenuBar) MenuBar = nullptr;
    if (component == VertScrollBox) VertScrollBox = nullptr;
    if (component == menuAnimation) menuAnimation = nullptr;
}

const std::vector<TClass>& MenuFrameClasses() {
    static const std::vector<TClass> classes = {TKvMenuFrame::StaticClass()};
    return classes;
}

KV_REFLECT_ENUM(TKvMenuPosition, "kvRight", "kvLeft")

KV_REFLECT(TKvMenuFrame) {
    using F = TKvMenuFrame;
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Field("RecBlankSpace", &F::RecBlankSpace);
    c.Field("MenuBar", &F::MenuBar);
    c.Field("VertScrollBox", &F::VertScrollBox);
    c.Field("menuAnimation", &F::menuAnimation);
    // The default agrees with the side the constructor chooses; change both together.
    c.Published("KvMenuPosition", &F::KvMenuPosition, &F::SetMenuPosition).Default(kvRight);
    c.Method("Show", &F::Show);
    c.Method("CloseMenuBar", &F::CloseMenuBar);
    c.Method("SetMenuPosition", &F::SetMenuPosition, {"Value"});
    c.Method("AddNewObjectToMenu", &F::AddNewObjectToMenu, {"xObject"});
    KV_REFLECT_WRAPPER_TAGS(TKvMenuFrame);
}

} // namespace kv
