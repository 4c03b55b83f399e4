/*
 * Shows the form for a new account, checks its fields and sends them to the account service. The
 * constructor builds the controls and binds the events, FormCreate sets the texts, and FormShow
 * empties the main entries at each showing. RegisterButtonClick keeps the result of its local
 * checks in the visibility of the error labels and calls the service only when none of them is
 * visible. The reply then shows a label or a message, or leads to ActivationHandOver, which fills
 * in the login form and covers this one with the validation frame.
 */
#include "cloud/forms/register_form.h"

#include "cloud/auth_service.h"
#include "cloud/cloud_settings.h"
#include "cloud/forms/account_validation_frame.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/login_form.h"
#include "cloud/forms/service_call.h"
#include "cloud/reachability.h"
#include "platform/rtl/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/base/localization.h"
#include "shell/forms/web_view_form.h"

#include <QRegularExpression>
#include <QScopeGuard>

namespace kv {

namespace {

constexpr TAlphaColor RegisterInkColor = AlphaColor(0xFF333333);
constexpr TAlphaColor RegisterLinkColor = AlphaColor(0xFF2D9CDB);
constexpr TAlphaColor RegisterErrorColor = AlphaColor(0xFFEB5757);

// Entries are trimmed and blank ones dropped: "a.com, ,b.com" gives two. An empty setting gives an
// empty list, and the address check that uses it then refuses every address, because it needs one
// match.
QStringList SettingList(const QString& text) {
    QStringList out;
    for (const QString& entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!entry.trimmed().isEmpty()) out.append(entry.trimmed());
    return out;
}

QString InvalidMailText() {
    return LocalizeText(QStringLiteral("Not a valid email adress|Geçersiz E-Posta Adresi"));
}

} // namespace

// The pointer is handed out by reference so that ShowRegisterForm can set it and the destructor
// can clear it.
TFrmBaseRegister*& FrmBaseRegister() {
    static TFrmBaseRegister* form = nullptr;
    return form;
}

void ShowRegisterForm() {
    // The application owns the form and later calls show the same one again, so whatever must be
    // fresh at each showing belongs in FormShow, not in FormCreate.
    if (!FrmBaseRegister()) FrmBaseRegister() = TCommonCustomForm::Create<TFrmBaseRegister>(Application());
    FrmBaseRegister()->Show();
}

bool IsMailFormatAccepted(const QString& mail, const QStringList& endings) {
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
    const QString text = Trim(mail);
    if (!pattern.match(text).hasMatch()) return false;
    const QString domain = text.mid(text.indexOf(QLatin1Char('@')) + 1);
    for (const QString& ending : endings)
        if (domain.endsWith(ending, Qt::CaseInsensitive)) return true;
    return false;
}

// The length counts every character, but the letter and digit tests know ASCII only: "şşşşş1" is
// six long and fails for want of a letter, while "abcde1" passes.
bool IsPasswordAccepted(const QString& password) {
    if (password.size() < 6 || password.size() > 50) return false;
    bool digit = false, letter = false;
    for (QChar c : password) {
        const char16_t u = c.unicode();
        digit = digit || (u >= u'0' && u <= u'9');
        letter = letter || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    }
    return digit && letter;
}

QString RegisterInviter(const QString& referenceText) {
    QString inviter = QStringLiteral("App:Kavrena");
    const QString code = Trim(referenceText);
    // " AB12 " gives "App:Kavrena;RefCode:AB12"; blank text leaves the first part alone. The limit
    // counts the blanks around the code too.
    if (!code.isEmpty() && referenceText.size() < 50) inviter += QStringLiteral(";RefCode:") + code;
    return inviter;
}

TFrmBaseRegister::TFrmBaseRegister(TComponent* owner) : TForm(owner, 0) {
    SetName(QStringLiteral("FrmBaseRegister"));
    SetClientWidth(420);
    SetClientHeight(700);
    SetPosition(TFormPosition::ScreenCenter);
    Fill()->SetKind(TBrushKind::Solid);
    Fill()->SetColor(TAlphaColors::White);
    const TCloudSettings settings = CloudSettings();
    // Both lists are read once, when the form is built. The form is kept while hidden, so a
    // changed setting reaches them only when a new form is made.
    MemValidMails = SettingList(settings.RegisterAcceptedMails);
    ProviderEndings = SettingList(settings.RegisterProviderEndings);

    BG = AddControl<TRectangle>(this, this, QStringLiteral("BG"), TAlignLayout::Contents);
    BG->Fill()->SetColor(TAlphaColors::White);
    BG->Stroke()->SetKind(TBrushKind::None);
    SkinFMXScrollBoxContent1 =
        AddControl<TVertScrollBox>(this, BG, QStringLiteral("SkinFMXScrollBoxContent1"), TAlignLayout::Client);
    MostTopPanel = AddControl<TPanel>(this, SkinFMXScrollBoxContent1, QStringLiteral("MostTopPanel"),
                                      TAlignLayout::Top, 64);
    ExitButton = AddControl<TButton>(this, MostTopPanel, QStringLiteral("ExitButton"), TAlignLayout::Right);
    ExitButton->SetText(QStringLiteral("✕"));
    SetControlMargins(ExitButton, 0, 12, 12, 12);
    TopLabel = AddControl<TLabel>(this, MostTopPanel, QStringLiteral("TopLabel"), TAlignLayout::Client);
    TopLabel->SetTextAlign(TTextAlign::Center);
    SetTextLook(TopLabel, 22, RegisterInkColor, true);

    auto* body =
        AddControl<TLayout>(this, SkinFMXScrollBoxContent1, QStringLiteral("Body"), TAlignLayout::Top, 600);
    SetControlMargins(body, 24, 8, 24, 8);
    // Rows read from the top down; each aligns below the last.
    const auto row = [this](TControl* parent, auto* control, const QString& name, float height, float gap) {
        control->SetName(name);
        control->SetAlign(TAlignLayout::Top);
        control->SetHeight(height);
        control->SetParent(parent);
        // Top-aligned rows stack in order of their position. A Y far below everything placed so
        // far puts the new row last, so the order of the calls below is the order on the screen.
        control->Position()->SetY(100000);
        SetControlMargins(control, 0, gap, 0, 0);
        return control;
    };
    const auto errorLabel = [&](const QString& name) {
        TLabel* label = row(body, new TLabel(this), name, 32, 2);
        label->SetWordWrap(true);
        SetTextLook(label, 12, RegisterErrorColor);
        return label;
    };
    EdtName = row(body, new TEdit(this), QStringLiteral("EdtName"), 36, 8);
    EdtName->SetMaxLength(50);
    NameError = errorLabel(QStringLiteral("NameError"));
    MailEdit = row(body, new TEdit(this), QStringLiteral("MailEdit"), 36, 8);
    MailEdit->SetCharCase(ecLowerCase);
    MailEdit->SetKeyboardType(TVirtualKeyboardType::EmailAddress);
    MailError = errorLabel(QStringLiteral("MailError"));
    auto* passwordRow = row(body, new TLayout(this), QStringLiteral("PasswordRow"), 36, 8);
    PasswordEdit = AddControl<TEdit>(this, passwordRow, QStringLiteral("PasswordEdit"), TAlignLayout::Client);
    PasswordEdit->SetPassword(true);
    PasswordEye = AddPasswordEye(this, passwordRow, QStringLiteral("PasswordEye"));
    PasswordError = errorLabel(QStringLiteral("PasswordError"));
    DatePanel = row(body, new TPanel(this), QStringLiteral("DatePanel"), 60, 8);
    DateEdit = AddControl<TEdit>(this, DatePanel, QStringLiteral("DateEdit"), TAlignLayout::Left);
    DateEdit2 = AddControl<TEdit>(this, DatePanel, QStringLiteral("DateEdit2"), TAlignLayout::Client);
    DateError = AddControl<TLabel>(this, DatePanel, QStringLiteral("DateError"), TAlignLayout::Bottom, 20);
    // Nothing in this class shows the date panel again; RegisterButtonClick sends an empty birth
    // date to match.
    DatePanel->SetVisible(false);
    GenderPanel = row(body, new TPanel(this), QStringLiteral("GenderPanel"), 60, 8);
    GenderComboBox =
        AddControl<TComboBox>(this, GenderPanel, QStringLiteral("GenderComboBox"), TAlignLayout::Client);
    GenderError = AddControl<TLabel>(this, GenderPanel, QStringLiteral("GenderError"), TAlignLayout::Bottom, 20);
    RefEdit = row(body, new TEdit(this), QStringLiteral("RefEdit"), 36, 8);
    RefEdit->SetMaxLength(50);
    TermsLabel1 = row(body, new TLabel(this), QStringLiteral("TermsLabel1"), 22, 12);
    TermsLabel1->SetTextAlign(TTextAlign::Center);
    TermsLabel = row(body, new TLabel(this), QStringLiteral("TermsLabel"), 22, 0);
    TermsLabel->SetTextAlign(TTextAlign::Center);
    // The label acts as a link, and it needs hit testing on for its OnClick to fire.
    TermsLabel->SetHitTest(true);
    TermsLabel->SetCursor(crHandPoint);
    SetTextLook(TermsLabel, 13, RegisterLinkColor);
    RegisterPanel = row(body, new TPanel(this), QStringLiteral("RegisterPanel"), 56, 8);
    RegisterButton =
        AddControl<TButton>(this, RegisterPanel, QStringLiteral("RegisterButton"), TAlignLayout::Client);
    SetControlMargins(RegisterButton, 6, 6, 6, 6);
    RegisterButton->SetDefault(true);
    ZubinoLoginLabel = row(body, new TLabel(this), QStringLiteral("ZubinoLoginLabel"), 24, 12);
    ZubinoLoginLabel->SetTextAlign(TTextAlign::Center);
    ZubinoLoginLabel->SetHitTest(true);
    ZubinoLoginLabel->SetCursor(crHandPoint);
    SetTextLook(ZubinoLoginLabel, 13, RegisterLinkColor);
    ContactPanel = row(body, new TPanel(this), QStringLiteral("ContactPanel"), 44, 12);
    ContactPhone = AddControl<TLabel>(this, ContactPanel, QStringLiteral("ContactPhone"), TAlignLayout::Top, 20);
    ContactPhone->SetTextAlign(TTextAlign::Center);
    ContactMail = AddControl<TLabel>(this, ContactPanel, QStringLiteral("ContactMail"), TAlignLayout::Top, 20);

    // FormCreate is bound here, after the controls exist, because it uses nearly all of them
    // without a null check.
    OnCreate = TNotifyEvent::Bind<&TFrmBaseRegister::FormCreate>(this);
    OnShow = TNotifyEvent::Bind<&TFrmBaseRegister::FormShow>(this);
    MailEdit->OnExit = TNotifyEvent::Bind<&TFrmBaseRegister::MailEditExit>(this);
    RegisterButton->OnClick = TNotifyEvent::Bind<&TFrmBaseRegister::RegisterButtonClick>(this);
    ExitButton->OnClick = TNotifyEvent::Bind<&TFrmBaseRegister::ExitButtonClick>(this);
    ZubinoLoginLabel->OnClick = TNotifyEvent::Bind<&TFrmBaseRegister::ExitButtonClick>(this);
    PasswordEye->OnClick = TNotifyEvent::Bind<&TFrmBaseRegister::PasswordEyeClick>(this);
    TermsLabel->OnClick = TNotifyEvent::Bind<&TFrmBaseRegister::TermsLabelClick>(this);
    RegisterPanel->OnClick = TNotifyEvent::Bind<&TFrmBaseRegister::TermsLabelClick>(this);
}

TFrmBaseRegister::~TFrmBaseRegister() {
    // Clears the shared pointer only if it points to this form, so that ShowRegisterForm creates a
    // new one instead of showing a freed one.
    if (FrmBaseRegister() == this) FrmBaseRegister() = nullptr;
}

void TFrmBaseRegister::FormCreate(TObject*) {
    ExitButton->SetWidth(ExitButton->Height());
    // The error labels start hidden because a visible one stops registration. This matters most
    // for DateError and GenderError, which RegisterButtonClick reads but, unlike the others, never
    // sets.
    NameError->SetVisible(false);
    PasswordError->SetVisible(false);
    DateError->SetVisible(false);
    GenderError->SetVisible(false);
    // Until the first click on the register button this label is a hint, not an error. That click
    // decides its visibility anew, so the hint does not block registration.
    MailError->SetText(LocalizeText(CloudSettings().RegisterMailHint));
    MailError->SetVisible(true);
    // The frame is made once and waits hidden, without a place in the form, until
    // ActivationHandOver puts it over the controls. That method uses it unchecked, so FormCreate
    // must have run.
    AccountValidationFrame = TFrame::Create<TFrameAccoundValidation>(this);
    AccountValidationFrame->SetVisible(false);

    const QString title = LocalizeText(QStringLiteral("Register|Hesap Oluşturma"));
    TopLabel->SetText(title);
    SetCaption(title);
    EdtName->SetTextPrompt(LocalizeText(QStringLiteral("Account Name|Hesap İsmi")));
    NameError->SetText(
        LocalizeText(QStringLiteral("Your name must consist of at least 2 characters.|İsim En Az 2 Karekter Olmalı")));
    MailEdit->SetTextPrompt(LocalizeText(QStringLiteral("E-Mail Address|E-Posta Adresi")));
    PasswordEdit->SetTextPrompt(LocalizeText(QStringLiteral("Password|Şifre")));
    PasswordError->SetText(LocalizeText(QStringLiteral(
        "Your password must be 6-50 characters and contain at least one number and one letter.|Şifreniz En Az Bir "
        "Sayı ve Bir Harf İçermeli ve 6-50 Karekter Arasında Olmalı")));
    for (const char* item : {"your gender|Cinsiyetiniz", "Female|Kadın", "Male|Erkek",
                             "I do not want to specify|Belirtmek İstemiyorum"})
        GenderComboBox->Items()->Add(LocalizeText(QString::fromUtf8(item)));
    GenderComboBox->SetItemIndex(3);
    GenderError->SetText(
        LocalizeText(QStringLiteral("Please enter a valid gender.|Lütfen Cinsiyet İçin Uygun Birini Seçiniz")));
    TermsLabel1->SetText(
        LocalizeText(QStringLiteral("By clicking register you agree|Kayıt Olarak Koşulları Kabul Etmiş Olursunuz")));
    TermsLabel->SetText(
        LocalizeText(QStringLiteral("Terms of Use and Policies|Kullanım Koşulları ve Politikalar")));
    RegisterButton->SetText(LocalizeText(QStringLiteral("Register|Kayıt Ol")));
    ZubinoLoginLabel->SetText(LocalizeText(QStringLiteral("Return To Login|Giriş Sayfasına Git")));
    RefEdit->SetTextPrompt(LocalizeText(QStringLiteral("Reference|Referans")));
    SkinFMXScrollBoxContent1->SetHeight(ClientHeight() + 10);
    ContactMail->SetVisible(false);
    ContactPhone->SetText(CloudSettings().SupportPhone);
    // Without a support phone the whole contact panel goes, since the phone is the only thing it
    // shows.
    ContactPanel->SetVisible(!ContactPhone->Text().isEmpty());
}

void TFrmBaseRegister::FormShow(TObject*) {
    SkinFMXScrollBoxContent1->SetVisible(true);
    // The form is reused, so the name, address and password of the last visit are removed before
    // it can be used again.
    EdtName->SetText(QString());
    MailEdit->SetText(QString());
    PasswordEdit->SetText(QString());
    GenderPanel->SetVisible(false);
    GenderComboBox->SetItemIndex(0);
    EdtName->SetFocus();
}

// Besides testing, this rewrites the edit, so a caller that read the text earlier may hold a
// different string from the one tested.
bool TFrmBaseRegister::CheckValidMail() {
    MailEdit->SetText(QString(MailEdit->Text()).remove(QLatin1Char(' ')));
    if (Trim(MailEdit->Text()).isEmpty()) return false;
    MailEdit->SetText(Trim(MailEdit->Text()));
    const QString text = MailEdit->Text();
    for (const char16_t letter : {u'ğ', u'ı', u'ş', u'ü', u'ç'})
        if (text.contains(QChar(letter))) return false;
    for (const QString& entry : MemValidMails)
        if (text.contains(entry, Qt::CaseSensitive)) return true;
    return false;
}

void TFrmBaseRegister::MailEditExit(TObject*) {
    MailEdit->SetText(QString(MailEdit->Text()).remove(QLatin1Char(' ')));
    // An empty address raises no message here, so the user can pass through the field without
    // filling it in. RegisterButtonClick still refuses it.
    if (!Trim(MailEdit->Text()).isEmpty() && !CheckValidMail()) ShowMessage(InvalidMailText());
}

void TFrmBaseRegister::RegisterButtonClick(TObject*) {
    RegisterButton->SetEnabled(false);
    // The guard enables the button again on every way out, including the early returns. Until then
    // the disabled button keeps a second click from sending the same registration twice.
    const auto enableAgain = qScopeGuard([this] { RegisterButton->SetEnabled(true); });

    const QString name = Trim(EdtName->Text());
    // The checks do not return at the first failure; each marks its own field, so the user sees
    // all the problems after one click.
    NameError->SetVisible(name.size() < 2);
    // ASCII case only: under a Turkish locale "I" would become a dotless "ı".
    const QString mail = AsciiLower(Trim(MailEdit->Text()));
    MailError->SetVisible(mail.size() < 10);
    if (!IsMailFormatAccepted(mail, ProviderEndings)) {
        MailError->SetText(
            LocalizeText(QStringLiteral("Please enter a valid email Format.|Geçerli Formatta E-Posta Adresi Giriniz")));
        MailError->SetVisible(true);
    }
    // The address must pass two lists: the check above compares the lowered copy with
    // ProviderEndings, and this one compares the text in the edit with MemValidMails.
    if (!CheckValidMail()) {
        ShowMessage(InvalidMailText());
        MailError->SetVisible(true);
    }
    const QString password = Trim(PasswordEdit->Text());
    PasswordError->SetVisible(!IsPasswordAccepted(password));
    // The date and gender panels are hidden from the user, so fixed values go out in their place:
    // "0" for the gender and an empty birth date.
    const QString gender = QStringLiteral("0");
    const QString birthDate;

    // The labels themselves carry the outcome of the checks. A new check has to show one of these
    // five, or its failure will not stop the call.
    for (const TLabel* marker : {NameError, MailError, PasswordError, DateError, GenderError})
        if (marker->Visible()) return;
    // Asked only after the fields have passed, so that mistakes in them are reported even without
    // a connection.
    if (!IsInternetAvailable()) {
        ShowMessage(LocalizeText(QStringLiteral(
            "Please check your internet connection.|Lütfen internet bağlantınızı kontrol ediniz!")));
        return;
    }
    const QString address = Trim(AsciiLower(mail));
    QString reply;
    // The lambda writes the reply into a local variable that the rows below read, so the call must
    // be over when RunServiceCall returns. When that gives false, the reply is not looked at and
    // the entries stay for another try.
    if (!RunServiceCall(QStringLiteral("Register"), [&] {
            reply = AuthService().DoRegister(name, address, password, birthDate, gender,
                                             RegisterInviter(RefEdit->Text()));
        }))
        return;

    // Every row that matches acts.
    if (reply == QLatin1String("2") || reply == QLatin1String("-1")) ActivationHandOver(address, password);
    // For these three replies the service refuses a field that passed here, and the field's label
    // shows again. The next click sets the labels from the local checks first, so a mark left by
    // the service does not block a new attempt.
    if (reply == QLatin1String("-4")) MailError->SetVisible(true);
    if (reply == QLatin1String("-3")) PasswordError->SetVisible(true);
    if (reply == QLatin1String("-2")) NameError->SetVisible(true);
    if (reply == QLatin1String("-7"))
        ShowMessage(LocalizeText(QStringLiteral(
            "Your mail address was registered but was not activated. You can active it by sign in.|E-Posta adresi "
            "kayıtlı fakat hesap durumu pasif. Giriş yaparak ayarlardan durumunuzu aktif hale getirebilirsiniz.")));
    if (reply == QLatin1String("1"))
        ShowMessage(LocalizeText(QStringLiteral(
            "This mail address was used. Please register with a different mail address.|Bu E-Posta adresi zaten "
            "kullanılıyor. Başka bir adres deneyiniz.")));
    if (reply == QLatin1String("-5"))
        ShowMessage(LocalizeText(
            QStringLiteral("An error occured. Please try again later.|Bir hata oluştu lütfen tekrar deneyiniz.")));
    if (reply == QLatin1String("-6"))
        ShowMessage(LocalizeText(QStringLiteral(
            "Invalid Reference Code. Please try write Correct Code or Empty.|Geçersiz Referans Kodu. Lütfen Doğru "
            "Kodu veya Boş Yazmayı Deneyin.")));
}

void TFrmBaseRegister::ActivationHandOver(const QString& mail, const QString& password) {
    // The login form gets the address and password as they were sent, trimmed and with the address
    // in lower case, so the user need not type them again. It may not exist, hence the test.
    if (TFrmBaseLogin* login = FrmBaseLogin()) {
        login->EditUsername->SetText(mail);
        login->editPassword->SetText(password);
    }
    AccountValidationFrame->xBaseRegister = this;
    ShowMessage(LocalizeText(QStringLiteral(
        "An activation code has been sent to your e-mail address. You need to verify your e-mail address by "
        "entering this code. Please Check Your E-Mails!|E-Posta adresinize aktivasyon kodu gönderildi. Bu kodu "
        "girerek e-posta adresinizi doğrulamanız gerekiyor. Lütfen E-Postanızı Kontrol Ediniz!")));
    AccountValidationFrame->SetVisible(true);
    // The frame shares its parent with the scroll box that holds all the fields, so it has to fill
    // that parent and come to the front to cover them.
    AccountValidationFrame->SetParent(BG);
    AccountValidationFrame->SetAlign(TAlignLayout::Contents);
    AccountValidationFrame->BringToFront();
    AccountValidationFrame->mail->SetText(mail);
}

// Serves both the close button and the return link. The entries are emptied before hiding because
// the form lives on, and the password would otherwise stay in it.
void TFrmBaseRegister::ExitButtonClick(TObject*) {
    EdtName->SetText(QString());
    MailEdit->SetText(QString());
    PasswordEdit->SetText(QString());
    GenderComboBox->SetItemIndex(0);
    Hide();
}

void TFrmBaseRegister::PasswordEyeClick(TObject*) {
    ShowOrMaskPassword(PasswordEdit, PasswordEye);
}

void TFrmBaseRegister::TermsLabelClick(TObject*) {
    // The address setting is read at each click, unlike the mail lists, which the constructor
    // stores.
    ShowWebPage(ProductSitePage(CloudSettings().TermsPageUrl, QStringLiteral("/terms-of-use")));
}

} // namespace kv
