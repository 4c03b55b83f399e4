/*
 * Starts the client and then acts as a switch between the login and the project list. FormCreate
 * runs the start-up, restores the remembered account and makes the tray icon; FormShow calls
 * ShowStartForm, which opens the list for a session that still holds and the login otherwise. The
 * login reports back to HandleLoginSuccess, which shows this form again and so runs the same
 * choice a second time. The forms are reached through shared pointers that must be cleared
 * whenever their form is freed or retired.
 */
#include "app/main_form.h"

#include "app/startup.h"
#include "app/tray_icon.h"
#include "cloud/auth_service.h"
#include "cloud/cloud_settings.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/login_form.h"
#include "cloud/forms/member_sign_out.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/offline_cache.h"
#include "cloud/token_claims.h"
#include "platform/ui/application.h"
#include "platform/ui/brush.h"
#include "platform/ui/label.h"
#include "platform/ui/shapes.h"
#include "platform/base/app_log.h"
#include "platform/base/lifecycle.h"
#include "platform/base/user_info.h"

#include <QCoreApplication>

namespace kv {

void FreeDbConnection() {
    TCacheLib::Close();
}
void PlatformStartupHook() {}
void PlatformShutdownHook() {}

TFrmMain::TFrmMain(TComponent* owner) : TForm(owner, 0) {
    SetName(QStringLiteral("FrmMain"));
    SetCaption(QStringLiteral("Main Page"));
    SetClientWidth(530);
    SetClientHeight(526);
    SetPosition(TFormPosition::ScreenCenter);
    S = new TRectangle(this);
    S->SetName(QStringLiteral("S"));
    S->SetParent(this);
    S->SetAlign(TAlignLayout::Contents);
    S->Fill()->SetColor(TAlphaColors::White);
    S->Stroke()->SetKind(TBrushKind::None);
    Label1 = new TLabel(this);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetParent(S);
    Label1->SetAlign(TAlignLayout::Center);
    Label1->SetWidth(180);
    Label1->SetHeight(99);
    SetTextLook(Label1, 24, TAlphaColors::Black);
    Label1->SetTextAlign(TTextAlign::Center);
    Label1->SetText(QStringLiteral("LOADING..."));

    // The items are assigned in place, so the addresses that MenuItems took before this
    // constructor body ran stay valid.
    MnuAutoHide = {QStringLiteral("MnuAutoHide"), QStringLiteral("Auto Hide"), false,
                   TNotifyEvent::Bind<&TFrmMain::MnuAutoHideClick>(this)};
    MnuKavrenaShowApp = {QStringLiteral("MnuKavrenaShowApp"), QStringLiteral("Show Kavrena"), false,
                         TNotifyEvent::Bind<&TFrmMain::MnuKavrenaShowAppClick>(this)};
    MnuKavrenaHide = {QStringLiteral("MnuKavrenaHide"), QStringLiteral("Hide Kavrena"), false,
                      TNotifyEvent::Bind<&TFrmMain::MnuKavrenaHideClick>(this)};
    MnuKavrenaClose = {QStringLiteral("MnuKavrenaClose"), QStringLiteral("Close Kavrena"), false,
                       TNotifyEvent::Bind<&TFrmMain::MnuKavrenaCloseClick>(this)};

    OnCreate = TNotifyEvent::Bind<&TFrmMain::FormCreate>(this);
    OnShow = TNotifyEvent::Bind<&TFrmMain::FormShow>(this);
    OnCloseQuery = TCloseQueryEvent::Bind<&TFrmMain::FormCloseQuery>(this);
}

TFrmMain::~TFrmMain() {
    // FTray stays null where the desktop has no notification area; deleting null does nothing.
    delete FTray;
}

void TFrmMain::FormCreate(TObject*) {
    // Must come first: it opens the cache the account is read from below, and it resets the user
    // info that UserInfoFromJson then fills.
    InitApplication(QCoreApplication::applicationFilePath());
    PlatformStartupHook();
    StartupHooks().LookupClientAddress();
    const QString account = TCacheLib::IsOpen() ? TCacheLib::LoadLastAccount() : QString();
    if (!account.isEmpty()) {
        try {
            UserInfoFromJson(account);
            InitLifeCycle();
        } catch (const Exception& e) {
            // A remembered account that does not read is forgotten, not fatal.
            LogError(QStringLiteral("App"), e.Message());
        }
    }
    if (TTrayIcon::Available()) FTray = new TTrayIcon(this);
}

void TFrmMain::FormShow(TObject*) {
    ShowStartForm();
}

void TFrmMain::ShowStartForm() {
    TSessionInfo session;
    // A login made in this run takes its session from the auth service; otherwise the cached one
    // counts, and only if the remembered account has automatic login on.
    if (UserInfo().IsLoggedIn) {
        // Back from this run's login: its session, whether the cache keeps it or not.
        session = AuthService().SignedInSession(UserInfo().UserName);
    } else if (TCacheLib::IsOpen() && TCacheLib::LoadSession(session) && UserInfo().AutoLoginEnabled == 0) {
        // A session the remembered account did not ask to keep signs nobody in.
        TCacheLib::ClearSession();
        // LoadSession has already filled this variable. Without emptying it the expiry test below
        // could still pass and sign the user in from the session just cleared.
        session = TSessionInfo();
    }
    // The expiry must lie strictly in the future: a session whose ExpUtc equals the present second
    // goes to the login.
    if (session.ExpUtc > TCacheLib::NowUnixUtc() &&
        IsTokenShaped(session.Jwt, CloudSettings().MaxTokenLength)) {
        UserInfo().IsLoggedIn = true;
        AuthService().SetToken(session.Jwt);
        AuthService().SetSecretKey();
        // The member session is checked only when the service can be reached; offline, the cached
        // session opens the list without that check.
        if (StartupHooks().IsAccountServiceReachable()) StartupHooks().CheckMemberSession();
        OpenProjectList();
        return;
    }
    // This flag picks the branch at the top, so clearing it keeps the next pass from asking for a
    // signed-in session that no longer holds.
    UserInfo().IsLoggedIn = false;
    if (FrmProjectList()) {
        TObject::Free(FrmProjectList());
        FrmProjectList() = nullptr;
    }
    if (FrmBaseLogin()) {
        // This may run inside the old login's own handler (its sign-in).
        RetireForm(FrmBaseLogin());
        // FrmBaseLogin() returns a reference to the shared pointer; clearing it keeps later
        // callers off the retired form until the new one is stored.
        FrmBaseLogin() = nullptr;
    }
    TFrmBaseLogin* login = TCommonCustomForm::Create<TFrmBaseLogin>(Application());
    FrmBaseLogin() = login;
    login->OnLoginSuccess = TNotifyEvent::Bind<&TFrmMain::HandleLoginSuccess>(this);
    login->FrmMain = this;
    login->Show();
    Hide();
}

void TFrmMain::OpenProjectList() {
    ProjectListHost().MainForm = this;
    ProjectListHost().LoginSuccess = TNotifyEvent::Bind<&TFrmMain::HandleLoginSuccess>(this);
    // The list gets the address of the menu's tick, not its value, so MnuAutoHideClick takes
    // effect without telling the list. This form must outlive that use.
    ProjectListHost().AutoHide = &MnuAutoHide.IsChecked;
    // A list left hidden by a sign-out makes way for the new user's.
    if (FrmProjectList()) {
        TObject::Free(FrmProjectList());
        FrmProjectList() = nullptr;
    }
    TCommonCustomForm::Create<TFrmProjectList>(this);
    // The list's first fill may have opened its only project and found the
    // session refused: the login form stands in its place then.
    if (TFrmProjectList* list = FrmProjectList()) {
        list->Show();
        Hide();
    }
}

void TFrmMain::HandleLoginSuccess(TObject*) {
    if (FrmBaseLogin()) FrmBaseLogin()->Close();
    // Showing the form runs FormShow and with it ShowStartForm, which now finds the user logged in
    // and opens the project list.
    Show();
}

void TFrmMain::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = true;
    // A second close request is allowed through without repeating the shutdown below.
    if (FClosed) return;
    FClosed = true;
    PlatformShutdownHook();
    // The listeners hear of the end while the cache and the log are still open; closing either
    // first would leave them nothing to write to.
    BroadcastLifecycleEvent(alTerminate);
    FreeDbConnection();
    CloseLogFile();
}

void TFrmMain::MnuAutoHideClick(TObject*) {
    MnuAutoHide.IsChecked = !MnuAutoHide.IsChecked;
}

void TFrmMain::MnuKavrenaShowAppClick(TObject*) {
    // While the login is showing there may be no project list, and the menu entry then does
    // nothing.
    if (FrmProjectList()) FrmProjectList()->FormAppShow(true);
}

void TFrmMain::MnuKavrenaHideClick(TObject*) {
    if (FrmProjectList()) FrmProjectList()->FormAppShow(false);
}

void TFrmMain::MnuKavrenaCloseClick(TObject*) {
    if (Application()->MainForm()) Application()->MainForm()->Close();
}

} // namespace kv
