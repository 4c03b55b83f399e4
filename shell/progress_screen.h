#pragma once
// TFrmProgressScreen: the dark cover with "LOADING" over a business screen
// while it works. The caller keeps the reference; the owner form owns the
// frame, which HideProgressScreen only hides.

#include "platform/ui/frame.h"

namespace kv {

class TCommonCustomForm;
class TFmxObject;
class TLabel;
class TLayout;
class TRectangle;

class TFrmProgressScreen : public TFrame {
    KV_OBJECT(TFrmProgressScreen, TFrame)
public:
    explicit TFrmProgressScreen(TComponent* owner);

    TRectangle* RecBody;
    TLayout* LytCenter;
    TLabel* LblProgressMessage;
    TRectangle* RecImg;
};

// Frees a frame held in AFrame, then covers AOwner with a new one.
void ShowProgressScreen(TFrmProgressScreen*& AFrame, TFmxObject* AOwner);
// Sends the frame to the back and hides it; nothing without a frame.
void HideProgressScreen(TFrmProgressScreen*& AFrame);

} // namespace kv
