#pragma once
// TFrmProjectList: the home screen of a signed-in user. The projects of
// the user's firms as a grid of tiles (two columns), filtered by the search
// box and reloaded by pulling the list down from its top; a click opens a
// project, a long press (the right button on a desktop) offers to leave it.
// Online the lists come from the cloud catalogue and are kept in the offline
// cache; offline the cached lists show.
//
// What the list asks of the rest of the client comes through the host
// (ProjectListHost()): the main form and its login-success handler, the
// tray's auto-hide mark, the session check, the opening of a project.

#include "cloud/catalogue.h"
#include "environment/open_form_params.h"
#include "platform/ui/form.h"

#include <functional>
#include <memory>
#include <vector>

namespace kv {

class TButton;
class TEdit;
class TFrameJoinProject;
class TFrameProfile;
class TImage;
class TLabel;
class TLayout;
class TProjectListItem;
class TRectangle;
class TTemplateScreen;
class TUxTaskDialog;
class TVertScrollBox;
class TFrmProjectList;
struct TMemberCatalogue;

struct TProjectListHost {
    TCommonCustomForm* MainForm = nullptr;
    TNotifyEvent LoginSuccess;
    // The tray menu's "Auto Hide" mark.
    const bool* AutoHide = nullptr;
    std::function<bool()> IsServiceReachable;
    // The server still knows the session (signing in again when not); true
    // without internet.
    std::function<bool()> CheckMemberSession;
    // Leaves the project of CurrentFirmGuid and CurrentProjectGuid; true when
    // the request was sent.
    std::function<bool()> LeaveProject;
    // Opens the project of the tile with this index (the list's ProjectList).
    std::function<void(TFrmProjectList* list, int index)> ProjectClicked;
    // Closes the open project.
    std::function<void()> CloseProject;
    // A project was opened and has not been closed since.
    std::function<bool()> ProjectIsOpen;
    // The member lists for this user: from the cloud when online, else cached.
    std::function<TMemberCatalogue(const QString& userName, bool online)> LoadCatalogue;
    // The project of the launch address, or empty.
    std::function<QString()> LaunchProjectGuid;
    // Where tile pictures are kept, and the picture of a project without a
    // logo; empty: tiles keep their initial.
    QString MediaPath;
    QString DefaultPictureUrl;
};

TProjectListHost& ProjectListHost();

class TFrmProjectList : public TForm {
    KV_OBJECT(TFrmProjectList, TForm)
public:
    explicit TFrmProjectList(TComponent* owner);

    static constexpr int ColumnCount = 2;
    static constexpr float ItemSpacing = 20;

    TRectangle* RecCurtain;
    TLayout* TopBar;
    TLabel* TitleLabel;
    // Shown while the tiles come from the offline cache.
    TLabel* OfflineLabel;
    // Opens the join frame.
    TButton* BtnJoinProject;
    // Open the profile panel (the avatar is hidden).
    TImage* ImgMenu;
    TImage* ImgAvatar;
    // Created on first use (ImgProfileClick), over AppSingleProjectForm when
    // a script form asked for it, else over the list.
    TFrameProfile* profilePage = nullptr;
    TCommonCustomForm* AppSingleProjectForm = nullptr;
    // Created once, over the list (CreateJoinFrame).
    TFrameJoinProject* joinProject = nullptr;
    TEdit* EdtSearch;
    // The exit question; also lent to the profile panel for its questions.
    TUxTaskDialog* ExitTaskDialog;
    TVertScrollBox* ListProjects;
    TLabel* EmptyLabel;
    std::vector<TProjectListItem*> Tiles;

    TProjectInfoList ProjectList;
    TFirmInfoList FirmList;
    float ItemWidthValue = 0;
    int maxProjectNameHeight = 0;
    TProjectListItem* LastProjectTempPnlLayout = nullptr;
    bool IsFirstLaunch = true;
    bool AppSingleProject = false;
    bool OnTaskBarOperation = false;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormResize(TObject* Sender);
    void PrepareExitDialog();
    void ExitTaskDialogDialogButtonClick(TObject* Sender, int AButtonID);

    void SetProjectList(const TProjectInfoList& AList);
    void RefreshProjectList();
    void ClearProjectList();
    void SelectProject(const QString& AProjectGuid);
    // A refused session: the member's screens close and the login shows,
    // saying why (member_sign_out.h).
    void ReturnToLogin();
    void FormAppShow(bool IsShow);
    void HideAppOnTaskbar(TCommonCustomForm* AForm);
    void ShowAppOnTaskbar(TCommonCustomForm* AForm);

    void ListProjectsClickItem(TProjectListItem* AItem);
    void ListProjectsLongTapItem(TProjectListItem* AItem);
    // Reloads the list, then filters it again once the tiles have settled.
    void ListProjectsPullDownRefresh(TObject* Sender);
    void EdtSearchChange(TObject* Sender);
    void CreateJoinFrame();
    void BtnJoinProjectClick(TObject* Sender);
    void ImgProfileClick(TObject* Sender);
    // The project-page theme: the form's background picture, once it has come.
    void ApplyListTheme();

    // The open-form host (open_form_host.cpp): the application object's
    // open-form calls while a project is open. Each request makes a new
    // screen of its kind and returns when that screen has closed.
    void OpenFormHandler(TFormTemplate OpenFormTemplate, TFormDisplayType OpenDisplayType,
                         TFormRecordOption RecordOption, TFormFilterOption FilterOption);
    void RunFormHandler(TOpenFormParams* OpenFormParams);
    void ShowTemplateScreen(TOpenFormParams* AParams);
    // Binds the application object's open-form events to this list.
    void InstallOpenFormHandlers();
    // The screen of each kind, while it is open; a request empties them all.
    TTemplateScreen* FrmItem = nullptr;
    TTemplateScreen* FrmProduct = nullptr;
    TTemplateScreen* FrmCustomer = nullptr;
    TTemplateScreen* FrmTask = nullptr;
    TTemplateScreen* FrmEmployee = nullptr;
    TTemplateScreen* FrmMember = nullptr;
    TTemplateScreen* FrmType = nullptr;
    TTemplateScreen* FrmGroup = nullptr;
    TTemplateScreen* FrmMaster = nullptr;
    TTemplateScreen* FrmActivity = nullptr;
    TTemplateScreen* FrmPollquiz = nullptr;
    TTemplateScreen* FrmThreadsView = nullptr;
    TTemplateScreen* FrmBaseCustom = nullptr;
    // The screen shown last, while it is open.
    TTemplateScreen* FrmLastProjectBaseTemplateForm = nullptr;

private:
    void FillLists();
    void AddProjectItem(const TProjectInfo& AProject);
    void SetListItemHeight();
    void LayoutTiles();
    void TileClick(TObject* Sender);
    void TileDesignerClick(TObject* Sender);
    void TileMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void LeaveAnswered(TModalResult AResult);
    // The tile shows its initial until its picture has come.
    void LoadTilePicture(TProjectListItem* ATile, const QString& AUrl);
    TTemplateScreen** ScreenReference(TFormTemplate ATemplate);
    void ForgetScreen(TTemplateScreen* AScreen);
    void RemoveOpenFormHandlers();
    // Screens of the open-form host now open: the list comes back to the
    // front when one closes, which must not close the project it belongs to.
    int FOpenScreens = 0;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    // The last fill reached the cloud.
    bool FOnline = false;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

public:
    ~TFrmProjectList() override;
};

// The project list (empty while none is shown).
TFrmProjectList*& FrmProjectList();

} // namespace kv
