#pragma once
// TFrmBaseWebView: a base form (top bar, Back closes it) whose page is a
// web browser filling the rest; ShowWebPage opens one on an address,
// without owner and not modal (it frees itself when closed).

#include "shell/forms/basis_form.h"

namespace kv {

class TWebBrowser;

class TFrmBaseWebView : public TFrmKavrenaBasisForm {
    KV_OBJECT(TFrmBaseWebView, TFrmKavrenaBasisForm)
public:
    explicit TFrmBaseWebView(TComponent* AOwner);
    TWebBrowser* BasisWebBrowser;
};

// The form shown (for tests; callers need not keep it).
TFrmBaseWebView* ShowWebPage(const QString& Url);

} // namespace kv
