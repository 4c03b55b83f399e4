// The road a user takes: the login, the project list, and the client
// started again with the cloud gone; against the cloud stand-in.
#include "tests/app/road_support.h"

#include "cloud/forms/password_reset_frame.h"
#include "cloud/forms/project_list_item.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"
#include "platform/ui/panels.h"
#include "platform/ui/shapes.h"
#include "platform/base/localization.h"
#include "platform/ui/bitmap.h"
#include "shell/bitmap_cache.h"
#include "tests/support/test_paths.h"

#include <QThreadPool>

namespace kv::test {
namespace {

class LoginRoadTest : public RoadTest {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        // The tests compare captions and dialog texts word for word, such as "Offline" or "Find My
        // Account", so the language is pinned and does not follow the machine.
        SetPlatformLanguageOverride(QStringLiteral("en"));
    }
    // Gives the captions in tile order, so comparing the result checks the order of the projects
    // as well. Without a list form it gives an empty list, and the comparison fails readably where
    // a null pointer would crash.
    QStringList TileNames() const {
        QStringList names;
        if (FrmProjectList())
            for (TProjectListItem* tile : FrmProjectList()->Tiles) names.append(tile->Caption());
        return names;
    }
    nlohmann::json Users() const {
        return World->AdminJson("GET", QStringLiteral("/admin/users")).at("users");
    }
};

TEST_F(LoginRoadTest, TheLoginButtonWaitsForThePrivacyAcceptance) {
    StartClient();
    TFrmBaseLogin* login = FrmBaseLogin();
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->Visible());
    // The box starts unticked, so the button must be both disabled and dimmed to half; a check of
    // one alone would miss a button that only looks blocked.
    EXPECT_FALSE(login->btnLogin->Enabled());
    EXPECT_FLOAT_EQ(login->btnLogin->Opacity(), 0.5f);
    login->CheckBoxLabel->SetIsChecked(true);
    EXPECT_TRUE(login->btnLogin->Enabled());
    EXPECT_FLOAT_EQ(login->btnLogin->Opacity(), 1.0f);
    // Unticking has to take the permission back: the button follows the box in both directions and
    // does not stay enabled after the first tick.
    login->CheckBoxLabel->SetIsChecked(false);
    EXPECT_FALSE(login->btnLogin->Enabled());
}

TEST_F(LoginRoadTest, TheEyeShowsThePasswordThenMasksItAgain) {
    StartClient();
    TFrmBaseLogin* login = FrmBaseLogin();
    // Password() is true while the text is masked, so the two clicks must give true, false, true.
    EXPECT_TRUE(login->editPassword->Password());
    login->PasswordEye->Click();
    EXPECT_FALSE(login->editPassword->Password());
    login->PasswordEye->Click();
    EXPECT_TRUE(login->editPassword->Password());
}

TEST_F(LoginRoadTest, SigningInOpensTheListAndTheListStaysWhenTheCloudIsGone) {
    StartClient();
    // Both fields are typed with spaces around them and the address in mixed case. The checks
    // below expect the plain kDemoMail in the call and the digest of kDemoPassword in the account.
    SignIn(QStringLiteral("  Demo@Kavrena.TEST  "), QStringLiteral(" demo1234 "), true);

    // The service saw the trimmed, lower-cased address.
    const auto logins = CallsOf("cLogin");
    // Exactly one call also rules out a repeated login, and the assertion guards the index on the
    // next line.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["args"]["User"], kDemoMail);
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();

    // The remembered account keeps the digest, never the password.
    const QString account = TCacheLib::LoadAccount(QString::fromLatin1(kDemoMail));
    EXPECT_FALSE(account.contains(QStringLiteral("demo1234")));
    // Signing in has already filled UserInfo. It is emptied before the stored JSON is read back,
    // or the checks below could pass on values left in memory.
    ResetUserInfo();
    UserInfoFromJson(account);
    EXPECT_EQ(UserInfo().UserPassword, AuthService().HashWithSHA256(QString::fromLatin1(kDemoPassword)));
    EXPECT_EQ(UserInfo().UserName, QString::fromLatin1(kDemoMail));
    EXPECT_EQ(UserInfo().AutoLoginEnabled, 1);
    EXPECT_EQ(UserInfo().UserDisplayName, QStringLiteral("Demo Member"));

    // On to the project list, with the lists kept for offline use.
    EXPECT_FALSE(FrmBaseLogin()->Visible());
    EXPECT_FALSE(Main->Visible());
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(FrmProjectList()->Visible());
    EXPECT_EQ(TileNames(), (QStringList{QStringLiteral("Hello Project"), QStringLiteral("Click Demo")}));
    EXPECT_FALSE(TCacheLib::LoadProjects(QString::fromLatin1(kDemoMail)).isEmpty());
    EXPECT_FALSE(FrmProjectList()->OfflineLabel->Visible());
    // The tiles' logos come from the pool, and stay on the disk.
    ASSERT_TRUE(WaitForClientIdle());

    // Started again without the cloud: the cached session and lists, the
    // kept logos, and the user told that this is offline.
    StopClient();
    StopCloud();
    // As in a new process, the picture cache holds none of the logos: as
    // many other pictures push them out.
    TBitmap other(2, 2);
    // The numbered keys all differ, so the one small picture takes a new entry on each pass, as
    // many as the cache can hold.
    for (int i = 0; i < BitmapCacheCapacity; ++i) CacheBitmap(QStringLiteral("other-%1").arg(i), &other);
    // Counted after the cloud is stopped and just before the client starts, so the equality below
    // speaks of this start alone.
    const std::size_t callsBefore = World->Calls().size();
    StartClient();
    // No login form at all means the cached session was accepted without asking the user.
    EXPECT_EQ(FrmBaseLogin(), nullptr);
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(FrmProjectList()->Visible());
    EXPECT_EQ(TileNames(), (QStringList{QStringLiteral("Hello Project"), QStringLiteral("Click Demo")}));
    EXPECT_EQ(World->Calls().size(), callsBefore);
    EXPECT_TRUE(FrmProjectList()->OfflineLabel->Visible());
    EXPECT_EQ(FrmProjectList()->OfflineLabel->Text(), QStringLiteral("Offline"));
    const QStringList logos{QStringLiteral("hello-logo.png"), QStringLiteral("click-logo.png")};
    // Guards the indexing below. The logos are listed in the same order as the tile names above,
    // so index i pairs a tile with its own file.
    ASSERT_EQ(FrmProjectList()->Tiles.size(), std::size_t(logos.size()));
    for (int i = 0; i < logos.size(); ++i) {
        SCOPED_TRACE(logos[i].toStdString());
        TBrush* fill = FrmProjectList()->Tiles[std::size_t(i)]->ImgProjectIcon->Fill();
        ASSERT_EQ(fill->Kind(), TBrushKind::Bitmap);
        const QImage logo(SourcePath(QStringLiteral("tools/cloudsim/fixtures/demo/static/") + logos[i]));
        const QImage shown = fill->Bitmap()->Bitmap()->Image();
        // The size is checked before the pixel: a default picture of another size is reported
        // here, and the sample below is then taken at the same place in two equal areas.
        ASSERT_EQ(shown.size(), logo.size()) << "the kept logo, not the default picture";
        // One pixel inside the logo is sampled. rgb() reports a colour as opaque, so a difference
        // in alpha alone would not show.
        EXPECT_EQ(shown.pixelColor(24, 24).rgb(), logo.pixelColor(24, 24).rgb());
    }
}

TEST_F(LoginRoadTest, RememberMeUntickedKeepsNothingThatSignsInAndTheNextStartAsks) {
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), false);
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(FrmProjectList()->Visible()) << "signed in for this run";
    TSessionInfo session;
    // LoadSession reports by its result whether a session was found, so the content of the
    // variable does not matter here.
    EXPECT_FALSE(TCacheLib::LoadSession(session)) << "no cached session";
    // Emptied first, as the running sign-in still holds the user's data and would hide what the
    // stored account lacks.
    ResetUserInfo();
    UserInfoFromJson(TCacheLib::LoadAccount(QString::fromLatin1(kDemoMail)));
    EXPECT_EQ(UserInfo().AutoLoginEnabled, 0);
    // QString() compares equal to an empty string too, so a digest stored as empty text passes
    // just like a missing one.
    EXPECT_EQ(UserInfo().UserPassword, QString()) << "no digest";

    StopClient();
    // The count already includes the first sign-in. Finding it unchanged after the restart proves
    // that the client did not try to log in by itself.
    const std::size_t logins = CallsOf("cLogin").size();
    StartClient();
    ASSERT_NE(FrmBaseLogin(), nullptr);
    EXPECT_TRUE(FrmBaseLogin()->Visible()) << "the login, not a silent sign-in";
    EXPECT_EQ(FrmProjectList(), nullptr);
    EXPECT_EQ(CallsOf("cLogin").size(), logins);

    // Ticked, the next start goes straight to the list.
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), true);
    StopClient();
    StartClient();
    EXPECT_EQ(FrmBaseLogin(), nullptr);
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(FrmProjectList()->Visible());
}

TEST_F(LoginRoadTest, ACacheThatCannotOpenNeverBlocksTheSignIn) {
    // A folder where a file is expected makes the opening fail without touching access rights. It
    // must be made before StartClient, which could otherwise create a proper cache file there
    // first.
    ASSERT_TRUE(QDir().mkpath(CacheFile())); // the cache's path is a folder
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), true);
    // The failed cache must not reach the user as a message; the log checked below is where it is
    // told.
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(FrmProjectList()->Visible());
    EXPECT_EQ(TileNames(), (QStringList{QStringLiteral("Hello Project"), QStringLiteral("Click Demo")}));
    // The client is stopped before its log is read, so that the log is complete by then.
    StopClient();
    QFile log(AppDir() + QStringLiteral("Assets/app.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("works online only")) << "the log says why:\n" << text.constData();
}

TEST_F(LoginRoadTest, AServerErrorOfTheSessionCheckKeepsTheSessionForAnOfflineStart) {
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), true);
    StopClient();

    // Set between two runs: the sign-in above is answered normally, and the session check of the
    // next start gets the server error. A 500 is no verdict on the session, unlike a refusal.
    World->Faults(R"([{"match":"MemberSessionControl","status":500}])");
    // Texts of the first run are dropped, so the message found below belongs to this start.
    Dialogs.Clear();
    StartClient();
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(FrmProjectList()->Visible()) << "no refusal: the list, not the login";
    EXPECT_EQ(FrmBaseLogin(), nullptr);
    EXPECT_TRUE(Dialogs.Texts().contains(QStringLiteral("Please check your internet connection")))
        << Dialogs.Texts().join(QLatin1Char('\n')).toStdString();
    StopClient();

    // Then without the cloud: the session is still there.
    StopCloud();
    // With the cloud gone, the list can come from the cache alone. It would be missing if the
    // failed check of the run before had thrown the session away.
    StartClient();
    EXPECT_EQ(FrmBaseLogin(), nullptr);
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_EQ(TileNames(), (QStringList{QStringLiteral("Hello Project"), QStringLiteral("Click Demo")}));
}

TEST_F(LoginRoadTest, ARefusedLoginSaysSoAndKeepsNothing) {
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QStringLiteral("wrong-password"));
    // The whole list is compared, so a second message after the refusal would fail the test too.
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Please check your credential")});
    EXPECT_TRUE(TCacheLib::LoadAccount(QString::fromLatin1(kDemoMail)).isEmpty());
    EXPECT_FALSE(UserInfo().IsLoggedIn);
    EXPECT_TRUE(FrmBaseLogin()->Visible());
    EXPECT_EQ(FrmProjectList(), nullptr);
}

TEST_F(LoginRoadTest, ClosingTheLoginBeforeSigningInEndsTheProgram) {
    StartClient();
    FrmBaseLogin()->Close();
    // The main form's close ran: the log is closed.
    QFile log(AppDir() + QStringLiteral("Assets/app.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Trimming removes the line break after the last entry. That the text ends with this entry
    // also shows that nothing was logged after the closing.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).trimmed().endsWith(QStringLiteral("Logging closed")));
}

TEST_F(LoginRoadTest, APasswordIsResetInTwoStepsAndChecksItsFieldsFirst) {
    StartClient();
    TFrmBaseLogin* login = FrmBaseLogin();
    login->ForgetPassword->Click();
    // The pointer is kept to the end of the test: the frame is hidden when it is done and shown
    // again later, not made anew.
    TFrameResetPassword* frame = login->PasswordFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->Visible());

    frame->MailEdit->SetText(QStringLiteral("nobody@kavrena.test"));
    frame->SubmitButton->Click();
    EXPECT_TRUE(frame->MailError->Visible()) << "an address without an account is marked";
    EXPECT_FALSE(frame->NewPasswordPanel->Visible());

    frame->MailEdit->SetText(QStringLiteral(" DEMO@kavrena.test "));
    frame->SubmitButton->Click();
    ASSERT_TRUE(frame->NewPasswordPanel->Visible());
    // The address is locked once the account is found, so the second step stays with the account
    // of the first.
    EXPECT_FALSE(frame->MailEdit->Enabled());
    EXPECT_FALSE(frame->MailError->Visible());
    EXPECT_EQ(frame->SubmitButton->Text(), QStringLiteral("Send"));

    // Fields that cannot pass are answered here, without a call.
    const std::size_t changesBefore = CallsOf("cDoChangePassword").size();
    // A code that is not empty is needed to get past the check for a missing code and reach those
    // of the passwords. It is not sent, as the passwords fail first.
    frame->MailActivationEdit->SetText(QStringLiteral("000000"));
    frame->NewPasswordEdit->SetText(QStringLiteral("newpass1"));
    frame->NewPasswordAgainEdit->SetText(QStringLiteral("newpass2"));
    frame->SubmitButton->Click();
    // "short" differs from "newpass1" as well, but it has five characters and the length is
    // checked before the equality, so the second message is about the length.
    frame->NewPasswordAgainEdit->SetText(QStringLiteral("short"));
    frame->SubmitButton->Click();
    EXPECT_EQ(Dialogs.Texts(),
              (QStringList{QStringLiteral("The new password and the repeated password are not equal"),
                           QStringLiteral("Duplicate password must be at least 6 characters")}));
    EXPECT_EQ(CallsOf("cDoChangePassword").size(), changesBefore);

    QString code;
    for (const auto& user : Users())
        if (user.value("Email", "") == kDemoMail) code = QString::fromStdString(user.value("ResetCode", ""));
    // With an empty code the next submit would be stopped by the form's own check, and the change
    // itself would go untested.
    ASSERT_FALSE(code.isEmpty());
    Dialogs.Clear();
    frame->MailActivationEdit->SetText(code);
    // NewPasswordEdit still holds "newpass1" from above, so filling in the repetition makes the
    // two equal.
    frame->NewPasswordAgainEdit->SetText(QStringLiteral("newpass1"));
    frame->SubmitButton->Click();
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Password Updated")});
    EXPECT_FALSE(frame->Visible());

    // Opened again: the first step, empty and editable.
    login->ForgetPassword->Click();
    EXPECT_TRUE(frame->Visible());
    EXPECT_TRUE(frame->MailEdit->Enabled());
    EXPECT_TRUE(frame->MailEdit->Text().isEmpty());
    EXPECT_FALSE(frame->NewPasswordPanel->Visible());
    EXPECT_EQ(frame->SubmitButton->Text(), QStringLiteral("Find My Account"));

    // Logs in through the service, past the forms: the new password must have reached the account,
    // whatever the dialog said.
    EXPECT_TRUE(AuthService().DoLogin(QString::fromLatin1(kDemoMail), QStringLiteral("newpass1")));
}

// A table over the plain function, without forms or cloud. The order of the checks is code, new
// password, address, repetition, then the two lengths, then equality. The first row leaves three
// fields empty and still gives "-9", since the code comes first. An empty result means that no
// field is at fault.
TEST(NewPasswordFault, TheFirstFieldThatCannotPassGivesTheServiceCode) {
    struct Case {
        const char *mail, *code, *password, *again, *fault;
    };
    const Case cases[] = {
        {"a@b.c", "", "", "", "-9"},             // the code first
        {"a@b.c", "12", "", "secret1", "-8"},    // then the new password
        {"", "12", "secret1", "secret1", "-7"},  // then the address
        {"a@b.c", "12", "secret1", "", "-6"},    // then the repetition
        {"a@b.c", "12", "five5", "five5", "-4"}, // five characters are too few
        {"a@b.c", "12", "secret1", "five5", "-3"},
        {"a@b.c", "12", "secret1", "secret2", "-2"},
        {"a@b.c", "12", "secret", "secret", ""}, // six are enough
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewPasswordFault(QString::fromLatin1(c.mail), QString::fromLatin1(c.code),
                                   QString::fromLatin1(c.password), QString::fromLatin1(c.again)),
                  QString::fromLatin1(c.fault))
            << c.password << " / " << c.again;
}

} // namespace
} // namespace kv::test
