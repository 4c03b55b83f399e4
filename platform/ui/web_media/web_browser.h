#pragma once
// TWebBrowser: a web page in a control, on Qt WebEngine. The page view is
// a native child window over the form's scene (WebEngine draws with its own
// GPU surface, which a scene item cannot hold), kept on the control's
// rectangle whenever the control moves, resizes, paints or shows. It is
// made when the control first sits on a shown form; an address or a text
// given before then loads at that moment.
//
// Subclasses hear of each navigation of the main page twice: before it
// starts (CanNavigate may refuse it, and the current page stays) and when
// it has ended (NavigationDone, with the outcome). The Qt application must
// be prepared for web views (PrepareWebViews, web_view_setup.h).

#include "platform/ui/control.h"

#include <QPointer>
#include <QUrl>

class QWebEngineView;

namespace kv {

class TWebBrowser : public TControl {
    KV_OBJECT(TWebBrowser, TControl)
public:
    explicit TWebBrowser(TComponent* AOwner);
    ~TWebBrowser() override;

    const QString& URL() const { return FURL; }
    void SetURL(const QString& value) { Navigate(value); }
    void Navigate(const QString& AUrl);
    // Shows an HTML text; its relative links and pictures resolve against
    // ABaseUrl.
    void LoadFromStrings(const QString& AContent, const QString& ABaseUrl);
    void Reload();
    void Stop();
    // The page view, once the control is on a shown form (nil before).
    QWebEngineView* View() const;

protected:
    // The main page is about to go to AURL (a call of Navigate, a link, a
    // redirect or a script of the page); false keeps the current page.
    virtual bool CanNavigate(const QString& AURL);
    // A navigation of the main page ended: loaded, or failed with the HTTP
    // status (404) or the network error number (negative, as Chromium's).
    virtual void NavigationDone(const QString& AURL, bool ASuccess, int AErrorCode);

    void BoundsChanged() override;
    void VisibleChanged() override;
    void Paint() override;

private:
    class TPage;
    void Place();
    void LoadPending();
    bool AskNavigate(const QUrl& url);
    QString FURL;
    // What the view loads once it exists.
    enum class TPending : std::uint8_t { Nothing, Address, Content } FPending = TPending::Nothing;
    QString FPendingContent;
    QUrl FPendingBase;
    QPointer<QWebEngineView> FView;
};

} // namespace kv
