/*
 * Builds the result frames in code and runs each as a chain of events. ShowResult makes a frame
 * and calls FrDisplay, which starts the strip; the strip's finish enables the wait timer, and the
 * timer's tick calls AfterWait, which hides the frame. The base constructor makes all the
 * controls, while the two derived classes supply the name prefix, strip size and wait, and keep
 * further pointers to the same controls under their own names.
 */
#include "shell/result_frames.h"

#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "shell/overlay_pictures.h"

#include <memory>

namespace kv {

namespace {

// Owner and parent differ on purpose: the frame owns every control made here, while the parent
// decides where it sits, as with RecAnimation inside LytAnimation.
template <class T> T* Named(TComponent* owner, TFmxObject* parent, const QString& name) {
    T* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

} // namespace

// The prefix does two jobs. It forms the control names ("Failing" gives LytFailingAnimation), and
// the exact text "Confirmation" selects the success strip and the LblMsgContent name; any other
// prefix gets the failure strip and LblErrorMsg.
TFrameKavrenaResult::TFrameKavrenaResult(TComponent* owner, const QString& prefix, int frames, int rows,
                                         int waitMs)
    : TFrame(owner) {
    RecBody = Named<TRectangle>(this, this, QStringLiteral("RecBody"));
    RecBody->SetAlign(TAlignLayout::Client);
    RecBody->Fill()->SetColor(TAlphaColors::Black);
    RecBody->Stroke()->SetKind(TBrushKind::None);
    RecBody->SetOpacity(0.7f);
    Message = Named<TLabel>(this, this, prefix == QLatin1String("Confirmation") ? QStringLiteral("LblMsgContent")
                                                                                 : QStringLiteral("LblErrorMsg"));
    Message->SetAlign(TAlignLayout::Center);
    Message->Margins()->SetTop(150);
    Message->SetHeight(40);
    Message->SetWidth(400);
    Message->SetStyledSettings(TStyledSettings{});
    Message->Font()->SetSize(15);
    Message->Font()->SetStyle(TFontStyles{fsBold});
    Message->SetFontColor(TAlphaColors::White);
    Message->SetTextAlign(TTextAlign::Center);
    Message->SetVertTextAlign(TTextAlign::Center);
    LytAnimation = Named<TLayout>(this, this, QStringLiteral("Lyt") + prefix + QStringLiteral("Animation"));
    LytAnimation->SetAlign(TAlignLayout::Center);
    LytAnimation->SetHeight(100);
    LytAnimation->SetWidth(100);
    LytAnimation->Margins()->SetBottom(30);
    RecAnimation = Named<TRectangle>(this, LytAnimation, QStringLiteral("Rec") + prefix + QStringLiteral("Animation"));
    RecAnimation->SetBounds(0, 0, 100, 100);
    RecAnimation->SetAlign(TAlignLayout::Center);
    RecAnimation->Stroke()->SetKind(TBrushKind::None);
    RecAnimation->Fill()->SetKind(TBrushKind::Bitmap);
    RecAnimation->Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    StripAnimation = Named<TBitmapListAnimation>(this, RecAnimation,
                                                 QStringLiteral("Bitmap") + prefix + QStringLiteral("ListAnimation"));
    // The animation writes its pictures into the parent's fill, which is why RecAnimation was
    // given a bitmap brush above.
    StripAnimation->SetPropertyName(QStringLiteral("Fill.Bitmap.Bitmap"));
    // The strip belongs to this constructor, so the pointer passed to the animation is valid only
    // until the constructor returns.
    const std::unique_ptr<TBitmap> strip(prefix == QLatin1String("Confirmation") ? NewSuccessStrip(frames, rows)
                                                                                 : NewFailureStrip(frames, rows));
    StripAnimation->SetAnimationBitmap(strip.get());
    // Count and rows must match the strip just drawn: 12 frames in 4 rows, or 21 in 7, make three
    // to a row.
    StripAnimation->SetAnimationCount(frames);
    StripAnimation->SetAnimationRowCount(rows);
    StripAnimation->SetAnimationType(TAnimationType::InOut);
    StripAnimation->SetDelay(0.2f);
    StripAnimation->SetDuration(0.3f);
    StripAnimation->SetTrigger(QStringLiteral("IsVisible=True"));
    StripAnimation->SetTriggerInverse(QStringLiteral("IsVisible=False"));
    StripAnimation->OnFinish = TNotifyEvent::Bind<&TFrameKavrenaResult::StripFinished>(this);
    FWaitTimer = new TTimer(this);
    // Kept off until StripFinished enables it, so the wait counts from the end of the strip and
    // not from the making of the frame.
    FWaitTimer->SetEnabled(false);
    FWaitTimer->SetInterval(waitMs);
    FWaitTimer->SetOnTimer(TNotifyEvent::Bind<&TFrameKavrenaResult::WaitTimerTimer>(this));
}

// The frame has to be visible before the strip ends, because StripFinished starts the wait only
// for a visible frame; otherwise it would never reach AfterWait.
void TFrameKavrenaResult::FrDisplay() {
    SetVisible(true);
    StripAnimation->Start();
}

void TFrameKavrenaResult::StripFinished(TObject*) {
    // The inverse run when the frame hides finishes too; only the forward
    // one leads to the wait.
    if (Visible()) FWaitTimer->SetEnabled(true);
}

void TFrameKavrenaResult::WaitTimerTimer(TObject*) {
    // The timer would tick again after each interval; switching it off first makes the wait a
    // single shot.
    FWaitTimer->SetEnabled(false);
    AfterWait();
}

// Passes 12 frames in 4 rows and a wait of 1000 ms. The text set here is a placeholder that
// ShowResult replaces before the frame is displayed.
TFrameKavrenaSuccessful::TFrameKavrenaSuccessful(TComponent* owner)
    : TFrameKavrenaResult(owner, QStringLiteral("Confirmation"), 12, 4, 1000) {
    SetName(QStringLiteral("FrameKavrenaSuccessful"));
    LblMsgContent = Message;
    LblMsgContent->SetText(QStringLiteral("Your Message"));
    LytConfirmationAnimation = LytAnimation;
    RecConfirmationAnimation = RecAnimation;
    BitmapConfirmationListAnimation = StripAnimation;
}

TFrameKavrenaFailed::TFrameKavrenaFailed(TComponent* owner)
    : TFrameKavrenaResult(owner, QStringLiteral("Failing"), 21, 7, 1500) {
    SetName(QStringLiteral("FrameKavrenaFailed"));
    LblErrorMsg = Message;
    LytFailingAnimation = LytAnimation;
    RecFailingAnimation = RecAnimation;
    BitmapFailingListAnimation = StripAnimation;
}

// Replaces the base version, which only hides the frame and leaves the message in its label.
void TFrameKavrenaFailed::AfterWait() {
    LblErrorMsg->SetText(QString());
    SetVisible(false);
}

namespace {

// The caller's reference must be null or point at a live frame, since whatever it holds is freed
// here. Hiding does not clear it, so an earlier frame that has already finished is freed on this
// path too.
template <class T> void ShowResult(TFmxObject* owner, T*& frame, const QString& msg) {
    if (frame) {
        TObject::Free(frame);
        // Cleared before the new frame is made, so the reference does not keep a freed frame if
        // Create throws.
        frame = nullptr;
    }
    frame = TFrame::Create<T>(owner);
    frame->SetParent(owner);
    frame->SetAlign(TAlignLayout::Contents);
    frame->Message->SetText(msg);
    frame->BringToFront();
    frame->FrDisplay();
}

} // namespace

void ShowSuccessFrame(TFmxObject* AOwner, TFrameKavrenaSuccessful*& AFrame, const QString& Msg) {
    ShowResult(AOwner, AFrame, Msg);
}

void ShowFailedFrame(TFmxObject* AOwner, TFrameKavrenaFailed*& AFrame, const QString& Msg) {
    ShowResult(AOwner, AFrame, Msg);
}

} // namespace kv
