// The web page window: a base form whose browser page is a native view
// laid over the form's scene on the browser's rectangle.

#include "platform/rtl/threads.h"
#include "platform/ui/buttons.h"
#include "platform/ui/web_media/web_browser.h"
#include "shell/forms/web_view_form.h"
#include "tests/support/spin_until.h"
#include "tests/support/ui_environment.h"
#include "wrappers/ui/plain_wrappers.h"

#include <QCoreApplication>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Opens the web page window on a blank address, checks that the native view covers the browser
// control's rectangle before and after the form grows, then closes the window with Back and waits
// until it is freed.
TEST(WebViewForm, ShowsTheAddressInABrowserFillingTheFormAndBackClosesIt) {
    TFrmBaseWebView* form = ShowWebPage(QStringLiteral("about:blank"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("Base WebView"));
    EXPECT_EQ(form->Owner(), nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->IsModal());
    TWebBrowser* browser = form->BasisWebBrowser;
    EXPECT_EQ(browser->Name(), QStringLiteral("BasisWebBrowser"));
    EXPECT_EQ(browser->URL(), QStringLiteral("about:blank"));
    ASSERT_NE(browser->View(), nullptr);
    const TRectF r = browser->AbsoluteRect();
    // The control's edges are floats and the view's are whole pixels, so the expected values are
    // cut to int.
    EXPECT_EQ(browser->View()->geometry(), QRect(int(r.Left), int(r.Top), int(r.Right - r.Left), int(r.Bottom - r.Top)));
    EXPECT_GT(r.Bottom - r.Top, 0);

    form->SetClientHeight(form->ClientHeight() + 40);
    const TRectF grown = browser->AbsoluteRect();
    EXPECT_EQ(browser->View()->height(), int(grown.Bottom - grown.Top)) << "follows the control";

    form->BtnGoBack->Click();
    // The form may be gone after the click, so its pointer is only looked up, not followed, while
    // the wait runs.
    EXPECT_TRUE(test::SpinUntil([&] { return !IsLiveObject(form); })) << "Back closes and frees it";
}

} // namespace
