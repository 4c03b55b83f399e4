// The terms page (from the registration form) and the privacy page (from
// the login form, on the product site the settings name) open in the
// client's web page viewer, on the stand-in's accounts world. What loaded is read back from the page by JavaScript:
// offscreen, the first frame is not always painted.
#include "tests/app/road_support.h"

#include "cloud/forms/register_form.h"
#include "platform/base/localization.h"
#include "platform/rtl/threads.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_media/web_browser.h"
#include "shell/forms/web_view_form.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QCoreApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <optional>

namespace kv::test {
namespace {

class WebPageViewerTest : public RoadTest {
protected:
    QString Fixture() const override { return QStringLiteral("accounts"); }
    void SetUp() override {
        RoadTest::SetUp();
        SetPlatformLanguageOverride(QStringLiteral("en"));
        Adjust(
            [this](TCloudSettings& s) { s.TermsPageUrl = World->Url(QStringLiteral("/static/terms.html")); });
    }
    void TearDown() override {
        RoadTest::TearDown();
        SetPlatformLanguageOverride(QString());
    }
    // The shown viewer, if any.
    static TFrmBaseWebView* ShownViewer() {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (auto* viewer = ObjectAs<TFrmBaseWebView>(Screen()->Forms(i)); viewer && viewer->Visible())
                return viewer;
        return nullptr;
    }
    // The value of a JavaScript expression on the viewer's page once it has
    // loaded: empty when the page never got there.
    static QString Evaluate(TFrmBaseWebView* viewer, const QString& expression) {
        QWebEngineView* view = viewer->BasisWebBrowser->View();
        if (!view) return QString();
        std::optional<QString> result;
        view->page()->runJavaScript(expression, [&result](const QVariant& v) { result = v.toString(); });
        if (!SpinUntil([&] { return result.has_value(); }, 60000)) return QString();
        return *result;
    }
    static bool WaitForLoad(TFrmBaseWebView* viewer) {
        return SpinUntil(
            [viewer] {
                return viewer->BasisWebBrowser->View() &&
                       Evaluate(viewer, QStringLiteral("document.readyState")) == QLatin1String("complete") &&
                       !Evaluate(viewer, QStringLiteral("document.title")).isEmpty();
            },
            60000);
    }
};

TEST_F(WebPageViewerTest, TheTermsAndThePrivacyPageOpenInTheViewerAndBackFreesIt) {
    const QString terms = World->Url(QStringLiteral("/static/terms.html"));
    StartClient();
    ASSERT_NE(FrmBaseLogin(), nullptr);
    FrmBaseLogin()->AccButton->Click();
    ASSERT_NE(FrmBaseRegister(), nullptr);
    FrmBaseRegister()->TermsLabel->Click();

    TFrmBaseWebView* viewer = ShownViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Caption(), QStringLiteral("Base WebView"));
    EXPECT_FALSE(viewer->BtnFormMenu->Visible()) << "the viewer has no menu";
    EXPECT_EQ(viewer->BasisWebBrowser->URL(), terms);
    ASSERT_TRUE(WaitForLoad(viewer));
    EXPECT_EQ(Evaluate(viewer, QStringLiteral("document.title")), QStringLiteral("Kavrena Terms of Use"));
    EXPECT_TRUE(Evaluate(viewer, QStringLiteral("document.getElementById('terms').textContent"))
                    .contains(QStringLiteral("agree to use Kavrena Studio fairly")));

    viewer->BtnGoBack->Click();
    EXPECT_TRUE(SpinUntil([&] { return !IsLiveObject(viewer); })) << "back closes and frees the viewer";

    // The login form's privacy page, from the product site the settings
    // name, opens in a viewer of its own.
    FrmBaseRegister()->Hide();
    FrmBaseLogin()->PrivacyPolicyLabel->Click();
    TFrmBaseWebView* privacy = ShownViewer();
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->BasisWebBrowser->URL(), World->Url(QStringLiteral("/privacy-policy")));
    ASSERT_TRUE(WaitForLoad(privacy));
    EXPECT_EQ(Evaluate(privacy, QStringLiteral("document.title")), QStringLiteral("Kavrena Privacy Policy"));
    privacy->BtnGoBack->Click();
    EXPECT_TRUE(SpinUntil([&] { return !IsLiveObject(privacy); }));
    if (FrmBaseRegister()) TObject::Free(FrmBaseRegister());
}

} // namespace
} // namespace kv::test
