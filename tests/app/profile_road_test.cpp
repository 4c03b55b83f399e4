// The profile panel of a signed-in member, against the stand-in's accounts
// world: copying the member GUID, logging out, leaving the program, and
// deleting the account (accepted, refused, offline).
#include "tests/app/road_support.h"

#include "cloud/forms/profile_frame.h"
#include "cloud/forms/project_list_item.h"
#include "environment/app_screen_hooks.h"
#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/packs/ux_task_dialog.h"
#include "platform/rtl/threads.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/shapes.h"
#include "shell/clipboard_text.h"
#include "tests/support/window_keys.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace kv::test {
namespace {

// Drives the profile panel of a signed-in member through a running client. Each test starts with
// SignInAndOpenProfile, which signs in and opens the panel by the list's menu picture. It then
// clicks the panel's controls and checks the forms, the recorded dialogs, the clipboard or the
// cache. Dialogs is the shared state: an answer is queued before the click that asks, and the list
// is cleared wherever the next check must see its own question first.
const char* const kMember = "member@kavrena.test";

class ProfileRoadTest : public RoadTest {
protected:
    QString Fixture() const override { return QStringLiteral("accounts"); }
    void SetUp() override {
        RoadTest::SetUp();
        // Captions and questions are compared with English literals such as "Logout", so the
        // language must not depend on the machine. TearDown takes the override away again.
        SetPlatformLanguageOverride(QStringLiteral("en"));
        // The member's only project opens by itself: its pauses pass at once.
        FSleep = SetSleepProc([](int) {});
    }
    void TearDown() override {
        // Tasks of the pool get up to 30 seconds to end before the base teardown, so that none
        // still runs while the client is taken down or the sleep procedure is swapped back.
        TaskPool().waitForDone(30000);
        RoadTest::TearDown();
        SetSleepProc(FSleep);
        SetPlatformLanguageOverride(QString());
    }
    // Signs in and opens the panel from the list's menu picture.
    TFrameProfile* SignInAndOpenProfile(const char* mail, const char* password) {
        StartClient();
        SignIn(QString::fromLatin1(mail), QString::fromLatin1(password), true);
        // A failed EXPECT does not leave the function, and ASSERT cannot be used in one that
        // returns a value. Hence the explicit null return, which every caller checks with
        // ASSERT_NE.
        EXPECT_NE(FrmProjectList(), nullptr);
        if (!FrmProjectList()) return nullptr;
        // The pictures and the opening's load task hand back to this thread.
        EXPECT_TRUE(SpinUntilIdle(30000));
        FrmProjectList()->ImgMenu->Click();
        TFrameProfile* panel = FrmProjectList()->profilePage;
        EXPECT_NE(panel, nullptr);
        // Drops whatever the sign-in recorded, so that the first request a test sees comes from
        // the panel.
        Dialogs.Clear();
        return panel;
    }
    // The session left in the cache.
    static bool HasSession() {
        // Only the success of the load counts; the loaded session is thrown away.
        TSessionInfo session;
        return TCacheLib::LoadSession(session);
    }
    // The panel's question was asked in the list's task dialog.
    void ExpectAskedInTheListsDialog(const QString& question) const {
        // Stops this helper before Front is read from an empty list, but the calling test carries
        // on. Only the first request is examined, so older requests must have been cleared.
        ASSERT_FALSE(Dialogs.Requests().empty());
        const TDialogRequest& asked = Dialogs.Requests().front();
        EXPECT_EQ(asked.Kind, TDialogKind::dkTaskDialog);
        EXPECT_EQ(asked.Text, question);
        // The order gives the answers their numbers: Yes is FirstCustomButton, No is
        // FirstCustomButton + 1.
        EXPECT_EQ(asked.CustomButtons, (QStringList{"Yes", "No"}));
    }

private:
    // The sleep procedure that SetUp replaced, kept so that TearDown can put it back.
    TSleepProc FSleep = nullptr;
};

TEST_F(ProfileRoadTest, ThePanelShowsTheMemberAndCopiesTheGuidOnlyWhenThereIsOne) {
    TFrameProfile* panel = SignInAndOpenProfile(kMember, "member123");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), FrmProjectList());
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->LblDisplayName->Text(), QStringLiteral("Active Member"));
    EXPECT_EQ(panel->LblVersion->Text(), QStringLiteral("Kavrena v1.1.0.25\r20260209.144621"));
    EXPECT_EQ(panel->LblLogout->Text(), QStringLiteral("Logout"));
    EXPECT_TRUE(panel->RecReports->Visible()) << "the entry of the report screen the client installs";
    EXPECT_FLOAT_EQ(panel->FloatContainerAnimation->StartValue(), -200);
    // Every entry's text starts at one line, with a picture before it or none.
    for (TLabel* label : {panel->LblLogout, panel->LblDeleteAccount, panel->LblExit, panel->BtLabel1})
        EXPECT_FLOAT_EQ(label->AbsoluteRect().Left, panel->LblExit->AbsoluteRect().Left)
            << label->Name().toStdString();

    // No project opened yet: no member GUID, nothing copied, no message.
    SetClipboardText(Variant(QStringLiteral("before")));
    EXPECT_TRUE(panel->LblUserID->Text().isEmpty());
    panel->LblUserID->Click();
    EXPECT_TRUE(Dialogs.Requests().empty());
    // The marker text still being there proves that the click wrote nothing, not even an empty
    // text.
    EXPECT_EQ(GetClipboardText().AsString(), QStringLiteral("before"));

    // Shown again, the panel reads the open project's member GUID.
    AppObject()->FAppUserGUID = QStringLiteral("AM000000-0000-4000-8000-0000000000A1");
    FrmProjectList()->ImgMenu->Click();
    EXPECT_EQ(FrmProjectList()->profilePage, panel) << "one panel, shown again";
    // The empty case above went through the GUID label and this one goes through the avatar, so
    // both controls are exercised.
    panel->ImgAvatar->Click();
    EXPECT_EQ(GetClipboardText().AsString(), QStringLiteral("AM000000-0000-4000-8000-0000000000A1"));
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Copied")});

    panel->RecBody->Click();
    EXPECT_FALSE(panel->Visible());
}

TEST_F(ProfileRoadTest, LogoutAsksAndOnlyYesSignsOutKeepingTheRememberedAccount) {
    TFrameProfile* panel = SignInAndOpenProfile(kMember, "member123");
    ASSERT_NE(panel, nullptr);
    // The checks after the logout read this same form, so logging out must hide it and may not
    // free it on the spot.
    TFrmProjectList* list = FrmProjectList();
    // The answer is queued first because the click asks and acts within one call.
    Dialogs.Answer(FirstCustomButton + 1);
    panel->RecLogout->Click();
    ExpectAskedInTheListsDialog(QStringLiteral("Are you sure you want to Logout ?"));
    EXPECT_TRUE(list->Visible()) << "No does nothing";
    EXPECT_TRUE(HasSession());

    Dialogs.Answer(FirstCustomButton);
    // No went through the row's rectangle; Yes goes through its picture, which must lead to the
    // same question.
    panel->ImgLogout->Click();
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(list->Visible());
    EXPECT_TRUE(list->Tiles.empty());
    ASSERT_NE(FrmBaseLogin(), nullptr);
    EXPECT_TRUE(FrmBaseLogin()->Visible());
    EXPECT_FALSE(Main->Visible());
    EXPECT_FALSE(HasSession());
    EXPECT_FALSE(TCacheLib::LoadAccount(QString::fromLatin1(kMember)).isEmpty()) << "only the session goes";
    EXPECT_FALSE(TCacheLib::LoadProjects(QString::fromLatin1(kMember)).isEmpty());

    // Signing in again builds a new list.
    SignIn(QString::fromLatin1(kMember), QStringLiteral("member123"));
    ASSERT_NE(FrmProjectList(), nullptr);
    EXPECT_TRUE(FrmProjectList()->Visible());
    // The logout emptied the tiles, so finding some here shows that the new sign-in filled the
    // list.
    EXPECT_FALSE(FrmProjectList()->Tiles.empty());
}

TEST_F(ProfileRoadTest, ExitClosesTheMainFormAtOnceWithoutAQuestion) {
    TFrameProfile* panel = SignInAndOpenProfile(kMember, "member123");
    ASSERT_NE(panel, nullptr);
    // A stand-in main form: the client's own would end the test program.
    auto* main = TCommonCustomForm::Create<TForm>(Application());
    // Shown first, so that its being hidden later can only come from the Exit entry.
    main->Show();
    ProjectListHost().MainForm = main;
    panel->RecExit->Click();
    EXPECT_TRUE(Dialogs.Requests().empty());
    EXPECT_FALSE(main->Visible());
    ProjectListHost().MainForm = Main;
    TObject::Free(main);
}

TEST_F(ProfileRoadTest, ADeletedAccountSignsOutLeavesNothingCachedAndCannotSignInAgain) {
    TFrameProfile* panel = SignInAndOpenProfile(kMember, "member123");
    ASSERT_NE(panel, nullptr);
    const QString member = QString::fromLatin1(kMember);
    // Without cached firms beforehand, finding none after the deletion would prove nothing.
    ASSERT_FALSE(TCacheLib::LoadFirms(member).isEmpty());
    Dialogs.Answer(FirstCustomButton);
    panel->RecDeleteAccount->Click();
    ExpectAskedInTheListsDialog(QStringLiteral("Are you sure you want to delete your user account?"));
    // The question is the first text and was checked above; exactly one message may follow it.
    EXPECT_EQ(Dialogs.Texts().mid(1), QStringList{QStringLiteral("Account Deleted!")});
    EXPECT_EQ(CallsOf("PrgProc_SG_DelMember").size(), 1u);
    ASSERT_NE(FrmBaseLogin(), nullptr);
    EXPECT_TRUE(FrmBaseLogin()->Visible());
    EXPECT_FALSE(HasSession());
    // Unlike a logout, which keeps the account and its projects, a deletion removes these as well.
    EXPECT_TRUE(TCacheLib::LoadAccount(member).isEmpty());
    EXPECT_TRUE(TCacheLib::LoadFirms(member).isEmpty());
    EXPECT_TRUE(TCacheLib::LoadProjects(member).isEmpty());

    Dialogs.Clear();
    TFrmProjectList* oldList = FrmProjectList();
    SignIn(member, QStringLiteral("member123"));
    EXPECT_EQ(Dialogs.Texts(), QStringList{QStringLiteral("Please check your credential")});
    EXPECT_EQ(FrmProjectList(), oldList) << "no new list";
    EXPECT_TRUE(FrmBaseLogin()->Visible());
}

TEST_F(ProfileRoadTest, EscapeClosesThePanelAndTheDeletionQuestionDefaultsToNo) {
    TFrameProfile* panel = SignInAndOpenProfile(kMember, "member123");
    ASSERT_NE(panel, nullptr);
    TFrmProjectList* list = FrmProjectList();
    // The key is sent to the list form, yet only the panel may close.
    PressKey(list, Qt::Key_Escape);
    EXPECT_FALSE(panel->Visible());
    EXPECT_TRUE(list->Visible()) << "the list beneath stays";

    list->ImgMenu->Click();
    ASSERT_TRUE(panel->Visible());
    // Unanswered, the question takes its default button, as Return would.
    panel->RecDeleteAccount->Click();
    ExpectAskedInTheListsDialog(QStringLiteral("Are you sure you want to delete your user account?"));
    // The value is an index into the buttons Yes and No, so 1 is No, and the unanswered question
    // therefore sends no deletion call.
    EXPECT_EQ(Dialogs.Requests().front().DefaultCustomButton, 1) << "No";
    EXPECT_TRUE(CallsOf("PrgProc_SG_DelMember").empty());
    EXPECT_TRUE(HasSession());
    Dialogs.Clear();
    // No is given explicitly, because the default here is Yes and would sign the member out.
    Dialogs.Answer(FirstCustomButton + 1);
    panel->RecLogout->Click();
    ASSERT_FALSE(Dialogs.Requests().empty());
    EXPECT_EQ(Dialogs.Requests().front().DefaultCustomButton, 0) << "logging out loses nothing: Yes";
}

TEST_F(ProfileRoadTest, ARefusedOrOfflineDeletionKeepsTheMemberSignedIn) {
    // This account's deletion is refused by the service, so the same click and the same Yes as for
    // the other member end in an error.
    TFrameProfile* panel = SignInAndOpenProfile("keeper@kavrena.test", "keeper123");
    ASSERT_NE(panel, nullptr);
    TFrmBaseLogin* login = FrmBaseLogin();
    Dialogs.Answer(FirstCustomButton);
    panel->RecDeleteAccount->Click();
    EXPECT_EQ(Dialogs.Texts().mid(1), QStringList{QStringLiteral("0 : ERROR!!! Unable to Delete Account!")});
    EXPECT_TRUE(FrmProjectList()->Visible());
    EXPECT_EQ(FrmBaseLogin(), login);
    EXPECT_TRUE(HasSession());

    // Offline the call says so itself and counts as a refusal.
    StopCloud();
    Dialogs.Clear();
    Dialogs.Answer(FirstCustomButton);
    panel->ImgDeleteAccount->Click();
    // The text before the colon is "0" for the refusal above and missing when offline, where the
    // connection message comes first.
    EXPECT_EQ(Dialogs.Texts().mid(1), (QStringList{QStringLiteral("Please check your internet connection"),
                                                   QStringLiteral(" : ERROR!!! Unable to Delete Account!")}));
    EXPECT_TRUE(FrmProjectList()->Visible());
    EXPECT_TRUE(HasSession());
}

TEST_F(ProfileRoadTest, AScriptFormAsksForThePanelOverItselfEvenWhenTheListHasOne) {
    TFrameProfile* listPanel = SignInAndOpenProfile(kMember, "member123");
    ASSERT_NE(listPanel, nullptr);
    auto* form = TCommonCustomForm::Create<TForm>(Application());
    AppObject()->CallUserProfile(form);
    // The list's field is read again because it now holds the panel made for the form, not the one
    // opened from the menu.
    TFrameProfile* panel = FrmProjectList()->profilePage;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), form);
    EXPECT_EQ(panel->Parent(), form);
    EXPECT_EQ(FrmProjectList()->AppSingleProjectForm, form);
    EXPECT_TRUE(panel->Visible());
    // The form owns the panel and takes it along. Both pointers in the list must become null, or
    // the list would keep addresses of freed objects.
    TObject::Free(form);
    EXPECT_EQ(FrmProjectList()->profilePage, nullptr) << "the panel went with its form";
    EXPECT_EQ(FrmProjectList()->AppSingleProjectForm, nullptr);
}

} // namespace
} // namespace kv::test
