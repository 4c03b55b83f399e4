#pragma once
// TUxWebBrowser: the UI extras web browser, the platform's web page with
// two events of the main page's navigations. Before-navigate hands the
// address and a cancel flag (false) that the handler may set to keep the
// current page; navigate-complete hands the address, whether the page
// loaded, and the error code (0 when it did: else the HTTP status, or
// Chromium's negative network error number).

#include "platform/rtl/method.h"
#include "platform/ui/web_media/web_browser.h"

namespace kv {

struct TUxBeforeNavigateParams {
    QString URL;
    bool Cancel = false;
};

struct TUxNavigateCompleteParams {
    QString URL;
    bool Success = false;
    int ErrorCode = 0;
};

using TUxBeforeNavigateEvent = Event<void(TObject* Sender, TUxBeforeNavigateParams& Params)>;
using TUxNavigateCompleteEvent = Event<void(TObject* Sender, TUxNavigateCompleteParams& Params)>;

class TUxWebBrowser : public TWebBrowser {
    KV_OBJECT(TUxWebBrowser, TWebBrowser)
public:
    explicit TUxWebBrowser(TComponent* AOwner) : TWebBrowser(AOwner) {}

    const TUxBeforeNavigateEvent& OnBeforeNavigateDocument() const { return FOnBeforeNavigate; }
    void SetOnBeforeNavigateDocument(const TUxBeforeNavigateEvent& value) { FOnBeforeNavigate = value; }
    const TUxNavigateCompleteEvent& OnNavigateComplete() const { return FOnNavigateComplete; }
    void SetOnNavigateComplete(const TUxNavigateCompleteEvent& value) { FOnNavigateComplete = value; }

protected:
    bool CanNavigate(const QString& AURL) override;
    void NavigationDone(const QString& AURL, bool ASuccess, int AErrorCode) override;

private:
    TUxBeforeNavigateEvent FOnBeforeNavigate;
    TUxNavigateCompleteEvent FOnNavigateComplete;
};

} // namespace kv
