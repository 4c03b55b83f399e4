#pragma once
// TFrmMenuRight: the side menu over a form of the open project (a script
// form or a list screen). It dims the form and slides a 170-wide panel in
// from the right edge with the member's name, the project's name and three
// entries: the current list as CSV (list screens only), the member's own
// record ("My Profile") and leaving the project (not when the list opened
// its only project by itself). One menu exists at a time, built anew each
// time it opens; the caller's web browsers, native windows that would cover
// it, are hidden while it shows.
//
// The CSV export and the member's record belong to the list and record
// screens, which install them (MenuRightHooks); until then those entries do
// nothing.

#include "platform/ui/fmx_types.h"
#include "platform/ui/frame.h"

#include <functional>
#include <memory>

namespace kv {

class TButton;
class TCommonCustomForm;
class TFloatAnimation;
class TLabel;
class TLayout;
class TPanel;
class TRectangle;

class TFrmMenuRight : public TFrame {
    KV_OBJECT(TFrmMenuRight, TFrame)
public:
    explicit TFrmMenuRight(TComponent* AOwner);
    // The menu also goes with its form.
    ~TFrmMenuRight() override;

    static constexpr float MenuWidth = 170;

    TRectangle* RecBody = nullptr;
    TRectangle* RecMenuContainer = nullptr;
    TFloatAnimation* FloatContainerAnimation = nullptr;
    TLayout* LytTop = nullptr;
    TLabel* LblProjectUserName = nullptr;
    TButton* BtnCloseMenu = nullptr;
    TLabel* LblProjectName = nullptr;
    TPanel* PnlOpenCSV = nullptr;
    TLabel* LblOpenCSV = nullptr;
    TButton* BtnOpenCSV = nullptr;
    TPanel* PnlMyProfile = nullptr;
    TLabel* LblMyProfile = nullptr;
    TButton* BtnMyProfile = nullptr;
    TPanel* PnlQrCode = nullptr;
    TPanel* PnlLeaveProject = nullptr;
    TLabel* LblLeaveProject = nullptr;
    TButton* BtnLeaveProject = nullptr;

    TCommonCustomForm* CallerForm = nullptr;
    int DeviceScreenWidth = 0;
    double LayoutStartPosition = 0;
    bool isOnClose = false;

    void BtnCloseMenuClick(TObject* Sender);
    void RecBodyClick(TObject* Sender);
    void FloatContainerAnimationFinish(TObject* Sender);
    void BtnOpenCSVClick(TObject* Sender);
    void LblMyProfileClick(TObject* Sender);
    void BtnLeaveProjectClick(TObject* Sender);

protected:
    void VisibleChanged() override;
    void DoRealign() override;

private:
    void LeaveAnswered(TModalResult AResult);
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// What the menu's entries do on the screens that install them.
struct TMenuRightHooks {
    // The list screen's records as a CSV file.
    std::function<void(TComponent* AListScreen)> ListViewToExcel;
    // The signed-in member's own record, over the form.
    std::function<void(TComponent* AForm)> ShowMyProfile;
};
TMenuRightHooks& MenuRightHooks();

// The menu now shown (nil when there is none).
TFrmMenuRight*& FrmMenuRight();
// Opens a new menu over the form (the previous one is released first).
void ShowMenuRight(TCommonCustomForm* AForm);
// Releases the menu, if any.
void FreeMenuRight();
// Shows or hides the form's own web browsers.
void SetWebBrowsersVisible(TComponent* AForm, bool AVisible);
// Lets the script base form open and release the menu.
void InstallMenuRight();

} // namespace kv
