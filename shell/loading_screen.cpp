/*
 * Runs a black curtain with an animated bar, driven by three timers that are created switched off.
 * Starting resets the bar, then starts the movement and the time-out and registers a handler for
 * user waits; the last movement tick hands over to the fill timer. Stopping undoes all of this and
 * hides the frame without freeing it. Starting does not make the frame visible, so the caller sees
 * to that.
 */
#include "shell/loading_screen.h"

#include "platform/ui/bitmap.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "platform/ui/user_wait.h"
#include "shell/overlay_pictures.h"

#include <memory>

namespace kv {

namespace {

TTimer* NewTimer(TComponent* owner, const QString& name, int interval) {
    auto* timer = new TTimer(owner);
    timer->SetName(name);
    // Switched off first, so no tick can arrive while the frame is still being built.
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    return timer;
}

} // namespace

TFrmLoadingScreen::TFrmLoadingScreen(TComponent* owner) : TFrame(owner) {
    SetName(QStringLiteral("FrmLoadingScreen"));
    RecBody = new TRectangle(this);
    RecBody->SetName(QStringLiteral("RecBody"));
    RecBody->SetParent(this);
    RecBody->SetAlign(TAlignLayout::Client);
    RecBody->Fill()->SetColor(TAlphaColors::Black);
    RecBody->Stroke()->SetKind(TBrushKind::None);
    LytCenter = new TLayout(this);
    LytCenter->SetName(QStringLiteral("LytCenter"));
    LytCenter->SetParent(RecBody);
    LytCenter->SetWidth(300);
    LytCenter->SetHeight(250);
    LytCenter->SetAlign(TAlignLayout::Center);
    RecVerticalBar = new TRectangle(this);
    RecVerticalBar->SetName(QStringLiteral("RecVerticalBar"));
    RecVerticalBar->SetParent(LytCenter);
    RecVerticalBar->Fill()->SetColor(TAlphaColors::White);
    RecVerticalBar->Stroke()->SetThickness(2);
    RecImg = new TRectangle(this);
    RecImg->SetName(QStringLiteral("RecImg"));
    RecImg->SetParent(LytCenter);
    RecImg->SetAlign(TAlignLayout::Client);
    RecImg->Stroke()->SetKind(TBrushKind::None);
    RecImg->Fill()->SetKind(TBrushKind::Bitmap);
    RecImg->Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
    const std::unique_ptr<TBitmap> logo(NewLoadingLogo());
    // The brush has a bitmap of its own to fill; the temporary logo is freed when the constructor
    // ends.
    RecImg->Fill()->Bitmap()->Bitmap()->Assign(logo.get());
    // The logo must lie above the bar, which then shows only through the cut-out letters.
    RecImg->BringToFront();
    TimerAnimation = NewTimer(this, QStringLiteral("TimerAnimation"), 10);
    TimerAnimation->SetOnTimer(TNotifyEvent::Bind<&TFrmLoadingScreen::TimerAnimationTimer>(this));
    FFillTimer = NewTimer(this, QStringLiteral("FillTimer"), FillWaitMs);
    FFillTimer->SetOnTimer(TNotifyEvent::Bind<&TFrmLoadingScreen::FillTimerTimer>(this));
    FTimeOutTimer = NewTimer(this, QStringLiteral("TimeOutTimer"), TimeOutMs);
    FTimeOutTimer->SetOnTimer(TNotifyEvent::Bind<&TFrmLoadingScreen::TimeOutTimerTimer>(this));
    // Comes last because it uses the timers, the bar and the centre's height.
    ResetLoadingBar();
}

void TFrmLoadingScreen::ResetLoadingBar() {
    if (!TimerAnimation) return;
    TimerAnimation->SetEnabled(false);
    FFillTimer->SetEnabled(false);
    // After a fill the bar is still aligned to the whole centre; that alignment has to go before
    // the bounds below can hold.
    RecVerticalBar->SetAlign(TAlignLayout::None);
    // Just outside the left edge: x = -25 with a width of 25 puts the bar's right side at 0.
    RecVerticalBar->SetBounds(-BarWidth, 0, BarWidth, LytCenter->Height());
    RecVerticalBar->SetVisible(false);
}

TFrmLoadingScreen::~TFrmLoadingScreen() {
    // The handler captures this frame, so it must not outlive it.
    ClearUserWaitHandler(this);
}

void TFrmLoadingScreen::StartLoadingAnimation() {
    ResetLoadingBar();
    TimerAnimation->SetEnabled(true);
    StartTimeOut();
    // What a loading project's script asks the user shows over the screens,
    // not over this black cover.
    SetUserWaitHandler(this, [this] { StopLoadingAnimation(); });
}

void TFrmLoadingScreen::StartTimeOut() {
    // A restart: an earlier start's time-out no longer counts.
    FTimeOutTimer->SetEnabled(false);
    FTimeOutTimer->SetEnabled(true);
}

void TFrmLoadingScreen::TimerAnimationTimer(TObject*) {
    const float x = RecVerticalBar->Position()->X();
    // Judged before the step: from -25 in steps of 3 the bar reaches x = 2 after nine ticks, and
    // the tenth shows it.
    RecVerticalBar->SetVisible(x > 0);
    // With a centre 300 wide, 100 steps bring x from -25 to 275. The next tick finds 275 + 25 =
    // 300, no longer less than the width, and ends the movement.
    if (LytCenter->Width() > x + RecVerticalBar->Width()) {
        RecVerticalBar->Position()->SetX(x + BarStep);
        return;
    }
    // The end: stop first, so that no second wait is queued.
    TimerAnimation->SetEnabled(false);
    FFillTimer->SetEnabled(true);
}

void TFrmLoadingScreen::FillTimerTimer(TObject*) {
    // The timer would repeat, so switching it off makes the wait a single one.
    FFillTimer->SetEnabled(false);
    RecVerticalBar->SetAlign(TAlignLayout::Client);
}

void TFrmLoadingScreen::TimeOutTimerTimer(TObject*) {
    FTimeOutTimer->SetEnabled(false);
    if (Visible()) StopLoadingAnimation();
}

void TFrmLoadingScreen::StopLoadingAnimation() {
    ClearUserWaitHandler(this);
    ResetLoadingBar();
    TimerAnimation->SetEnabled(false);
    // ResetLoadingBar leaves the time-out running, so it is ended here.
    FTimeOutTimer->SetEnabled(false);
    SetVisible(false);
}

} // namespace kv
