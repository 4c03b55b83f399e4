/*
 * Creates the page view late and keeps it in step with the control. Navigate, Paint and the bounds
 * and visibility hooks all lead to Place, which makes the view once the form has a window; until
 * then the address waits in FURL. The two hooks act only on an existing view, while Navigate and
 * Paint may create it.
 */
#include "shell/web_browser.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/form.h"

#include <QAbstractScrollArea>
#include <QUrl>
#include <QWebEngineView>
#include <unistd.h>

namespace kv {

namespace {

void AllowRootWithoutSandbox() {
    static const bool done = [] {
        if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return true;
    }();
    (void)done;
}

TCommonCustomForm* FormOf(const TFmxObject* object) {
    for (TFmxObject* p = object->Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TCommonCustomForm*>(p)) return form;
    return nullptr;
}

} // namespace

TWebBrowser::TWebBrowser(TComponent* AOwner) : TControl(AOwner) {}

QWebEngineView* TWebBrowser::View() const {
    return FView.data();
}

TWebBrowser::~TWebBrowser() {
    // The view is a child of the form's widget, which may delete it first; the QPointer is then
    // null and this does nothing.
    delete FView.data();
}

void TWebBrowser::Navigate(const QString& AUrl) {
    FURL = AUrl;
    Place();
    if (FView) FView->setUrl(QUrl::fromUserInput(AUrl));
}

void TWebBrowser::Place() {
    TCommonCustomForm* form = FormOf(this);
    QWidget* window = form ? form->Window() : nullptr;
    if (!window) return;
    QWidget* surface = window;
    // A scroll area shows its content in its viewport, so the view must be a child of that.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window)) surface = area->viewport();
    if (!FView) {
        AllowRootWithoutSandbox();
        FView = new QWebEngineView(surface);
        // Loads an address that was set before there was a window.
        if (!FURL.isEmpty()) FView->setUrl(QUrl::fromUserInput(FURL));
    }
    const TRectF r = AbsoluteRect();
    FView->setGeometry(QRect(int(r.Left), int(r.Top), int(r.Right - r.Left), int(r.Bottom - r.Top)));
    FView->setVisible(Visible() && form->Visible());
}

void TWebBrowser::BoundsChanged() {
    if (FView) Place();
}

void TWebBrowser::VisibleChanged() {
    if (FView) Place();
}

void TWebBrowser::Paint() {
    Place();
}

KV_REFLECT(TWebBrowser) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("URL", &TWebBrowser::URL, &TWebBrowser::SetURL).Stored(false);
    c.Method("Navigate", &TWebBrowser::Navigate, {"AUrl"});
}

} // namespace kv
