#pragma once
// TToastFrame: a short coloured message that slides down from the top
// edge of a form, stays, slides back up and frees itself. It ignores the
// mouse. Toasts do not stack: two close together lie over each other.

#include "platform/ui/alpha_color.h"
#include "platform/ui/frame.h"

#include <memory>

namespace kv {

class TCommonCustomForm;
class TFloatAnimation;
class TRectangle;
class TText;
class TTimer;

// Scripts pass plain numbers, so any value reaches ShowOnForm; one outside
// the four leaves the rectangle's own colour.
enum TToastType : int { ttInfo = 0, ttSuccess = 1, ttWarn = 2, ttError = 3 };

class TToastFrame : public TFrame {
    KV_OBJECT(TToastFrame, TFrame)
public:
    explicit TToastFrame(TComponent* owner);
    ~TToastFrame() override;

    static constexpr float ToastHeight = 56;
    static constexpr float RestY = 12;
    static constexpr float SlideSeconds = 0.25f;
    static constexpr int DefaultDurationMS = 2500;

    TRectangle* Root;
    TText* Txt;
    TFloatAnimation* SlideAnim;
    TTimer* HideTimer;

    // Creates and shows one toast on AForm; the toast is owned by it.
    static TToastFrame* ShowOnForm(TCommonCustomForm* AForm, const QString& Msg, int AType, int DurationMS);

    void HideTimerTimer(TObject* Sender);
    void SlideAnimOnFinish(TObject* Sender);

private:
    std::shared_ptr<bool> FAlive;
};

// The background colour of a toast type; null for a value outside the four.
TAlphaColor ToastColor(int AType);

} // namespace kv
