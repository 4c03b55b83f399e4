#pragma once
// TFrmLoadingScreen: the curtain over a form while a project loads. A
// white bar slides in from the left behind the logo; at the right edge it
// waits 600 ms and then fills the whole centre, so the logo shows white.
// It stops on StopLoadingAnimation, after 30 s, or when the program is
// about to wait for the user (a message box), whichever comes first.
//
// Every wait is a timer on the user-interface thread that the frame owns:
// the interface keeps painting, a freed frame leaves nothing behind, and a
// new start restarts the time-out, so only the latest start's time-out can
// stop the curtain.

#include "platform/ui/frame.h"

namespace kv {

class TLayout;
class TRectangle;
class TTimer;

class TFrmLoadingScreen : public TFrame {
    KV_OBJECT(TFrmLoadingScreen, TFrame)
public:
    explicit TFrmLoadingScreen(TComponent* owner);
    ~TFrmLoadingScreen() override;

    static constexpr int TimeOutMs = 30000;
    static constexpr int FillWaitMs = 600;
    static constexpr float BarStep = 3;
    static constexpr float BarWidth = 25;

    TRectangle* RecBody;
    TLayout* LytCenter;
    TRectangle* RecVerticalBar;
    TRectangle* RecImg;
    TTimer* TimerAnimation;

    void StartLoadingAnimation();
    void StopLoadingAnimation();
    void ResetLoadingBar();
    void StartTimeOut();
    void TimerAnimationTimer(TObject* Sender);

private:
    void FillTimerTimer(TObject* Sender);
    void TimeOutTimerTimer(TObject* Sender);
    TTimer* FFillTimer;
    TTimer* FTimeOutTimer;
};

} // namespace kv
