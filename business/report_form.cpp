/*
 * Builds the report screen in code and shows the project's report as HTML in an embedded browser.
 * ShowReportScreen makes the screen on the first call and brings the same one back later, through
 * one pointer kept in this unit. Nothing is loaded on opening; the text is fetched when the Report
 * button is clicked.
 */
#include "business/report_form.h"

#include "business/report_browser.h"
#include "cloud/business_procedures.h"
#include "platform/ui/application.h"
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/layouts.h"
#include "platform/ui/shapes.h"

namespace kv {

namespace {

// Returns a reference to the pointer itself, so callers can store a new screen in it or reset it.
TFrmReport*& TheReportScreen() {
    static TFrmReport* screen = nullptr;
    return screen;
}

} // namespace

const char* const kBlankReportDocument = "<HTML><HEAD><TITLE>Blank Report</TITLE></HEAD>";

TFrmReport::TFrmReport(TComponent* AOwner) : TForm(AOwner, 0) {
    SetName(QStringLiteral("FrmReport"));
    SetCaption(QStringLiteral("Report"));
    SetClientWidth(394);
    SetClientHeight(509);
    RecBottomBar = new TRectangle(this);
    RecBottomBar->SetName(QStringLiteral("RecBottomBar"));
    RecBottomBar->SetParent(this);
    // Despite its name the bar sits at the top; the browser, aligned Client, takes the space that
    // remains.
    RecBottomBar->SetAlign(TAlignLayout::Top);
    RecBottomBar->SetHeight(57);
    RecBottomBar->Stroke()->SetKind(TBrushKind::None);
    LytPost = new TLayout(this);
    LytPost->SetName(QStringLiteral("LytPost"));
    LytPost->SetParent(RecBottomBar);
    LytPost->SetAlign(TAlignLayout::Right);
    LytPost->SetWidth(112);
    BtnReport = new TButton(this);
    BtnReport->SetName(QStringLiteral("BtnReport"));
    BtnReport->SetParent(LytPost);
    BtnReport->SetAlign(TAlignLayout::Right);
    BtnReport->SetWidth(80);
    // The height fits the bar exactly: 10 + 37 + 10 = 57.
    BtnReport->SetHeight(37);
    BtnReport->Margins()->SetTop(10);
    BtnReport->Margins()->SetRight(10);
    BtnReport->Margins()->SetBottom(10);
    BtnReport->SetText(QStringLiteral("Report"));
    BtnReport->OnClick = TNotifyEvent::Bind<&TFrmReport::BtnReportClick>(this);
    // The action list and its button offer nothing yet.
    CmbUserActionList = new TComboBox(this);
    CmbUserActionList->SetName(QStringLiteral("CmbUserActionList"));
    CmbUserActionList->SetParent(RecBottomBar);
    CmbUserActionList->SetBounds(8, 4, 229, 20);
    BtnUserActions = new TButton(this);
    BtnUserActions->SetName(QStringLiteral("BtnUserActions"));
    BtnUserActions->SetParent(RecBottomBar);
    BtnUserActions->SetBounds(8, 30, 100, 20);
    BtnUserActions->SetText(QStringLiteral("Run User Actions"));
    BtnUserActions->SetCursor(crHandPoint);
    ReportBrowser = new TReportBrowser(this);
    ReportBrowser->SetName(QStringLiteral("ReportBrowser"));
    ReportBrowser->SetParent(this);
    ReportBrowser->SetAlign(TAlignLayout::Client);
}

// Each click fetches the text again, and the handler waits for it. An empty result shows the blank
// page, which also replaces an earlier report.
void TFrmReport::BtnReportClick(TObject*) {
    const QString html = GetProjectReportHtml();
    ReportBrowser->ShowDocument(html.isEmpty() ? QString::fromLatin1(kBlankReportDocument) : html);
}

TFrmReport* ReportScreen() {
    TFrmReport*& screen = TheReportScreen();
    // A screen already destroyed leaves its old address here; clearing it makes the next show
    // build a new one.
    if (screen && !IsLiveObject(screen)) screen = nullptr;
    return screen;
}

TFrmReport* ShowReportScreen() {
    // Owned by the application: it lives until the end of the run.
    TFrmReport* screen = ReportScreen();
    // The assignment runs right to left, setting both the kept pointer and the local one.
    if (!screen) TheReportScreen() = screen = TCommonCustomForm::Create<TFrmReport>(Application());
    screen->Show();
    return screen;
}

} // namespace kv
