/*
 * Shows web pages in a Qt web view laid over the form's window at the control's place. A load
 * request is first stored as pending, then Place creates or aligns the view and LoadPending hands
 * the request over. Without a form window the request waits until a later Place can make the view.
 * Navigation questions and load results come back from the page through AskNavigate and
 * NavigationDone, both run under GuardUi.
 */
#include "platform/ui/web_media/web_browser.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_guard.h"
#include "platform/ui/web_view_setup.h"

#include <QAbstractScrollArea>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace kv {

namespace {

TCommonCustomForm* BrowserFormOf(const TFmxObject* object) {
    for (TFmxObject* p = object->Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TCommonCustomForm*>(p)) return form;
    return nullptr;
}

} // namespace

// The page asks the control before each navigation of its main frame.
class TWebBrowser::TPage : public QWebEnginePage {
public:
    TPage(TWebBrowser* browser, QObject* parent) : QWebEnginePage(parent), FBrowser(browser) {}
    // Cuts the link to the control; later navigation requests are then accepted without asking it.
    void Forget() { FBrowser = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Frames inside a page load without a question to the control.
        if (!isMainFrame || !FBrowser) return true;
        return FBrowser->AskNavigate(url);
    }

private:
    TWebBrowser* FBrowser;
};

TWebBrowser::TWebBrowser(TComponent* AOwner) : TControl(AOwner) {}

QWebEngineView* TWebBrowser::View() const {
    return FView.data();
}

TWebBrowser::~TWebBrowser() {
    if (FView) {
        // Neither the page nor the view may call back into a control that is going away.
        if (auto* page = dynamic_cast<TPage*>(FView->page())) page->Forget();
        FView->disconnect();
        if (FView->page()) FView->page()->disconnect();
        // The page is a child of the view and goes with it.
        delete FView.data();
    }
}

// Only one request can wait, so a later Navigate or LoadFromStrings replaces an earlier one that
// has not been loaded. If Place creates the view it loads the request itself, and the LoadPending
// after it finds nothing to do.
void TWebBrowser::Navigate(const QString& AUrl) {
    FURL = AUrl;
    FPending = TPending::Address;
    Place();
    LoadPending();
}

void TWebBrowser::LoadFromStrings(const QString& AContent, const QString& ABaseUrl) {
    FPending = TPending::Content;
    FPendingContent = AContent;
    FPendingBase = ABaseUrl.isEmpty() ? QUrl() : QUrl::fromUserInput(ABaseUrl);
    Place();
    LoadPending();
}

void TWebBrowser::Reload() {
    if (FView) FView->reload();
}

void TWebBrowser::Stop() {
    if (FView) FView->stop();
}

void TWebBrowser::LoadPending() {
    if (!FView) return;
    const TPending pending = FPending;
    // Cleared before loading, so that each request is handed over once and later calls to Place do
    // not load it again.
    FPending = TPending::Nothing;
    if (pending == TPending::Address) FView->setUrl(QUrl::fromUserInput(FURL));
    if (pending == TPending::Content) {
        FView->setHtml(FPendingContent, FPendingBase);
        FPendingContent.clear();
    }
}

bool TWebBrowser::AskNavigate(const QUrl& url) {
    bool allowed = true;
    GuardUi(this, [&] { allowed = CanNavigate(url.toString()); });
    return allowed;
}

// By default every address is allowed.
bool TWebBrowser::CanNavigate(const QString&) {
    return true;
}

void TWebBrowser::NavigationDone(const QString&, bool, int) {}

// Can be called at any time and as often as needed: it creates the view once, then only aligns it
// and sets its visibility. Without a form, or before the form has a window, it leaves everything
// as it is.
void TWebBrowser::Place() {
    TCommonCustomForm* form = BrowserFormOf(this);
    QWidget* window = form ? form->Window() : nullptr;
    if (!window) return;
    QWidget* surface = window;
    // A scroll area shows its contents in its viewport, so the view has to be a child of that to
    // share its coordinates.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) surface = area->viewport();
    if (!FView) {
        PrepareWebViews();
        FView = new QWebEngineView(surface);
        auto* page = new TPage(this, FView);
        FView->setPage(page);
        QObject::connect(
            page, &QWebEnginePage::loadingChanged, page, [this](const QWebEngineLoadingInfo& info) {
                // Only the end of a load is reported; one that was stopped counts as not loaded.
                if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
                const bool loaded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
                // A page the server sent with an error status still loads; its
                // status is the outcome all the same.
                const bool httpError = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                                       info.errorCode() >= 400;
                // A plain success gives 0. A page sent with status 404 is reported as failed with
                // code 404, and a load that failed otherwise passes on its own error code.
                const int code = loaded && !httpError ? 0 : info.errorCode();
                GuardUi(this, [&] { NavigationDone(info.url().toString(), loaded && !httpError, code); });
            });
        // The address the page shows now (after redirects and links).
        QObject::connect(FView, &QWebEngineView::urlChanged, FView, [this](const QUrl& url) {
            // A data address, which is how Qt loads HTML given as text, leaves FURL as it was.
            if (url.isValid() && url.scheme() != QLatin1String("data")) FURL = url.toString();
        });
        // A new view with no request waiting opens the address already held in FURL.
        if (FPending == TPending::Nothing && !FURL.isEmpty()) FPending = TPending::Address;
        LoadPending();
    }
    const TRectF r = AbsoluteRect();
    // The view is a widget of its own and not part of the form's painting, so it needs whole
    // pixels in window coordinates: a left edge of 10.6 and a right edge of 110.9 give x 10 and
    // width 100.
    FView->setGeometry(QRect(int(r.Left), int(r.Top), int(r.Right - r.Left), int(r.Bottom - r.Top)));
    FView->setVisible(ParentedVisible() && form->Visible());
}

void TWebBrowser::BoundsChanged() {
    // Changes of bounds move an existing view but do not create one.
    if (FView) Place();
}

void TWebBrowser::VisibleChanged() {
    if (FView) Place();
}

void TWebBrowser::Paint() {
    // Painting creates the view if no load has done so, and aligns it again each time, since its
    // absolute place also depends on the parents.
    Place();
}

KV_REFLECT(TWebBrowser) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("URL", &TWebBrowser::URL, &TWebBrowser::SetURL).Stored(false);
    c.Method("Navigate", &TWebBrowser::Navigate, {"AUrl"});
    c.Method("LoadFromStrings", &TWebBrowser::LoadFromStrings, {"AContent", "ABaseUrl"});
    c.Method("Reload", &TWebBrowser::Reload);
    c.Method("Stop", &TWebBrowser::Stop);
}

} // namespace kv
