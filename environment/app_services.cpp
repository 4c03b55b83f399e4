// The application object's small operations, its notifications and mail to
// project members, the selected-record texts, the record-set copies for the
// built-in screens and the screens above the environment.

#include "environment/app_screen_hooks.h"
#include "environment/application_object.h"
#include "environment/routine_call.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "environment/selected_info.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/hex_color.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"

#include <memory>

namespace kv {

// The one set of hooks, made at the first call and handed out by reference so that the installer
// can fill it in place. Callers test a hook before using it.
TAppScreenHooks& AppScreenHooks() {
    static TAppScreenHooks hooks;
    return hooks;
}

namespace {

// Being noreturn, it lets a caller test a hook on one line and call it on the next: an empty hook
// never gets as far as the call.
[[noreturn]] void ScreenMissing(const char* screen) {
    throw Exception(QStringLiteral("The %1 is not available in this client").arg(QLatin1String(screen)));
}

// The member GUIDs of the open project, ";"-separated; false when the cloud
// gave no member data.
bool MemberList(QString& members) {
    // The reply is freed on leaving. A reply without a RESULT_DATA field still counts as an
    // answer: the result is true and members stays as the caller passed it.
    std::unique_ptr<TKvJSONQuery> data(ScriptCloud().GetFirmProjectUserData(QStringLiteral("AllUsersGUID")));
    if (!data) return false;
    if (TField* f = data->FindField(QStringLiteral("RESULT_DATA"))) members = f->AsString();
    return true;
}

// Compares whole entries, ignoring case and outer spaces. With the list "A1; b2" the guid "B2 " is
// found, while "A" is not; a blank guid is refused before the list is looked at.
bool IsMember(const QString& members, const QString& guid) {
    if (guid.trimmed().isEmpty()) return false;
    for (const QString& entry : members.split(u';', Qt::SkipEmptyParts))
        if (entry.trimmed().compare(guid.trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A copy made through JSON; with a filter, only the records that pass it,
// in a second copy that shows no filter.
TKvJSONQuery* CopyThroughJson(TKvJSONQuery* source, const QString& filter) {
    // No source gives no copy, so the RzAssignTo methods empty their slot when they are passed
    // null.
    if (!source) return nullptr;
    TKvJSONQuery* copy = JsonToQuery(source->GetJSONString());
    if (filter.isEmpty()) return copy;
    // The filter is set on the first copy and not on the source, so the dataset the screen is
    // showing keeps its own filter and position. This copy is only a step on the way and is freed
    // once the second has been made from its text.
    std::unique_ptr<TKvJSONQuery> filtered(copy);
    filtered->SetFilter(filter);
    filtered->SetFiltered(true);
    return JsonToQuery(filtered->GetJSONString());
}

} // namespace

void TKvaApp::ProcessMessages() {
    Application()->ProcessMessages();
}

int TKvaApp::KavrenaID() {
    return 1;
}

// The text "null", in any case, gives 0 without being parsed. The result has 64 bits because an
// opaque colour such as 0xFF000000 is 4278190080, above the signed 32-bit limit of 2147483647, and
// would otherwise turn negative.
std::int64_t TKvaApp::HexToColor(const QString& HexStr) {
    if (HexStr.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) return 0;
    return std::int64_t(HexTextToAlphaColor(HexStr));
}

// False comes from three places: no member data, silently; a user who is not in the list, with a
// message; and an empty reply from the sending call.
bool TKvaApp::SendNotification(const QString& TitleStr, const QString& BodyStr, const QString& UserGUID) {
    QString members;
    if (!MemberList(members)) return false;
    // The GUID must be a whole entry of the list: a part of one is no member.
    if (!IsMember(members, UserGUID)) {
        ShowEnvironmentMessage(QStringLiteral("This User [") + UserGUID + QStringLiteral("] is Not a Member of this Project"));
        return false;
    }
    // The project name follows the title, so "Hello" in the project "Shop" is sent as "Hello
    // Shop". SendNotifyAllUsers sends its title unchanged.
    return !ScriptCloud().SendNotificationToUser(UserGUID, TitleStr + u' ' + FAppProjectName, BodyStr).isEmpty();
}

// Here the member list only decides whether to go on: without member data nothing is sent. The
// recipients are worked out by the cloud call from WithoutUsers.
bool TKvaApp::SendNotifyAllUsers(const QString& TitleStr, const QString& BodyStr, const QString& WithoutUsers) {
    QString members;
    if (!MemberList(members)) return false;
    return !ScriptCloud().SendNotificationExcept(WithoutUsers, TitleStr, BodyStr).isEmpty();
}

bool TKvaApp::SendMailNoReplay(const QString& TitleStr, const QString& BodyStr, const QString& UserGUID) {
    return ScriptCloud().SendMemberMail(UserGUID, TitleStr, BodyStr);
}

// Works in two steps: the kind selects three texts of the selected record, then the name selects
// one of them. An unknown kind, an unknown name or a missing selection record gives an empty text,
// not an error.
QString TKvaApp::GetFormVariable(TFormTemplate SourceForm, const QString& VarName) {
    TPSelectedInfo* s = GlobalSelectedInfo();
    if (!s) return QString();
    // Pointers, so that only the one text asked for is copied.
    struct TTexts {
        const QString *Guid, *Code, *Name;
    };
    TTexts t{};
// Pastes rec into the member names: KV_KIND(ftItems, Item) takes the addresses of Rec_Item_GUID,
// Rec_Item_Code and Rec_Item_Name. A new kind therefore needs all three members in TPSelectedInfo.
// The default case returns, so the pointers are set whenever the code below reads them.
#define KV_KIND(kind, rec) \
    case kind: t = {&s->Rec_##rec##_GUID, &s->Rec_##rec##_Code, &s->Rec_##rec##_Name}; break;
    switch (SourceForm) {
        KV_KIND(ftItems, Item)
        KV_KIND(ftProducts, Product)
        KV_KIND(ftCustomers, Customer)
        KV_KIND(ftTasks, Task)
        KV_KIND(ftEmployees, Employee)
        KV_KIND(ftTypes, Type)
        KV_KIND(ftMembers, Member)
        KV_KIND(ftGroups, Group)
        KV_KIND(ftMasters, Master)
        KV_KIND(ftActivities, Activity)
        KV_KIND(ftPollquizs, Pollquiz)
    default: return QString();
    }
#undef KV_KIND
    const QString name = VarName.toUpper();
    if (name == QStringLiteral("GUID")) return *t.Guid;
    if (name == QStringLiteral("CODE")) return *t.Code;
    if (name == QStringLiteral("NAME")) return *t.Name;
    return QString();
}

// Stores a copy taken now, so the slot keeps the values from before a post while the source goes
// on changing.
void TKvaApp::RzAssignToBeforeDataSet(TKvJSONQuery* xdsSource) {
    SetDBPostQueryBefore(CopyThroughJson(xdsSource, QString()));
}

void TKvaApp::RzAssignToAfterDataSet(TKvJSONQuery* xdsSource) {
    SetDBPostQueryAfter(CopyThroughJson(xdsSource, QString()));
}

// An empty filter copies all that the source's JSON text holds; otherwise the slot gets just the
// passing records.
void TKvaApp::RzAssignToSelectedItemDataSet(TKvJSONQuery* xdsSource, const QString& xSourceFilter) {
    SetDBSelectedQItemForThread(CopyThroughJson(xdsSource, xSourceFilter));
}

void TKvaApp::RzAssignToSelectedItemDataSetGuide(TKvJSONQuery* xdsSource, const QString& xSourceFilter) {
    SetDBSelectedQItemForGuide(CopyThroughJson(xdsSource, xSourceFilter));
}

// Null or a component that is not a control is passed over without an error. Edges that are false
// are left out of the set, so the call replaces the anchors as a whole.
void TKvaApp::SetAnchors(TComponent* AControl, bool ALeft, bool ATop, bool ARight, bool ABottom) {
    auto* control = dynamic_cast<TControl*>(AControl);
    if (!control) return;
    // An aligned control is placed by its alignment, so this is dropped before the anchors are
    // set.
    control->SetAlign(TAlignLayout::None);
    TAnchors anchors;
    if (ALeft) anchors.Include(akLeft);
    if (ATop) anchors.Include(akTop);
    if (ARight) anchors.Include(akRight);
    if (ABottom) anchors.Include(akBottom);
    control->SetAnchors(anchors);
}

void TKvaApp::CallUserProfile(TComponent* OnForm) {
    if (!AppScreenHooks().ShowUserProfile) ScreenMissing("project list");
    AppScreenHooks().ShowUserProfile(OnForm);
}

// The form is tested before the hook, so without an active form the call does nothing even in a
// client that has no list screen.
void TKvaApp::ReloadFormData() {
    if (!ScripterActiveForm) return;
    if (!AppScreenHooks().ReloadListScreen) ScreenMissing("list template screen");
    AppScreenHooks().ReloadListScreen(ScripterActiveForm);
}

// The routine texts are qualified during the call, before the screen gets them. The returned text
// is empty in every case; the outcome reaches the script through the three routines.
QString TKvaApp::CallPollQuizAnswers(TComponent* OwnerForm, const QString& OnCompletedScript,
                                     const QString& OnCompleteErrorScript, const QString& OnHideScript) {
    const QString completed = QualifyRoutineText(OnCompletedScript);
    const QString error = QualifyRoutineText(OnCompleteErrorScript);
    const QString hide = QualifyRoutineText(OnHideScript);
    if (!AppScreenHooks().ShowPollquizAnswers) ScreenMissing("survey answering screen");
    AppScreenHooks().ShowPollquizAnswers(OwnerForm, completed, error, hide);
    return QString();
}

void TKvaApp::RuntimeDebugDesign(TComponent* AForm) {
    if (!AppScreenHooks().QuickDesign) ScreenMissing("form designer");
    if (!AForm) throw Exception(QStringLiteral("Editing Control is not assigned"));
    AppScreenHooks().QuickDesign(AForm);
}

} // namespace kv
