/*
 * Turns a member record into JSON text and back for the offline cache. Both functions must use the
 * same three member names, because the reader raises when one is missing.
 */
#include "cloud/project_member_record.h"

#include "platform/rtl/json.h"
#include "platform/rtl/json_writer.h"

#include <memory>

namespace kv {

QString ProjectMemberToJson(const TProjectMemberRecord& ARecord) {
    TJSONWriter w(jfText);
    w.BeginObject();
    w.Key(u"AppUserDisplayName");
    w.String(ARecord.AppUserDisplayName);
    w.Key(u"AppUserGUID");
    w.String(ARecord.AppUserGUID);
    w.Key(u"AppUserProfile");
    w.Number(static_cast<std::int64_t>(ARecord.AppUserProfile));
    w.EndObject();
    return w.Take();
}

TProjectMemberRecord JsonToProjectMember(const QString& AJson) {
    const std::unique_ptr<TJSONValue> value(TJSONValue::ParseJSONValue(AJson));
    // Text that does not parse gives a null pointer, tested before Kind is called; valid JSON such
    // as [1] fails the second test.
    if (!value || value->Kind() != jkObject)
        throw EJSONException(QStringLiteral("Cached ProjectMember JSON is invalid"));
    TProjectMemberRecord record;
    record.AppUserDisplayName = value->GetValue<QString>(QStringLiteral("AppUserDisplayName"));
    record.AppUserGUID = value->GetValue<QString>(QStringLiteral("AppUserGUID"));
    record.AppUserProfile = value->GetValue<int>(QStringLiteral("AppUserProfile"));
    return record;
}

} // namespace kv
