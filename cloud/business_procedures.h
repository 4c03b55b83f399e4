#pragma once
// The business data of a project (items, products, customers, tasks,
// employees, threads and their details, types, members, groups, masters,
// activities, surveys, reports, assets, meta files) is reached through named
// stored procedures only. One operation per procedure: each composes one
// statement, traces it, sends it through SendQuery2Server and hands the
// reply over as a dataset, a Boolean or a text.
//
//   EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectItems] '',S,'F','P','','1=1'
//
// (S the session literal, F and P the current firm and project.) Every value
// goes in as a quoted literal, JSON as N'...'; nothing is pasted.
//
// Operations that test the internet first and find it missing return nil,
// false or the empty text; those with a message show it (see
// offline_messages.h). A record kind selects the entity of the template
// operations by its TFormTemplate value; kinds 0 (none) and 13 (custom
// records) have no procedure and are refused before anything is sent.
// Errors of the transport reach the caller, except in SendProjectErrorLog.

#include "platform/rtl/object.h"

#include <QString>

namespace kv {

class TKvJSONQuery;
class TDataSet;

// The procedures of a record kind; empty for a kind without one.
QString TemplateListProcedure(int AFormTemplate);
QString TemplateSaveProcedure(int AFormTemplate);

// ---- record lists: a new dataset owned by the caller, nil offline.

// Kind, key (a GUID, empty for all, FIRST_REC / PRIOR_REC / NEXT_REC /
// LAST_REC to move through threads) and filter (a condition the service
// applies). Offline it shows its message.
TKvJSONQuery* ListTemplateRecords(int AFormTemplate, const QString& AKey, const QString& AFilter);
// The same per entity, silent offline.
TKvJSONQuery* ListProjectProducts(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectMembers(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectPollquizs(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectTTypes(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectGroups(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectMasters(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectActivities(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectItems(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectCustomers(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectEmployees(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectTasks(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectThreads(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectPollquizAnswers(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectPollquizQuestions(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectPollquizChoices(const QString& AKey, const QString& AFilter);
TKvJSONQuery* ListProjectThreadsView(const QString& AKey, const QString& AFilter);
// The meta files of one record of an owner table ("THREADS").
TKvJSONQuery* ListProjectMetaFiles(const QString& AOwnerTable, const QString& AKey, const QString& AFilter);

// ---- other reads

// A select statement the service runs, itself one quoted literal.
TKvJSONQuery* ListProjectSqlSelect(const QString& ASqlText);
// The project's assets (the opening passes the empty text).
TKvJSONQuery* ListProjectAssets(const QString& AText);
// RESULT_DATA of a data ID ("UserGUID", "AllUsersGUID", ...); message 3.
TKvJSONQuery* GetFirmProjectUserData(const QString& ADataID);
// Word and MeanText of the game service; message 4.
TKvJSONQuery* GetGameEngineData(const QString& ACommand, const QString& AData);
// Adds a member to the current project; message 7.
TKvJSONQuery* IncludeMemberToProject(const QString& AMemberGUID);
// The report of the current project as HTML; "Project Not Selected" and
// nothing sent without one; a reply with a Description instead is shown.
QString GetProjectReportHtml();
// The signed-in member's display name: "User" for a failure reply, empty
// offline or when the reply has none.
QString GetMemberDisplayName();

// ---- writes and actions

// Saves a record of a kind (see WithWholeNumbers for the numbers); on
// success the reply's Result_GUID becomes LastResultGUID, on failure the
// reply is shown. Message 1.
bool SaveTemplateRecord(int AFormTemplate, const QString& ARecordJson);
// Message 9; a failure reply is not shown.
bool SaveThread(const QString& AThreadJson);
// Message 10; a failure reply is shown.
bool SavePollquizAnswer(const QString& AAnswerJson);
// The signed-in member leaves the current project: true once sent. Message 5.
bool LeaveProject();
// Mails a member of the project: true once sent. Message 6.
bool SendMemberMail(const QString& AUserGUID, const QString& ATitle, const QString& ABody);
// Adds the text to the project's error log; never raises.
void SendProjectErrorLog(const QString& AErrorText);

// The GUID of the record the last template save inserted or updated; empty
// before a save and after one whose reply named none.
QString LastResultGUID();

// ---- notifications (the notification service; no internet test)

// The reply's message; callers count a non-empty one as sent.
QString SendNotificationToUser(const QString& AUserGUID, const QString& ATitle, const QString& ABody);
QString SendNotificationExcept(const QString& AWithOutUsers, const QString& ATitle, const QString& ABody);

// ---- records

// The fields of the source's current record into the target's fields of
// the same name (letter case aside), as the target's types need them;
// auto-increment fields of the target keep their value. The caller puts
// the target in insert or edit state; nothing is posted. Nothing happens
// when either dataset is closed.
void CopyRecordTo(TDataSet* ASource, TDataSet* ATarget);

// Called by the script environment for every host class it registers; the
// cloud keeps no record of them.
void UploadClassRtti(TClass AClass);

} // namespace kv
