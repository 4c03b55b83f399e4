#pragma once
// TFrameAccoundValidation: the activation code a new member was mailed,
// entered over the registration form, or a new code asked for. A new code
// can be asked for only after a minute's wait, counted down on the button;
// the wait of the first code starts with the frame, created with the form.
// Once the code is accepted every closing of the frame returns to the
// login form, which the registration has filled in.

#include "platform/ui/frame.h"

namespace kv {

class TButton;
class TEdit;
class TFrmBaseRegister;
class TLabel;
class TPanel;
class TTimer;
class TVertScrollBox;

class TFrameAccoundValidation : public TFrame {
    KV_OBJECT(TFrameAccoundValidation, TFrame)
public:
    explicit TFrameAccoundValidation(TComponent* owner);

    static constexpr int ResendWaitMs = 60000;
    static constexpr int ResendWaitSeconds = 60;

    TLabel* TopLabelFirst;
    // Tag 1: the address is activated.
    TLabel* TopLabelSecond;
    TButton* ExitButton;
    TEdit* ConfirmationEdit;
    TButton* ConfirmationButton;
    TButton* AgainButton;
    // The address being validated (not shown).
    TLabel* mail;
    TLabel* ZubinoLabel;
    TLabel* ZubinoLoginLabel;
    // Ends the resend wait.
    TTimer* Timer1;
    // Counts the wait down each second; Tag holds the seconds left.
    TTimer* TimerSayac;
    TVertScrollBox* SkinFMXScrollBoxContent1;
    TPanel* MostTopPanel;
    TFrmBaseRegister* xBaseRegister = nullptr;

    void FrameResize(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void TimerSayacTimer(TObject* Sender);
    void AgainButtonClick(TObject* Sender);
    void ConfirmationButtonClick(TObject* Sender);
    void ExitButtonClick(TObject* Sender);
};

} // namespace kv
