// The client's own screens, from its start: the login and, once signed in,
// the project list and its side menu, in each language the client speaks.

#include "cloud/forms/profile_frame.h"
#include "cloud/forms/project_list_item.h"
#include "platform/base/localization.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "tests/app/road_support.h"
#include "tests/app/screens/screen_looks.h"
#include "tests/support/spin_until.h"

namespace kv::test {
namespace {

class ClientScreens : public RoadTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        RoadTest::SetUp();
        SetPlatformLanguageOverride(QLatin1String(GetParam()));
    }
    void TearDown() override {
        RoadTest::TearDown();
        SetPlatformLanguageOverride(QString());
    }
    QString Named(const char* screen) const {
        return QStringLiteral("%1-%2").arg(QLatin1String(screen), QLatin1String(GetParam()));
    }
};

TEST_P(ClientScreens, LoginAndProjectList) {
    StartClient();
    LookAtScreen(FrmBaseLogin(), Named("login"));
    SignIn(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword));
    ASSERT_NE(FrmProjectList(), nullptr);
    ASSERT_TRUE(WaitForClientIdle());
    LookAtScreen(FrmProjectList(), Named("project-list"));
    // Back from a project (its main script only greets), the member's side
    // menu, as the menu glyph opens it, once it has slid in.
    for (TProjectListItem* tile : FrmProjectList()->Tiles)
        if (tile->Caption() == QLatin1String("Hello Project")) FrmProjectList()->ListProjectsClickItem(tile);
    ASSERT_TRUE(
        WaitFor([] { return FrmProjectList()->Visible() && !FrmProjectList()->RecCurtain->Visible(); }));
    ASSERT_TRUE(WaitForClientIdle());
    FrmProjectList()->ImgMenu->Click();
    TFrameProfile* menu = FrmProjectList()->profilePage;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !menu->FloatContainerAnimation->Running(); }));
    LookAtScreen(FrmProjectList(), Named("side-menu"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ClientScreens, ::testing::Values("en", "tr"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace kv::test
