/*
 * Builds a two-step password form in code and moves between the steps by showing or hiding one
 * panel. The constructor lays out the controls, binds the handlers and calls FrameResize once to
 * set the texts in the current language. Submitting goes to FindAccount while the panel is hidden
 * and to ChangePassword while it shows; a found account opens the panel and locks the address.
 * Leaving, by the button, the login label or a finished change, runs through ExitButtonClick,
 * which clears the fields, restores the first step and hides the frame without freeing it.
 */
#include "cloud/forms/password_reset_frame.h"

#include "cloud/auth_service.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/service_call.h"
#include "cloud/reachability.h"
#include "platform/rtl/strings.h"
#include "platform/ui/bounds.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/base/localization.h"

namespace kv {

namespace {

constexpr TAlphaColor InkColor = AlphaColor(0xFF333333);
constexpr TAlphaColor LinkColor = AlphaColor(0xFF2D9CDB);
constexpr TAlphaColor ErrorColor = AlphaColor(0xFFEB5757);

// A reply code with its text. Message is UTF-8 and holds the English and the Turkish wording
// parted by a bar, so it goes through fromUtf8 and LocalizeText before it is shown.
struct TReplyMessage {
    const char* Reply;
    const char* Message;
};

// Second step: the service's replies and what the user is told.
constexpr TReplyMessage ChangeReplies[] = {
    {"-9", "Activation code cannot be empty.|Aktivasyon kodu boş olamaz."},
    {"-8", "New password cannot be empty|Yeni parola boş olamaz"},
    {"-7", "Email address cannot be empty|E-Posta adresi boş olamaz"},
    {"-6", "Duplicate password cannot be empty|Tekrar edilen parola boş olamaz"},
    {"-4", "The new password must be at least 6 characters|Yeni parola en az 6 karakter olmalı"},
    {"-3", "Duplicate password must be at least 6 characters|Tekrar edilen parola en az 6 karakter olmalı"},
    {"-2", "The new password and the repeated password are not equal|Yeni parola ile tekrar edilen parola "
           "birbirine "
           "eşit değil"},
    {"-1", "Email address or activation code entered incorrectly|E-Posta adresi veya aktivasyon kodu yanlış "
           "girildi"},
};

// Serves both the frame's own check and the service's answer, so a code reads the same from
// either. A reply without a row in the table shows nothing: a new code needs a row to reach the
// user.
void ShowChangeReply(const QString& reply) {
    for (const TReplyMessage& row : ChangeReplies)
        if (reply == QLatin1String(row.Reply)) ShowMessage(LocalizeText(QString::fromUtf8(row.Message)));
}

// Kept in one place because FrameResize and ExitButtonClick both set this caption.
const QString FindAccountText() {
    return QStringLiteral("Find My Account|Hesabımı Bul");
}

} // namespace

// The first failing test decides, so the order settles which message is seen: missing fields, then
// lengths, then equality. With the code and mail filled in, password abc and repetition abcd give
// -4, since 3 < 6 is met before the two are compared; abcdef and abcdeg are both long enough and
// give -2.
QString NewPasswordFault(const QString& mail, const QString& code, const QString& password,
                         const QString& again) {
    if (code.isEmpty()) return QStringLiteral("-9");
    if (password.isEmpty()) return QStringLiteral("-8");
    if (mail.isEmpty()) return QStringLiteral("-7");
    if (again.isEmpty()) return QStringLiteral("-6");
    // size() counts the UTF-16 units of the text as passed. ChangePassword trims first, so blanks
    // at either end do not count towards the six.
    if (password.size() < 6) return QStringLiteral("-4");
    if (again.size() < 6) return QStringLiteral("-3");
    if (password != again) return QStringLiteral("-2");
    return {};
}

TFrameResetPassword::TFrameResetPassword(TComponent* owner) : TFrame(owner) {
    SetName(QStringLiteral("PasswordFrame"));
    auto* back = AddControl<TRectangle>(this, this, QStringLiteral("Background"), TAlignLayout::Contents);
    back->Fill()->SetColor(TAlphaColors::White);
    back->Stroke()->SetKind(TBrushKind::None);
    SkinFMXScrollBoxContent1 = AddControl<TVertScrollBox>(
        this, this, QStringLiteral("SkinFMXScrollBoxContent1"), TAlignLayout::Client);
    auto* top =
        AddControl<TLayout>(this, SkinFMXScrollBoxContent1, QStringLiteral("TopBar"), TAlignLayout::Top, 64);
    ExitButton = AddControl<TButton>(this, top, QStringLiteral("ExitButton"), TAlignLayout::Right);
    ExitButton->SetWidth(44);
    ExitButton->SetText(QStringLiteral("✕"));
    SetControlMargins(ExitButton, 0, 12, 12, 12);
    TopLabel = AddControl<TLabel>(this, top, QStringLiteral("TopLabel"), TAlignLayout::Client);
    TopLabel->SetTextAlign(TTextAlign::Center);
    SetTextLook(TopLabel, 22, InkColor, true);

    // With the panel shown the rows need 44 + 24 + 208 + 56 + 36 + 32 = 400, each height taken
    // with its top gap. A new or taller row has to fit in the remaining 60 or this height must
    // grow.
    auto* body =
        AddControl<TLayout>(this, SkinFMXScrollBoxContent1, QStringLiteral("Body"), TAlignLayout::Top, 460);
    SetControlMargins(body, 24, 8, 24, 8);
    // Stacks a control under its parent's earlier rows, so the order of the calls is the order on
    // screen. The controls are created with the frame as owner; parent just places them. The auto
    // parameter returns the control with its own type, ready to be stored in a member.
    const auto row = [](TControl* parent, auto* control, float height, float gap) {
        control->SetParent(parent);
        control->SetAlign(TAlignLayout::Top);
        control->SetHeight(height);
        control->Position()->SetY(100000); // after the rows placed so far
        SetControlMargins(control, 0, gap, 0, 0);
        return control;
    };
    MailEdit = row(body, new TEdit(this), 36, 8);
    MailEdit->SetName(QStringLiteral("MailEdit"));
    MailEdit->SetCharCase(ecLowerCase);
    MailEdit->SetKeyboardType(TVirtualKeyboardType::EmailAddress);
    MailError = row(body, new TLabel(this), 22, 2);
    MailError->SetName(QStringLiteral("MailError"));
    SetTextLook(MailError, 12, ErrorColor);
    // Its rows take 22 + 42 + 44 + 44 = 152 of the 200. As the one parent of the code and both
    // passwords it shows or hides the second step as a whole.
    NewPasswordPanel = row(body, new TPanel(this), 200, 8);
    NewPasswordPanel->SetName(QStringLiteral("NewPasswordPanel"));
    NewPasswordInfo = row(NewPasswordPanel, new TLabel(this), 22, 0);
    NewPasswordInfo->SetName(QStringLiteral("NewPasswordInfo"));
    MailActivationEdit = row(NewPasswordPanel, new TEdit(this), 36, 6);
    MailActivationEdit->SetName(QStringLiteral("MailActivationEdit"));
    // edit and eye are references to the frame's own pointers, so the call fills the members. The
    // returned line lets the caller put a further control beside them.
    const auto passwordRow = [&](const QString& prefix, TEdit*& edit, TButton*& eye) {
        auto* line = row(NewPasswordPanel, new TLayout(this), 36, 8);
        edit = AddControl<TEdit>(this, line, prefix + QStringLiteral("Edit"), TAlignLayout::Client);
        edit->SetPassword(true);
        eye = AddPasswordEye(this, line, prefix + QStringLiteral("Eye"));
        return line;
    };
    passwordRow(QStringLiteral("NewPassword"), NewPasswordEdit, NewPasswordEye);
    auto* againLine =
        passwordRow(QStringLiteral("NewPasswordAgain"), NewPasswordAgainEdit, NewPasswordAgainEye);
    // The field's own button toggles the masking too.
    NewPasswordAgainButton =
        AddControl<TButton>(this, againLine, QStringLiteral("NewPasswordAgainButton"), TAlignLayout::None);
    NewPasswordAgainButton->SetVisible(false);
    SubmitButton = row(body, new TButton(this), 44, 12);
    SubmitButton->SetName(QStringLiteral("SubmitButton"));
    // As the default button it also answers Return, in whichever step the frame is.
    SubmitButton->SetDefault(true);
    ZubinoLoginLabel = row(body, new TLabel(this), 24, 12);
    ZubinoLoginLabel->SetName(QStringLiteral("ZubinoLoginLabel"));
    ZubinoLoginLabel->SetTextAlign(TTextAlign::Center);
    // A label lets the mouse through by default; without hit testing the OnClick bound below would
    // not fire.
    ZubinoLoginLabel->SetHitTest(true);
    ZubinoLoginLabel->SetCursor(crHandPoint);
    SetTextLook(ZubinoLoginLabel, 13, LinkColor);
    ZubinoLabel = row(body, new TLabel(this), 24, 8);
    ZubinoLabel->SetName(QStringLiteral("ZubinoLabel"));
    ZubinoLabel->SetTextAlign(TTextAlign::Center);

    // The same starting state that ExitButtonClick restores; the two have to agree.
    NewPasswordPanel->SetVisible(false);
    MailError->SetVisible(false);

    OnResize = TNotifyEvent::Bind<&TFrameResetPassword::FrameResize>(this);
    SubmitButton->OnClick = TNotifyEvent::Bind<&TFrameResetPassword::SubmitButtonClick>(this);
    ExitButton->OnClick = TNotifyEvent::Bind<&TFrameResetPassword::ExitButtonClick>(this);
    ZubinoLoginLabel->OnClick = TNotifyEvent::Bind<&TFrameResetPassword::ExitButtonClick>(this);
    NewPasswordEye->OnClick = TNotifyEvent::Bind<&TFrameResetPassword::NewPasswordEyeClick>(this);
    NewPasswordAgainEye->OnClick = TNotifyEvent::Bind<&TFrameResetPassword::NewPasswordAgainEyeClick>(this);
    NewPasswordAgainButton->OnClick =
        TNotifyEvent::Bind<&TFrameResetPassword::NewPasswordAgainEyeClick>(this);
    // The prompts and labels get their texts in FrameResize; without this call they would stay
    // empty until the first resize.
    FrameResize(this);
}

// Also the place where the texts are localized, so a resize renews them in the language then in
// use. MailError gets its text here even while hidden; elsewhere it is just shown or hidden.
void TFrameResetPassword::FrameResize(TObject*) {
    SkinFMXScrollBoxContent1->SetHeight(Height() + 50);
    TopLabel->SetText(LocalizeText(QStringLiteral("Reset Password|Şifreyi Sıfırla")));
    MailEdit->SetTextPrompt(
        LocalizeText(QStringLiteral("Write your e-mail address and press the send button.|E-Posta adresinizi "
                                    "yazıp gönder butonuna basınız")));
    MailError->SetText(LocalizeText(
        QStringLiteral("Please enter a valid email address.|Lütfen Geçerli Bir E-Posta Adresi Giriniz")));
    MailActivationEdit->SetTextPrompt(
        LocalizeText(QStringLiteral("Enter the confirmation code sent to your e-mail address|E-Posta "
                                    "Adresinize Gönderilen Doğrulama Kodunu "
                                    "Giriniz")));
    NewPasswordEdit->SetTextPrompt(
        LocalizeText(QStringLiteral("Enter Your New Password|Yeni Şifrenizi Giriniz")));
    NewPasswordAgainEdit->SetTextPrompt(
        LocalizeText(QStringLiteral("Enter your new password|Yeni Şifrenizi Giriniz")));
    NewPasswordInfo->SetText(
        LocalizeText(QStringLiteral("Fill in the information and send.|Bilgileri Doldurup Gönderin")));
    // The step's caption stays as the step set it.
    if (!NewPasswordPanel->Visible()) SubmitButton->SetText(LocalizeText(FindAccountText()));
    ZubinoLoginLabel->SetText(LocalizeText(QStringLiteral("Login|Giriş")));
    ZubinoLabel->SetText(LocalizeText(QStringLiteral("Kavrena Studio|Kavrena Stüdyo")));
}

// The connection is tested before either step, so offline nothing is sent and the typed fields
// stay as they are.
void TFrameResetPassword::SubmitButtonClick(TObject*) {
    if (!IsInternetAvailable()) {
        ShowMessage(LocalizeText(QStringLiteral(
            "Please check your internet connection|Lütfen internet bağlantınızı kontrol ediniz!")));
        return;
    }
    if (NewPasswordPanel->Visible())
        ChangePassword();
    else
        FindAccount();
}

// Reply 2 opens the second step, -4 and -5 show the error label, -1 and -2 show a message; another
// reply leaves the frame as it is. The codes are not those of ChangeReplies: -4 concerns the
// address here and a short password there.
void TFrameResetPassword::FindAccount() {
    // Written back trimmed, so the field shows the address without stray blanks once it is locked.
    MailEdit->SetText(Trim(MailEdit->Text()));
    QString reply;
    // The lambda writes to a local by reference and reply is read right after, so the call must
    // have finished when RunServiceCall returns. On false there is no reply to act on and the step
    // stays.
    if (!RunServiceCall(QStringLiteral("Password"),
                        [&] { reply = AuthService().DoRecoverPassword(AsciiLower(MailEdit->Text())); }))
        return;
    if (reply == QLatin1String("2")) {
        // ChangePassword reads the address from this field again; the lock keeps it the one the
        // account was found by.
        MailEdit->SetEnabled(false);
        NewPasswordPanel->SetVisible(true);
        // An earlier try may have left the error showing.
        MailError->SetVisible(false);
        SubmitButton->SetText(LocalizeText(QStringLiteral("Send|Gönder")));
    }
    if (reply == QLatin1String("-4") || reply == QLatin1String("-5")) MailError->SetVisible(true);
    if (reply == QLatin1String("-1"))
        ShowMessage(LocalizeText(QStringLiteral("Your e-mail address is registered but not "
                                                "activated.|E-Posta adresiniz kayıtlı fakat önce aktivasyon "
                                                "yapılmalı.")));
    if (reply == QLatin1String("-2"))
        ShowMessage(LocalizeText(QStringLiteral("Since the e-mail address is registered but the account "
                                                "status is inactive, password change cannot be "
                                                "done.|E-Posta adresi kayıtlı fakat hesap durumu pasif "
                                                "olduğu için şifre değiştirme işlemi yapılamaz.")));
}

// The fields are read and normalized once, and the same four values are then checked and sent, so
// the check holds for what the service gets.
void TFrameResetPassword::ChangePassword() {
    const QString mail = AsciiLower(Trim(MailEdit->Text()));
    const QString code = Trim(MailActivationEdit->Text());
    const QString password = Trim(NewPasswordEdit->Text());
    const QString again = Trim(NewPasswordAgainEdit->Text());
    const QString fault = NewPasswordFault(mail, code, password, again);
    // The fields keep their text, so the user can correct the one at fault and submit again.
    if (!fault.isEmpty()) {
        ShowChangeReply(fault);
        return;
    }
    QString reply;
    if (!RunServiceCall(QStringLiteral("Password"),
                        [&] { reply = AuthService().DoChangePassword(mail, code, password, again); }))
        return;
    // The panel is closed and the address cleared before the message shows; ExitButtonClick then
    // resets the rest and hides the frame.
    if (reply == QLatin1String("1")) {
        NewPasswordPanel->SetVisible(false);
        MailEdit->SetText(QString());
        ShowMessage(LocalizeText(QStringLiteral("Password Updated|Parola Güncellendi")));
        ExitButtonClick(this);
        return;
    }
    // A refusal leaves the second step open with its fields filled.
    ShowChangeReply(reply);
}

// Undoes what the two steps change: texts, lock, panel, error label and caption. State added to a
// step has to be reset here too, or it would still be there at the next showing.
void TFrameResetPassword::ExitButtonClick(TObject*) {
    MailEdit->SetText(QString());
    MailActivationEdit->SetText(QString());
    NewPasswordEdit->SetText(QString());
    NewPasswordAgainEdit->SetText(QString());
    MailEdit->SetEnabled(true);
    NewPasswordPanel->SetVisible(false);
    MailError->SetVisible(false);
    // Set here because FrameResize would renew the caption no sooner than the next resize.
    SubmitButton->SetText(LocalizeText(FindAccountText()));
    SetVisible(false);
}

// Pressed means masked: an eye that is down turns the password display on.
void TFrameResetPassword::NewPasswordEyeClick(TObject*) {
    NewPasswordEdit->SetPassword(NewPasswordEye->IsPressed());
}

// Both controls end in the last line, which takes the masking from the eye alone, so the eye stays
// the single record of the state. If it is pressed, a click on the button releases it and the text
// becomes readable.
void TFrameResetPassword::NewPasswordAgainEyeClick(TObject* Sender) {
    // The field's own button is no push button: it flips the eye.
    if (Sender == NewPasswordAgainButton)
        NewPasswordAgainEye->SetIsPressed(!NewPasswordAgainEye->IsPressed());
    NewPasswordAgainEdit->SetPassword(NewPasswordAgainEye->IsPressed());
}

} // namespace kv
