/*
 * Shows the signed-in member's projects as tiles and passes a chosen one on through the
 * replaceable hooks of ProjectListHost. FillLists loads firms and projects from the cloud or the
 * device's cache, SetProjectList builds the tiles, and LayoutTiles places those the search leaves
 * visible. A tile's tag is its index in ProjectList, so list and tiles must be rebuilt together.
 * Tile clicks, the launch address and the direct opening of a single project all end in
 * ListProjectsClickItem. The hooks must be set before the form is created, because FormCreate
 * already loads through them and may open a project.
 */
#include "cloud/forms/project_list_form.h"

#include "cloud/business_procedures.h"
#include "cloud/catalogue_cache.h"
#include "cloud/cloud_statements.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/join_project_frame.h"
#include "cloud/forms/login_form.h"
#include "cloud/forms/member_sign_out.h"
#include "cloud/forms/profile_frame.h"
#include "cloud/forms/project_list_item.h"
#include "cloud/launch_address.h"
#include "cloud/member_session.h"
#include "cloud/offline_cache.h"
#include "cloud/reachability.h"
#include "environment/application_object.h"
#include "languages/product_scripter.h"
#include "platform/rtl/exception_message.h"
#include "platform/rtl/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/bounds.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/packs/ux_task_dialog.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/image.h"
#include "platform/ui/animation.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/screen.h"
#include "platform/ui/pull_down_refresh.h"
#include "platform/ui/scroll_box.h"
#include "platform/base/device_info.h"
#include "platform/base/localization.h"
#include "platform/base/user_info.h"
#include "platform/base/app_log.h"
#include "platform/rtl/threads.h"
#include "platform/ui/bitmap.h"
#include "shell/forms/theme_style.h"
#include "shell/bitmap_cache.h"
#include "shell/picture_files.h"
#include "shell/toasts.h"
#include "environment/param_value.h"

#include <QDir>
#include <QPainter>
#include <algorithm>

namespace kv {

namespace {

TProjectListHost DefaultHost() {
    TProjectListHost host;
    host.IsServiceReachable = [] { return IsServiceReachable(); };
    host.CheckMemberSession = [] { return CheckMemberSession(); };
    host.LeaveProject = [] { return LeaveProject(); };
    host.ProjectClicked = [](TFrmProjectList*, int) {};
    host.CloseProject = [] {};
    host.ProjectIsOpen = [] { return false; };
    host.LoadCatalogue = [](const QString& userName, bool online) {
        return LoadMemberCatalogue(userName, online);
    };
    host.LaunchProjectGuid = [] { return GetLaunchProjectGuid(); };
    return host;
}

constexpr TAlphaColor BackColor = AlphaColor(0xFFF4F6F8);

// The picture of the address is on the disk, in the folder it is kept in.
bool IsPictureKept(const QString& folder, const QString& url) {
    // A file of zero bytes counts as not kept, and so does a lookup that throws, so callers get a
    // plain yes or no and need no handling of their own.
    try {
        return FileSizeOf(QDir(folder).filePath(UrlFileName(url))) > 0;
    } catch (const Exception&) {
        return false;
    }
}

// The profile picture of the top bar: three bars, drawn rather than shipped.
QImage ProfileMenuGlyph() {
    QImage glyph(48, 48, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x33, 0x33, 0x33));
    // The bars start at y 12, 22 and 32 and are 4 high, so the last ends at 36 and leaves 12 free
    // below, as much as above the first. They run from x 8 to 40 in the 48 wide picture.
    for (int row = 0; row < 3; ++row) painter.drawRoundedRect(QRectF(8, 12 + row * 10, 32, 4), 2, 2);
    return glyph;
}

} // namespace

TProjectListHost& ProjectListHost() {
    // Built at the first call and handed out by reference, so a caller can replace single hooks
    // and leave the others at their defaults.
    static TProjectListHost host = DefaultHost();
    return host;
}

TFrmProjectList*& FrmProjectList() {
    // Null while no list exists. The reference lets the constructor and destructor of the form
    // write the pointer itself.
    static TFrmProjectList* form = nullptr;
    return form;
}

TFrmProjectList::TFrmProjectList(TComponent* owner) : TForm(owner, 0) {
    // The list is the current one from the start: its creation already
    // fills it and may open a project, whose screens find it here.
    FrmProjectList() = this;
    SetName(QStringLiteral("FrmProjectList"));
    SetClientWidth(460);
    SetClientHeight(720);
    SetPosition(TFormPosition::ScreenCenter);
    Fill()->SetKind(TBrushKind::Solid);
    Fill()->SetColor(BackColor);

    TopBar = AddControl<TLayout>(this, this, QStringLiteral("TopBar"), TAlignLayout::Top, 56);
    BtnJoinProject = AddControl<TButton>(this, TopBar, QStringLiteral("BtnJoinProject"), TAlignLayout::Right);
    BtnJoinProject->SetWidth(44);
    BtnJoinProject->SetText(QStringLiteral("+"));
    SetControlMargins(BtnJoinProject, 0, 6, 12, 6);
    ImgMenu = AddControl<TImage>(this, TopBar, QStringLiteral("ImgMenu"), TAlignLayout::Left);
    ImgMenu->SetWidth(44);
    // The picture has to take the mouse, as it serves as the button that opens the profile panel.
    ImgMenu->SetHitTest(true);
    ImgMenu->SetCursor(crHandPoint);
    ImgMenu->Bitmap()->SetImage(ProfileMenuGlyph());
    SetControlMargins(ImgMenu, 12, 6, 0, 6);
    ImgAvatar = AddControl<TImage>(this, TopBar, QStringLiteral("ImgAvatar"), TAlignLayout::Left);
    ImgAvatar->SetWidth(44);
    ImgAvatar->SetHitTest(true);
    // The avatar stays hidden here; it shares ImgProfileClick with the menu picture, so either one
    // would open the same panel.
    ImgAvatar->SetVisible(false);
    OfflineLabel = AddControl<TLabel>(this, TopBar, QStringLiteral("OfflineLabel"), TAlignLayout::Right);
    OfflineLabel->SetWidth(80);
    OfflineLabel->SetTextAlign(TTextAlign::Center);
    SetTextLook(OfflineLabel, 13, AlphaColor(0xFFB00020), true);
    OfflineLabel->SetText(LocalizeText(QStringLiteral("Offline|Çevrimdışı")));
    OfflineLabel->SetVisible(false);
    TitleLabel = AddControl<TLabel>(this, TopBar, QStringLiteral("TitleLabel"), TAlignLayout::Client);
    SetControlMargins(TitleLabel, 20, 0, 20, 0);
    SetTextLook(TitleLabel, 20, AlphaColor(0xFF333333), true);
    TitleLabel->SetText(LocalizeText(QStringLiteral("My Projects|Projelerim")));
    EdtSearch = AddControl<TEdit>(this, this, QStringLiteral("EdtSearch"), TAlignLayout::Top, 36);
    // The search box and TopBar are both aligned to the top, where the order goes by their Y. The
    // large value keeps the box below the bar.
    EdtSearch->Position()->SetY(1000);
    SetControlMargins(EdtSearch, 20, 0, 20, 8);
    ListProjects =
        AddControl<TVertScrollBox>(this, this, QStringLiteral("ListProjects"), TAlignLayout::Client);
    ListProjects->PullDownRefreshPanel()->SetEnabled(true);
    // The label sits in the scroll box beside the tiles but is not in Tiles, so ClearProjectList
    // leaves it alone and it survives each refill.
    EmptyLabel = AddControl<TLabel>(this, ListProjects, QStringLiteral("EmptyLabel"), TAlignLayout::Top, 60);
    EmptyLabel->SetTextAlign(TTextAlign::Center);
    EmptyLabel->SetVisible(false);
    RecCurtain = AddControl<TRectangle>(this, this, QStringLiteral("RecCurtain"), TAlignLayout::Contents);
    RecCurtain->Fill()->SetColor(TAlphaColors::Null);
    RecCurtain->Stroke()->SetKind(TBrushKind::None);
    RecCurtain->SetVisible(false);
    // The dialog's tag carries the answer: FormCloseQuery sets it to 0, and the button handler
    // raises it to FirstCustomButton on Yes.
    ExitTaskDialog = new TUxTaskDialog(this);
    ExitTaskDialog->SetName(QStringLiteral("ExitTaskDialog"));
    ExitTaskDialog->OnDialogButtonClick =
        TUxTaskDialogButtonClickEvent::Bind<&TFrmProjectList::ExitTaskDialogDialogButtonClick>(this);

    // The handlers are bound last, when the controls they work on exist; FormCreate and the search
    // handler use them without checking for null.
    OnCreate = TNotifyEvent::Bind<&TFrmProjectList::FormCreate>(this);
    OnShow = TNotifyEvent::Bind<&TFrmProjectList::FormShow>(this);
    OnActivate = TNotifyEvent::Bind<&TFrmProjectList::FormActivate>(this);
    OnCloseQuery = TCloseQueryEvent::Bind<&TFrmProjectList::FormCloseQuery>(this);
    OnResize = TNotifyEvent::Bind<&TFrmProjectList::FormResize>(this);
    EdtSearch->OnChange = TNotifyEvent::Bind<&TFrmProjectList::EdtSearchChange>(this);
    EdtSearch->OnChangeTracking = TNotifyEvent::Bind<&TFrmProjectList::EdtSearchChange>(this);
    BtnJoinProject->OnClick = TNotifyEvent::Bind<&TFrmProjectList::BtnJoinProjectClick>(this);
    ImgMenu->OnClick = TNotifyEvent::Bind<&TFrmProjectList::ImgProfileClick>(this);
    ImgAvatar->OnClick = TNotifyEvent::Bind<&TFrmProjectList::ImgProfileClick>(this);
    ListProjects->OnPullDownRefresh = TNotifyEvent::Bind<&TFrmProjectList::ListProjectsPullDownRefresh>(this);
}

// Drops pointers to components that are being freed. Afterwards the next click on the profile
// picture builds a new panel, and builds it on this form if the script form is gone.
void TFrmProjectList::Notification(TComponent* AComponent, TOperation Operation) {
    TForm::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The panel may live on a script form, and go with it.
    if (AComponent == profilePage) profilePage = nullptr;
    if (AComponent == AppSingleProjectForm) AppSingleProjectForm = nullptr;
}

// The panel is created at the first click and then reused on the same host until it is freed. The
// texts are set again at each click, because the open project, and with it the member GUID, can
// change in between.
void TFrmProjectList::ImgProfileClick(TObject*) {
    if (!profilePage) {
        TCommonCustomForm* host =
            AppSingleProjectForm ? AppSingleProjectForm : static_cast<TCommonCustomForm*>(this);
        profilePage = TFrame::Create<TFrameProfile>(host);
        profilePage->SetParent(host);
        profilePage->SetAlign(TAlignLayout::Contents);
        // A panel owned by another form is freed along with that form, without this list being its
        // owner. The request makes that removal reach Notification, which clears profilePage;
        // without it the next click would use a dangling pointer.
        if (host != this) profilePage->FreeNotification(this);
    }
    profilePage->LblDisplayName->SetText(UserInfo().UserDisplayName);
    // Cleared first, so that without an application object the panel shows no GUID rather than one
    // from an earlier project.
    profilePage->LblUserID->SetText(QString());
    if (TKvaApp* app = AppObject()) profilePage->LblUserID->SetText(app->FAppUserGUID);
    profilePage->SetVisible(true);
    profilePage->BringToFront();
    profilePage->FloatContainerAnimation->Start();
}

// The global pointer is cleared only if it still names this form, since a newer list enters itself
// in its constructor and must not be wiped out by an older one going away. FAlive tells calls
// still waiting in the thread queue that the form is gone.
TFrmProjectList::~TFrmProjectList() {
    if (FrmProjectList() == this) FrmProjectList() = nullptr;
    *FAlive = false;
    // An open project's open-form calls must not reach a freed list.
    RemoveOpenFormHandlers();
}

// Resets the state and does the first load. With projects, SetProjectList may open one before this
// method ends; without any, just the empty label is shown.
void TFrmProjectList::FormCreate(TObject*) {
    EdtSearch->SetTextPrompt(LocalizeText(QStringLiteral("Search project ... | Proje ara ...")));
    TPullDownRefreshPanel* pull = ListProjects->PullDownRefreshPanel();
    pull->LoadingCaption = pull->PullCaption = pull->ReleaseCaption =
        LocalizeText(QStringLiteral("Refreshing ... | Yenileniyor ..."));
    EmptyLabel->SetText(LocalizeText(QStringLiteral("No projects yet.|Henüz proje yok.")));
    maxProjectNameHeight = 0;
    ItemWidthValue = 0;
    OnTaskBarOperation = false;
    AppSingleProject = false;
    ProjectList.clear();
    FirmList.clear();
    FillLists();
    if (ProjectList.empty()) {
        ClearProjectList();
        ProjectList.clear();
        FirmList.clear();
        EmptyLabel->SetVisible(true);
    } else {
        SetProjectList(ProjectList);
    }
    // Runs after the fill, when a project may already have been opened. BtnJoinProjectClick
    // therefore calls CreateJoinFrame too, and the second call does nothing if the frame exists.
    CreateJoinFrame();
    ApplyListTheme();
}

void TFrmProjectList::CreateJoinFrame() {
    if (joinProject) return;
    joinProject = TFrame::Create<TFrameJoinProject>(this);
    joinProject->SetParent(this);
    joinProject->SetAlign(TAlignLayout::Contents);
    joinProject->SetVisible(false);
}

void TFrmProjectList::BtnJoinProjectClick(TObject*) {
    CreateJoinFrame();
    joinProject->SetVisible(true);
    joinProject->BringToFront();
}

// Replaces both lists but not the tiles, so SetProjectList must follow before a tile is clicked,
// or the tags would index the wrong list.
void TFrmProjectList::FillLists() {
    const bool online = ProjectListHost().IsServiceReachable();
    // Reachability is asked once per load and remembered. LoadTilePicture and ApplyListTheme go by
    // this value, so the pictures follow the same answer as the lists.
    FOnline = online;
    TMemberCatalogue catalogue = ProjectListHost().LoadCatalogue(UserInfo().UserName, online);
    // Lists from the cache say so: they are what this device kept last.
    OfflineLabel->SetVisible(catalogue.FromCache);
    FirmList = std::move(catalogue.Firms);
    ProjectList = std::move(catalogue.Projects);
}

void TFrmProjectList::FormShow(TObject*) {
    // SetProjectList clears this again once it has read the launch address, so a later refresh
    // without a new show does not reopen that project.
    IsFirstLaunch = true;
}

// Rebuilds the tiles, restores the search and then decides whether to open a project at once. It
// does not reset maxProjectNameHeight: callers set it to 0 first, or the tallest name of the
// previous list would still stretch the new tiles.
void TFrmProjectList::SetProjectList(const TProjectInfoList& AList) {
    // Callers pass ProjectList itself, so the work is done on a copy before the member is
    // overwritten.
    TProjectInfoList copy = AList;
    // The order number is the position in the list. It becomes the tile's tag, which
    // ListProjectsClickItem uses as an index into ProjectList.
    for (std::size_t i = 0; i < copy.size(); ++i) copy[i].OrderID = std::int32_t(i);
    ProjectList = std::move(copy);
    ClearProjectList();
    // Before the first layout the scroll box may have no width yet; the form's client width stands
    // in until FormResize computes it anew.
    const float width = ListProjects->Width() > 0 ? ListProjects->Width() : float(ClientWidth());
    // There is a gap before, between and after the columns, hence one more gap than columns. With
    // 2 columns, a gap of 10 and a width of 460, a tile would get (460 - 30) / 2 = 215.
    ItemWidthValue = (width - (ColumnCount + 1) * ItemSpacing) / ColumnCount;
    for (const TProjectInfo& project : ProjectList) AddProjectItem(project);
    EmptyLabel->SetVisible(ProjectList.empty());
    SetListItemHeight();
    // A reload keeps what the search box says it shows.
    EdtSearchChange(EdtSearch);

    // The launch address opens its project at the first fill after a show;
    // otherwise a member of one project goes straight into it.
    QString launchGuid;
    if (IsFirstLaunch) {
        launchGuid = ProjectListHost().LaunchProjectGuid();
        IsFirstLaunch = false;
    }
    // The launch address goes before the single-project rule. If its GUID matches no tile,
    // SelectProject opens nothing.
    if (!launchGuid.isEmpty()) {
        SelectProject(launchGuid);
    } else if (ProjectList.size() == 1 && LastProjectTempPnlLayout) {
        // While this is set, FormCloseQuery does not ask before closing. It is set before the
        // click, as the click may lead straight into the project.
        AppSingleProject = true;
        ListProjectsClickItem(LastProjectTempPnlLayout);
    } else {
        AppSingleProject = false;
    }
}

// Creates one tile and appends it to Tiles. The tile is owned by the form, but ClearProjectList
// frees it earlier, at the next refill.
void TFrmProjectList::AddProjectItem(const TProjectInfo& AProject) {
    auto* tile = new TProjectListItem(this);
    tile->SetParent(ListProjects);
    const int h = MeasureProjectNameHeight(tile->LblProjectName, ItemWidthValue, AProject.Project_Name);
    // Tiles share one height, so the tallest name measured so far decides it; that is why
    // LayoutTiles has to wait until the last tile is added.
    maxProjectNameHeight = std::max(maxProjectNameHeight, h);
    tile->SetCaption(AProject.Project_Name);
    tile->SetTag(AProject.OrderID);
    // The order of the parts matters: the long tap reads part 1 as the firm and part 2 as the
    // project, and SelectProject compares part 2. The name comes last, so a bar inside it cannot
    // shift the GUIDs.
    tile->DataText = AProject.Firm_GUID + QLatin1Char('|') + AProject.Project_GUID + QLatin1Char('|') +
                     AProject.Project_Name;
    tile->Tag1 = 0;
    tile->Detail6 = QStringLiteral("0");
    // The cache is asked only when it is open. "1" marks a project this device keeps for the user,
    // "0" any other.
    if (TCacheLib::IsOpen() && TCacheLib::IsProjectCached(AProject.Project_GUID, UserInfo().UserName))
        tile->Detail6 = QStringLiteral("1");
    // Tag1 becomes 1 when the project's firm is among the member's firms, with KVASTARTER left
    // out.
    for (const TFirmInfo& firm : FirmList)
        if (firm.Firm_GUID != QLatin1String("KVASTARTER") && firm.Firm_GUID == AProject.Firm_GUID)
            tile->Tag1 = 1;
    const QString picture =
        AProject.Project_Logo_URL.isEmpty() ? ProjectListHost().DefaultPictureUrl : AProject.Project_Logo_URL;
    if (!picture.isEmpty()) LoadTilePicture(tile, picture);
    tile->OnClick = TNotifyEvent::Bind<&TFrmProjectList::TileClick>(this);
    tile->OnMouseDown = TMouseEvent::Bind<&TFrmProjectList::TileMouseDown>(this);
    tile->IDEProjectBtn->OnClick = TNotifyEvent::Bind<&TFrmProjectList::TileDesignerClick>(this);
    Tiles.push_back(tile);
    LastProjectTempPnlLayout = tile;
}

void TFrmProjectList::LoadTilePicture(TProjectListItem* ATile, const QString& AUrl) {
    // Offline a missing picture cannot come; the tile keeps its initial,
    // or shows one kept from an earlier run.
    if (!FOnline && !FindCachedBitmap(AUrl) && !IsPictureKept(ProjectListHost().MediaPath, AUrl)) return;
    // The picture may arrive after the tile is shown. A failed fetch is only logged, and the tile
    // keeps the look it had.
    FetchBitmap(AUrl, ProjectListHost().MediaPath, ATile,
                [ATile](std::unique_ptr<TBitmap> picture, std::exception_ptr failure) {
                    if (picture) ATile->SetPicture(picture.get());
                    else LogError(QStringLiteral("Project Picture"), ExceptionMessage(failure));
                });
}

void TFrmProjectList::ApplyListTheme() {
    const TThemeSources sources = ThemeSources();
    if (sources.GeneralPictureUrl.isEmpty()) return;
    // Offline only a picture already on the disk can show.
    if (!FOnline && !IsPictureKept(sources.MediaPath, sources.GeneralPictureUrl)) return;
    try {
        // The brush changes only when the style brings a bitmap; otherwise the solid colour from
        // the constructor stays. A theme that fails to load is logged and does not stop the list.
        LoadThemeStyle(kvProjectPage, this, [this](TKvThemeStyle* style) {
            if (!style->kvThemeBitmap()) return;
            Fill()->SetKind(TBrushKind::Bitmap);
            Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
            Fill()->Bitmap()->Bitmap()->Assign(style->kvThemeBitmap());
        });
    } catch (const Exception& e) {
        LogError(QStringLiteral("Theme"), e.Message());
    }
}

void TFrmProjectList::SetListItemHeight() {
    // The width is 0 after a reset, and can be negative when the gaps take up more than the list
    // has; neither can be laid out.
    if (ItemWidthValue <= 0) return;
    LayoutTiles();
}

void TFrmProjectList::LayoutTiles() {
    // The height is the tile's width plus the tallest name plus 20, so a width of 215 and a name
    // height of 30 give 265. One height for all keeps the rows level.
    const float height = ItemWidthValue + maxProjectNameHeight + 20;
    // Tiles hidden by the search leave no gap: the shown ones flow on.
    int place = 0;
    for (TProjectListItem* tile : Tiles) {
        if (!tile->Visible()) continue;
        // Places fill row by row. With 2 columns, place 3 would go to column 1 of row 1, both
        // counted from 0.
        const int column = place % ColumnCount;
        const int row = place / ColumnCount;
        ++place;
        tile->SetBounds(ItemSpacing + column * (ItemWidthValue + ItemSpacing),
                        ItemSpacing + row * (height + ItemSpacing), ItemWidthValue, height);
        tile->PrepareDraw(ItemWidthValue);
    }
}

// Names wrap differently at another width, so each is measured again. The maximum starts from 0,
// because otherwise the tiles could grow but never shrink when the window gets wider.
void TFrmProjectList::FormResize(TObject*) {
    if (Tiles.empty() || ListProjects->Width() <= 0) return;
    ItemWidthValue = (ListProjects->Width() - (ColumnCount + 1) * ItemSpacing) / ColumnCount;
    maxProjectNameHeight = 0;
    for (TProjectListItem* tile : Tiles)
        maxProjectNameHeight =
            std::max(maxProjectNameHeight,
                     MeasureProjectNameHeight(tile->LblProjectName, ItemWidthValue, tile->Caption()));
    LayoutTiles();
}

// Frees the tiles and leaves ProjectList as it is. LastProjectTempPnlLayout points at one of them
// and must be cleared too, as SetProjectList tests it before opening a single project.
void TFrmProjectList::ClearProjectList() {
    for (TProjectListItem* tile : Tiles) TObject::Free(tile);
    Tiles.clear();
    LastProjectTempPnlLayout = nullptr;
}

// Opens a project by its GUID as if its tile were clicked. The GUID is trimmed first; an empty
// one, or an empty list, does nothing.
void TFrmProjectList::SelectProject(const QString& AProjectGuid) {
    const QString guid = Trim(AProjectGuid);
    if (guid.isEmpty() || Tiles.empty()) return;
    const std::vector<TProjectListItem*> tiles = Tiles; // a click may refill the list
    for (TProjectListItem* tile : tiles)
        if (tile->DataPart(2) == guid) ListProjectsClickItem(tile);
}

// Hides the tiles that do not match and closes the gaps. An empty or blank search shows them all.
// Captions are also compared in lower case, so "KIT" finds "Kitchen Plan"; Detail and Detail6 are
// compared exactly as typed.
void TFrmProjectList::EdtSearchChange(TObject*) {
    const QString s = Trim(EdtSearch->Text());
    for (TProjectListItem* tile : Tiles) {
        const QString caption = tile->Caption();
        const bool match = s.isEmpty() || tile->Detail.contains(s) || tile->Detail6.contains(s) ||
                           caption.contains(s) || caption.toLower().contains(s.toLower());
        tile->SetVisible(match);
    }
    // Without a tile width there is nothing to place yet; SetProjectList computes it before it
    // comes here.
    if (ItemWidthValue > 0) LayoutTiles();
}

// Loads and rebuilds the list in two rounds, with the member's session checked between them. The
// first round shows its result before the check, and an ended session goes to the login without a
// second load.
void TFrmProjectList::RefreshProjectList() {
    for (int round = 0; round < 2; ++round) {
        maxProjectNameHeight = 0;
        ItemWidthValue = 0;
        ProjectList.clear();
        FirmList.clear();
        FillLists();
        SetProjectList(ProjectList);
        // Ends the pull-down display once the new tiles stand. This also runs when the refresh
        // came from leaving a project rather than from a pull.
        ListProjects->StopPullDownRefresh();
        if (round == 0 && !ProjectListHost().CheckMemberSession()) {
            ReturnToLogin();
            // Signing out closes the member's screens, this one included, so nothing here may
            // touch the form afterwards.
            return;
        }
    }
}

void TFrmProjectList::ListProjectsPullDownRefresh(TObject*) {
    RefreshProjectList();
    // The form can be freed during the half second of waiting. The weak pointer is captured by
    // value, and the queued call looks at it before it uses the form.
    std::weak_ptr<bool> alive = FAlive;
    // The wait runs on a worker thread so the window stays responsive, while the search itself is
    // queued back to the main thread, where controls may be changed.
    TTask::Run([this, alive] {
        TThread::Sleep(500);
        TThread::Queue(nullptr, [this, alive] {
            if (auto a = alive.lock(); a && *a) EdtSearchChange(EdtSearch);
        });
    });
}

void TFrmProjectList::ReturnToLogin() {
    SignOutToLogin(SessionEndedMessage());
}

void TFrmProjectList::TileClick(TObject* Sender) {
    ListProjectsClickItem(static_cast<TProjectListItem*>(Sender));
}

void TFrmProjectList::TileDesignerClick(TObject* Sender) {
    // The tile's designer button opens the same project, by the same road.
    for (TProjectListItem* tile : Tiles)
        if (tile->IDEProjectBtn == Sender) ListProjectsClickItem(tile);
}

void TFrmProjectList::TileMouseDown(TObject* Sender, TMouseButton Button, TShiftState, float, float) {
    // A desktop has no long tap: the right button asks the same question.
    if (Button == mbRight) ListProjectsLongTapItem(static_cast<TProjectListItem*>(Sender));
}

// The common end of each way to open a project. The tag is checked against the current
// ProjectList, and a tag outside it gives a toast instead of a call with a bad index.
void TFrmProjectList::ListProjectsClickItem(TProjectListItem* AItem) {
    if (!AItem) return;
    const int index = int(AItem->Tag());
    if (index < 0 || index >= int(ProjectList.size())) {
        ShowErrorToast(QStringLiteral("Project index out of range"));
        return;
    }
    ProjectListHost().ProjectClicked(this, index);
}

void TFrmProjectList::ListProjectsLongTapItem(TProjectListItem* AItem) {
    // LeaveProject takes no arguments, so the firm and project in question are made the current
    // ones before the question appears.
    SetCurrentFirmGuid(AItem->DataPart(1));
    SetCurrentProjectGuid(AItem->DataPart(2));
    TDialogService::MessageDialog(LocalizeText(QStringLiteral("Leave Project?|Projeden Ayrıl?")),
                                  TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                  TMsgDlgBtn::mbNo, 0,
                                  [this](TModalResult result) { LeaveAnswered(result); });
}

// After Yes the list reloads only if leaving succeeded; a failure keeps the tiles as they are. Any
// other answer reloads it as well.
void TFrmProjectList::LeaveAnswered(TModalResult AResult) {
    if (AResult == mrYes) {
        if (ProjectListHost().LeaveProject()) RefreshProjectList();
    } else {
        RefreshProjectList();
    }
}

void TFrmProjectList::FormActivate(TObject*) {
    // Activation caused by ShowAppOnTaskbar, or while screens are still counted as open, is not a
    // return to the list and must leave the project open.
    if (OnTaskBarOperation || FOpenScreens > 0) return;
    // Coming back to the list closes the project that was opened from it.
    if (ProjectListHost().ProjectIsOpen()) ProjectListHost().CloseProject();
    SetCaption(QStringLiteral("Kavrena") + DeviceInfo().Platform);
}

// Closing is allowed only after Yes. With AppSingleProject set there is no question, and CanClose
// stays as the caller passed it.
void TFrmProjectList::FormCloseQuery(TObject*, bool& CanClose) {
    // Clears an earlier answer; otherwise a Yes from a previous attempt would still count when the
    // dialog is dismissed without a button.
    ExitTaskDialog->SetTag(0);
    if (AppSingleProject) return;
    PrepareExitDialog();
    ExitTaskDialog->Execute();
    CanClose = ExitTaskDialog->Tag() == FirstCustomButton;
    if (!CanClose) return;
    // A project script still running must not outlive the program's end.
    if (TKvaApp* app = AppObject(); app && app->FActiveScripter && app->FActiveScripter->Running())
        app->FActiveScripter->Halt();
    // Reached only after Yes: the list is not necessarily the main form, so that one is told to
    // close as well.
    if (ProjectListHost().MainForm) ProjectListHost().MainForm->Close();
}

void TFrmProjectList::PrepareExitDialog() {
    // The panel that borrowed the dialog may have left its own handler on it.
    ExitTaskDialog->OnDialogButtonClick =
        TUxTaskDialogButtonClickEvent::Bind<&TFrmProjectList::ExitTaskDialogDialogButtonClick>(this);
    ExitTaskDialog->Content = LocalizeText(
        QStringLiteral("Are you sure you want to exit ?|Çıkış Yapmak İstediğinizden Emin Misiniz?"));
    // Yes must stay first, because FirstCustomButton is the number by which both the handler and
    // FormCloseQuery recognise it.
    ExitTaskDialog->CustomButtons = {LocalizeText(QStringLiteral("Yes|Evet")),
                                     LocalizeText(QStringLiteral("No|Hayır"))};
    ExitTaskDialog->DefaultButton = FirstCustomButton;
}

// Only Yes leaves a mark. After No the tag is still the 0 set by FormCloseQuery, and the form
// stays open.
void TFrmProjectList::ExitTaskDialogDialogButtonClick(TObject*, int AButtonID) {
    if (AButtonID == FirstCustomButton) ExitTaskDialog->SetTag(FirstCustomButton);
}

void TFrmProjectList::FormAppShow(bool IsShow) {
    if (TCommonCustomForm* active = Screen()->ActiveForm()) ShowMessage(active->Caption());
    // AutoHide points to a setting kept elsewhere; with no pointer, or with the setting off, the
    // window is neither shown nor hidden here.
    if (!ProjectListHost().AutoHide || !*ProjectListHost().AutoHide) return;
    if (IsShow)
        ShowAppOnTaskbar(this);
    else
        HideAppOnTaskbar(this);
}

void TFrmProjectList::HideAppOnTaskbar(TCommonCustomForm* AForm) {
    AForm->Hide();
}

void TFrmProjectList::ShowAppOnTaskbar(TCommonCustomForm* AForm) {
    // Showing the form can activate it, and FormActivate would then close the open project. The
    // flag holds that off for the length of the call.
    OnTaskBarOperation = true;
    AForm->Show();
    OnTaskBarOperation = false;
}

} // namespace kv
