// Web pages in script forms, under a virtual X display against a stand-in
// site: the Pro browser's navigations reach bound routines (a loaded page,
// one the routine refuses, a missing one), the plain browser shows an HTML
// text whose relative addresses use the base address.

#include "tests/support/xvfb_display.h"
#include "tests/wrappers/web/web_fixture.h"
#include "wrappers/ui/plain_wrappers.h"
#include "wrappers/ui/pro_family.h"

#include <QBuffer>
#include <QImage>
#include <QWebEngineView>

using namespace kv;
using kv::test::SpinUntil;
using kv::test::WebMarks;

namespace {

// Each test puts a browser control on the script form, loads from a local site or address and
// waits, by running events, until marks or a page title show the outcome. The routines bound in
// the script write the marks, while the form's kvSender fields carry the navigation's details to
// them. Page titles tell which page the view really holds. The site is filled before the form is
// set up, so its pages are ready when a test navigates.
class WebBrowser_ : public kv::test::ScriptedWebForm {
protected:
    void SetUp() override {
        // A failed ASSERT here returns before the base SetUp, and the test body is then not run.
        ASSERT_TRUE(Site.Ready());
        Site.Put(QStringLiteral("page.html"),
                 "<html><head><title>Stand-in</title></head><body>Hi</body></html>");
        Site.Put(QStringLiteral("blocked.html"), "<html><head><title>Blocked</title></head></html>");
        ScriptedWebForm::SetUp();
    }
    kv::test::TStandInSite Site;
};

TEST_F(WebBrowser_, NavigationsReachTheBoundRoutinesWhichMayRefuseOne) {
    RunMain(QStringLiteral(R"(
procedure Before;
begin
  Mark('before ' + FrmWeb.kvSenderNavigateURL);
  if Pos('blocked', FrmWeb.kvSenderNavigateURL) > 0 then FrmWeb.kvSenderNavigateCancel := True;
end;
procedure Done;
begin
  Mark('done ' + FrmWeb.kvSenderNavigateURL + ' ' + IfThenStr(FrmWeb.kvSenderNavigateSuccess, 'True', 'False') + ' ' +
       IntToStr(FrmWeb.kvSenderNavigateErrorCode));
end;
var B: TKVProWebBrowser;
begin
  B := FrmWeb.AddNewProWebBrowser(FrmWeb, 'Web');
  B.SetBounds(0, 0, 600, 400);
  B.kvTagStr := 'tagged';
  FrmWeb.AddNewEvent(B, tbeOnProWebBrowserBeforeNavigate, 'Main.Before');
  FrmWeb.AddNewEvent(B, tbeOnProWebBrowserNavigateComplete, 'Main.Done');
end.)"));
    auto* browser = Find<TKVProWebBrowser>(QStringLiteral("Web"));
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->kvTagStr, QStringLiteral("tagged"));
    EXPECT_EQ(browser->Parent(), Form);
    Form->Show();

    const QString page = Site.Url(QStringLiteral("page.html"));
    browser->Navigate(page);
    // A completed navigation leaves two marks, one before and one after, so the wait ends at two
    // and the next check compares them exactly.
    ASSERT_TRUE(SpinUntil([] { return WebMarks().size() >= 2; }, 30000)) << WebMarks().join('|').toStdString();
    ASSERT_NE(browser->View(), nullptr);
    EXPECT_EQ(WebMarks(), QStringList({"before " + page, "done " + page + " True 0"}));
    // The title may reach the view after the completion mark, so it is polled for.
    ASSERT_TRUE(SpinUntil([&] { return browser->View()->title() == QStringLiteral("Stand-in"); }, 5000));
    EXPECT_EQ(Form->kvSender, browser);

    // The marks are a shared list that keeps growing; without clearing it, the next wait would be
    // satisfied by the old entries.
    WebMarks().clear();
    const QString blocked = Site.Url(QStringLiteral("blocked.html"));
    browser->Navigate(blocked);
    // Only the first mark is waited for, as a refused navigation need not report a completion.
    ASSERT_TRUE(SpinUntil([] { return !WebMarks().isEmpty(); }, 30000));
    // The refused page must not load; nothing marks the end of a refusal.
    kv::test::RunEventsFor(1500);
    EXPECT_EQ(WebMarks().first(), "before " + blocked);
    // Only a successful completion is ruled out; one reported with False would be accepted.
    EXPECT_FALSE(WebMarks().join('|').contains(QStringLiteral("done ") + blocked + QStringLiteral(" True")))
        << WebMarks().join('|').toStdString();
    EXPECT_EQ(browser->View()->title(), QStringLiteral("Stand-in")) << "the page stays";
    EXPECT_EQ(browser->URL(), page);

    WebMarks().clear();
    const QString missing = Site.Url(QStringLiteral("missing.html"));
    browser->Navigate(missing);
    ASSERT_TRUE(SpinUntil([] { return WebMarks().size() >= 2; }, 30000)) << WebMarks().join('|').toStdString();
    // The server's answer of 404 counts as a failure and its status becomes the error code, unlike
    // the closed port below, which yields a negative one.
    EXPECT_EQ(WebMarks(), QStringList({"before " + missing, "done " + missing + " False 404"}));
    EXPECT_FALSE(Form->kvSenderNavigateSuccess);
    EXPECT_EQ(Form->kvSenderNavigateErrorCode, 404);
}

TEST_F(WebBrowser_, AClosedPortCompletesWithANetworkError) {
    TKVProWebBrowser* browser = Form->AddNewProWebBrowser(Form, QStringLiteral("Web"));
    browser->SetBounds(0, 0, 300, 200);
    RunMain(QStringLiteral("procedure Done; begin Mark(IntToStr(FrmWeb.kvSenderNavigateErrorCode)) end;\r\n"
                           "begin end."));
    // The binding comes after RunMain, which brings in the script that holds Main.Done.
    Form->AddNewEvent(browser, tbeOnProWebBrowserNavigateComplete, QStringLiteral("Main.Done"));
    Form->Show();
    browser->Navigate(QStringLiteral("http://127.0.0.1:%1/").arg(kv::test::ClosedLoopbackPort()));
    ASSERT_TRUE(SpinUntil([] { return !WebMarks().isEmpty(); }, 30000));
    EXPECT_FALSE(Form->kvSenderNavigateSuccess);
    // Chromium numbers its network errors below zero. A mark that is not a number converts to 0
    // and fails as well.
    EXPECT_LT(WebMarks().first().toInt(), 0)
        << "Chromium's connection refused: " << WebMarks().first().toStdString();
}

TEST_F(WebBrowser_, AnHtmlTextGivenBeforeTheFormShowsLoadsWithItsBaseAddress) {
    // The lambda is called on the spot and yields the bytes of a PNG 4 pixels wide. That width
    // comes back through the page's onload as the title "seen 4".
    Site.Put(QStringLiteral("dot.png"), [] {
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        dot.save(&buffer, "PNG");
        return png;
    }());
    // The image is named by a relative address, so it loads only if the base address put in for %1
    // is used. Otherwise onerror sets "missing" and the wait below runs out. The doubled quotes
    // are single ones inside a Pascal string.
    RunMain(QStringLiteral(R"(
var B: TKvWebBrowser;
begin
  B := FrmWeb.AddNewWebBrowser(FrmWeb, 'Plain');
  B.SetBounds(10, 20, 300, 200);
  B.LoadFromStrings('<html><body><img src="dot.png" onload="document.title=''seen ''+this.naturalWidth" ' +
                    'onerror="document.title=''missing''"></body></html>', '%1');
end.)")
                .arg(Site.Url(QString())));
    auto* browser = Find<TKvWebBrowser>(QStringLiteral("Plain"));
    ASSERT_NE(browser, nullptr);
    // The view may not exist yet or may exist hidden; both are accepted before the form shows.
    EXPECT_FALSE(browser->View() && browser->View()->isVisible()) << "nothing shows before the form";
    Form->Show();
    ASSERT_TRUE(
        SpinUntil([&] { return browser->View() && browser->View()->title().startsWith("seen"); }, 30000))
        << (browser->View() ? browser->View()->title().toStdString() : "no view");
    EXPECT_EQ(browser->View()->title(), QStringLiteral("seen 4"));
    EXPECT_TRUE(browser->View()->isVisible());
    EXPECT_EQ(browser->View()->geometry(), QRect(10, 20, 300, 200)) << "over the control's rectangle";
    // The page is a view of its own laid over the control, so hiding the control has to hide that
    // view too.
    browser->SetVisible(false);
    EXPECT_FALSE(browser->View()->isVisible());
}

} // namespace
