#pragma once
// The report screen's browser: shows HTML text with scripts off, every
// request of the page refused but its own document, and links handed to
// the desktop instead of followed.

#include "platform/ui/web_media/web_browser.h"

#include <memory>

class QWebEngineUrlRequestInterceptor;

namespace kv {

class TReportBrowser : public TWebBrowser {
    KV_OBJECT(TReportBrowser, TWebBrowser)
public:
    explicit TReportBrowser(TComponent* AOwner);
    ~TReportBrowser() override;
    // Shows the text as the document, with the inert base address.
    void ShowDocument(const QString& AHtml);

protected:
    bool CanNavigate(const QString& AURL) override;

private:
    void Secure();
    std::unique_ptr<QWebEngineUrlRequestInterceptor> FInterceptor;
    bool FSecured = false;
};

} // namespace kv
