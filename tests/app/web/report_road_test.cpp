// The report screen as a member reaches it in the started client: signed
// in on the surveys world, the profile panel of the project list shows its
// reports entry, and a press on it shows the one report screen.
#include "tests/app/road_support.h"

#include "business/report_form.h"
#include "cloud/forms/profile_frame.h"
#include "platform/base/localization.h"
#include "platform/rtl/threads.h"
#include "platform/ui/image.h"
#include "platform/ui/shapes.h"

#include <QCoreApplication>

namespace kv::test {
namespace {

class ReportRoadTest : public RoadTest {
protected:
    QString Fixture() const override { return QStringLiteral("surveys"); }
    void SetUp() override {
        RoadTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
    }
    void TearDown() override {
        WaitForClientIdle();
        if (TFrmReport* screen = ReportScreen()) TObject::Free(screen);
        RoadTest::TearDown();
        SetPlatformLanguageOverride(QString());
    }
};

TEST_F(ReportRoadTest, TheProfilePanelsReportsEntryShowsTheReportScreen) {
    StartClient();
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword));
    ASSERT_NE(FrmProjectList(), nullptr);
    // The tiles' pictures hand back to this thread before the panel opens.
    ASSERT_TRUE(WaitForClientIdle());
    FrmProjectList()->ImgMenu->Click();
    TFrameProfile* panel = FrmProjectList()->profilePage;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->RecReports->Visible());
    panel->RecReports->Click();
    TFrmReport* screen = ReportScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->Visible());
    EXPECT_EQ(screen->Caption(), QStringLiteral("Report"));
    screen->Hide();
    panel->RecReports->Click();
    EXPECT_EQ(ReportScreen(), screen) << "one screen, shown again";
    EXPECT_TRUE(screen->Visible());
}

} // namespace
} // namespace kv::test
