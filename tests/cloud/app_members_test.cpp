// The application object's member services against the stand-in, through
// the cloud interface the client installs: notifications to members only,
// mail, adding members, user data and the user-defined parameters.

#include "cloud/script_cloud_forwarder.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/data/json_query.h"
#include "platform/data/field.h"
#include "tests/cloud/cloud_test_support.h"

#include <QTemporaryDir>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

const char* const kDemoMember = "5E0C1A52-7D4B-4C1E-9A3F-2B6D8E4F1A01";

class AppMembers_ : public SignedInCloudTest {
protected:
    // The base class signs in first. The project name is set last, on the application object as it
    // stands after the reset; the notification title is built from it.
    void SetUp() override {
        SignedInCloudTest::SetUp();
        SetProjectsPath(FRoot.filePath("Projects"));
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture goes away.
        SetEnvironmentMessageSink([this](const QString& text) { Messages << text; });
        ResetScriptEnvironment();
        InstallScriptCloudForwarder();
        App()->FAppProjectName = "Hello Project";
    }
    void TearDown() override {
        // Taken down from the outside in: the cloud services are cut off before the environment is
        // freed, and the message sink goes after that, so a message raised while freeing still
        // finds Messages alive.
        SetScriptCloudServices(nullptr);
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
        SignedInCloudTest::TearDown();
    }
    static TKvaApp* App() { return AppObject(); }
    // Adds up both ways of notifying, to one member and to all, so 0 means neither was used.
    std::size_t Notifications() const {
        return CallsOf("SendNotificationBySessionGuid").size() + CallsOf("SendNotificationByWithOutUsers").size();
    }

    QStringList Messages;
    // Deletes its folder when the fixture is destroyed, which is after TearDown has run.
    QTemporaryDir FRoot;
};

} // namespace

TEST_F(AppMembers_, AMemberIsNotifiedWithTheProjectNameInTheTitle) {
    EXPECT_TRUE(App()->SendNotification("Done", "All set", kDemoMember));
    const auto calls = CallsOf("SendNotificationBySessionGuid");
    ASSERT_EQ(calls.size(), 1u);
    // A space and the project name are added to the title given. The notification to all members,
    // tested further down, keeps its title as it is.
    EXPECT_EQ(calls[0]["args"]["NotificationTitle"], "Done Hello Project");
    EXPECT_EQ(calls[0]["args"]["UserGuid"], kDemoMember);
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(AppMembers_, OnlyAWholeMemberGuidIsNotified) {
    // A well-formed identifier of a stranger, an empty one, and the first eight characters of the
    // real member's. The last would pass if membership were tested by searching for the text in a
    // list.
    const QString others[] = {"0A0B0C0D-0000-4000-8000-000000000999", "", "5E0C1A52"};
    for (const QString& guid : others) {
        // Cleared per round, so the exact comparison shows one message for each refusal.
        Messages.clear();
        EXPECT_FALSE(App()->SendNotification("Done", "All set", guid)) << guid.toStdString();
        EXPECT_EQ(Messages, QStringList{"This User [" + guid + "] is Not a Member of this Project"});
    }
    EXPECT_EQ(Notifications(), 0u);
}

TEST_F(AppMembers_, AllMembersAreNotifiedWithTheListLeftOutAsGiven) {
    EXPECT_TRUE(App()->SendNotifyAllUsers("News", "Body", "A;B"));
    const auto calls = CallsOf("SendNotificationByWithOutUsers");
    ASSERT_EQ(calls.size(), 1u);
    // The list travels as one string; it is not split on the semicolon.
    EXPECT_EQ(calls[0]["args"]["WithOutUsersList"], "A;B");
    EXPECT_EQ(calls[0]["args"]["NotificationTitle"], "News");
}

TEST_F(AppMembers_, MailIsSentOnlineAndOfflineNothingIsSentAndTheAnswersAreFalse) {
    EXPECT_TRUE(App()->SendMailNoReplay("Hi", "Body", kDemoMember));
    EXPECT_EQ(CallsOf("PrgProc_SG_Cloud_DoMemberSendMailNoReplay").size(), 1u);
    // The mail sent before this gives a count of 1, and the same count at the end shows that the
    // offline call added nothing.
    GoOffline();
    EXPECT_FALSE(App()->SendMailNoReplay("Hi", "Body", kDemoMember));
    EXPECT_FALSE(App()->SendNotification("Done", "All set", kDemoMember));
    EXPECT_FALSE(App()->SendNotifyAllUsers("News", "Body", ""));
    EXPECT_EQ(Notifications(), 0u);
    EXPECT_EQ(CallsOf("PrgProc_SG_Cloud_DoMemberSendMailNoReplay").size(), 1u);
}

TEST_F(AppMembers_, OnlyAManagerAddsMembers) {
    App()->FAppUserProfile = 2;
    // A refusal gives an empty query, not null, and the application object owns it. That is why it
    // is held by a plain pointer and not deleted here.
    TKvJSONQuery* refused = App()->MemberIncludeToProject(kDemoMember);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->Owner(), App());
    EXPECT_EQ(refused->RecordCount(), 0);
    EXPECT_EQ(Messages, QStringList{"You Must be Project Manager!"});
    EXPECT_TRUE(CallsOf("PrgProc_SG_Cloud_DoMemberIncludeToProjectInApp").empty());

    App()->FAppUserProfile = 1;
    // With profile 1 the call goes through, and here the test frees the result itself.
    std::unique_ptr<TKvJSONQuery> added(App()->MemberIncludeToProject(kDemoMember));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(CallsOf("PrgProc_SG_Cloud_DoMemberIncludeToProjectInApp").size(), 1u);
}

TEST_F(AppMembers_, UserDataAsksTheCloudOnlyForShortIdentifiers) {
    // 51 characters are too many: the answer is null and no request is made.
    EXPECT_EQ(App()->GetProjectUserData(QString(51, u'x')), nullptr);
    EXPECT_TRUE(CallsOf("PrgProc_SG_Cloud_GetFirmProjectUserData").empty());
    std::unique_ptr<TKvJSONQuery> all(App()->GetProjectUserData("AllUsersGUID"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->FieldByName("RESULT_DATA")->AsString(), kDemoMember);
}

TEST_F(AppMembers_, AUserDefinedParameterWithQuotesAndBackslashesIsOneRecord) {
    App()->Global_ProjectParamJSON =
        R"([[{"Module_Name":"USERDEFINEDPARAMS","Param_Name":"Motto","Value_Str":"say \"hi\" \\ bye",)"
        R"("Value_Text":"a\\b","Value_Date":"2026-03-05","Value_Float":2.5,"Value_Integer":7}]])";
    std::unique_ptr<TKvJSONQuery> q(App()->GetProjectUserDefParam("Motto"));
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("Value_Str")->AsString(), R"(say "hi" \ bye)");
    EXPECT_EQ(q->FieldByName("Value_Text")->AsString(), R"(a\b)");
    EXPECT_EQ(q->FieldByName("Value_Float")->AsFloat(), 2.5);
    EXPECT_EQ(q->FieldByName("Value_Integer")->AsInteger(), 7);

    // An unknown name still gives one record with blank text, so a script can read its fields
    // without testing for an empty result.
    std::unique_ptr<TKvJSONQuery> none(App()->GetProjectUserDefParam("Missing"));
    ASSERT_EQ(none->RecordCount(), 1);
    EXPECT_EQ(none->FieldByName("Value_Str")->AsString(), "");
}
