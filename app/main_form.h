#pragma once
// TFrmMain: the program's main form. The user almost never sees it: its
// creation starts the client (startup.h), and each time it is shown it
// sends the user on, to the project list when the cached session still
// holds, otherwise to the login. Closing it ends the program.
//
// The tray menu's four entries live here; where the desktop has a
// notification area, the tray icon (tray_icon.h) shows them.

#include "platform/ui/form.h"

namespace kv {

class TLabel;
class TRectangle;
class TTrayIcon;

// One entry of the tray menu.
struct TTrayMenuItem {
    QString Name;
    QString Text;
    bool IsChecked = false;
    TNotifyEvent OnClick;
};

class TFrmMain : public TForm {
    KV_OBJECT(TFrmMain, TForm)
public:
    explicit TFrmMain(TComponent* owner);
    ~TFrmMain() override;

    TRectangle* S;
    TLabel* Label1;
    TTrayMenuItem MnuAutoHide;
    TTrayMenuItem MnuKavrenaShowApp;
    TTrayMenuItem MnuKavrenaHide;
    TTrayMenuItem MnuKavrenaClose;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void HandleLoginSuccess(TObject* Sender);
    void ShowStartForm();
    void OpenProjectList();

    void MnuAutoHideClick(TObject* Sender);
    void MnuKavrenaShowAppClick(TObject* Sender);
    void MnuKavrenaHideClick(TObject* Sender);
    void MnuKavrenaCloseClick(TObject* Sender);
    // The entries in their order.
    TTrayMenuItem* MenuItems[4] = {&MnuAutoHide, &MnuKavrenaShowApp, &MnuKavrenaHide, &MnuKavrenaClose};

private:
    TTrayIcon* FTray = nullptr;
    bool FClosed = false;
};

// Frees the offline cache's connection.
void FreeDbConnection();
void PlatformStartupHook();
void PlatformShutdownHook();

} // namespace kv
