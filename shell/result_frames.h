#pragma once
// The two short-lived result frames over a form: a message with a tick
// (TFrameKavrenaSuccessful) or a cross (TFrameKavrenaFailed) that draws
// itself, after which the frame waits (1000 ms, 1500 ms) and hides. The
// waits are timers of the frame, so the interface keeps running and a
// frame freed meanwhile leaves nothing behind. A frame stays allocated
// until the next show on the same reference frees it, or its owner goes.

#include "platform/ui/frame.h"

namespace kv {

class TBitmapListAnimation;
class TFmxObject;
class TLabel;
class TLayout;
class TRectangle;
class TTimer;

class TFrameKavrenaResult : public TFrame {
    KV_OBJECT(TFrameKavrenaResult, TFrame)
public:
    TRectangle* RecBody;
    TLabel* Message;
    TLayout* LytAnimation;
    TRectangle* RecAnimation;
    TBitmapListAnimation* StripAnimation;

    // Shows the frame and starts its strip.
    void FrDisplay();

protected:
    TFrameKavrenaResult(TComponent* owner, const QString& prefix, int frames, int rows, int waitMs);
    virtual void AfterWait() { SetVisible(false); }

private:
    void StripFinished(TObject* Sender);
    void WaitTimerTimer(TObject* Sender);
    TTimer* FWaitTimer;
};

class TFrameKavrenaSuccessful : public TFrameKavrenaResult {
    KV_OBJECT(TFrameKavrenaSuccessful, TFrameKavrenaResult)
public:
    explicit TFrameKavrenaSuccessful(TComponent* owner);
    TLabel* LblMsgContent;
    TLayout* LytConfirmationAnimation;
    TRectangle* RecConfirmationAnimation;
    TBitmapListAnimation* BitmapConfirmationListAnimation;
};

class TFrameKavrenaFailed : public TFrameKavrenaResult {
    KV_OBJECT(TFrameKavrenaFailed, TFrameKavrenaResult)
public:
    explicit TFrameKavrenaFailed(TComponent* owner);
    TLabel* LblErrorMsg;
    TLayout* LytFailingAnimation;
    TRectangle* RecFailingAnimation;
    TBitmapListAnimation* BitmapFailingListAnimation;

protected:
    // The failure's message goes with the frame.
    void AfterWait() override;
};

void ShowSuccessFrame(TFmxObject* AOwner, TFrameKavrenaSuccessful*& AFrame, const QString& Msg);
void ShowFailedFrame(TFmxObject* AOwner, TFrameKavrenaFailed*& AFrame, const QString& Msg);

} // namespace kv
