/*
 * Builds a toast from a rectangle, a text, an animation and a timer, and passes it from one event
 * to the next. ShowOnForm starts the slide down and the hide timer together; when the timer fires,
 * HideTimerTimer reuses the same animation for the way back, and the end of that slide queues the
 * frame's release. FAlive tells the queued call whether the frame still exists.
 */
#include "shell/toast_frame.h"

#include "platform/rtl/threads.h"
#include "platform/ui/animation.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/form.h"
#include "platform/ui/shapes.h"
#include "platform/ui/text.h"
#include "platform/ui/timer.h"

namespace kv {

TAlphaColor ToastColor(int AType) {
    switch (AType) {
    case ttInfo: return AlphaColor(0xFF2D9CDB);
    case ttSuccess: return AlphaColor(0xFF27AE60);
    case ttWarn: return AlphaColor(0xFFF2C94C);
    case ttError: return AlphaColor(0xFFEB5757);
    default: return TAlphaColors::Null;
    }
}

TToastFrame::TToastFrame(TComponent* owner) : TFrame(owner), FAlive(std::make_shared<bool>(true)) {
    SetHitTest(false);
    Root = new TRectangle(this);
    Root->SetName(QStringLiteral("Root"));
    Root->SetParent(this);
    Root->SetAlign(TAlignLayout::Client);
    Root->SetHitTest(false);
    Root->Padding()->SetRect(TRectF(6, 6, 6, 6));
    Root->SetXRadius(8);
    Root->SetYRadius(8);
    Root->Stroke()->SetKind(TBrushKind::None);
    Txt = new TText(this);
    Txt->SetName(QStringLiteral("Txt"));
    Txt->SetParent(Root);
    Txt->SetAlign(TAlignLayout::Client);
    Txt->SetHitTest(false);
    Txt->Font()->SetSize(14);
    Txt->SetColor(TAlphaColors::White);
    Txt->SetWordWrap(true);
    SlideAnim = new TFloatAnimation(this);
    SlideAnim->SetName(QStringLiteral("SlideAnim"));
    SlideAnim->SetParent(this);
    SlideAnim->SetPropertyName(QStringLiteral("Position.Y"));
    HideTimer = new TTimer(this);
    HideTimer->SetName(QStringLiteral("HideTimer"));
    HideTimer->SetEnabled(false);
    HideTimer->SetOnTimer(TNotifyEvent::Bind<&TToastFrame::HideTimerTimer>(this));
}

// A release may still be queued when the owning form takes the toast down first; the cleared flag
// makes that call do nothing.
TToastFrame::~TToastFrame() {
    *FAlive = false;
}

TToastFrame* TToastFrame::ShowOnForm(TCommonCustomForm* AForm, const QString& Msg, int AType, int DurationMS) {
    auto* toast = TFrame::Create<TToastFrame>(AForm);
    toast->SetParent(AForm);
    toast->SetAlign(TAlignLayout::None);
    toast->SetHitTest(false);
    const float width = float(AForm->ClientWidth());
    // On a form 400 wide the toast spans x 100 to 300 and y -56 to 0, just out of sight above the
    // edge.
    toast->SetBounds(width / 4, -ToastHeight, width / 2, ToastHeight);
    toast->Root->SetAlign(TAlignLayout::Client);
    toast->Txt->SetText(Msg);
    if (const TAlphaColor color = ToastColor(AType); color != TAlphaColors::Null) toast->Root->Fill()->SetColor(color);
    toast->HideTimer->SetInterval(DurationMS);
    // Runs alongside the slide, so 2500 ms leave about 2250 ms at rest.
    toast->HideTimer->SetEnabled(true);
    toast->SlideAnim->SetStartValue(-ToastHeight);
    toast->SlideAnim->SetStopValue(RestY);
    toast->SlideAnim->SetDuration(SlideSeconds);
    toast->BringToFront();
    toast->SlideAnim->Start();
    return toast;
}

void TToastFrame::HideTimerTimer(TObject*) {
    HideTimer->SetEnabled(false);
    // A short duration can end during the slide down, so the way back starts at the height reached
    // and not at RestY.
    SlideAnim->StopAtCurrent();
    SlideAnim->SetStartValue(Position()->Y());
    SlideAnim->SetStopValue(-Height());
    SlideAnim->SetDuration(SlideSeconds);
    // Bound only here, so the end of the slide down does not free the frame.
    SlideAnim->OnFinish = TNotifyEvent::Bind<&TToastFrame::SlideAnimOnFinish>(this);
    SlideAnim->Start();
}

void TToastFrame::SlideAnimOnFinish(TObject*) {
    // The animation is the frame's own: free the frame once its finish
    // notification has returned.
    std::weak_ptr<bool> alive = FAlive;
    TThread::ForceQueue(nullptr, [alive, this] {
        if (auto a = alive.lock(); a && *a) TObject::Free(this);
    });
}

} // namespace kv
