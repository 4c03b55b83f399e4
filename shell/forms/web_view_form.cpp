/*
 * Builds a form whose page is one browser control and opens it on an address. The constructor
 * makes the browser, so ShowWebPage can navigate it as soon as the form exists.
 */
#include "shell/forms/web_view_form.h"

#include "platform/ui/web_media/web_browser.h"
#include "wrappers/ui/plain_wrappers.h"

namespace kv {

TFrmBaseWebView::TFrmBaseWebView(TComponent* AOwner) : TFrmKavrenaBasisForm(AOwner) {
    SetName(QStringLiteral("FrmBaseWebView"));
    SetCaption(QStringLiteral("Base WebView"));
    // A page viewer has no menu: Back is its only action.
    BtnFormMenu->SetVisible(false);
    BasisWebBrowser = new TWebBrowser(this);
    BasisWebBrowser->SetName(QStringLiteral("BasisWebBrowser"));
    BasisWebBrowser->SetParent(this);
    BasisWebBrowser->SetAlign(TAlignLayout::Client);
}

TFrmBaseWebView* ShowWebPage(const QString& Url) {
    auto* form = TCommonCustomForm::Create<TFrmBaseWebView>(nullptr);
    form->Show();
    // Navigation starts after Show, so the form is already displayed when the address is
    // requested.
    form->BasisWebBrowser->Navigate(Url);
    return form;
}

} // namespace kv
