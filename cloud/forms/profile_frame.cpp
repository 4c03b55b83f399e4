/*
 * Builds the member's side panel in code, over a layer that dims the form, and carries out its
 * entries. Logging out and deleting the account first ask: the handler stores the mode in
 * ConfirmTaskDialog's Tag, AskConfirmation shows the question in the list's dialog or the panel's
 * own, and the common button handler reads the Tag back to choose the action. A deleted account
 * ends in the same SignOut as a logout, with the user's cached data dropped on the way.
 * InstallUserProfile connects the panel to the application's profile hook, which needs the project
 * list to exist when it is called.
 */
#include "cloud/forms/profile_frame.h"

#include "cloud/catalogue.h"
#include "cloud/forms/form_building.h"
#include "cloud/forms/member_sign_out.h"
#include "cloud/forms/project_list_form.h"
#include "cloud/offline_cache.h"
#include "environment/app_screen_hooks.h"
#include "environment/application_object.h"
#include "platform/base/localization.h"
#include "platform/base/user_info.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/json_query.h"
#include "platform/packs/ux_task_dialog.h"
#include "platform/ui/animation.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/brush.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/image.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/label.h"
#include "platform/ui/tool_glyphs.h"
#include "platform/ui/shapes.h"
#include "shell/clipboard_text.h"

#include <memory>

namespace kv {

namespace {

// Where every entry's text starts, with or without a picture before it.
constexpr float kEntryTextLeft = 44;
// Has to stay below kEntryTextLeft: the difference, 44 - 36 = 8, becomes the gap between picture
// and text.
constexpr float kEntryImageWidth = 36;

// One entry of the panel: a clickable strip holding its label.
TRectangle* AddProfileEntry(TFrameProfile* frame, TFmxObject* parent, const QString& name, float y,
                            TLabel*& label) {
    // Top-aligned controls stack, so y settles the order and not the place. The avatar takes 20 +
    // 72, the name 30 and the ID 36, so the first entry starts at 158 although it is given 200. A
    // new entry needs a y between those of its neighbours.
    auto* entry = AddControl<TRectangle>(frame, parent, QStringLiteral("Rec") + name, TAlignLayout::Top, 44);
    entry->Position()->SetY(y);
    entry->Fill()->SetColor(TAlphaColors::White);
    entry->Stroke()->SetKind(TBrushKind::None);
    entry->SetHitTest(true);
    label = AddControl<TLabel>(frame, entry, QStringLiteral("Lbl") + name, TAlignLayout::Client);
    SetControlMargins(label, kEntryTextLeft, 0, 4, 0);
    return entry;
}

// The entry's picture, in the space before its text: the label keeps
// starting where the labels of entries without a picture start.
// The picture of an entry: the icon of its role (see tool_glyphs.h).
TImage* AddEntryImage(TFrameProfile* frame, TRectangle* entry, TLabel* label, const QString& name,
                      const QString& role) {
    auto* image = AddControl<TImage>(frame, entry, name, TAlignLayout::Left);
    image->SetWidth(kEntryImageWidth);
    image->Bitmap()->SetImage(ToolGlyphImage(role, 24));
    // The picture now takes the mouse itself and a click on it does not count as one on the strip,
    // so the constructor binds the same handler to both.
    image->SetHitTest(true);
    // The picture already takes 36 from the left of the strip, so the label's margin shrinks from
    // 44 to 8 and the text still starts at 44.
    SetControlMargins(label, kEntryTextLeft - kEntryImageWidth, 0, 4, 0);
    return image;
}

} // namespace

QString ProfileVersionText() {
    return QStringLiteral("Kavrena v1.1.0.25\r20260209.144621");
}

// One function object for the whole program, returned by reference so that assigning to it
// installs the report screen; empty means there is none. The constructor reads it once for the
// entry's visibility, so it has to be installed before the panel is made.
std::function<void()>& ProfileReportScreen() {
    static std::function<void()> show;
    return show;
}

TFrameProfile::TFrameProfile(TComponent* AOwner) : TFrame(AOwner) {
    SetName(QStringLiteral("FrameProfile"));
    RecBody = AddControl<TRectangle>(this, this, QStringLiteral("RecBody"), TAlignLayout::Contents);
    // Alpha B3 is 179 of 255: about 70 percent black, with the form still visible behind it.
    RecBody->Fill()->SetColor(AlphaColor(0xB3000000));
    RecBody->Stroke()->SetKind(TBrushKind::None);
    RecProfileContainer =
        AddControl<TRectangle>(this, this, QStringLiteral("RecProfileContainer"), TAlignLayout::Left);
    RecProfileContainer->SetWidth(PanelWidth);
    RecProfileContainer->Fill()->SetColor(AlphaColor(0xFFF4F6F8));
    RecProfileContainer->Stroke()->SetKind(TBrushKind::None);
    // The animation drives a property of its parent, so it has to be a child of the container. It
    // runs from -PanelWidth, just outside the left edge, to 0 in a tenth of a second.
    FloatContainerAnimation = new TFloatAnimation(RecProfileContainer);
    FloatContainerAnimation->SetName(QStringLiteral("FloatContainerAnimation"));
    FloatContainerAnimation->SetParent(RecProfileContainer);
    FloatContainerAnimation->SetPropertyName(QStringLiteral("Position.X"));
    FloatContainerAnimation->SetStartValue(-PanelWidth);
    FloatContainerAnimation->SetStopValue(0);
    FloatContainerAnimation->SetDuration(0.1f);

    ImgAvatar =
        AddControl<TImage>(this, RecProfileContainer, QStringLiteral("ImgAvatar"), TAlignLayout::Top, 72);
    ImgAvatar->SetHitTest(true);
    SetControlMargins(ImgAvatar, 0, 20, 0, 0);
    LblDisplayName = AddControl<TLabel>(this, RecProfileContainer, QStringLiteral("LblDisplayName"),
                                        TAlignLayout::Top, 30);
    LblDisplayName->Position()->SetY(100);
    LblDisplayName->SetTextAlign(TTextAlign::Center);
    SetTextLook(LblDisplayName, 15, AlphaColor(0xFF333333), true);
    LblUserID =
        AddControl<TLabel>(this, RecProfileContainer, QStringLiteral("LblUserID"), TAlignLayout::Top, 36);
    LblUserID->Position()->SetY(140);
    LblUserID->SetTextAlign(TTextAlign::Center);
    LblUserID->SetHitTest(true);
    SetTextLook(LblUserID, 10, AlphaColor(0xFF666666));
    RecLogout = AddProfileEntry(this, RecProfileContainer, QStringLiteral("Logout"), 200, LblLogout);
    ImgLogout = AddEntryImage(this, RecLogout, LblLogout, QStringLiteral("ImgLogout"), QStringLiteral("exittoolbutton"));
    RecDeleteAccount =
        AddProfileEntry(this, RecProfileContainer, QStringLiteral("DeleteAccount"), 250, LblDeleteAccount);
    ImgDeleteAccount =
        AddEntryImage(this, RecDeleteAccount, LblDeleteAccount, QStringLiteral("ImgDeleteAccount"),
                      QStringLiteral("deletetoolbutton"));
    RecExit = AddProfileEntry(this, RecProfileContainer, QStringLiteral("Exit"), 300, LblExit);
    // RecLogoutClick serves this entry too and knows it by this Tag; without it Exit would ask the
    // logout question.
    RecExit->SetTag(1);
    RecReports = AddProfileEntry(this, RecProfileContainer, QStringLiteral("Reports"), 350, BtLabel1);
    BtLabel1->SetName(QStringLiteral("BtLabel1"));
    BtLabel1->SetText(QStringLiteral("Project Reports"));
    // Hidden in the panel's design, which leaves the report screen out of
    // every user's reach: the entry shows where the client installs it.
    RecReports->SetVisible(bool(ProfileReportScreen()));
    LblVersion =
        AddControl<TLabel>(this, RecProfileContainer, QStringLiteral("LblVersion"), TAlignLayout::Bottom, 40);
    LblVersion->SetTextAlign(TTextAlign::Center);
    SetTextLook(LblVersion, 10, AlphaColor(0xFF888888));

    // The frame's own question dialog holds the buttons and the mode.
    ConfirmTaskDialog = new TUxTaskDialog(this);
    ConfirmTaskDialog->SetName(QStringLiteral("ConfirmTaskDialog"));
    // The order counts: the first button answers as FirstCustomButton, the next as
    // FirstCustomButton + 1, and the handler takes the first for Yes.
    ConfirmTaskDialog->CustomButtons = {LocalizeText(QStringLiteral("Yes|Evet")),
                                        LocalizeText(QStringLiteral("No|Hayır"))};
    ConfirmTaskDialog->OnDialogButtonClick =
        TUxTaskDialogButtonClickEvent::Bind<&TFrameProfile::ConfirmTaskDialogDialogButtonClick>(this);
    LblDeleteAccount->SetText(LocalizeText(QStringLiteral("Delete Account|Hesabı Sil")));
    LblLogout->SetText(LocalizeText(QStringLiteral("Logout|Oturum Kapat")));
    LblExit->SetText(LocalizeText(QStringLiteral("Exit|Çıkış")));
    LblVersion->SetText(ProfileVersionText());

    RecBody->OnClick = TNotifyEvent::Bind<&TFrameProfile::RecBodyClick>(this);
    FloatContainerAnimation->OnFinish =
        TNotifyEvent::Bind<&TFrameProfile::FloatContainerAnimationFinish>(this);
    LblUserID->OnClick = TNotifyEvent::Bind<&TFrameProfile::LblUserIDClick>(this);
    ImgAvatar->OnClick = TNotifyEvent::Bind<&TFrameProfile::LblUserIDClick>(this);
    RecDeleteAccount->OnClick = TNotifyEvent::Bind<&TFrameProfile::RecDeleteAccountClick>(this);
    ImgDeleteAccount->OnClick = TNotifyEvent::Bind<&TFrameProfile::RecDeleteAccountClick>(this);
    RecLogout->OnClick = TNotifyEvent::Bind<&TFrameProfile::RecLogoutClick>(this);
    ImgLogout->OnClick = TNotifyEvent::Bind<&TFrameProfile::RecLogoutClick>(this);
    RecExit->OnClick = TNotifyEvent::Bind<&TFrameProfile::RecLogoutClick>(this);
    RecReports->OnClick = TNotifyEvent::Bind<&TFrameProfile::RecReportsClick>(this);
}

// A layout pass in mid-slide would put the panel at its final place and make it jump. X is
// therefore read before the base call and put back after it, while Y, width and height come from
// the new layout. The null checks cover a realign that arrives before the constructor has made
// both objects.
void TFrameProfile::DoRealign() {
    // The left-aligned panel stays where the slide put it while it runs.
    const bool sliding = RecProfileContainer && FloatContainerAnimation && FloatContainerAnimation->Running();
    const float x = sliding ? RecProfileContainer->Position()->X() : 0;
    TFrame::DoRealign();
    if (sliding)
        RecProfileContainer->SetBoundsFromAlign(x, RecProfileContainer->Position()->Y(),
                                                RecProfileContainer->Width(), RecProfileContainer->Height());
}

// Escape closes the panel like a click beside it. Setting key to 0 marks it as used, so nothing
// further acts on it.
void TFrameProfile::DialogKey(std::uint16_t& key, TShiftState shift) {
    if (key == vkEscape) {
        key = 0;
        RecBodyClick(this);
        return;
    }
    TFrame::DialogKey(key, shift);
}

// Bound to the avatar as well as to the ID, so either one copies the ID's text.
void TFrameProfile::LblUserIDClick(TObject*) {
    // Before a project opened there is no member GUID to copy.
    if (LblUserID->Text().isEmpty()) return;
    SetClipboardText(Variant(LblUserID->Text()));
    ShowMessage(LocalizeText(QStringLiteral("Copied|Kopyalandı")));
}

// The frame is hidden and not freed. The slide is stopped with it, so a panel closed halfway does
// not go on moving.
void TFrameProfile::RecBodyClick(TObject*) {
    SetVisible(false);
    FloatContainerAnimation->Stop();
}

// DoRealign holds the panel's X for as long as the animation runs; once it is stopped, the normal
// layout places the panel again.
void TFrameProfile::FloatContainerAnimationFinish(TObject*) {
    FloatContainerAnimation->Stop();
}

// Deletion is a preset that each caller replaces or confirms with its own mode straight after. The
// captions are localized anew, so a question follows a language change made since the panel was
// built.
void TFrameProfile::PrepareConfirmDialog() {
    ConfirmTaskDialog->SetTag(DeleteAccountMode);
    ConfirmTaskDialog->CustomButtons = {LocalizeText(QStringLiteral("Yes|Evet")),
                                        LocalizeText(QStringLiteral("No|Hayır"))};
}

// The mode stays in ConfirmTaskDialog whichever dialog asks. The lent dialog keeps this text,
// these buttons and this handler afterwards, so other code using it has to set its own before
// Execute. ADefaultButton is a button id: FirstCustomButton for Yes, one more for No.
void TFrameProfile::AskConfirmation(const QString& AQuestion, TModalResult ADefaultButton) {
    // The list's dialog is lent, with this panel's handler; without a list
    // the panel asks in its own.
    TFrmProjectList* list = FrmProjectList();
    TUxTaskDialog* dialog = list ? list->ExitTaskDialog : ConfirmTaskDialog;
    dialog->Content = AQuestion;
    dialog->CustomButtons = ConfirmTaskDialog->CustomButtons;
    dialog->DefaultButton = ADefaultButton;
    dialog->OnDialogButtonClick =
        TUxTaskDialogButtonClickEvent::Bind<&TFrameProfile::ConfirmTaskDialogDialogButtonClick>(this);
    dialog->Execute();
}

void TFrameProfile::RecDeleteAccountClick(TObject*) {
    PrepareConfirmDialog();
    // Set before the question opens, because the answer handler decides by it.
    ConfirmTaskDialog->SetTag(DeleteAccountMode);
    // Nothing brings the account back: Return answers No.
    AskConfirmation(
        LocalizeText(QStringLiteral("Are you sure you want to delete your user account?|Kullanıcı Hesabınızı "
                                    "Silmek İstediğinizden Emin Misiniz?")),
        FirstCustomButton + 1);
}

// Serves the Logout strip, its picture and the Exit strip, told apart by the sender's Tag: 1
// closes the main form, if there is one, and another value leads to the question. Here Yes is the
// default, since a logout can be undone by signing in again.
void TFrameProfile::RecLogoutClick(TObject* Sender) {
    PrepareConfirmDialog();
    ConfirmTaskDialog->SetTag(LogoutMode);
    const auto* component = dynamic_cast<TComponent*>(Sender);
    if (component && component->Tag() == 1) {
        // Exit: the program ends at once, without a question.
        if (ProjectListHost().MainForm) ProjectListHost().MainForm->Close();
        return;
    }
    AskConfirmation(LocalizeText(QStringLiteral(
                        "Are you sure you want to Logout ?|Oturumu Kapatmak İstediğinizden Emin Misiniz?")),
                    FirstCustomButton);
}

void TFrameProfile::RecReportsClick(TObject*) {
    if (ProfileReportScreen()) ProfileReportScreen()();
}

// Answers for both dialogs. An id other than Yes changes nothing. The mode is read from
// ConfirmTaskDialog and not from the sender, which may be the list's dialog.
void TFrameProfile::ConfirmTaskDialogDialogButtonClick(TObject*, int AButtonID) {
    if (AButtonID != FirstCustomButton) return;
    if (ConfirmTaskDialog->Tag() == DeleteAccountMode)
        DeleteAccount();
    else
        SignOut(false);
}

// The answer is the first field of the first row, whatever its name, and 1 means deleted. A blank
// reply, an empty result or one without fields leaves the answer empty and ends in the error
// message. After a failure the panel stays open and the user stays signed in.
void TFrameProfile::DeleteAccount() {
    // Offline the call shows its own message and answers nothing: a refusal.
    const QString reply = DeleteMember();
    QString answer;
    if (!reply.trimmed().isEmpty()) {
        // The query belongs to this block, and the unique_ptr frees it even when reading a field
        // throws.
        const std::unique_ptr<TKvJSONQuery> query(JsonToQuery(reply));
        if (query->Active() && !query->IsEmpty() && query->FieldCount() > 0) {
            query->First();
            answer = query->Fields()->Fields(0)->AsString();
        }
    }
    if (answer == QLatin1String("1")) {
        ShowMessage(LocalizeText(QStringLiteral("Account Deleted!|Hesap Silindi")));
        SignOut(true);
    } else {
        // The service's answer goes in front: with -2 the text starts "-2 : ERROR!!!", and with an
        // empty answer it starts at the colon. Both language halves therefore begin with the
        // separator.
        ShowMessage(answer + LocalizeText(QStringLiteral(
                                 " : ERROR!!! Unable to Delete Account!| : HATA: Hesap Silinemedi!")));
    }
}

// The common end of logout and deletion. The cache is dealt with before SignOutToLogin, while
// UserInfo still names the account; a plain logout leaves the cached data in place.
void TFrameProfile::SignOut(bool AForgetAccount) {
    SetVisible(false);
    // The account is gone in the cloud: nothing of it stays on the device.
    if (AForgetAccount && TCacheLib::IsOpen()) {
        // The name is forgotten as it stands and, if that differs, trimmed: for "ann " both "ann "
        // and "ann" go, while for "ann" the second call is skipped.
        TCacheLib::ForgetUser(UserInfo().UserName);
        if (UserInfo().UserName.trimmed() != UserInfo().UserName)
            TCacheLib::ForgetUser(UserInfo().UserName.trimmed());
    }
    SignOutToLogin();
}

// The list is looked up at each call and not at installation, so this may run before the list
// exists; a call made without one throws.
void InstallUserProfile() {
    AppScreenHooks().ShowUserProfile = [](TComponent* OnForm) {
        TFrmProjectList* list = FrmProjectList();
        if (!list) throw Exception(QStringLiteral("The profile needs the project list"));
        // The panel of an earlier showing is freed and its pointer cleared at once, so
        // ImgProfileClick does not find a pointer to a freed frame.
        if (list->profilePage) {
            TObject::Free(list->profilePage);
            list->profilePage = nullptr;
        }
        // A component that is no form gives null, which also drops the form of an earlier call.
        // FreeNotification has the form tell the list when it is destroyed, so that the list can
        // let go of its pointer.
        list->AppSingleProjectForm = dynamic_cast<TCommonCustomForm*>(OnForm);
        if (list->AppSingleProjectForm) list->AppSingleProjectForm->FreeNotification(list);
        list->ImgProfileClick(list);
    };
}

} // namespace kv
