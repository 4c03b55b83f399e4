// A newcomer's road: registration from the login form, the e-mail code,
// signing in and joining a project by its code; against the cloud
// stand-in's accounts world.
#include "tests/app/road_support.h"
#include "tests/support/window_keys.h"

#include "cloud/forms/account_validation_frame.h"
#include "cloud/forms/join_project_frame.h"
#include "cloud/forms/project_list_item.h"
#include "cloud/forms/register_form.h"
#include "platform/rtl/threads.h"
#include "platform/ui/label.h"
#include "platform/ui/timer.h"
#include "platform/base/localization.h"
#include "shell/result_frames.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kv::test {
namespace {

// The pauses taken (the join task's among them), held while a test keeps
// the gate closed.
std::mutex gGateLock;
std::vector<int> gSlept;
std::condition_variable gGateChanged;
bool gGateClosed = false;
// True from a pause's start until the gate lets it go, so a test can tell that a worker has
// reached its pause.
bool gSleeping = false;

// Takes the place of the program's sleep: it notes the length and, with the gate open, returns at
// once, so no test spends the real time. With the gate closed it blocks; the wait gives up
// gGateLock meanwhile, which lets OpenGate and the tests take it.
void GatedSleep(int ms) {
    std::unique_lock lock(gGateLock);
    gSlept.push_back(ms);
    gSleeping = true;
    gGateChanged.notify_all();
    gGateChanged.wait(lock, [] { return !gGateClosed; });
    gSleeping = false;
}

class AccountsRoadTest : public RoadTest {
protected:
    QString Fixture() const override { return QStringLiteral("accounts"); }
    void SetUp() override {
        RoadTest::SetUp();
        // The tests compare messages word for word, so the language is fixed to English.
        SetPlatformLanguageOverride(QStringLiteral("en"));
        Adjust([](TCloudSettings& s) {
            s.RegisterAcceptedMails = QStringLiteral("@kavrena.test,@example.com");
            s.RegisterProviderEndings = QStringLiteral(".test,.com");
        });
        gSlept.clear();
        gGateClosed = false;
        // The former procedure is kept so that TearDown can put it back.
        FSleep = SetSleepProc(&GatedSleep);
    }
    // The order matters. The gate opens first, since a worker held in GatedSleep would keep the
    // pool from becoming idle; the register form goes and the sleep procedure is restored only
    // after the wait for the workers.
    void TearDown() override {
        OpenGate();
        WaitFor([] { return TaskPool().activeThreadCount() == 0; });
        if (FrmBaseRegister()) TObject::Free(FrmBaseRegister());
        // One test makes Turkish the default locale; this keeps it from reaching the next test.
        QLocale::setDefault(QLocale::c());
        SetSleepProc(FSleep);
        RoadTest::TearDown();
        // Last: the forms' timers are gone by now.
        Clock.reset();
        SetPlatformLanguageOverride(QString());
    }
    static void OpenGate() {
        std::lock_guard lock(gGateLock);
        gGateClosed = false;
        gGateChanged.notify_all();
    }
    // Counts only pauses of exactly SuccessPauseMs, so other sleeps in gSlept do not matter. A
    // joined project gives one, a refused code none. The lock is needed because workers append to
    // the list.
    static int JoinPauses() {
        std::lock_guard lock(gGateLock);
        return static_cast<int>(std::count(gSlept.begin(), gSlept.end(), TFrameJoinProject::SuccessPauseMs));
    }
    // Opens the form by the login form's button, as a user would. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value; a null goes back to the caller,
    // which stops on it.
    TFrmBaseRegister* OpenRegister() {
        StartClient();
        FrmBaseLogin()->AccButton->Click();
        TFrmBaseRegister* form = FrmBaseRegister();
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(form->Visible());
        }
        return form;
    }
    // Sets all four fields each time, so a reference code left by an earlier case is wiped when
    // none is given.
    static void Fill(TFrmBaseRegister* form, const QString& name, const QString& mail, const QString& password,
                     const QString& reference = QString()) {
        form->EdtName->SetText(name);
        form->MailEdit->SetText(mail);
        form->PasswordEdit->SetText(password);
        form->RefEdit->SetText(reference);
    }
    // The captions in tile order. The project list must exist.
    QStringList TileNames() const {
        QStringList names;
        for (TProjectListItem* tile : FrmProjectList()->Tiles) names.append(tile->Caption());
        return names;
    }
    QString MailedCode(const QString& address) const {
        QString code;
        const nlohmann::json outbox = World->AdminJson("GET", QStringLiteral("/admin/mails"));
        for (const auto& m : outbox.at("mails"))
            if (QString::fromStdString(m.at("address")) == address && m.at("kind") == "activation")
                code = QString::fromStdString(m.at("code"));
        return code;
    }
    // Types text into the form's focused control, key by key.
    static void Type(TCommonCustomForm* form, const QString& text) {
        for (QChar c : text) {
            // The key code of an ASCII letter is that of its capital: "n" goes out as key 78 with
            // the text "n". Other characters have no code here and travel by their text alone.
            const int key = c.unicode() < 128 ? int(QChar(c.toLatin1()).toUpper().unicode()) : int(Qt::Key_unknown);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            // sendEvent delivers at once, so when one character moves the focus, the next already
            // goes to the new control.
            QApplication::sendEvent(form->Window(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form->Window(), &release);
        }
    }
    // Signs in as the fixture's member and opens the join frame.
    TFrameJoinProject* OpenJoin() {
        StartClient();
        SignIn(QStringLiteral("member@kavrena.test"), QStringLiteral("member123"));
        EXPECT_NE(FrmProjectList(), nullptr);
        if (!FrmProjectList()) return nullptr;
        // Lets the work begun by signing in finish before the join frame opens.
        WaitFor([] { return TaskPool().activeThreadCount() == 0; });
        FrmProjectList()->BtnJoinProject->Click();
        return FrmProjectList()->joinProject;
    }

    // A test's timer clock, when it moves the clock itself.
    std::unique_ptr<TManualTimerService> Clock;

private:
    TSleepProc FSleep = nullptr;
};

// Each rule on the registration fields is broken in turn, and the call log must stay empty
// throughout.
TEST_F(AccountsRoadTest, RefusedFieldsSendNothing) {
    TFrmBaseRegister* form = OpenRegister();
    ASSERT_NE(form, nullptr);
    const QString mail = QStringLiteral("newcomer@kavrena.test");
    const QString good = QStringLiteral("abc123");
    struct TCase {
        QString Name, Mail, Password;
        TLabel* Marker;
        bool InvalidMailMessage;
    };
    // Only one field is wrong in each row, so the marker shows which rule refused it. The
    // passwords are 5 characters, 51 (5 + 46), letters only, digits only, and one with letters
    // outside ASCII; the good one, "abc123", has 6.
    const TCase cases[] = {
        {QStringLiteral("A"), mail, good, form->NameError, false},
        {QStringLiteral("Al"), QStringLiteral("ab@kv.com"), good, form->MailError, true}, // 9 characters
        {QStringLiteral("Al"), QStringLiteral("şule@kavrena.test"), good, form->MailError, true},
        {QStringLiteral("Al"), QStringLiteral("al@unlisted.com"), good, form->MailError, true},
        {QStringLiteral("Al"), mail, QStringLiteral("abc12"), form->PasswordError, false},
        {QStringLiteral("Al"), mail, QStringLiteral("abc12") + QString(46, u'x'), form->PasswordError, false},
        {QStringLiteral("Al"), mail, QStringLiteral("abcdef"), form->PasswordError, false},
        {QStringLiteral("Al"), mail, QStringLiteral("123456"), form->PasswordError, false},
        {QStringLiteral("Al"), mail, QStringLiteral("şşş123"), form->PasswordError, false},
    };
    for (const TCase& c : cases) {
        // Cleared for each row, so a message from the row before cannot satisfy the check.
        Dialogs.Clear();
        Fill(form, c.Name, c.Mail, c.Password);
        form->RegisterButton->Click();
        EXPECT_TRUE(c.Marker->Visible()) << c.Name.toStdString() << " " << c.Mail.toStdString() << " "
                                         << c.Password.toStdString();
        EXPECT_EQ(Dialogs.Texts().contains(QStringLiteral("Not a valid email adress")), c.InvalidMailMessage)
            << c.Mail.toStdString();
        EXPECT_TRUE(form->RegisterButton->Enabled());
    }
    EXPECT_TRUE(CallsOf("cDoRegister").empty());

    // Blanks typed inside the address go from the field when it is left.
    form->MailEdit->SetText(QStringLiteral(" new comer@kavrena.test "));
    // The exit handler is called directly, in place of moving the focus away. The blanks at both
    // ends go as well as the one in the middle.
    form->MailEditExit(form->MailEdit);
    EXPECT_EQ(form->MailEdit->Text(), mail);

    // Without the cloud: a message, no call.
    Adjust([](TCloudSettings& s) { s.InternetProbePort = 1; });
    Dialogs.Clear();
    Fill(form, QStringLiteral("Al"), mail, good);
    form->RegisterButton->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Please check your internet connection.")});
    EXPECT_TRUE(CallsOf("cDoRegister").empty());

    // Leaving and coming back shows empty fields.
    form->ExitButton->Click();
    EXPECT_FALSE(form->Visible());
    // The form is hidden and shown again rather than rebuilt, so its fields have to be emptied on
    // the way.
    FrmBaseLogin()->AccButton->Click();
    EXPECT_EQ(FrmBaseRegister(), form) << "one form for the program";
    EXPECT_TRUE(form->EdtName->Text().isEmpty());
    EXPECT_TRUE(form->MailEdit->Text().isEmpty());
    EXPECT_TRUE(form->PasswordEdit->Text().isEmpty());
}

TEST_F(AccountsRoadTest, TheInviterCarriesAShortReferenceCodeAndTheAddressKeepsItsAsciiCase) {
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    TFrmBaseRegister* form = OpenRegister();
    ASSERT_NE(form, nullptr);
    const QString code49(49, u'R');
    struct TCase {
        QString Mail, Reference, Inviter;
    };
    // The limit lies between the first two rows: 49 characters are passed on, while 50 are dropped
    // and the registration is still sent, with the bare "App:Kavrena". The last row shows that
    // blanks around a code are cut off.
    const TCase cases[] = {
        {QStringLiteral("one@kavrena.test"), code49, QStringLiteral("App:Kavrena;RefCode:") + code49},
        {QStringLiteral("two@kavrena.test"), QString(50, u'R'), QStringLiteral("App:Kavrena")},
        {QStringLiteral("three@kavrena.test"), QString(), QStringLiteral("App:Kavrena")},
        {QStringLiteral("four@kavrena.test"), QStringLiteral(" FRIEND2026 "),
         QStringLiteral("App:Kavrena;RefCode:FRIEND2026")},
    };
    for (const TCase& c : cases) {
        Fill(form, QStringLiteral("Newcomer"), c.Mail, QStringLiteral("abc123"), c.Reference);
        form->RegisterButton->Click();
        // A successful registration brings up the validation frame; it is put away before the next
        // row.
        form->AccountValidationFrame->SetVisible(false);
    }
    const auto calls = CallsOf("cDoRegister");
    // One call per row is required first, because the loop below pairs calls and rows by index.
    ASSERT_EQ(calls.size(), std::size(cases));
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(QString::fromStdString(calls[i]["args"]["AInviter_GUID"]), cases[i].Inviter) << i;

    // Under a Turkish locale a capital I typed or sent stays a Latin i.
    Fill(form, QStringLiteral("Ilker"), QString(), QStringLiteral("abc123"));
    // Type sends keys to the focused control, so the address field, left empty by Fill, needs the
    // focus first.
    form->MailEdit->SetFocus();
    Type(form, QStringLiteral("Ilker@Example.com"));
    EXPECT_EQ(form->MailEdit->Text(), QStringLiteral("ilker@example.com"));
    form->RegisterButton->Click();
    const auto more = CallsOf("cDoRegister");
    ASSERT_EQ(more.size(), std::size(cases) + 1);
    // The log still holds the four calls from the table, so the typed address is in the fifth, at
    // index 4.
    EXPECT_EQ(more[std::size(cases)]["args"]["Email"], "ilker@example.com");
    // Fill sets neither a gender nor a birth date; the call carries these values in their place.
    EXPECT_EQ(calls[0]["args"]["AGender"], "0");
    EXPECT_EQ(calls[0]["args"]["ABirthDate"], "");
}

TEST_F(AccountsRoadTest, EveryReplyLeavesTheButtonEnabled) {
    TFrmBaseRegister* form = OpenRegister();
    ASSERT_NE(form, nullptr);
    struct TCase {
        const char* Reply;
        TLabel* Marker;          // shown by the reply, or none
        const char* Message;     // shown by the reply, or none
        bool Validation;         // the validation frame takes over
    };
    // The codes "-2", "-3" and "-4" mark a field and give no message. The last row is a number the
    // form has no text for: nothing is shown, and the form stays usable.
    const TCase cases[] = {
        {"1", nullptr, "This mail address was used. Please register with a different mail address.", false},
        {"-1", nullptr, "An activation code has been sent to your e-mail address. You need to verify your e-mail "
                        "address by entering this code. Please Check Your E-Mails!", true},
        {"-2", form->NameError, nullptr, false},
        {"-7", nullptr, "Your mail address was registered but was not activated. You can active it by sign in.",
         false},
        {"-6", nullptr, "Invalid Reference Code. Please try write Correct Code or Empty.", false},
        {"-5", nullptr, "An error occured. Please try again later.", false},
        {"-4", form->MailError, nullptr, false},
        {"-3", form->PasswordError, nullptr, false},
        {"42", nullptr, nullptr, false},
    };
    for (const TCase& c : cases) {
        // For "-2" the rule's body becomes {"value":"-2"}; the backslashes keep it a JSON text
        // inside the JSON rule.
        World->Faults(QStringLiteral(R"([{"match":"cDoRegister","body":"{\"value\":\"%1\"}"}])")
                          .arg(QLatin1String(c.Reply))
                          .toUtf8());
        Dialogs.Clear();
        // The "-1" row opens this frame, and left open it would fail the rows after it.
        form->AccountValidationFrame->SetVisible(false);
        Fill(form, QStringLiteral("Newcomer"), QStringLiteral("newcomer@kavrena.test"), QStringLiteral("abc123"));
        form->RegisterButton->Click();
        EXPECT_TRUE(form->RegisterButton->Enabled()) << c.Reply;
        if (c.Marker) {
            EXPECT_TRUE(c.Marker->Visible()) << c.Reply;
        }
        // Markers must not linger: "-2" shows the name marker, and the next row needs it hidden
        // again.
        for (TLabel* other : {form->NameError, form->PasswordError}) {
            if (other != c.Marker) {
                EXPECT_FALSE(other->Visible()) << c.Reply;
            }
        }
        // The whole list is compared, so a second message fails the row, as does any message where
        // none is expected.
        EXPECT_EQ(Dialogs.Texts(), c.Message ? QStringList{QString::fromUtf8(c.Message)} : QStringList())
            << c.Reply;
        EXPECT_EQ(form->AccountValidationFrame->Visible(), c.Validation) << c.Reply;
    }
    // A server error is a message on the form, and the button is enabled
    // for another try.
    World->Faults(R"([{"match":"cDoRegister","status":500}])");
    Fill(form, QStringLiteral("Newcomer"), QStringLiteral("newcomer@kavrena.test"), QStringLiteral("abc123"));
    Dialogs.Clear();
    // The handler is called directly, so an exception leaving it would reach this check.
    EXPECT_NO_THROW(form->RegisterButtonClick(form->RegisterButton));
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("The service did not answer as expected")});
    EXPECT_TRUE(form->RegisterButton->Enabled());
}

TEST_F(AccountsRoadTest, TheResendWaitCountsDownOnTheClockAndANewCodeVoidsTheOld) {
    // Installed before the forms are created, so that their timers run on it. The fixture holds
    // it, not the test, because it has to outlive those timers.
    Clock = std::make_unique<TManualTimerService>();
    TManualTimerService& clock = *Clock;
    TFrmBaseRegister* form = OpenRegister();
    ASSERT_NE(form, nullptr);
    TFrameAccoundValidation* frame = form->AccountValidationFrame;
    // The wait runs from the frame's creation, before any registration.
    EXPECT_FALSE(frame->AgainButton->Enabled());
    // The wait is 60 seconds: after 1 the caption says 59, after 59 the button is still off, and
    // the 60th turns it on, drops the number and sets the tag back to 60 for the next wait.
    clock.Advance(1000);
    EXPECT_EQ(frame->AgainButton->Text(), QStringLiteral("request code again(59)"));
    clock.Advance(58000);
    EXPECT_FALSE(frame->AgainButton->Enabled());
    clock.Advance(1000);
    EXPECT_TRUE(frame->AgainButton->Enabled());
    EXPECT_EQ(frame->AgainButton->Text(), QStringLiteral("request code again"));
    EXPECT_EQ(frame->TimerSayac->Tag(), 60);

    const QString mail = QStringLiteral("newcomer@kavrena.test");
    Fill(form, QStringLiteral("Newcomer"), mail, QStringLiteral("abc123"));
    form->RegisterButton->Click();
    ASSERT_TRUE(frame->Visible());
    EXPECT_EQ(frame->mail->Text(), mail);
    // Read now, because after the resend MailedCode returns the newer code.
    const QString first = MailedCode(mail);

    Dialogs.Clear();
    // Asking again reports the pending activation and starts a fresh wait: the button goes off and
    // the count is at 59 a second later.
    frame->AgainButton->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("There is pending activation.")});
    EXPECT_FALSE(frame->AgainButton->Enabled());
    clock.Advance(1000);
    EXPECT_EQ(frame->AgainButton->Text(), QStringLiteral("request code again(59)"));
    const QString second = MailedCode(mail);
    ASSERT_FALSE(second.isEmpty());

    // An empty code is not sent; the superseded one is refused.
    frame->ConfirmationEdit->SetText(QStringLiteral("   "));
    frame->ConfirmationButton->Click();
    EXPECT_TRUE(CallsOf("cValMemActCode").empty());
    // Two codes can happen to be equal, and then the first would be accepted; the refusal is
    // checked only when they differ.
    if (first != second) {
        frame->ConfirmationEdit->SetText(first);
        frame->ConfirmationButton->Click();
        // The frame keeps the outcome in this label's tag: still 0 after a refused code, 1 after
        // an accepted one.
        EXPECT_EQ(frame->TopLabelSecond->Tag(), 0);
        EXPECT_TRUE(frame->Visible());
    }
    // The code goes as typed, blanks and all.
    frame->ConfirmationEdit->SetText(QStringLiteral(" ") + second + QStringLiteral(" "));
    frame->ConfirmationButton->Click();
    // The last logged call is the one just made; the refused code may have been logged before it.
    EXPECT_EQ(QString::fromStdString(CallsOf("cValMemActCode").back()["args"]["AActivationCode"]),
              QStringLiteral(" ") + second + QStringLiteral(" "));
    EXPECT_EQ(frame->TopLabelSecond->Tag(), 1);
    EXPECT_FALSE(frame->Visible());
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(FrmBaseLogin()->Visible());
    // Confirming hands the address and password over to the login form, so the newcomer need not
    // type them again.
    EXPECT_EQ(FrmBaseLogin()->EditUsername->Text(), mail);
    EXPECT_EQ(FrmBaseLogin()->editPassword->Text(), QStringLiteral("abc123"));

    // Activated, every later closing leads to the login form too.
    form->Show();
    frame->SetVisible(true);
    frame->ExitButton->Click();
    EXPECT_FALSE(form->Visible());
}

TEST_F(AccountsRoadTest, TheValidationRepliesSayWhatHappened) {
    TFrmBaseRegister* form = OpenRegister();
    ASSERT_NE(form, nullptr);
    TFrameAccoundValidation* frame = form->AccountValidationFrame;
    // No registration comes first, so the address is put into the frame by hand and the replies
    // come from the rules set below.
    frame->mail->SetText(QStringLiteral("pending@kavrena.test"));
    struct TCase {
        const char* Op;
        const char* Reply;
        const char* Message;
        bool Closes;
    };
    // The same number can mean different things for the two calls, so each has its own rows. The
    // frame closes only for an empty address ("-4") or an unknown one ("-5" on the resend). Texts
    // are compared exactly: the activation call's "-2" message has two blanks before
    // "inactivated", the resend's has one.
    const TCase cases[] = {
        {"cValMemActCode", "-4", "E-Mail address could not be empty.", true},
        {"cValMemActCode", "-3", "Activation code could not be empty.", false},
        {"cValMemActCode", "-1", "Activation has been done before.", false},
        {"cValMemActCode", "-2", "E-Mail address is registered but  inactivated.", false},
        {"cValMemActCode", "2", "Member record not found.", false},
        {"cValMemActCode", "0", nullptr, false},
        {"cValMemResendActCode", "-4", "E-Mail address could not be empty.", true},
        {"cValMemResendActCode", "-5", "E-Mail address was not found.", true},
        {"cValMemResendActCode", "1", "E-Mail address is registered and activated.", false},
        {"cValMemResendActCode", "-2", "E-Mail address is registered but inactivated.", false},
    };
    for (const TCase& c : cases) {
        World->Faults(QStringLiteral(R"([{"match":"%1","body":"{\"value\":\"%2\"}"}])")
                          .arg(QLatin1String(c.Op), QLatin1String(c.Reply))
                          .toUtf8());
        Dialogs.Clear();
        // Shown again for each row, since some replies close the frame.
        frame->SetVisible(true);
        frame->ConfirmationEdit->SetText(QStringLiteral("123456"));
        // The resend button is off while the wait runs from the frame's creation, so its handler
        // is called directly instead of waiting out the minute.
        if (QLatin1String(c.Op) == QLatin1String("cValMemActCode"))
            frame->ConfirmationButton->Click();
        else
            frame->AgainButtonClick(frame->AgainButton);
        EXPECT_EQ(Dialogs.Texts(), c.Message ? QStringList{QString::fromUtf8(c.Message)} : QStringList())
            << c.Op << " " << c.Reply;
        EXPECT_EQ(frame->Visible(), !c.Closes) << c.Op << " " << c.Reply;
        EXPECT_TRUE(form->Visible()) << "not activated: the registration stays";
    }
}

TEST_F(AccountsRoadTest, ANewcomerRegistersConfirmsSignsInAndJoinsAProject) {
    TFrmBaseRegister* form = OpenRegister();
    ASSERT_NE(form, nullptr);
    const QString mail = QStringLiteral("newcomer@kavrena.test");
    Fill(form, QStringLiteral("New Comer"), mail, QStringLiteral("secret12"));
    form->RegisterButton->Click();
    TFrameAccoundValidation* frame = form->AccountValidationFrame;
    ASSERT_TRUE(frame->Visible());
    const QString code = MailedCode(mail);
    ASSERT_EQ(code.size(), 6);
    frame->ConfirmationEdit->SetText(QStringLiteral("  ") + code + QStringLiteral(" "));
    frame->ConfirmationButton->Click();
    ASSERT_TRUE(FrmBaseLogin()->Visible());
    EXPECT_FALSE(form->Visible());

    TFrmBaseLogin* login = FrmBaseLogin();
    login->CheckBoxLabel->SetIsChecked(true);
    // Nothing is typed here: the confirmation has already filled in the address and password.
    login->btnLogin->Click();
    TFrmProjectList* list = FrmProjectList();
    ASSERT_NE(list, nullptr);
    // Without this wait the check for no tiles could pass merely because the list was still
    // loading.
    ASSERT_TRUE(WaitFor([] { return TaskPool().activeThreadCount() == 0; }));
    EXPECT_TRUE(TileNames().isEmpty());

    list->BtnJoinProject->Click();
    TFrameJoinProject* join = list->joinProject;
    ASSERT_NE(join, nullptr);
    ASSERT_TRUE(join->Visible());
    EXPECT_FALSE(join->BtnJoin->Enabled());
    EXPECT_TRUE(join->EdtFirmID->IsFocused());
    PressKey(list, Qt::Key_Tab);
    EXPECT_TRUE(join->EdtProjectID->IsFocused()) << "Tab goes on to the second code";
    PressKey(list, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(join->EdtFirmID->IsFocused());
    // Four of five characters keep the focus where it is. The letters are typed small and appear
    // as capitals.
    Type(list, QStringLiteral("nort"));
    EXPECT_EQ(join->EdtFirmID->Text(), QStringLiteral("NORT"));
    EXPECT_TRUE(join->EdtFirmID->IsFocused());
    Type(list, QStringLiteral("h"));
    EXPECT_TRUE(join->EdtProjectID->IsFocused()) << "the fifth character moves on";
    Type(list, QStringLiteral("nhom"));
    EXPECT_FALSE(join->BtnJoin->Enabled()) << "four characters";
    Type(list, QStringLiteral("e"));
    EXPECT_EQ(join->EdtProjectID->Text(), QStringLiteral("NHOME"));
    // The button needs both codes complete: it was still off at "NHOM" and comes on with the fifth
    // character.
    ASSERT_TRUE(join->BtnJoin->Enabled());

    join->BtnJoin->Click();
    // The join finishes in the background and the frame closes itself on success, so its hiding is
    // the sign to wait for.
    ASSERT_TRUE(WaitFor([&] { return !join->Visible(); }));
    EXPECT_NE(join->JoinSuccessScreen, nullptr);
    EXPECT_EQ(JoinPauses(), 1);
    EXPECT_EQ(TileNames(), QStringList{QStringLiteral("North Home")});
    EXPECT_TRUE(join->EdtFirmID->Text().isEmpty());
    EXPECT_TRUE(join->EdtProjectID->Text().isEmpty());
    const auto joins = CallsOf("PrgProc_SG_Cloud_DoMemberActivationRequest");
    // One click sends one request, with the two codes joined by "-" in a single quoted value.
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_NE(joins[0]["statement"].get<std::string>().find("'NORTH-NHOME'"), std::string::npos);

    // Opened again, the frame starts empty with the button off.
    list->BtnJoinProject->Click();
    EXPECT_TRUE(join->Visible());
    EXPECT_FALSE(join->BtnJoin->Enabled());
    PressKey(list, Qt::Key_Escape);
    EXPECT_FALSE(join->Visible()) << "Escape closes the frame";
    EXPECT_TRUE(list->Visible());
}

TEST_F(AccountsRoadTest, RefusedJoinCodesKeepTheFrameOpen) {
    TFrameJoinProject* join = OpenJoin();
    ASSERT_NE(join, nullptr);
    // A letter outside A to Z: the format message, no statement.
    join->EdtFirmID->SetText(QStringLiteral("NORŞ1"));
    join->EdtProjectID->SetText(QStringLiteral("NFLD1"));
    join->BtnJoin->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Your code must be in XXXXX-YYYYY format. Please check it")});
    EXPECT_TRUE(CallsOf("PrgProc_SG_Cloud_DoMemberActivationRequest").empty());

    // An unknown firm, and another firm's project.
    for (const QString& firm : {QStringLiteral("WEST1"), QStringLiteral("SOUTH")}) {
        join->EdtFirmID->SetText(firm);
        join->EdtProjectID->SetText(QStringLiteral("NFLD1"));
        join->BtnJoin->Click();
        // A refused join leaves the frame open, so the end of the attempt is read from Joining and
        // not from the frame's visibility.
        ASSERT_TRUE(WaitFor([&] { return !join->Joining(); }));
        EXPECT_TRUE(join->Visible());
        EXPECT_EQ(join->EdtFirmID->Text(), firm);
        EXPECT_EQ(join->EdtProjectID->Text(), QStringLiteral("NFLD1"));
        EXPECT_NE(join->JoinFailedScreen, nullptr);
        EXPECT_TRUE(join->BtnJoin->Enabled());
    }
    // One request for each firm; the code with the wrong letter is not among them. No success
    // pause was taken, and the member's list is unchanged.
    EXPECT_EQ(CallsOf("PrgProc_SG_Cloud_DoMemberActivationRequest").size(), 2u);
    EXPECT_EQ(JoinPauses(), 0);
    EXPECT_EQ(TileNames(), QStringList{QStringLiteral("North Home")});

    // A scanned code fills both fields; one without "-" fills each with the whole text.
    join->LblQrData->SetText(QStringLiteral("NORTH-NFLD1"));
    // "NORTH-NFLD1" is split at the "-" into NORTH and NFLD1. The two fields are compared joined
    // together, so "ABCDE" in both reads "ABCDEABCDE".
    join->LblQrDataClick(join->LblQrData);
    EXPECT_EQ(join->EdtFirmID->Text() + join->EdtProjectID->Text(), QStringLiteral("NORTHNFLD1"));
    join->LblQrData->SetText(QStringLiteral("ABCDE"));
    join->LblQrDataClick(join->LblQrData);
    EXPECT_EQ(join->EdtFirmID->Text() + join->EdtProjectID->Text(), QStringLiteral("ABCDEABCDE"));
}

// Holds a successful join in its pause, frees the list and the join frame's surroundings, then
// lets the join end.
TEST_F(AccountsRoadTest, AJoinEndingAfterTheListIsGoneTouchesNothing) {
    TFrameJoinProject* join = OpenJoin();
    ASSERT_NE(join, nullptr);
    {
        // Closed before the click, so the worker cannot slip through its pause. The block ends the
        // lock at once, because GatedSleep needs the same mutex.
        std::lock_guard lock(gGateLock);
        gGateClosed = true;
    }
    join->EdtFirmID->SetText(QStringLiteral("NORTH"));
    join->EdtProjectID->SetText(QStringLiteral("NFLD1"));
    join->BtnJoin->Click();
    // Once the worker is in its pause, only the ending of the join is left to run, and that is the
    // part under test.
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard lock(gGateLock);
        return gSleeping;
    }));
    // Counted while the worker is held, so a list request after the release would show as a
    // difference.
    const std::size_t fills = CallsOf("PrgProc_SG_Cloud_ListOfMemberProjects").size();
    // Signed out meanwhile: the list goes.
    TObject::Free(FrmProjectList());
    // Freeing the form does not clear this variable, so it is set to null by hand; otherwise it
    // would still point to the freed form.
    FrmProjectList() = nullptr;
    OpenGate();
    // Whatever the released worker sets off must have run before the counts are compared, or a
    // late reload would go unnoticed.
    ASSERT_TRUE(SpinUntilIdle(30000));
    EXPECT_EQ(CallsOf("PrgProc_SG_Cloud_ListOfMemberProjects").size(), fills) << "no reload";
    EXPECT_EQ(FrmProjectList(), nullptr);
}

} // namespace
} // namespace kv::test
