// Feeds arbitrary text to the readers of a project's parameters and of its
// cached member record: the parameter records with their values, the
// lookup by module and name, and the member record. Records come out in
// text order or not at all; only the member reader raises, with its own
// errors.

#include "cloud/project_member_record.h"
#include "cloud/project_params.h"
#include "platform/rtl/json.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 100000) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        const TProjectParamRecords records = ParseProjectParamArray(text);
        for (const TJSONObject* record : records) {
            ReadParamValue(*record);
            IsDeletedParam(*record);
            ParamMemberText(*record, QStringLiteral("Value_Text"));
        }
    }
    GetProjectParam(text, QStringLiteral("PROJECT.SCRIPT"), QStringLiteral("MAIN"));
    GetProjectParam(text, QStringLiteral("project.location"), QStringLiteral("Active"));
    try {
        const TProjectMemberRecord member = JsonToProjectMember(text);
        const TProjectMemberRecord again = JsonToProjectMember(ProjectMemberToJson(member));
        if (again.AppUserGUID != member.AppUserGUID || again.AppUserProfile != member.AppUserProfile)
            std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
