#pragma once
// The member record of a project, kept in the offline cache per project and
// user so that the project opens offline:
//
//   {"AppUserDisplayName":"Demo Member","AppUserGUID":"5E0C...","AppUserProfile":1}
//
// compact, members in this order, the texts as JSON strings.

#include <QString>
#include <cstdint>

namespace kv {

struct TProjectMemberRecord {
    QString AppUserDisplayName;
    QString AppUserGUID;
    std::int32_t AppUserProfile = 0;
};

QString ProjectMemberToJson(const TProjectMemberRecord& ARecord);
// Raises "Cached ProjectMember JSON is invalid" for a text that is no JSON
// object and EJSONException for a missing member.
TProjectMemberRecord JsonToProjectMember(const QString& AJson);

} // namespace kv
