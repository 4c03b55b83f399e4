/*
 * Shows the activation step over the registration form: it sends the typed code, or asks for a new
 * one, through AuthService and turns each reply code into a message. Two timers run together for
 * the resend wait, one counting seconds on the button and one ending the wait. The tag of
 * TopLabelSecond carries the outcome: ConfirmationButtonClick sets it to 1 on success, and
 * ExitButtonClick reads it to decide whether to go on to the login form. The address must be in
 * the hidden mail label before either service call.
 */
#include "cloud/forms/account_validation_frame.h"

#include "cloud/auth_service.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/login_form.h"
#include "cloud/forms/register_form.h"
#include "cloud/forms/service_call.h"
#include "platform/rtl/strings.h"
#include "platform/ui/bounds.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/shapes.h"
#include "platform/ui/timer.h"
#include "platform/base/localization.h"

namespace kv {

namespace {

constexpr TAlphaColor ValidationInkColor = AlphaColor(0xFF333333);
constexpr TAlphaColor ValidationLinkColor = AlphaColor(0xFF2D9CDB);

// Shared by the plain caption and the counting one, so that both start with the same text.
QString AgainText() {
    return LocalizeText(QStringLiteral("request code again|Tekrar kod iste"));
}

// Takes an "English|Turkish" pair as UTF-8 bytes; fromUtf8 keeps the Turkish letters whole.
void ShowLocalized(const char* text) {
    ShowMessage(LocalizeText(QString::fromUtf8(text)));
}

} // namespace

TFrameAccoundValidation::TFrameAccoundValidation(TComponent* owner) : TFrame(owner) {
    SetName(QStringLiteral("AccountValidationFrame"));
    auto* back = AddControl<TRectangle>(this, this, QStringLiteral("Background"), TAlignLayout::Contents);
    back->Fill()->SetColor(TAlphaColors::White);
    back->Stroke()->SetKind(TBrushKind::None);
    SkinFMXScrollBoxContent1 =
        AddControl<TVertScrollBox>(this, this, QStringLiteral("SkinFMXScrollBoxContent1"), TAlignLayout::Client);
    MostTopPanel = AddControl<TPanel>(this, SkinFMXScrollBoxContent1, QStringLiteral("MostTopPanel"),
                                      TAlignLayout::Top, 64);
    ExitButton = AddControl<TButton>(this, MostTopPanel, QStringLiteral("ExitButton"), TAlignLayout::Right);
    ExitButton->SetText(QStringLiteral("✕"));
    SetControlMargins(ExitButton, 0, 12, 12, 12);
    // Set after the margins, so that the width can follow the height they leave: 64 less 12 above
    // and 12 below is 40, a square button.
    ExitButton->SetWidth(ExitButton->Height());
    TopLabelFirst = AddControl<TLabel>(this, MostTopPanel, QStringLiteral("TopLabelFirst"), TAlignLayout::Client);
    TopLabelFirst->SetTextAlign(TTextAlign::Center);
    SetTextLook(TopLabelFirst, 22, ValidationInkColor, true);

    // The fixed height has to hold all the rows below: their heights and gaps add up to 296, the
    // hidden address row included, so a new row taller than the remaining 64 needs a larger body.
    auto* body =
        AddControl<TLayout>(this, SkinFMXScrollBoxContent1, QStringLiteral("Body"), TAlignLayout::Top, 360);
    SetControlMargins(body, 24, 8, 24, 8);
    const auto row = [this, body](auto* control, const QString& name, float height, float gap) {
        control->SetName(name);
        control->SetAlign(TAlignLayout::Top);
        control->SetHeight(height);
        control->SetParent(body);
        // Top-aligned siblings stack in the order of their Y, so a value far below the rest puts
        // each new row under the earlier ones. The calls below therefore give the order on screen.
        control->Position()->SetY(100000);
        SetControlMargins(control, 0, gap, 0, 0);
        return control;
    };
    TopLabelSecond = row(new TLabel(this), QStringLiteral("TopLabelSecond"), 48, 8);
    TopLabelSecond->SetWordWrap(true);
    ConfirmationEdit = row(new TEdit(this), QStringLiteral("ConfirmationEdit"), 36, 12);
    ConfirmationButton = row(new TButton(this), QStringLiteral("ConfirmationButton"), 44, 12);
    ConfirmationButton->SetDefault(true);
    AgainButton = row(new TButton(this), QStringLiteral("AgainButton"), 40, 8);
    // Starts disabled to match the wait that begins with the timers below; Timer1Timer enables it.
    AgainButton->SetEnabled(false);
    ZubinoLoginLabel = row(new TLabel(this), QStringLiteral("ZubinoLoginLabel"), 24, 12);
    ZubinoLoginLabel->SetTextAlign(TTextAlign::Center);
    // A label needs hit testing to receive the click bound to it below.
    ZubinoLoginLabel->SetHitTest(true);
    ZubinoLoginLabel->SetCursor(crHandPoint);
    SetTextLook(ZubinoLoginLabel, 13, ValidationLinkColor);
    ZubinoLabel = row(new TLabel(this), QStringLiteral("ZubinoLabel"), 24, 8);
    ZubinoLabel->SetTextAlign(TTextAlign::Center);
    mail = row(new TLabel(this), QStringLiteral("mail"), 20, 0);
    mail->SetVisible(false);

    // The wait of the first code runs from here, with the registration form.
    Timer1 = new TTimer(this);
    Timer1->SetName(QStringLiteral("Timer1"));
    Timer1->SetInterval(ResendWaitMs);
    Timer1->SetOnTimer(TNotifyEvent::Bind<&TFrameAccoundValidation::Timer1Timer>(this));
    TimerSayac = new TTimer(this);
    TimerSayac->SetName(QStringLiteral("TimerSayac"));
    TimerSayac->SetInterval(1000);
    // The tag must hold the full count before the first tick, because the tick handler only
    // subtracts from it.
    TimerSayac->SetTag(ResendWaitSeconds);
    TimerSayac->SetOnTimer(TNotifyEvent::Bind<&TFrameAccoundValidation::TimerSayacTimer>(this));

    // Handlers are bound last, once every control they touch exists; FrameResize uses most of them
    // without a null check.
    OnResize = TNotifyEvent::Bind<&TFrameAccoundValidation::FrameResize>(this);
    AgainButton->OnClick = TNotifyEvent::Bind<&TFrameAccoundValidation::AgainButtonClick>(this);
    ConfirmationButton->OnClick = TNotifyEvent::Bind<&TFrameAccoundValidation::ConfirmationButtonClick>(this);
    ExitButton->OnClick = TNotifyEvent::Bind<&TFrameAccoundValidation::ExitButtonClick>(this);
    ZubinoLoginLabel->OnClick = TNotifyEvent::Bind<&TFrameAccoundValidation::ExitButtonClick>(this);
    // Called directly to give the controls their first captions, which are set nowhere else in the
    // constructor.
    FrameResize(this);
}

// Also sets every localized caption again. It leaves the tag of TopLabelSecond alone, so an
// accepted activation survives a resize.
void TFrameAccoundValidation::FrameResize(TObject*) {
    SkinFMXScrollBoxContent1->SetHeight(Height() + 50);
    TopLabelFirst->SetText(LocalizeText(QStringLiteral("Confirmation code|Onay Kodu Girişi")));
    TopLabelSecond->SetText(LocalizeText(QStringLiteral(
            "Please enter the confirmation code sent to your e-mail address to complete the transactions.|İşlemleri "
            "tamamlamak için lütfen e-posta adresinize gelen onay kodunu giriniz.")));
    ConfirmationEdit->SetTextPrompt(LocalizeText(QStringLiteral("Enter Activation code|Onay kodunu giriniz")));
    AgainButton->SetText(AgainText());
    ConfirmationButton->SetText(LocalizeText(QStringLiteral("verify code|Kodu doğrula")));
    ZubinoLoginLabel->SetText(LocalizeText(QStringLiteral("Login|Giriş")));
    ZubinoLabel->SetText(LocalizeText(QStringLiteral("Kavrena Studio|Kavrena Stüdyo")));
}

// Subtracts before it shows: from a tag of 60 the first tick gives "request code again(59)". The
// count is for display only; the button is enabled by Timer1Timer, not by reaching zero.
void TFrameAccoundValidation::TimerSayacTimer(TObject*) {
    TimerSayac->SetTag(TimerSayac->Tag() - 1);
    AgainButton->SetText(AgainText() + QLatin1Char('(') + QString::number(TimerSayac->Tag()) + QLatin1Char(')'));
}

// Timer1 switches itself off here, which makes the repeating timer fire once per wait. The count
// goes back to 60 so that the next wait starts full.
void TFrameAccoundValidation::Timer1Timer(TObject*) {
    AgainButton->SetEnabled(true);
    Timer1->SetEnabled(false);
    TimerSayac->SetEnabled(false);
    TimerSayac->SetTag(ResendWaitSeconds);
    AgainButton->SetText(AgainText());
}

// The new wait starts before the service is called, so it runs in full even when RunServiceCall
// returns false and no reply is read.
void TFrameAccoundValidation::AgainButtonClick(TObject*) {
    AgainButton->SetEnabled(false);
    Timer1->SetEnabled(true);
    TimerSayac->SetEnabled(true);
    TimerSayac->SetTag(ResendWaitSeconds);
    QString reply;
    if (!RunServiceCall(QStringLiteral("Activation"), [&] { reply = AuthService().ValMemResendActCode(mail->Text()); }))
        return;
    // Every row that matches acts.
    if (reply == QLatin1String("-4")) {
        ShowLocalized("E-Mail address could not be empty.|E-Posta adresi boş olamaz.");
        ExitButtonClick(this);
    }
    // The reply codes belong to this call alone: "2" is a pending activation here but a missing
    // member record in ConfirmationButtonClick, and "1" is an account already active there before
    // this request, so it does not set the tag.
    if (reply == QLatin1String("2")) ShowLocalized("There is pending activation.|Aktivasyon bekleniyor.");
    if (reply == QLatin1String("-5")) {
        ShowLocalized("E-Mail address was not found.|E-Posta adresi bulunamadı.");
        ExitButtonClick(this);
    }
    if (reply == QLatin1String("1"))
        ShowLocalized("E-Mail address is registered and activated.|E-Posta adresi kayıtlı ve durumu aktif.");
    if (reply == QLatin1String("-2"))
        ShowLocalized("E-Mail address is registered but inactivated.|E-Posta adresi kayıtlı ve durumu pasif.");
}

void TFrameAccoundValidation::ConfirmationButtonClick(TObject*) {
    // Trimming serves this test only: three blanks are refused without a call, while " 123" passes
    // and is sent with its leading blank.
    if (Trim(ConfirmationEdit->Text()).isEmpty()) {
        ShowLocalized("Activation code could not be empty.|Aktivasyon kodu boş olamaz.");
        return;
    }
    // The code goes as typed, blanks and all.
    QString reply;
    if (!RunServiceCall(QStringLiteral("Activation"),
                        [&] { reply = AuthService().ValMemActCode(mail->Text(), ConfirmationEdit->Text()); }))
        return;
    if (reply == QLatin1String("-4")) {
        ShowLocalized("E-Mail address could not be empty.|E-Posta adresi boş olamaz.");
        ExitButtonClick(this);
    }
    if (reply == QLatin1String("-3"))
        ShowLocalized("Activation code could not be empty.|Aktivasyon kodu boş olamaz.");
    if (reply == QLatin1String("1")) {
        // The tag must be set before ExitButtonClick runs, since that method goes on to the login
        // form only when it finds 1.
        TopLabelSecond->SetTag(1);
        TopLabelSecond->SetText(LocalizeText(QStringLiteral("Successfully activated.|Aktivasyon işlemi tamamlandı.")));
        ExitButtonClick(this);
    }
    if (reply == QLatin1String("-1"))
        ShowLocalized("Activation has been done before.|Daha Önce aktivasyon yapılmış.");
    if (reply == QLatin1String("-2"))
        ShowLocalized("E-Mail address is registered but  inactivated.|E-Posta adresi kayıtlı ve durumu pasif.");
    if (reply == QLatin1String("2")) ShowLocalized("Member record not found.|Hesap kaydı bulunamadı.");
}

// Serves the close button, the login label and the reply handlers above. Without a tag of 1 it
// only hides the frame; with it, the registration form is hidden and the login form shown, each
// only if it exists. A form set in xBaseRegister is preferred to the global one.
void TFrameAccoundValidation::ExitButtonClick(TObject*) {
    SetVisible(false);
    if (TopLabelSecond->Tag() != 1) return;
    if (TFrmBaseRegister* form = xBaseRegister ? xBaseRegister : FrmBaseRegister()) form->Hide();
    if (TFrmBaseLogin* login = FrmBaseLogin()) login->Show();
}

} // namespace kv
