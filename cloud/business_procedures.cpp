/*
 * Turns project operations into stored procedure calls and their replies into datasets, flags or
 * text. The usual path is the Offline test, a head from Cloud or ProcHead, arguments from StdArgs,
 * then SendTracedQuery; list reads hand the reply to JsonToQuery, while record saves judge it with
 * IsQueryResultOk first. The current firm, project and session are read at call time, so they have
 * to be in place beforehand. The state written here is the last result GUID, reset and refilled by
 * SaveTemplateRecord and read back through LastResultGUID. Notifications bypass this path and go
 * to the notification service, and CopyRecordTo works on open datasets alone.
 */
#include "cloud/business_procedures.h"

#include "cloud/auth_service.h"
#include "cloud/cloud_context.h"
#include "cloud/cloud_statements.h"
#include "cloud/notification_service.h"
#include "cloud/offline_messages.h"
#include "cloud/procedure_call.h"
#include "cloud/query_result.h"
#include "cloud/reachability.h"
#include "cloud/record_json.h"
#include "cloud/request_encoding.h"
#include "cloud/rz_mes.h"
#include "environment/application_object.h"
#include "platform/data/field_kinds.h"
#include "platform/data/json_query.h"
#include "platform/base/localization.h"

#include <memory>

namespace kv {

namespace {

// The entities of the template operations by record kind: the list
// procedure's plural and the save procedure's singular. Threads and their
// view share one table.
struct TTemplateEntity {
    int Kind;
    const char16_t* Plural;
    const char16_t* Singular;
};

// Rows are found by their Kind value, not by position: 13 is absent, so kind 14 sits at index 12.
// Kinds 6 and 14 name the same entity, so both list through the Threads procedure and save through
// the Thread one.
constexpr TTemplateEntity kTemplateEntities[] = {
    {1, u"Items", u"Item"},      {2, u"Products", u"Product"},     {3, u"Customers", u"Customer"},
    {4, u"Tasks", u"Task"},      {5, u"Employees", u"Employee"},   {6, u"Threads", u"Thread"},
    {7, u"TTypes", u"TType"},    {8, u"Members", u"Member"},       {9, u"Groups", u"Group"},
    {10, u"Masters", u"Master"}, {11, u"Activities", u"Activity"}, {12, u"ThreadDetails", u"ThreadDetail"},
    {14, u"Threads", u"Thread"}, {15, u"Pollquizs", u"Pollquiz"},
};

// The result points into the constant table, so it stays valid and must not be freed. Null means
// the kind has no row; the name lookups turn that into an empty text, CheckedEntity into an
// exception.
const TTemplateEntity* EntityOf(int kind) {
    for (const TTemplateEntity& e : kTemplateEntities)
        if (e.Kind == kind) return &e;
    return nullptr;
}

// A kind without a procedure would send a statement without a head.
const TTemplateEntity& CheckedEntity(int kind) {
    const TTemplateEntity* entity = EntityOf(kind);
    if (!entity) throw EArgumentException(QStringLiteral("Record kind %1 has no cloud procedure").arg(kind));
    return *entity;
}

// Must stay outside the message numbers passed to Offline, which start at 0.
constexpr int kSilent = -1;

// True when the internet probe fails; the site's message is shown then
// (none for kSilent).
bool Offline(int site) {
    if (IsInternetAvailable()) return false;
    if (site != kSilent) RzMes(LocalizeText(BusinessOfflineMessage(site)));
    return true;
}

// The head ends where the first argument begins, so callers append the argument list directly,
// without a separator of their own.
QString Cloud(const QString& procedure) {
    return ProcHead(QStringLiteral("zbncloud"), procedure);
}

// Plain concatenation, so the prefix has to carry everything up to the entity: the save prefix
// ends in P, and with Item it gives PrgProc_SG_Cloud_InsertUpdatePItem.
QString Procedure(const char16_t* prefix, const char16_t* entity) {
    return QString::fromUtf16(prefix) + QString::fromUtf16(entity);
}

// CommonProcArgs, then each text as a quoted literal.
QString StdArgs(std::initializer_list<QString> texts = {}) {
    // Arguments are positional: the common ones come first and the texts follow in the order
    // given. A key of empty text and a filter of 1=1 add ,'','1=1' to the end. An empty text still
    // takes its place, so later arguments do not shift.
    QString args = CommonProcArgs();
    for (const QString& t : texts) args += QLatin1Char(',') + QuotedStrW(t);
    return args;
}

// The reply is parsed without an IsQueryResultOk test, so a caller that must tell a failure from
// data has to look at the fields of the dataset, as GetProjectReportHtml does.
TKvJSONQuery* SendForRecords(const QString& statement) {
    return JsonToQuery(SendTracedQuery(statement));
}

// A list of the current project by key and filter, silent offline.
TKvJSONQuery* ListOf(const char16_t* entity, const QString& key, const QString& filter) {
    // Null here means offline, not an empty list, so callers test the pointer before using it. The
    // entity text is used as given, without the kind table, which lets entities that have no
    // record kind be listed too.
    if (Offline(kSilent)) return nullptr;
    return SendForRecords(Cloud(Procedure(u"PrgProc_SG_Cloud_ListOfFirmProject", entity)) +
                          StdArgs({key, filter}));
}

// The value of a field of the first record; empty without that field.
QString FirstValue(TKvJSONQuery& q, const QString& field) {
    if (!q.Active()) return QString();
    // Moves the dataset's cursor to the first record. The Eof test after it covers a reply with
    // fields but no rows, so a missing field, a missing row and an empty value all come back as
    // empty text.
    q.First();
    TField* f = q.FindField(field);
    return f && !q.Eof() ? f->AsString() : QString();
}

// Kept in the cloud session for callers on any thread, and in the
// application object, where scripts and screens read it.
void SetLastResultGUID(const QString& guid) {
    CloudContext().Session().SetLastResultGUID(guid);
    // Without an application object only the session copy is updated; LastResultGUID reads that
    // one.
    if (TKvaApp* app = AppObject()) app->FLastResultGUID = guid;
}

} // namespace

// The bare procedure name without the database: kind 1 gives
// PrgProc_SG_Cloud_ListOfFirmProjectItems, kind 13 an empty text.
QString TemplateListProcedure(int AFormTemplate) {
    const TTemplateEntity* e = EntityOf(AFormTemplate);
    return e ? Procedure(u"PrgProc_SG_Cloud_ListOfFirmProject", e->Plural) : QString();
}

QString TemplateSaveProcedure(int AFormTemplate) {
    const TTemplateEntity* e = EntityOf(AFormTemplate);
    return e ? Procedure(u"PrgProc_SG_Cloud_InsertUpdateP", e->Singular) : QString();
}

// ------------------------------------------------------------ record lists

TKvJSONQuery* ListTemplateRecords(int AFormTemplate, const QString& AKey, const QString& AFilter) {
    // The kind is checked before the internet test, so an unsupported kind raises the same
    // exception online and offline.
    const TTemplateEntity& entity = CheckedEntity(AFormTemplate);
    if (Offline(0)) return nullptr;
    return SendForRecords(Cloud(Procedure(u"PrgProc_SG_Cloud_ListOfFirmProject", entity.Plural)) +
                          StdArgs({AKey, AFilter}));
}

TKvJSONQuery* ListProjectProducts(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Products", AKey, AFilter);
}
TKvJSONQuery* ListProjectMembers(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Members", AKey, AFilter);
}
TKvJSONQuery* ListProjectPollquizs(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Pollquizs", AKey, AFilter);
}
TKvJSONQuery* ListProjectTTypes(const QString& AKey, const QString& AFilter) {
    return ListOf(u"TTypes", AKey, AFilter);
}
TKvJSONQuery* ListProjectGroups(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Groups", AKey, AFilter);
}
TKvJSONQuery* ListProjectMasters(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Masters", AKey, AFilter);
}
TKvJSONQuery* ListProjectActivities(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Activities", AKey, AFilter);
}
TKvJSONQuery* ListProjectItems(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Items", AKey, AFilter);
}
TKvJSONQuery* ListProjectCustomers(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Customers", AKey, AFilter);
}
TKvJSONQuery* ListProjectEmployees(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Employees", AKey, AFilter);
}
TKvJSONQuery* ListProjectTasks(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Tasks", AKey, AFilter);
}
TKvJSONQuery* ListProjectThreads(const QString& AKey, const QString& AFilter) {
    return ListOf(u"Threads", AKey, AFilter);
}
// Answers, questions and choices have no row in the kind table, so ListTemplateRecords cannot
// reach them; only kind 15, the surveys themselves, is there.
TKvJSONQuery* ListProjectPollquizAnswers(const QString& AKey, const QString& AFilter) {
    return ListOf(u"PollquizAnswers", AKey, AFilter);
}
TKvJSONQuery* ListProjectPollquizQuestions(const QString& AKey, const QString& AFilter) {
    return ListOf(u"PollquizQuestions", AKey, AFilter);
}
TKvJSONQuery* ListProjectPollquizChoices(const QString& AKey, const QString& AFilter) {
    return ListOf(u"PollquizChoices", AKey, AFilter);
}
// Calls a procedure of its own, ending in ThreadsView, whereas ListTemplateRecords with kind 14
// calls the one ending in Threads.
TKvJSONQuery* ListProjectThreadsView(const QString& AKey, const QString& AFilter) {
    return ListOf(u"ThreadsView", AKey, AFilter);
}

TKvJSONQuery* ListProjectMetaFiles(const QString& AOwnerTable, const QString& AKey, const QString& AFilter) {
    if (Offline(kSilent)) return nullptr;
    // The owner table is the first parameter here but the last argument of the procedure, after
    // key and filter.
    return SendForRecords(Cloud(QStringLiteral("PrgProc_SG_Cloud_ListOfFirmProjectMetaFiles")) +
                          StdArgs({AKey, AFilter, AOwnerTable}));
}

// ------------------------------------------------------------ other reads

TKvJSONQuery* ListProjectSqlSelect(const QString& ASqlText) {
    if (Offline(kSilent)) return nullptr;
    return SendForRecords(Cloud(QStringLiteral("PrgProc_SG_Cloud_ListOfFirmProjectSQLSelect")) +
                          StdArgs({ASqlText}));
}

TKvJSONQuery* ListProjectAssets(const QString& AText) {
    if (Offline(kSilent)) return nullptr;
    return SendForRecords(Cloud(QStringLiteral("PrgProc_SG_Cloud_ListOfProjectAssets")) + StdArgs({AText}));
}

TKvJSONQuery* GetFirmProjectUserData(const QString& ADataID) {
    if (Offline(3)) return nullptr;
    return SendForRecords(Cloud(QStringLiteral("PrgProc_SG_Cloud_GetFirmProjectUserData")) +
                          StdArgs({ADataID}));
}

TKvJSONQuery* GetGameEngineData(const QString& ACommand, const QString& AData) {
    if (Offline(4)) return nullptr;
    return SendForRecords(Cloud(QStringLiteral("PrgProc_SG_Cloud_ServiceGameEngineGetData")) +
                          StdArgs({ACommand, AData}));
}

TKvJSONQuery* IncludeMemberToProject(const QString& AMemberGUID) {
    if (Offline(7)) return nullptr;
    return SendForRecords(Cloud(QStringLiteral("PrgProc_SG_Cloud_DoMemberIncludeToProjectInApp")) +
                          StdArgs({AMemberGUID}));
}

QString GetProjectReportHtml() {
    // There is no Offline call in this operation, so a lost connection shows no offline message
    // from here; a transport error goes up to the caller.
    if (CurrentFirmGuid().isEmpty() || CurrentProjectGuid().isEmpty()) {
        RzMes(QStringLiteral("Project Not Selected"));
        return QString();
    }
    const std::unique_ptr<TKvJSONQuery> q(SendForRecords(
        ProcHead(QStringLiteral("ZBNCLOUD"), QStringLiteral("PrgProc_SG_Cloud_ListOfFirmProjectReports")) +
        StdArgs()));
    // The fields of the reply decide the outcome: HTML wins when both are present, and Description
    // is shown as a message only when there is no HTML field. An HTML field without a row gives an
    // empty text and no message.
    if (q->IfFieldExists(QStringLiteral("HTML"))) return FirstValue(*q, QStringLiteral("HTML"));
    if (q->IfFieldExists(QStringLiteral("Description"))) RzMes(FirstValue(*q, QStringLiteral("Description")));
    return QString();
}

QString GetMemberDisplayName() {
    if (!IsInternetAvailable()) return QString();
    // Only an empty literal and the session are passed, not StdArgs, because this procedure takes
    // no firm or project. The session GUID is appended as it comes, so GetSessionGUID has to
    // deliver a finished literal.
    const QString reply = SendTracedQuery(
        ProcHead(QStringLiteral("ZBNCLOUD"), QStringLiteral("PrgProc_SG_Cloud_ListOfMemberInfo")) +
        QStringLiteral("''") + QLatin1Char(',') + AuthService().GetSessionGUID());
    if (!IsQueryResultOk(reply)) return QStringLiteral("User");
    const std::unique_ptr<TKvJSONQuery> q(JsonToQuery(reply));
    return FirstValue(*q, QStringLiteral("DisplayName"));
}

// ------------------------------------------------------------ writes and actions

bool SaveTemplateRecord(int AFormTemplate, const QString& ARecordJson) {
    // Checking the kind comes first, so an exception for a bad kind leaves the last result GUID
    // untouched and sends nothing.
    const TTemplateEntity& entity = CheckedEntity(AFormTemplate);
    const QString json = WithWholeNumbers(ARecordJson);
    if (Offline(1)) return false;
    // The JSON goes last, after the common arguments, as a Unicode literal rather than through
    // StdArgs, whose texts become ordinary quoted ones.
    const QString statement = Cloud(Procedure(u"PrgProc_SG_Cloud_InsertUpdateP", entity.Singular)) +
                              StdArgs() + QLatin1Char(',') + UnicodeLiteral(json);
    // Cleared before sending, so that a failure reply or an exception cannot leave the GUID of an
    // earlier record looking like the result of this save. The offline return above comes before
    // this and keeps the earlier value.
    SetLastResultGUID(QString());
    const QString reply = SendTracedQuery(statement);
    if (!IsQueryResultOk(reply)) {
        RzMes(reply);
        return false;
    }
    const std::unique_ptr<TKvJSONQuery> q(JsonToQuery(reply));
    // A success reply without this field still counts as saved; LastResultGUID then stays empty.
    if (q->IfFieldExists(QStringLiteral("Result_GUID")))
        SetLastResultGUID(FirstValue(*q, QStringLiteral("Result_GUID")));
    return true;
}

// Reaches the same procedure as SaveTemplateRecord with kind 6 or 14, but sends the JSON without
// WithWholeNumbers and leaves LastResultGUID alone, so callers cannot read the thread's GUID from
// there.
bool SaveThread(const QString& AThreadJson) {
    if (Offline(9)) return false;
    return IsQueryResultOk(SendTracedQuery(Cloud(QStringLiteral("PrgProc_SG_Cloud_InsertUpdatePThread")) +
                                           StdArgs() + QLatin1Char(',') + UnicodeLiteral(AThreadJson)));
}

bool SavePollquizAnswer(const QString& AAnswerJson) {
    if (Offline(10)) return false;
    const QString reply =
        SendTracedQuery(Cloud(QStringLiteral("PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer")) + StdArgs() +
                        QLatin1Char(',') + UnicodeLiteral(AAnswerJson));
    if (IsQueryResultOk(reply)) return true;
    RzMes(reply);
    return false;
}

bool LeaveProject() {
    if (Offline(5)) return false;
    // The reply is dropped, so true says that the call went out, not that the service accepted it.
    // An exception from sending still reaches the caller.
    SendTracedQuery(Cloud(QStringLiteral("PrgProc_SG_Cloud_DoMemberActivationRemovedSelf")) + StdArgs());
    return true;
}

bool SendMemberMail(const QString& AUserGUID, const QString& ATitle, const QString& ABody) {
    if (Offline(6)) return false;
    SendTracedQuery(Cloud(QStringLiteral("PrgProc_SG_Cloud_DoMemberSendMailNoReplay")) +
                    StdArgs({AUserGUID, ATitle, ABody}));
    return true;
}

void SendProjectErrorLog(const QString& AErrorText) {
    // The error reporters call this while they handle an error already; a
    // second one from here would hide the first.
    try {
        // The internet test stays inside the try because it can show a message, and an exception
        // from that must not escape either.
        if (Offline(0)) return;
        SendTracedQuery(Cloud(QStringLiteral("PrgProc_SG_Cloud_AddedProjectErrorUpdate")) +
                        StdArgs({AErrorText}));
    } catch (...) {
    }
}

QString LastResultGUID() {
    return CloudContext().Session().LastResultGUID();
}

// ------------------------------------------------------------ notifications

QString SendNotificationToUser(const QString& AUserGUID, const QString& ATitle, const QString& ABody) {
    // The recipient goes first and the sender's session second; SendNotificationExcept passes the
    // session first and the excluded users after it. All of these are texts, so a swap would
    // compile unnoticed.
    return NotificationService().SendNotificationBySessionGuid(
        AUserGUID, AuthService().GetSessionGUIDWithoutTrnk(), CurrentFirmGuid(), CurrentProjectGuid(), ATitle,
        ABody);
}

QString SendNotificationExcept(const QString& AWithOutUsers, const QString& ATitle, const QString& ABody) {
    return NotificationService().SendNotificationByWithOutUsers(AuthService().GetSessionGUIDWithoutTrnk(),
                                                                AWithOutUsers, CurrentFirmGuid(),
                                                                CurrentProjectGuid(), ATitle, ABody);
}

// ------------------------------------------------------------ records

void CopyRecordTo(TDataSet* ASource, TDataSet* ATarget) {
    if (!ASource || !ATarget || !ASource->Active() || !ATarget->Active()) return;
    // The loop runs over the source's fields, so target fields without a namesake in the source
    // keep their values.
    for (int i = 0; i < ASource->FieldCount(); ++i) {
        TField* from = ASource->Fields()->Fields(i);
        TField* to = ATarget->FindField(from->FieldName());
        if (!to || to->DataType() == ftAutoInc) continue;
        // The branch is chosen by the source field's type; the target field then converts whatever
        // its setter is given.
        const TFieldType type = from->DataType();
        if (from->IsNull()) {
            // A null ftFloat arrives as 0, while a null of another type, an integer for instance,
            // stays null in the target.
            if (type == ftFloat)
                to->SetAsFloat(0);
            else
                to->Clear();
        } else if (type == ftBoolean) {
            to->SetAsBoolean(from->AsBoolean());
        } else if (type == ftFloat) {
            to->SetAsFloat(from->AsFloat());
        } else if (type == ftDateTime || type == ftTimeStamp) {
            to->SetAsDateTime(from->AsDateTime());
        } else if (from->IsBlob() && !from->Is<TMemoField>()) {
            // A picture that does not fit the target is left out, not fatal.
            try {
                to->SetAsBytes(from->AsBytes());
            } catch (const Exception&) {
            }
        } else {
            // Everything else travels as text: an integer 42 is handed over as "42" and the target
            // field parses it. Unlike the blob copy, an exception from a value the target rejects
            // goes to the caller, with the earlier fields already copied.
            to->SetAsString(from->AsString());
        }
    }
}

void UploadClassRtti(TClass) {}

} // namespace kv
