#pragma once
// TFrmBaseLogin: the sign-in screen. The user types an e-mail address and a
// password, accepts the privacy policy (which enables the login button) and
// signs in; a successful sign-in fills the user record, keeps the account
// in the offline cache (with the password's digest, never the password)
// and raises OnLoginSuccess, through which the shell moves on to the
// project list. Closing the screen before signing in ends the program.

#include "platform/ui/form.h"

namespace kv {

class TButton;
class TCheckBox;
class TEdit;
class TFrameResetPassword;
class TLabel;
class TPanel;
class TText;
class TVertScrollBox;

using TLoginSuccessEvent = TNotifyEvent;

class TFrmBaseLogin : public TForm {
    KV_OBJECT(TFrmBaseLogin, TForm)
public:
    explicit TFrmBaseLogin(TComponent* owner);

    TLoginSuccessEvent OnLoginSuccess;
    TCommonCustomForm* FrmMain = nullptr;
    TFrameResetPassword* PasswordFrame = nullptr;

    TLabel* TopLabel;
    TButton* ExitButton;
    TLabel* LabelUsername;
    TEdit* EditUsername;
    TLabel* LabelPassword;
    TEdit* editPassword;
    TButton* PasswordEye;
    TLabel* ForgetPassword;
    TCheckBox* CheckBoxLabel;
    TCheckBox* CheckRemindMe;
    TButton* btnLogin;
    TLabel* PrivacyPolicyLabel;
    TLabel* AccLabel;
    TButton* AccButton;
    TVertScrollBox* SkinFMXScrollBoxContent1;
    TPanel* userInfos;
    TPanel* MostTopPanel;
    TText* Bilgi;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void CheckBoxLabelChange(TObject* Sender);
    void btnLoginClick(TObject* Sender);
    void PasswordEyeClick(TObject* Sender);
    void PrivacyPolicyLabelClick(TObject* Sender);
    void AccButtonClick(TObject* Sender);
    void ForgetPasswordClick(TObject* Sender);
    void ExitButtonClick(TObject* Sender);
    void EditUsernameChangeTracking(TObject* Sender);
};

// The shell's login form (empty while none is shown).
TFrmBaseLogin*& FrmBaseLogin();

// The privacy page of edition 0 to 4 (a setting per edition); empty for
// any other edition.
QString PrivacyPageUrl(int editionId);

} // namespace kv
