#pragma once
// TFrameResetPassword: a new password in two steps over the login form.
// First the account is found by its e-mail address (the account service
// mails a confirmation code); then the code, the new password and its
// repetition are sent. The frame is in its second step exactly while
// NewPasswordPanel is visible.
//
// The service only ever sees the passwords' digests, so it cannot tell an
// empty or short password from a good one: the frame checks the second
// step's fields itself, with the service's own codes and messages, and
// sends nothing until they pass.

#include "platform/ui/frame.h"

namespace kv {

class TButton;
class TEdit;
class TLabel;
class TPanel;
class TVertScrollBox;

class TFrameResetPassword : public TFrame {
    KV_OBJECT(TFrameResetPassword, TFrame)
public:
    explicit TFrameResetPassword(TComponent* owner);

    TLabel* TopLabel;
    TButton* ExitButton;
    TEdit* MailEdit;
    TLabel* MailError;
    TPanel* NewPasswordPanel;
    TEdit* MailActivationEdit;
    TEdit* NewPasswordEdit;
    TButton* NewPasswordEye;
    TEdit* NewPasswordAgainEdit;
    TButton* NewPasswordAgainEye;
    TButton* NewPasswordAgainButton;
    TLabel* NewPasswordInfo;
    TButton* SubmitButton;
    TLabel* ZubinoLabel;
    TLabel* ZubinoLoginLabel;
    TVertScrollBox* SkinFMXScrollBoxContent1;

    void FrameResize(TObject* Sender);
    void SubmitButtonClick(TObject* Sender);
    void ExitButtonClick(TObject* Sender);
    void NewPasswordEyeClick(TObject* Sender);
    void NewPasswordAgainEyeClick(TObject* Sender);

private:
    void FindAccount();
    void ChangePassword();
};

// The reply code the account service gives to a password change with these
// (trimmed) fields when one of them is missing or does not fit (the first
// of -9, -8, -7, -6, -4, -3, -2); empty when all of them pass.
QString NewPasswordFault(const QString& mail, const QString& code, const QString& password,
                         const QString& again);

} // namespace kv
