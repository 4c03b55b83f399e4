/*
 * Turns a press, its moves and its release into an offset and a state. Press decides whether a
 * pull may start, Move makes it one and follows the pointer, and Release springs back or runs the
 * refresh. State and offset change only through SetOffset, which tells the owner by the Moved
 * hook. An empty hook is skipped, and an empty CanStart allows the pull.
 */
#include "platform/ui/pull_down_refresh.h"

#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/gestures.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr TAlphaColor kPullPanelFill = AlphaColor(0xFFEDEFF2);
constexpr TAlphaColor kPullCaptionColor = AlphaColor(0xFF5F6368);
constexpr float kPullCaptionSize = 13;
// A band lower than this shows no caption yet: it would not fit.
constexpr float kPullCaptionRoom = 20;

} // namespace

TPullDownRefreshPanel::TPullDownRefreshPanel(THooks AHooks, bool AHoldWhileRefreshing)
    : FHooks(std::move(AHooks)), FHold(AHoldWhileRefreshing) {}

TPullDownRefreshPanel::~TPullDownRefreshPanel() {
    *FAlive = false;
}

void TPullDownRefreshPanel::SetEnabled(bool value) {
    FEnabled = value;
    // Ends a pull under way, but a refresh already running keeps its state until StopRefresh.
    if (!value) Cancel();
}

const QString& TPullDownRefreshPanel::Caption() const {
    switch (FState) {
    case TPullDownState::Decided: return ReleaseCaption;
    case TPullDownState::Refreshing: return LoadingCaption;
    default: return PullCaption;
    }
}

void TPullDownRefreshPanel::SetOffset(float value, TPullDownState state) {
    // Moves that change nothing stay silent. Otherwise both fields are set before the hook runs,
    // so it reads the new values.
    if (FOffset == value && FState == state) return;
    FOffset = value;
    FState = state;
    if (FHooks.Moved) FHooks.Moved();
}

void TPullDownRefreshPanel::StopRefresh() {
    if (FState == TPullDownState::Refreshing) SetOffset(0, TPullDownState::Idle);
}

void TPullDownRefreshPanel::Press(const TPointF& at) {
    FPulling = false;
    FStart = at;
    // One refresh at a time: a held panel takes no new pull.
    FCandidate = FEnabled && FState == TPullDownState::Idle && (!FHooks.CanStart || FHooks.CanStart(at));
}

bool TPullDownRefreshPanel::Move(const TPointF& at) {
    if (!FCandidate) return false;
    const float dx = at.X - FStart.X, dy = at.Y - FStart.Y;
    if (!FPulling) {
        // The pull claims the press where a pan would begin, by the way the
        // pointer went first.
        if (std::hypot(dx, dy) < TGestureTracker::kPanDistance) return false;
        // Down must outweigh sideways: 12 down and 10 across pulls, the reverse drops the press
        // until the next one.
        if (dy <= std::abs(dx)) {
            FCandidate = false;
            return false;
        }
        FPulling = true;
    }
    // A drag of 60 gives 30, still Pulling; 100 gives 50 and Decided; from 300 on it stays at 150.
    // Dragging back up undoes the decision.
    const float offset = std::clamp(dy / 2, 0.0f, kMaxOffset);
    SetOffset(offset, offset >= kHeight ? TPullDownState::Decided : TPullDownState::Pulling);
    return true;
}

void TPullDownRefreshPanel::Release() {
    const bool pulled = FPulling;
    FCandidate = false;
    FPulling = false;
    if (!pulled) return;
    if (FState != TPullDownState::Decided) {
        SetOffset(0, TPullDownState::Idle);
        return;
    }
    // The state changes before the hook runs, so a StopRefresh called from inside it takes effect.
    SetOffset(kHeight, TPullDownState::Refreshing);
    // This copy lives on the stack, so it can be asked after the panel is freed.
    std::weak_ptr<bool> alive = FAlive;
    if (FHold) {
        if (FHooks.Refresh) FHooks.Refresh();
        return;
    }
    // Closes again however the refresh ends.
    const auto close = qScopeGuard([this, alive] {
        if (auto a = alive.lock(); a && *a) StopRefresh();
    });
    if (FHooks.Refresh) FHooks.Refresh();
}

void TPullDownRefreshPanel::Cancel() {
    const bool pulled = FPulling;
    FCandidate = false;
    FPulling = false;
    if (pulled) SetOffset(0, TPullDownState::Idle);
}

void TPullDownRefreshPanel::Paint(TCanvas& ACanvas, const TRectF& ABand, float AOpacity) const {
    if (ABand.Height() <= 0) return;
    TBrush fill(TBrushKind::Solid, kPullPanelFill);
    ACanvas.FillRect(ABand, 0, 0, kAllCorners, AOpacity, &fill);
    if (ABand.Height() < kPullCaptionRoom) return;
    // The caption stands in the panel's height just above the content.
    const TRectF place(ABand.Left, std::max(ABand.Top, ABand.Bottom - kHeight), ABand.Right, ABand.Bottom);
    ACanvas.Font()->SetSize(kPullCaptionSize);
    ACanvas.Font()->SetStyle({});
    ACanvas.Fill()->SetColor(kPullCaptionColor);
    ACanvas.FillText(place, Caption(), false, AOpacity, {}, TTextAlign::Center, TTextAlign::Center);
}

} // namespace kv
