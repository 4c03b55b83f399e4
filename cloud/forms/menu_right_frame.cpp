/*
 * Slides a menu panel in from the right over a form, and out again. ShowMenuRight puts the one
 * menu frame on the form, hides the form's web browsers, fills in the names and starts the
 * animation, whose end points VisibleChanged has just set. Closing runs the same animation the
 * other way, and its finish handler hides the frame and brings the browsers back; isOnClose tells
 * the two directions apart. The entries act through MenuRightHooks and ProjectListHost, and
 * InstallMenuRight makes the menu reachable through SideMenuHooks.
 */
#include "cloud/forms/menu_right_frame.h"

#include "cloud/forms/form_building.h"
#include "cloud/forms/project_list_form.h"
#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/ui/animation.h"
#include "platform/ui/brush.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/label.h"
#include "platform/ui/layouts.h"
#include "platform/ui/panels.h"
#include "platform/ui/shapes.h"
#include "shell/forms/side_menu_hooks.h"

#include <memory>

namespace kv {

namespace {

// Keeps the panel fully off the form before it slides in and after it slid out.
constexpr float kMenuRightSlideMargin = 30;

// The script forms' class names: they have no list to export.
bool IsScriptFormClass(const QString& AClassName) {
    // The names are compared whole and case-sensitively, so a further script form class needs its
    // own entry here, or its menu offers the export.
    static const char* const kScriptForms[] = {"TFrmKavrenaBasisForm", "TkvForm", "TkvGameForm",
                                               "TkvGuideForm", "TFrmKavrenaBasisGuide"};
    for (const char* name : kScriptForms)
        if (AClassName == QLatin1String(name)) return true;
    return false;
}

// One entry of the panel: a clickable panel with its label and its button,
// which shows the icon of the entry's role.
TPanel* AddMenuEntry(TFrmMenuRight* frame, TFmxObject* parent, const QString& name, float y, const QString& role,
                     TLabel*& label, TButton*& button) {
    // The three component names come from one stem: "OpenCSV" gives PnlOpenCSV, BtnOpenCSV and
    // LblOpenCSV. The label and the button go back through the reference parameters.
    auto* entry = AddControl<TPanel>(frame, parent, QStringLiteral("Pnl") + name, TAlignLayout::Top, 44);
    // For a top-aligned control this only ranks it among its siblings: 200, 300 and 400 put the
    // entries in that order without leaving gaps of that size.
    entry->Position()->SetY(y);
    entry->SetHitTest(true);
    button = AddControl<TButton>(frame, entry, QStringLiteral("Btn") + name, TAlignLayout::Left);
    button->SetWidth(40);
    button->SetStyleLookup(role);
    label = AddControl<TLabel>(frame, entry, QStringLiteral("Lbl") + name, TAlignLayout::Client);
    // With hit testing on, the label takes the click itself instead of the panel below it, so the
    // constructor binds the handler to the label as well.
    label->SetHitTest(true);
    SetControlMargins(label, 8, 0, 4, 0);
    return entry;
}

} // namespace

// The slot is cleared only if it still names this frame, so that a late end of an old menu does
// not wipe out its successor.
TFrmMenuRight::~TFrmMenuRight() {
    if (FrmMenuRight() == this) FrmMenuRight() = nullptr;
}

TFrmMenuRight::TFrmMenuRight(TComponent* AOwner) : TFrame(AOwner) {
    SetName(QStringLiteral("FrmMenuRight"));
    RecBody = AddControl<TRectangle>(this, this, QStringLiteral("RecBody"), TAlignLayout::Contents);
    RecBody->Fill()->SetKind(TBrushKind::Solid);
    RecBody->Fill()->SetColor(TAlphaColors::Black);
    RecBody->Stroke()->SetKind(TBrushKind::None);
    RecBody->SetOpacity(0.7f);
    // A sibling of RecBody and not its child, so the panel stays opaque while RecBody dims the
    // form at 0.7.
    RecMenuContainer =
        AddControl<TRectangle>(this, this, QStringLiteral("RecMenuContainer"), TAlignLayout::Right);
    RecMenuContainer->SetWidth(MenuWidth);
    RecMenuContainer->Fill()->SetKind(TBrushKind::Solid);
    RecMenuContainer->Fill()->SetColor(TAlphaColors::White);
    RecMenuContainer->Stroke()->SetKind(TBrushKind::None);
    // A float animation drives a property of its parent, hence the parent set here. Its start and
    // stop values are set before each slide, by VisibleChanged or BtnCloseMenuClick.
    FloatContainerAnimation = new TFloatAnimation(RecMenuContainer);
    FloatContainerAnimation->SetName(QStringLiteral("FloatContainerAnimation"));
    FloatContainerAnimation->SetParent(RecMenuContainer);
    FloatContainerAnimation->SetPropertyName(QStringLiteral("Position.X"));
    FloatContainerAnimation->SetDuration(0.1f);

    LytTop = AddControl<TLayout>(this, RecMenuContainer, QStringLiteral("LytTop"), TAlignLayout::Top, 50);
    BtnCloseMenu = AddControl<TButton>(this, LytTop, QStringLiteral("BtnCloseMenu"), TAlignLayout::Right);
    BtnCloseMenu->SetWidth(40);
    BtnCloseMenu->SetHint(QStringLiteral("Back"));
    BtnCloseMenu->SetText(QStringLiteral(">"));
    // Makes the Escape key press this button.
    BtnCloseMenu->SetCancel(true);
    LblProjectUserName =
        AddControl<TLabel>(this, LytTop, QStringLiteral("LblProjectUserName"), TAlignLayout::Client);
    SetControlMargins(LblProjectUserName, 10, 0, 4, 0);
    SetTextLook(LblProjectUserName, 14, AlphaColor(0xFF333333), true);
    LblProjectName =
        AddControl<TLabel>(this, RecMenuContainer, QStringLiteral("LblProjectName"), TAlignLayout::Top, 30);
    // Ranks the project name between the top row and the entries, which start at 200.
    LblProjectName->Position()->SetY(100);
    SetControlMargins(LblProjectName, 10, 0, 4, 10);
    PnlOpenCSV = AddMenuEntry(this, RecMenuContainer, QStringLiteral("OpenCSV"), 200,
                              QStringLiteral("spreadsheettoolbutton"), LblOpenCSV, BtnOpenCSV);
    PnlMyProfile =
        AddMenuEntry(this, RecMenuContainer, QStringLiteral("MyProfile"), 300, QStringLiteral("userstoolbutton"),
                     LblMyProfile, BtnMyProfile);
    PnlQrCode = AddControl<TPanel>(this, PnlMyProfile, QStringLiteral("PnlQrCode"), TAlignLayout::Right);
    PnlQrCode->SetWidth(30);
    PnlQrCode->SetHitTest(true);
    PnlLeaveProject = AddMenuEntry(this, RecMenuContainer, QStringLiteral("LeaveProject"), 400,
                                   QStringLiteral("exittoolbutton"), LblLeaveProject, BtnLeaveProject);

    LblOpenCSV->SetText(QStringLiteral("Excel"));
    LblLeaveProject->SetText(LocalizeText(QStringLiteral("Leave Project|Projeden Ayrıl")));
    LblMyProfile->SetText(LocalizeText(QStringLiteral("My Profile|Profilim")));
    // The slide positions are all computed from this width. If the owner is not a form, the field
    // keeps its initial value.
    if (auto* form = dynamic_cast<TCommonCustomForm*>(AOwner)) DeviceScreenWidth = form->ClientWidth();

    BtnCloseMenu->OnClick = TNotifyEvent::Bind<&TFrmMenuRight::BtnCloseMenuClick>(this);
    RecBody->OnClick = TNotifyEvent::Bind<&TFrmMenuRight::RecBodyClick>(this);
    FloatContainerAnimation->OnFinish =
        TNotifyEvent::Bind<&TFrmMenuRight::FloatContainerAnimationFinish>(this);
    // The panel, the label and the button of an entry each take clicks of their own, so all of
    // them get the same handler.
    for (TControl* c : std::initializer_list<TControl*>{PnlOpenCSV, LblOpenCSV, BtnOpenCSV})
        c->OnClick = TNotifyEvent::Bind<&TFrmMenuRight::BtnOpenCSVClick>(this);
    for (TControl* c : std::initializer_list<TControl*>{PnlMyProfile, LblMyProfile, BtnMyProfile, PnlQrCode})
        c->OnClick = TNotifyEvent::Bind<&TFrmMenuRight::LblMyProfileClick>(this);
    for (TControl* c : std::initializer_list<TControl*>{PnlLeaveProject, LblLeaveProject, BtnLeaveProject})
        c->OnClick = TNotifyEvent::Bind<&TFrmMenuRight::BtnLeaveProjectClick>(this);
}

// Runs on hiding as well as on showing, but only showing prepares a slide. It must come before the
// animation's Start, which uses the values set here.
void TFrmMenuRight::VisibleChanged() {
    TFrame::VisibleChanged();
    if (!Visible()) return;
    const TFrmProjectList* list = FrmProjectList();
    // A program with a single project offers no leaving; without a project list the entry stays
    // visible.
    PnlLeaveProject->SetVisible(!(list && list->AppSingleProject));
    const float width = RecMenuContainer->Width();
    // With a form 400 wide and a panel of 250, the panel starts at 400 + 250 + 30 = 680 and stops
    // at 400 - 250 = 150. The start is kept in a field because closing slides back to it.
    LayoutStartPosition = DeviceScreenWidth + width + kMenuRightSlideMargin;
    FloatContainerAnimation->SetStartValue(float(LayoutStartPosition));
    FloatContainerAnimation->SetStopValue(DeviceScreenWidth - width);
    isOnClose = false;
}

void TFrmMenuRight::DoRealign() {
    // The frame's realignment would put the right-aligned panel back on its
    // side at once: during a slide it stays where the animation put it.
    const bool sliding = RecMenuContainer && FloatContainerAnimation && FloatContainerAnimation->Running();
    // X has to be read before the base call, which overwrites it. The other bounds are read
    // afterwards, so a new height from the realignment still counts during a slide.
    const float x = sliding ? RecMenuContainer->Position()->X() : 0;
    TFrame::DoRealign();
    if (sliding)
        RecMenuContainer->SetBoundsFromAlign(x, RecMenuContainer->Position()->Y(), RecMenuContainer->Width(),
                                             RecMenuContainer->Height());
}

// The opening slide reversed: in the example of 400 and 250, from 150 back to 680. The flag is set
// before Start, so that the finish handler knows the direction.
void TFrmMenuRight::BtnCloseMenuClick(TObject*) {
    isOnClose = true;
    FloatContainerAnimation->SetStartValue(DeviceScreenWidth - RecMenuContainer->Width());
    FloatContainerAnimation->SetStopValue(float(LayoutStartPosition));
    FloatContainerAnimation->Start();
}

void TFrmMenuRight::RecBodyClick(TObject* Sender) {
    BtnCloseMenuClick(Sender);
}

// Runs after both directions; a finished opening leaves at the isOnClose test. The frame is hidden
// here, not freed, and the browsers return only once the panel is out of sight.
void TFrmMenuRight::FloatContainerAnimationFinish(TObject*) {
    FloatContainerAnimation->Stop();
    if (!isOnClose) return;
    SetVisible(false);
    if (CallerForm) SetWebBrowsersVisible(CallerForm, true);
}

// An entry whose hook is not set does nothing. The hook gets the menu's parent to work on, not the
// menu itself.
void TFrmMenuRight::BtnOpenCSVClick(TObject*) {
    if (MenuRightHooks().ListViewToExcel) MenuRightHooks().ListViewToExcel(Parent());
}

void TFrmMenuRight::LblMyProfileClick(TObject*) {
    if (MenuRightHooks().ShowMyProfile) MenuRightHooks().ShowMyProfile(Parent());
}

// The answer may come after the frame is gone. The lambda holds a weak pointer, which does not
// keep the flag alive, and uses this only if the flag still exists. No is the default button.
void TFrmMenuRight::BtnLeaveProjectClick(TObject*) {
    std::weak_ptr<bool> alive = FAlive;
    TDialogService::MessageDialog(
        LocalizeText(QStringLiteral("Are You Sure Leave From Project?|Projeden Ayrılmak İstiyor Musunuz?")),
        TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbNo, 0,
        [this, alive](TModalResult result) {
            if (!alive.expired()) LeaveAnswered(result);
        });
}

// Any answer but Yes changes nothing. The main form closes only after LeaveProject has reported
// success, so a failed attempt leaves the project open.
void TFrmMenuRight::LeaveAnswered(TModalResult AResult) {
    if (AResult != mrYes) return;
    // The open project's firm and project are the current ones.
    if (ProjectListHost().LeaveProject() && ProjectListHost().MainForm) ProjectListHost().MainForm->Close();
}

TMenuRightHooks& MenuRightHooks() {
    static TMenuRightHooks hooks;
    return hooks;
}

TFrmMenuRight*& FrmMenuRight() {
    static TFrmMenuRight* menu = nullptr;
    return menu;
}

// The slot is emptied before the frame is freed, so nothing can reach a half-destroyed menu
// through it.
void FreeMenuRight() {
    TFrmMenuRight* menu = FrmMenuRight();
    FrmMenuRight() = nullptr;
    TObject::Free(menu);
}

// Without a form this frees the menu, so a caller can use one function for both.
void ShowMenuRight(TCommonCustomForm* AForm) {
    if (!AForm) {
        FreeMenuRight();
        return;
    }
    TFrmMenuRight* menu = ReplaceCoveringFrame(FrmMenuRight(), AForm);
    // Hidden first so that showing it below is a real change and VisibleChanged sets up the slide;
    // a frame that was already visible would keep its old values.
    menu->SetVisible(false);
    menu->CallerForm = AForm;
    SetWebBrowsersVisible(AForm, false);
    if (TKvaApp* app = AppObject()) {
        menu->LblProjectUserName->SetText(app->FAppUserDisplayName);
        menu->LblProjectName->SetText(app->FAppProjectName);
    }
    menu->SetVisible(true);
    menu->BringToFront();
    menu->FloatContainerAnimation->Start();
    if (IsScriptFormClass(AForm->ClassName())) menu->PnlOpenCSV->SetVisible(false);
}

// Looks only at components the form owns directly and matches the class name exactly. A browser
// owned by another component, such as a frame on the form, is not reached.
void SetWebBrowsersVisible(TComponent* AForm, bool AVisible) {
    if (!AForm) return;
    for (int i = 0; i < AForm->ComponentCount(); ++i)
        if (auto* browser = dynamic_cast<TControl*>(AForm->Components(i));
            browser && browser->ClassName() == QLatin1String("TKvWebBrowser"))
            browser->SetVisible(AVisible);
}

// Has to run before the menu is opened through the hooks. The lambdas capture nothing, so they
// stay valid for the whole run, and a second call just sets them again.
void InstallMenuRight() {
    SideMenuHooks().Show = [](TCommonCustomForm* form) { ShowMenuRight(form); };
    SideMenuHooks().Free = [] { FreeMenuRight(); };
}

} // namespace kv
