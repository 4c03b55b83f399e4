#pragma once
// TFrameProfile: the signed-in user's panel, sliding in from the left over
// the project list (or over a script form that asked for it). It shows the
// display name, the member GUID of the open project (a click copies it)
// and the program's version, and offers logging out, deleting the account
// and leaving the program.
//
// Its questions are asked in the project list's task dialog, lent to it
// with this panel's button handler; only the first button (Yes, 100) acts.
// Logging out and a deletion the cloud confirmed both end the member's time
// on this device (member_sign_out.h): the project and every screen of the
// member close and a new login form stands alone; a deleted account also
// leaves no remembered account or cached lists behind on this device.

#include "platform/ui/frame.h"

#include <functional>

namespace kv {

class TFloatAnimation;
class TImage;
class TLabel;
class TRectangle;
class TUxTaskDialog;

class TFrameProfile : public TFrame {
    KV_OBJECT(TFrameProfile, TFrame)
public:
    explicit TFrameProfile(TComponent* AOwner);

    static constexpr float PanelWidth = 200;
    // The confirmation's modes (its tag).
    static constexpr int DeleteAccountMode = 0;
    static constexpr int LogoutMode = 1;

    TRectangle* RecBody = nullptr;
    TRectangle* RecProfileContainer = nullptr;
    TFloatAnimation* FloatContainerAnimation = nullptr;
    TImage* ImgAvatar = nullptr;
    TLabel* LblDisplayName = nullptr;
    TLabel* LblUserID = nullptr;
    TRectangle* RecLogout = nullptr;
    TLabel* LblLogout = nullptr;
    TImage* ImgLogout = nullptr;
    TRectangle* RecDeleteAccount = nullptr;
    TLabel* LblDeleteAccount = nullptr;
    TImage* ImgDeleteAccount = nullptr;
    TRectangle* RecExit = nullptr;
    TLabel* LblExit = nullptr;
    TRectangle* RecReports = nullptr;
    TLabel* BtLabel1 = nullptr;
    TLabel* LblVersion = nullptr;
    TUxTaskDialog* ConfirmTaskDialog = nullptr;

    void LblUserIDClick(TObject* Sender);
    void RecBodyClick(TObject* Sender);
    void FloatContainerAnimationFinish(TObject* Sender);
    void RecDeleteAccountClick(TObject* Sender);
    void RecLogoutClick(TObject* Sender);
    void RecReportsClick(TObject* Sender);
    void ConfirmTaskDialogDialogButtonClick(TObject* Sender, int AButtonID);
    void PrepareConfirmDialog();

protected:
    void DoRealign() override;
    // Escape closes the panel, as a click beside it does.
    void DialogKey(std::uint16_t& key, TShiftState shift) override;

private:
    void AskConfirmation(const QString& AQuestion, TModalResult ADefaultButton);
    void DeleteAccount();
    void SignOut(bool AForgetAccount);
};

// The program's version as the panel shows it.
QString ProfileVersionText();

// The report screen behind the panel's reports entry, which shows only
// when it is set.
std::function<void()>& ProfileReportScreen();

// The project list's profile page for scripts (the application object's
// CallUserProfile).
void InstallUserProfile();

} // namespace kv
