#pragma once
// TWebBrowser: a web page in a control, on Qt WebEngine. The page view is
// a native child window over the form's scene (WebEngine draws with its own
// GPU surface, which a scene item cannot hold), kept on the control's
// rectangle whenever the control moves, resizes, paints or shows.
//
// Chromium's sandbox cannot start for the root user; only then is it
// turned off (QTWEBENGINE_DISABLE_SANDBOX), before the first page.

#include "platform/ui/control.h"

#include <QPointer>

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
    // The page view, once the control is on a shown form (nil before).
    QWebEngineView* View() const;

protected:
    void BoundsChanged() override;
    void VisibleChanged() override;
    void Paint() override;

private:
    void Place();
    QString FURL;
    QPointer<QWebEngineView> FView;
};

} // namespace kv
