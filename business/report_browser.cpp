#include "business/report_browser.h"

#include "platform/ui/os_launcher.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace kv {

namespace {

// The base address of report documents: relative links lead nowhere.
const char* const kInertBase = "about:blank";

// Only the document itself loads: no file, no address of the network.
class TReportRequestGuard : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String("data") && scheme != QLatin1String("about")) info.block(true);
    }
};

} // namespace

TReportBrowser::TReportBrowser(TComponent* AOwner)
    : TWebBrowser(AOwner), FInterceptor(std::make_unique<TReportRequestGuard>()) {}

TReportBrowser::~TReportBrowser() {
    if (QWebEngineView* view = View(); view && view->page()) view->page()->setUrlRequestInterceptor(nullptr);
}

void TReportBrowser::Secure() {
    QWebEngineView* view = View();
    if (FSecured || !view) return;
    QWebEngineSettings* s = view->page()->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    view->page()->setUrlRequestInterceptor(FInterceptor.get());
    FSecured = true;
}

void TReportBrowser::ShowDocument(const QString& AHtml) {
    // The view is made by the first load: that load is an empty document,
    // the report follows once the view is secured.
    if (!FSecured) {
        LoadFromStrings(QString(), QString::fromLatin1(kInertBase));
        Secure();
    }
    LoadFromStrings(AHtml, QString::fromLatin1(kInertBase));
}

bool TReportBrowser::CanNavigate(const QString& AURL) {
    const QUrl url(AURL);
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("about")) return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        OsLauncher().OpenAddress(AURL);
    return false;
}

} // namespace kv
