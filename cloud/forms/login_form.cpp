/*
 * Builds the sign-in form in code and runs the sign-in itself. The constructor creates and wires
 * the controls, FormCreate then gives them their localized texts and locks the login button, and
 * the policy check box unlocks it. btnLoginClick takes the typed address and password through the
 * service call into the shared user record and the offline cache, then hands over through
 * OnLoginSuccess. The record's IsLoggedIn ties the handlers together: showing the form clears it,
 * a sign-in sets it, and closing the form reads it to decide whether the main form closes too.
 */
#include "cloud/forms/login_form.h"

#include "cloud/auth_service.h"
#include "cloud/business_procedures.h"
#include "cloud/cloud_settings.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/password_reset_frame.h"
#include "cloud/forms/register_form.h"
#include "cloud/forms/service_call.h"
#include "cloud/login_descriptor.h"
#include "cloud/offline_cache.h"
#include "cloud/reachability.h"
#include "platform/rtl/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/text.h"
#include "platform/base/localization.h"
#include "platform/base/user_info.h"
#include "shell/forms/web_view_form.h"


namespace kv {

namespace {

// The values read as alpha, red, green, blue; the leading FF makes each colour opaque.
constexpr TAlphaColor AccentColor = AlphaColor(0xFF3CB187);
constexpr TAlphaColor InkColor = AlphaColor(0xFF333333);
constexpr TAlphaColor LinkColor = AlphaColor(0xFF2D9CDB);

} // namespace

// Returns a reference to the slot, so callers both read and assign it. The slot does not own the
// form: whoever retires the form must clear it, as SignOutToLogin does before it stores the new
// one.
TFrmBaseLogin*& FrmBaseLogin() {
    static TFrmBaseLogin* form = nullptr;
    return form;
}

// The range test guards the array index. Edition 4 still reads a setting, while 5 or -1 gives an
// empty string, on which PrivacyPolicyLabelClick opens nothing.
QString PrivacyPageUrl(int editionId) {
    if (editionId < 0 || editionId > 4) return {};
    return ProductSitePage(CloudSettings().PrivacyPageUrls[editionId], QStringLiteral("/privacy-policy"));
}

// The form owns the controls made here, so they go with it and need no destructor. FrmMain and
// OnLoginSuccess are left for the creator to set before the form is used.
TFrmBaseLogin::TFrmBaseLogin(TComponent* owner) : TForm(owner, 0) {
    SetName(QStringLiteral("FrmBaseLogin"));
    SetClientWidth(420);
    SetClientHeight(660);
    SetPosition(TFormPosition::ScreenCenter);
    Fill()->SetKind(TBrushKind::Solid);
    Fill()->SetColor(TAlphaColors::White);

    SkinFMXScrollBoxContent1 = AddControl<TVertScrollBox>(
        this, this, QStringLiteral("SkinFMXScrollBoxContent1"), TAlignLayout::Client);

    MostTopPanel = AddControl<TPanel>(this, SkinFMXScrollBoxContent1, QStringLiteral("MostTopPanel"),
                                      TAlignLayout::Top, 64);
    ExitButton = AddControl<TButton>(this, MostTopPanel, QStringLiteral("ExitButton"), TAlignLayout::Right);
    ExitButton->SetWidth(44);
    ExitButton->SetText(QStringLiteral("✕"));
    SetControlMargins(ExitButton, 0, 12, 12, 12);
    TopLabel = AddControl<TLabel>(this, MostTopPanel, QStringLiteral("TopLabel"), TAlignLayout::Client);
    TopLabel->SetTextAlign(TTextAlign::Center);
    SetTextLook(TopLabel, 22, InkColor, true);

    // The rows added below take 425 with their gaps, the hidden Bilgi included, so they fit this
    // height. FormCreate later replaces it with the client height.
    userInfos = AddControl<TPanel>(this, SkinFMXScrollBoxContent1, QStringLiteral("userInfos"),
                                   TAlignLayout::Top, 560);
    SetControlMargins(userInfos, 24, 8, 24, 8);

    // The input block reads from the top down; each row aligns below the last.
    const auto row = [this](auto* control, float height, float gap) {
        // The order of the calls below is the order on the screen. The gap becomes the margin
        // above the row, so the login button with height 44 and gap 12 takes 56 of the block.
        control->SetAlign(TAlignLayout::Top);
        control->SetHeight(height);
        control->SetParent(userInfos);
        control->Position()->SetY(100000); // after the rows placed so far
        SetControlMargins(control, 0, gap, 0, 0);
        return control;
    };
    LabelUsername = row(new TLabel(this), 22, 8);
    LabelUsername->SetName(QStringLiteral("LabelUsername"));
    EditUsername = row(new TEdit(this), 36, 2);
    EditUsername->SetName(QStringLiteral("EditUsername"));
    // This shapes only what the user sees while typing; btnLoginClick lowers the address again
    // itself, so the key does not depend on the control.
    EditUsername->SetCharCase(ecLowerCase);
    EditUsername->SetKeyboardType(TVirtualKeyboardType::EmailAddress);
    LabelPassword = row(new TLabel(this), 22, 12);
    LabelPassword->SetName(QStringLiteral("LabelPassword"));
    // A layout of its own lets the edit and the eye share one row. It needs no field, since the
    // form owns it.
    auto* passwordRow = row(new TLayout(this), 36, 2);
    editPassword = AddControl<TEdit>(this, passwordRow, QStringLiteral("editPassword"), TAlignLayout::Client);
    editPassword->SetPassword(true);
    PasswordEye = AddPasswordEye(this, passwordRow, QStringLiteral("PasswordEye"));
    ForgetPassword = row(new TLabel(this), 24, 4);
    ForgetPassword->SetName(QStringLiteral("ForgetPassword"));
    ForgetPassword->SetTextAlign(TTextAlign::Trailing);
    // A label reacts to the mouse only with hit testing on; the OnClick bound below depends on it.
    ForgetPassword->SetHitTest(true);
    ForgetPassword->SetCursor(crHandPoint);
    SetTextLook(ForgetPassword, 13, LinkColor);
    CheckBoxLabel = row(new TCheckBox(this), 36.5f, 8);
    CheckBoxLabel->SetName(QStringLiteral("CheckBoxLabel"));
    CheckRemindMe = row(new TCheckBox(this), 36.5f, 0);
    CheckRemindMe->SetName(QStringLiteral("CheckRemindMe"));
    CheckRemindMe->SetText(QStringLiteral("Remember Me|Beni Hatırla"));
    btnLogin = row(new TButton(this), 44, 12);
    btnLogin->SetName(QStringLiteral("btnLogin"));
    btnLogin->SetDefault(true);
    PrivacyPolicyLabel = row(new TLabel(this), 24, 8);
    PrivacyPolicyLabel->SetName(QStringLiteral("PrivacyPolicyLabel"));
    PrivacyPolicyLabel->SetTextAlign(TTextAlign::Center);
    PrivacyPolicyLabel->SetHitTest(true);
    PrivacyPolicyLabel->SetCursor(crHandPoint);
    SetTextLook(PrivacyPolicyLabel, 13, LinkColor);
    auto* accountRow = row(new TLayout(this), 40, 16);
    AccButton = AddControl<TButton>(this, accountRow, QStringLiteral("AccButton"), TAlignLayout::Right);
    AccButton->SetWidth(110);
    AccLabel = AddControl<TLabel>(this, accountRow, QStringLiteral("AccLabel"), TAlignLayout::Client);
    Bilgi = row(new TText(this), 24, 8);
    Bilgi->SetName(QStringLiteral("Bilgi"));
    Bilgi->SetVisible(false);

    // Bound in the constructor so that the handler is in place when creation raises OnCreate.
    OnCreate = TNotifyEvent::Bind<&TFrmBaseLogin::FormCreate>(this);
    OnShow = TNotifyEvent::Bind<&TFrmBaseLogin::FormShow>(this);
    OnClose = TCloseEvent::Bind<&TFrmBaseLogin::FormClose>(this);
    CheckBoxLabel->OnChange = TNotifyEvent::Bind<&TFrmBaseLogin::CheckBoxLabelChange>(this);
    btnLogin->OnClick = TNotifyEvent::Bind<&TFrmBaseLogin::btnLoginClick>(this);
    PasswordEye->OnClick = TNotifyEvent::Bind<&TFrmBaseLogin::PasswordEyeClick>(this);
    PrivacyPolicyLabel->OnClick = TNotifyEvent::Bind<&TFrmBaseLogin::PrivacyPolicyLabelClick>(this);
    AccButton->OnClick = TNotifyEvent::Bind<&TFrmBaseLogin::AccButtonClick>(this);
    ForgetPassword->OnClick = TNotifyEvent::Bind<&TFrmBaseLogin::ForgetPasswordClick>(this);
    ExitButton->OnClick = TNotifyEvent::Bind<&TFrmBaseLogin::ExitButtonClick>(this);
}

// Each literal holds the English and the Turkish text, parted by a bar, and LocalizeText picks
// from it. This must run after the constructor, as it uses the controls made there.
void TFrmBaseLogin::FormCreate(TObject*) {
    SkinFMXScrollBoxContent1->SetHeight(ClientHeight() + 10);
    const QString title = LocalizeText(QStringLiteral("Login|Giriş"));
    TopLabel->SetText(title);
    SetCaption(title);
    LabelUsername->SetText(LocalizeText(QStringLiteral("E-Mail|E-Posta")));
    EditUsername->SetTextPrompt(
        LocalizeText(QStringLiteral("Enter your e-mail address|E-Posta Adresinizi Giriniz")));
    LabelPassword->SetText(LocalizeText(QStringLiteral("Password|Şifre")));
    editPassword->SetTextPrompt(LocalizeText(QStringLiteral("Enter your password|Şifrenizi Giriniz")));
    ForgetPassword->SetText(LocalizeText(QStringLiteral("Forgot my password|Şifremi Unuttum")));
    CheckBoxLabel->SetText(LocalizeText(QStringLiteral(
        "KAVRENA PRIVACY POLICY. DO YOU ACCEPT?|Kavrena Gizlilik Politikası. Kabul Ediyor Musunuz?")));
    PrivacyPolicyLabel->SetText(LocalizeText(QStringLiteral("Privacy Policy|Gizlilik Politikası")));
    btnLogin->SetText(LocalizeText(QStringLiteral("Login|Giriş")));
    AccLabel->SetText(LocalizeText(QStringLiteral("Don't have an account?|Hesabınız Yok Mu?")));
    AccButton->SetText(LocalizeText(QStringLiteral("Register|Kayıt Ol")));
    // Unlike the other texts, this pair is read back from the control, where the constructor left
    // it untranslated.
    CheckRemindMe->SetText(LocalizeText(CheckRemindMe->Text()));
    // With the title panel above it, the block is now taller than the view, which gives the scroll
    // box something to scroll: at a client height of 660 the content is 64 + 8 + 660 + 8 = 740.
    userInfos->SetHeight(ClientHeight());
    // CheckBoxLabelChange runs only on a change, so the state that matches an unticked box has to
    // be set here.
    btnLogin->SetEnabled(false);
    btnLogin->SetOpacity(0.5f);
}

void TFrmBaseLogin::FormShow(TObject*) {
    UserInfo().IsLoggedIn = false;
    EditUsername->SetFocus();
}

// After a sign-in the flag is true and the main form stays open. Without FrmMain only this form
// closes.
void TFrmBaseLogin::FormClose(TObject*, TCloseAction&) {
    if (!UserInfo().IsLoggedIn && FrmMain) FrmMain->Close();
}

void TFrmBaseLogin::CheckBoxLabelChange(TObject*) {
    const bool accepted = CheckBoxLabel->IsChecked();
    btnLogin->SetEnabled(accepted);
    btnLogin->SetOpacity(accepted ? 1.0f : 0.5f);
}

void TFrmBaseLogin::btnLoginClick(TObject*) {
    // Tested before anything else, so that being offline leaves the user record and the cache
    // untouched.
    if (!IsInternetAvailable()) {
        ShowMessage(LocalizeText(
            QStringLiteral("Please check your internet connection|İnternet bağlantınızı kontrol ediniz")));
        return;
    }
    // One form of the address keys the session, the account and every
    // cached list, so that they always find each other.
    const QString mail = AsciiLower(Trim(EditUsername->Text()));
    // Unticked, nothing that could sign in again outlives this run.
    const bool remember = CheckRemindMe->IsChecked();
    // There are two separate results: answered tells whether the call ran through, signedIn
    // whether the credentials were accepted. The lambda sets signedIn by reference, so the call
    // must be over when RunServiceCall returns.
    bool signedIn = false;
    const bool answered = RunServiceCall(QStringLiteral("Login"), [&] {
        // Spaces around the password are dropped before it is sent.
        signedIn = AuthService().UserLogin(mail, Trim(editPassword->Text()), kvtNormal, false, remember);
        if (!signedIn) return;
        // The record is filled before SaveAccount, because UserInfoToJson takes no argument and
        // writes the record as it stands.
        TUserInfo& user = UserInfo();
        user.IsLoggedIn = true;
        user.UserName = mail;
        user.UserPassword = AuthService().GetHashedPassword();
        user.AutoLoginEnabled = remember ? 1 : 0;
        user.UserDisplayName = GetMemberDisplayName();
        TCacheLib::SaveAccount(mail, UserInfoToJson());
    });
    // The work may have stopped after IsLoggedIn was set, for instance while fetching the display
    // name, so the flag, the token and the cached session are all taken back.
    if (!answered) {
        // Half a sign-in signs nobody in, now or at the next start.
        UserInfo().IsLoggedIn = false;
        AuthService().SetToken(QString());
        if (TCacheLib::IsOpen()) TCacheLib::ClearSession();
        return;
    }
    // Nothing needs undoing here: a refused sign-in left the lambda before it touched the record.
    // The typed text stays for another try.
    if (!signedIn) {
        ShowMessage(LocalizeText(
            QStringLiteral("Please check your credential|Lütfen giriş bilgilerinizi kontrol ediniz")));
        return;
    }
    // Kept last, since the handler may retire this form; no member may be used after it.
    if (OnLoginSuccess) OnLoginSuccess(this);
}

void TFrmBaseLogin::PasswordEyeClick(TObject*) {
    // The eye stays pressed while the password is masked.
    ShowOrMaskPassword(editPassword, PasswordEye);
}

void TFrmBaseLogin::PrivacyPolicyLabelClick(TObject*) {
    const QString url = PrivacyPageUrl(LoginEditionId());
    if (!url.isEmpty()) ShowWebPage(url);
}

void TFrmBaseLogin::AccButtonClick(TObject*) {
    ShowRegisterForm();
}

// The frame is made at the first click and reused afterwards; the form owns it. Raising it each
// time puts it above the controls it covers.
void TFrmBaseLogin::ForgetPasswordClick(TObject*) {
    if (!PasswordFrame) PasswordFrame = TFrame::Create<TFrameResetPassword>(this);
    PasswordFrame->SetParent(this);
    PasswordFrame->SetAlign(TAlignLayout::Contents);
    PasswordFrame->SetVisible(true);
    PasswordFrame->BringToFront();
}

// Closes the program's main form rather than this one, which ends the program.
void TFrmBaseLogin::ExitButtonClick(TObject*) {
    if (Application()->MainForm()) Application()->MainForm()->Close();
}

} // namespace kv
