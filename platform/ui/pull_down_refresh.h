#pragma once
// The pull-down refresh of a list, as a desktop's mouse (or a touch screen,
// whose touches Qt turns into mouse events) does it: a left press on the
// list while it is scrolled to its top, dragged downward, pulls the content
// down and shows this panel above it with its pull caption; pulled as far
// as the panel is high, the caption turns to the release caption, and a
// release there refreshes. A press whose first move goes sideways, a press
// on a list scrolled away from its top, a pull let go short of the panel
// and the wheel refresh nothing.
//
// The list owns the panel and says whether a press may pull (Hooks); the
// form hands the panel the left button's press, moves and release
// (form.cpp). Once a press has become a pull, the controls under it see
// none of its moves, only its release, and no click.
//
// A list that holds the panel open while it refreshes (HoldWhileRefreshing)
// shows the loading caption until StopRefresh; any other closes it once its
// refresh has run.

#include "platform/ui/geometry.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kv {

class TCanvas;

enum class TPullDownState : std::uint8_t {
    Idle,
    // Pulled, not as far as the panel is high.
    Pulling,
    // Pulled far enough: a release refreshes.
    Decided,
    Refreshing,
};

class TPullDownRefreshPanel {
public:
    struct THooks {
        // Whether a press at this point of the list may become a pull.
        std::function<bool(const TPointF& at)> CanStart;
        // The content's offset changed.
        std::function<void()> Moved;
        // A release past the threshold.
        std::function<void()> Refresh;
    };
    TPullDownRefreshPanel(THooks AHooks, bool AHoldWhileRefreshing);
    ~TPullDownRefreshPanel();

    // Off, a press on the list is never a pull.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    QString PullCaption = QStringLiteral("Pull down to refresh");
    QString ReleaseCaption = QStringLiteral("Release to refresh");
    QString LoadingCaption = QStringLiteral("Refreshing ...");

    // How high the panel is: a pull this far decides.
    static constexpr float kHeight = 50;
    // A pull moves the content half as far as the pointer, this far at most.
    static constexpr float kMaxOffset = 3 * kHeight;

    TPullDownState State() const { return FState; }
    // How far the content is pulled down (0 while idle).
    float Offset() const { return FOffset; }
    // The caption the panel shows now.
    const QString& Caption() const;
    // Ends the refreshing state: the content goes back up.
    void StopRefresh();
    // Draws the panel into the band its offset opens above the content.
    void Paint(TCanvas& ACanvas, const TRectF& ABand, float AOpacity) const;

    // The left button, in the list's coordinates (the form's calls).
    void Press(const TPointF& at);
    // Whether the press is a pull (the move was the panel's).
    bool Move(const TPointF& at);
    bool Pulling() const { return FPulling; }
    // Ends the press; a pull past the threshold refreshes.
    void Release();
    // The press ends without a release (the list was hidden).
    void Cancel();

private:
    void SetOffset(float value, TPullDownState state);
    THooks FHooks;
    bool FHold;
    bool FEnabled = false;
    TPullDownState FState = TPullDownState::Idle;
    float FOffset = 0;
    // A press that may still become a pull, and where it began.
    bool FCandidate = false;
    bool FPulling = false;
    TPointF FStart;
    // A refresh may free the list, and the panel with it.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

} // namespace kv
