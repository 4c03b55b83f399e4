#pragma once
// TFrmReport: the open project's report, an HTML document the cloud builds
// for the member's firm and project. Made once per run and shown again on
// later openings, it keeps the document last loaded; Report fetches it.
//
// The document is data of the project's users, so it is shown inert:
// no script runs, nothing is fetched from files or the network, its base
// address leads nowhere, and a link the member follows opens outside, in
// the desktop's browser.

#include "platform/ui/form.h"

namespace kv {

class TButton;
class TComboBox;
class TLayout;
class TRectangle;
class TReportBrowser;

class TFrmReport : public TForm {
    KV_OBJECT(TFrmReport, TForm)
public:
    explicit TFrmReport(TComponent* AOwner);

    TRectangle* RecBottomBar;
    TLayout* LytPost;
    TButton* BtnReport;
    TComboBox* CmbUserActionList;
    TButton* BtnUserActions;
    TReportBrowser* ReportBrowser;

    void BtnReportClick(TObject* Sender);
};

// The document shown when the cloud has no report.
extern const char* const kBlankReportDocument;

// The report screen of this run, made on the first call; shown.
TFrmReport* ShowReportScreen();
// The screen made so far, or nil.
TFrmReport* ReportScreen();

} // namespace kv
