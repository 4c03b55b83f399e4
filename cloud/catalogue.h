#pragma once
// The firm and project catalogue: which firms the signed-in user belongs
// to and which of their projects the user may open, a project's parameter
// text, leaving the platform, asking to join a project by code, and signing
// in again by login type; and the JSON forms in which the offline cache
// keeps the two lists:
//
//   [{"Firm_GUID":"F1","Firm_Name":"Acme","Firm_Activation_Code":"AC1","Firm_Package_Type":1}]
//   [{"Firm_GUID":"F1","Project_GUID":"P1","Project_Name":"Shop","Project_Title":"Shop",
//     "Project_Logo_URL":"https://..."}]
//
// compact, members in this order, every character below 32 or above 127 as
// a \u escape. Offline the operations say so in English (a message box on
// the user-interface thread) and answer empty; a failure reply gives an
// empty list and a trace entry. Errors of the transport are raised.

#include <QString>
#include <cstdint>
#include <vector>

namespace kv {

struct TFirmInfo {
    QString Firm_GUID;
    QString Firm_Name;
    QString Firm_Activation_Code;
    std::int32_t Firm_Package_Type = 0;
};

struct TProjectInfo {
    // The position in the shown list; set by the project list, 0 otherwise.
    std::int32_t OrderID = 0;
    QString Project_GUID;
    QString Firm_GUID;
    QString Project_Name;
    QString Project_Title;
    QString Project_Logo_URL;
};

using TFirmInfoList = std::vector<TFirmInfo>;
using TProjectInfoList = std::vector<TProjectInfo>;

QString FirmListToJson(const TFirmInfoList& AList);
QString ProjectListToJson(const TProjectInfoList& AList);
// Raise "Invalid JSON Array" for anything but a JSON array (the empty text
// too) and EJSONException for an element without one of the members.
TFirmInfoList JsonToFirmList(const QString& AJson);
TProjectInfoList JsonToProjectList(const QString& AJson);

// The lists of the signed-in user, in the service's order. A package type
// that is not a whole number raises EConvertError.
TFirmInfoList GetMemberFirms();
TProjectInfoList GetMemberProjects();
// The same, telling whether the service answered with a list (false
// offline and for a failure reply, when the list is empty).
bool FetchMemberFirms(TFirmInfoList& AList);
bool FetchMemberProjects(TProjectInfoList& AList);

// The parameter text of the current project: the reply wrapped in one more
// pair of brackets, "[[{...}]]" (failure replies too); no internet test.
QString GetProjectParamsJson();
// The service's reply text; empty offline.
QString DeleteMember();
// Asks to join the project of a join code ("FIRM1-PROJ1").
bool RequestProjectMembership(const QString& AJoinCode);
// Signs in again: login type 1 with a member GUID and password, any other
// with an e-mail address and password (or its digest).
bool LoginUser(const QString& AUserName, const QString& APassword, int ALoginType,
               bool passwordIsDigest = false);

} // namespace kv
