// The report screen against the "surveys" world, under a virtual X
// display: made once and empty at first, Report shows the project's
// document with its script kept from running, a reply without a report
// shows the blank document, and a link goes to the desktop, not the page.

#include "business/report_browser.h"
#include "business/report_form.h"
#include "platform/ui/buttons.h"
#include "platform/ui/os_launcher.h"
#include "tests/cloud/cloud_test_support.h"
#include "tests/support/spin_until.h"
#include "tests/support/xvfb_display.h"

#include <QWebEnginePage>
#include <QWebEngineView>

using namespace kv;
using namespace kv::test;

namespace {

class TRecordingLauncher : public TOsLauncher {
public:
    void OpenAddress(const QString& AAddress) override { Opened << AAddress; }
    QStringList Opened;
};

class ReportScreen_ : public SignedInCloudTest {
protected:
    QString Fixture() const override { return QStringLiteral("surveys"); }
    void SetUp() override {
        SignedInCloudTest::SetUp();
        FPrevious = SetOsLauncher(&Launcher);
    }
    void TearDown() override {
        SetOsLauncher(FPrevious);
        if (TFrmReport* screen = ReportScreen()) TObject::Free(screen);
        SignedInCloudTest::TearDown();
    }
    static QWebEngineView* View(TFrmReport* screen) { return screen->ReportBrowser->View(); }
    static QString Text(TFrmReport* screen) {
        QString text;
        bool done = false;
        View(screen)->page()->toPlainText([&](const QString& t) {
            text = t;
            done = true;
        });
        SpinUntil([&] { return done; });
        return text;
    }
    TRecordingLauncher Launcher;

private:
    TOsLauncher* FPrevious = nullptr;
};

TEST_F(ReportScreen_, ReportShowsTheProjectsDocumentInertAndTheScreenKeepsIt) {
    TFrmReport* screen = ShowReportScreen();
    EXPECT_EQ(screen->Caption(), QStringLiteral("Report"));
    EXPECT_TRUE(CallsOf("PrgProc_SG_Cloud_ListOfFirmProjectReports").empty()) << "opening loads nothing";

    screen->BtnReport->Click();
    ASSERT_TRUE(SpinUntil([&] { return View(screen) && View(screen)->title() == u"Hello Report"; }));
    EXPECT_TRUE(Text(screen).contains(QStringLiteral("Hello Report")));
    // The document's own script would have renamed it as it loaded;
    // nothing marks that it did not.
    RunEventsFor(300);
    EXPECT_EQ(View(screen)->title(), QStringLiteral("Hello Report")) << "the report's script did not run";

    // A link of the document opens outside; the page stays.
    View(screen)->setUrl(QUrl(QStringLiteral("https://example.invalid/more")));
    ASSERT_TRUE(SpinUntil([&] { return !Launcher.Opened.isEmpty(); }));
    EXPECT_EQ(Launcher.Opened, QStringList{QStringLiteral("https://example.invalid/more")});
    EXPECT_EQ(View(screen)->title(), QStringLiteral("Hello Report"));

    screen->Hide();
    EXPECT_EQ(ShowReportScreen(), screen) << "made once";
    EXPECT_EQ(View(screen)->title(), QStringLiteral("Hello Report")) << "the last document stays";
}

TEST_F(ReportScreen_, AReplyWithoutAReportShowsItsTextAndTheBlankDocument) {
    SetCurrentProjectGuid(QStringLiteral("D1A2B3C4-0000-4000-8000-000000000012"));
    TFrmReport* screen = ShowReportScreen();
    screen->BtnReport->Click();
    ASSERT_TRUE(SpinUntil([&] { return View(screen) && View(screen)->title() == u"Blank Report"; }));
    EXPECT_TRUE(Boxes.contains(QStringLiteral("No report yet"))) << Boxes.join(u'|').toStdString();
}

} // namespace
