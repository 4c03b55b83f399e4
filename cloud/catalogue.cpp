/*
 * Builds procedure-call statements for the signed-in user, sends them to the cloud service and
 * turns the replies into firm and project lists, or the lists into JSON text and back. The two
 * fetch functions share one path: clear the list, test the connection, send, check the reply for
 * failure, then read it record by record. Reading a reply tolerates absent columns, while reading
 * the JSON forms raises on an absent member. The session GUID comes from the account service for
 * each statement, so a sign-in has to come first for these calls to concern a user.
 */
#include "cloud/catalogue.h"

#include "cloud/auth_service.h"
#include "cloud/cloud_statements.h"
#include "cloud/offline_messages.h"
#include "cloud/procedure_call.h"
#include "cloud/query_result.h"
#include "cloud/query_trace.h"
#include "cloud/reachability.h"
#include "cloud/request_encoding.h"
#include "cloud/rz_mes.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/json.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"
#include "platform/base/device_info.h"

#include <memory>

namespace kv {

namespace {

// ------------------------------------------------------------ JSON forms

void WriteText(TJSONWriter& w, const char16_t* key, const QString& value) {
    w.Key(QStringView(key));
    w.String(value);
}

// The elements of a JSON array text; "Invalid JSON Array" for anything else.
std::unique_ptr<TJSONValue> ParseArray(const QString& json) {
    std::unique_ptr<TJSONValue> value(TJSONValue::ParseJSONValue(json));
    // Text that does not parse gives null and text of another kind gives a value; both end in the
    // same error, so callers may cast the result to an array.
    if (!value || value->Kind() != jkArray) throw EJSONException(QStringLiteral("Invalid JSON Array"));
    return value;
}

// ------------------------------------------------------------ member lists

bool Online() {
    // The message is shown here, so a caller that gets false only has to return its empty answer.
    if (IsInternetAvailable()) return true;
    RzMes(CatalogueOfflineMessage());
    return false;
}

// The head, the marker slot and the session literal of the catalogue lists.
QString CatalogueStatement(const QString& procedure) {
    // Ends right after the session argument, without a comma; a procedure with more arguments
    // appends a comma before each, as GetProjectParamsJson does.
    return ProcHead(QStringLiteral("ZBNCLOUD"), procedure) + CatalogueMarker() + QLatin1Char(',') +
           AuthService().GetSessionGUID();
}

// The text of a column of the current record, when the reply has it.
void ReadColumn(TKvJSONQuery& q, const QString& column, QString& into) {
    // An absent column leaves the target as it was, so the caller's initial value serves as the
    // default.
    if (TField* f = q.FindField(column)) into = f->AsString();
}

// The records of a list reply, one call of read per record in order.
template <class Read> void ForEachRecord(const QString& reply, Read read) {
    const std::unique_ptr<TKvJSONQuery> q(JsonToQuery(reply));
    // An empty list arrives as an empty text, which opens no dataset.
    if (!q->Active()) return;
    // The same query object is passed each time and only its current record moves on, so read must
    // copy what it needs before it returns.
    for (q->First(); !q->Eof(); q->Next()) read(*q);
}

} // namespace

QString FirmListToJson(const TFirmInfoList& AList) {
    // Members are written one by one in the order of the cached form; a member added here must
    // also be read in JsonToFirmList, where an older cached copy without it would then raise.
    TJSONWriter w(jfAscii);
    w.BeginArray();
    for (const TFirmInfo& f : AList) {
        w.BeginObject();
        WriteText(w, u"Firm_GUID", f.Firm_GUID);
        WriteText(w, u"Firm_Name", f.Firm_Name);
        WriteText(w, u"Firm_Activation_Code", f.Firm_Activation_Code);
        w.Key(u"Firm_Package_Type");
        // The package type is written as a JSON number, unlike the other members, and is read back
        // as an int.
        w.Number(static_cast<std::int64_t>(f.Firm_Package_Type));
        w.EndObject();
    }
    w.EndArray();
    return w.Take();
}

// OrderID is left out: it is a position in the shown list, so it comes back as 0 from
// JsonToProjectList.
QString ProjectListToJson(const TProjectInfoList& AList) {
    TJSONWriter w(jfAscii);
    w.BeginArray();
    for (const TProjectInfo& p : AList) {
        w.BeginObject();
        WriteText(w, u"Firm_GUID", p.Firm_GUID);
        WriteText(w, u"Project_GUID", p.Project_GUID);
        WriteText(w, u"Project_Name", p.Project_Name);
        WriteText(w, u"Project_Title", p.Project_Title);
        WriteText(w, u"Project_Logo_URL", p.Project_Logo_URL);
        w.EndObject();
    }
    w.EndArray();
    return w.Take();
}

TFirmInfoList JsonToFirmList(const QString& AJson) {
    // Owns the elements that the loop visits through plain pointers, so it must live until the
    // loop is done.
    const std::unique_ptr<TJSONValue> array = ParseArray(AJson);
    TFirmInfoList list;
    for (const TJSONValue* e : static_cast<const TJSONArray&>(*array).Elements()) {
        TFirmInfo f;
        // A missing member raises here and abandons the whole list; no shortened list is returned.
        f.Firm_GUID = e->GetValue<QString>(QStringLiteral("Firm_GUID"));
        f.Firm_Name = e->GetValue<QString>(QStringLiteral("Firm_Name"));
        f.Firm_Activation_Code = e->GetValue<QString>(QStringLiteral("Firm_Activation_Code"));
        f.Firm_Package_Type = e->GetValue<int>(QStringLiteral("Firm_Package_Type"));
        list.push_back(f);
    }
    return list;
}

TProjectInfoList JsonToProjectList(const QString& AJson) {
    const std::unique_ptr<TJSONValue> array = ParseArray(AJson);
    TProjectInfoList list;
    // The cast relies on ParseArray having checked the kind.
    for (const TJSONValue* e : static_cast<const TJSONArray&>(*array).Elements()) {
        TProjectInfo p;
        p.Firm_GUID = e->GetValue<QString>(QStringLiteral("Firm_GUID"));
        p.Project_GUID = e->GetValue<QString>(QStringLiteral("Project_GUID"));
        p.Project_Name = e->GetValue<QString>(QStringLiteral("Project_Name"));
        p.Project_Title = e->GetValue<QString>(QStringLiteral("Project_Title"));
        p.Project_Logo_URL = e->GetValue<QString>(QStringLiteral("Project_Logo_URL"));
        list.push_back(p);
    }
    return list;
}

bool FetchMemberFirms(TFirmInfoList& AList) {
    // Cleared before the connection test, so that both ways of returning false leave an empty list
    // and no records of an earlier call.
    AList.clear();
    if (!Online()) return false;
    const QString reply =
        SendTracedQuery(CatalogueStatement(QStringLiteral("PrgProc_SG_Cloud_ListOfMemberFirms")));
    // Tested before parsing, so that a failure reply is not mistaken for a list of records.
    if (!IsQueryResultOk(reply)) {
        TraceQueryW(QStringLiteral("Error during loading Firms"));
        return false;
    }
    ForEachRecord(reply, [&](TKvJSONQuery& q) {
        TFirmInfo f;
        ReadColumn(q, QStringLiteral("Firm_GUID"), f.Firm_GUID);
        ReadColumn(q, QStringLiteral("Firm_Name"), f.Firm_Name);
        ReadColumn(q, QStringLiteral("Firm_Activation_Code"), f.Firm_Activation_Code);
        QString packageType;
        ReadColumn(q, QStringLiteral("Firm_Package_Type"), packageType);
        // An absent or empty column counts as type 0, and "3" gives 3. Other text raises out of
        // the loop, with the records before it already in AList.
        f.Firm_Package_Type = packageType.isEmpty() ? 0 : StrToInt(packageType);
        AList.push_back(f);
    });
    return true;
}

bool FetchMemberProjects(TProjectInfoList& AList) {
    AList.clear();
    if (!Online()) return false;
    // Kept in a variable because the trace entry of a failure repeats the statement.
    const QString statement = CatalogueStatement(QStringLiteral("PrgProc_SG_Cloud_ListOfMemberProjects"));
    const QString reply = SendTracedQuery(statement);
    if (!IsQueryResultOk(reply)) {
        TraceQueryW(QStringLiteral("Error during loading projects: ") + statement);
        return false;
    }
    ForEachRecord(reply, [&](TKvJSONQuery& q) {
        TProjectInfo p;
        ReadColumn(q, QStringLiteral("Project_GUID"), p.Project_GUID);
        ReadColumn(q, QStringLiteral("Firm_GUID"), p.Firm_GUID);
        ReadColumn(q, QStringLiteral("Project_Name"), p.Project_Name);
        // The title is a copy of the name, not a column of its own: a project named "Shop" is also
        // titled "Shop".
        p.Project_Title = p.Project_Name;
        // The logo address arrives under a different column name than the member it fills.
        ReadColumn(q, QStringLiteral("ProjectMetaFile_LINK"), p.Project_Logo_URL);
        AList.push_back(p);
    });
    return true;
}

TFirmInfoList GetMemberFirms() {
    // The result is dropped, so an empty list may mean no firms, no connection or a failure reply;
    // call FetchMemberFirms to tell them apart.
    TFirmInfoList list;
    FetchMemberFirms(list);
    return list;
}

TProjectInfoList GetMemberProjects() {
    TProjectInfoList list;
    FetchMemberProjects(list);
    return list;
}

// ------------------------------------------------------------ other operations

QString GetProjectParamsJson() {
    // The arguments after the session are the current firm, the current project and two empty
    // literals. Both GUIDs are read from shared state at this moment, so the current project must
    // be set before the call.
    const QString statement = CatalogueStatement(QStringLiteral("PrgProc_SG_Cloud_ListOfFirmProjectParams")) +
                              QLatin1Char(',') + QuotedStrW(CurrentFirmGuid()) + QLatin1Char(',') +
                              QuotedStrW(CurrentProjectGuid()) + QStringLiteral(",'',''");
    return QLatin1Char('[') + SendTracedQuery(statement) + QLatin1Char(']');
}

QString DeleteMember() {
    if (!Online()) return QString();
    // Goes straight to the account service, not through SendTracedQuery as the list calls do, and
    // hands the reply back unjudged; the caller has to check it.
    return AuthService().SendQuery2Server(ProcHead(QStringLiteral("PrgProc_SG_DelMember")) +
                                          QStringLiteral("''") + QLatin1Char(',') +
                                          AuthService().GetSessionGUID());
}

bool RequestProjectMembership(const QString& AJoinCode) {
    if (!Online()) return false;
    // The application identity is the last argument of the statement below, so it is built first
    // when it is still empty.
    if (AppIdentity().isEmpty()) BuildAppId();
    return IsQueryResultOk(SendTracedQuery(
        ProcHead(QStringLiteral("ZBNCLOUD"), QStringLiteral("PrgProc_SG_Cloud_DoMemberActivationRequest")) +
        QStringLiteral("''") + QLatin1Char(',') + AuthService().GetSessionGUID() + QLatin1Char(',') +
        QuotedStrW(Trim(AJoinCode)) + QLatin1Char(',') + QuotedStrW(AppIdentity())));
}

bool LoginUser(const QString& AUserName, const QString& APassword, int ALoginType, bool passwordIsDigest) {
    if (!Online()) return false;
    // The digest flag is not passed on for login type 1; it matters only for the other types. Both
    // ways trim the password as well as the name.
    if (ALoginType == 1) return AuthService().UserLogin(Trim(AUserName), Trim(APassword), kvtMobile);
    return AuthService().UserLogin(Trim(AUserName), Trim(APassword), kvtNormal, passwordIsDigest);
}

} // namespace kv
