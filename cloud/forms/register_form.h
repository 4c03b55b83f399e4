#pragma once
// TFrmBaseRegister: a new account. The name, the e-mail address and the
// password are checked here before anything is sent; the account service's
// reply marks a field, tells the user, or hands over to the e-mail
// validation frame, which covers the form until the code is confirmed.
// One instance for the program (FrmBaseRegister()), opened from the login
// form's register button, hidden (not freed) when the user leaves it.

#include "platform/ui/form.h"

#include <QStringList>

namespace kv {

class TButton;
class TComboBox;
class TEdit;
class TFrameAccoundValidation;
class TLabel;
class TLayout;
class TPanel;
class TRectangle;
class TVertScrollBox;

class TFrmBaseRegister : public TForm {
    KV_OBJECT(TFrmBaseRegister, TForm)
public:
    explicit TFrmBaseRegister(TComponent* owner);
    ~TFrmBaseRegister() override;

    TLabel* TopLabel;
    TButton* ExitButton;
    TEdit* EdtName;
    TLabel* NameError;
    TEdit* MailEdit;
    TLabel* MailError;
    TEdit* PasswordEdit;
    TButton* PasswordEye;
    TLabel* PasswordError;
    TPanel* DatePanel;
    TEdit* DateEdit;
    TEdit* DateEdit2;
    TLabel* DateError;
    TPanel* GenderPanel;
    TComboBox* GenderComboBox;
    TLabel* GenderError;
    TEdit* RefEdit;
    TLabel* TermsLabel1;
    TLabel* TermsLabel;
    TPanel* RegisterPanel;
    TButton* RegisterButton;
    TLabel* ZubinoLoginLabel;
    TPanel* ContactPanel;
    TLabel* ContactPhone;
    TLabel* ContactMail;
    TVertScrollBox* SkinFMXScrollBoxContent1;
    TPanel* MostTopPanel;
    TRectangle* BG;
    TFrameAccoundValidation* AccountValidationFrame;
    // The accepted-address list, one entry a line.
    QStringList MemValidMails;
    // The endings the address's domain must have.
    QStringList ProviderEndings;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void MailEditExit(TObject* Sender);
    void RegisterButtonClick(TObject* Sender);
    void ExitButtonClick(TObject* Sender);
    void PasswordEyeClick(TObject* Sender);
    void TermsLabelClick(TObject* Sender);

    // The accepted-address test on MailEdit itself: its blanks go, it is
    // trimmed, and it passes when it holds none of "ğışüç" and one of
    // MemValidMails (case-sensitive).
    bool CheckValidMail();

private:
    void ActivationHandOver(const QString& mail, const QString& password);
};

// The program's registration form (empty until first opened).
TFrmBaseRegister*& FrmBaseRegister();
// Opens it (creating it the first time) over the login form.
void ShowRegisterForm();

// The address matches the e-mail pattern and its domain ends (ignoring
// case) with one of the endings.
bool IsMailFormatAccepted(const QString& mail, const QStringList& endings);
// 6 to 50 characters with at least one ASCII digit and one ASCII letter.
bool IsPasswordAccepted(const QString& password);
// "App:Kavrena", with ";RefCode:" and the trimmed code when there is one
// and the text as typed is under 50 characters.
QString RegisterInviter(const QString& referenceText);

} // namespace kv
