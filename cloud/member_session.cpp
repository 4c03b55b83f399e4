#include "cloud/member_session.h"

#include "cloud/auth_service.h"
#include "cloud/cloud_statements.h"
#include "cloud/procedure_call.h"
#include "cloud/reachability.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/rtl/strings.h"
#include "platform/base/user_info.h"

#include <memory>

namespace kv {

namespace {

// RESULT_ID of the first record; raises when the reply has no record or no
// such field, or the value is no whole number.
std::int32_t SessionVerdict(const QString& reply) {
    const std::unique_ptr<TKvJSONQuery> q(JsonToQuery(reply));
    if (!q->Active() || q->IsEmpty()) throw Exception(QStringLiteral("The session check sent no record"));
    q->First();
    return q->FieldByName(QStringLiteral("RESULT_ID"))->AsInteger();
}

} // namespace

bool CheckMemberSession() {
    if (!IsInternetAvailable()) return true;
    try {
        const QString reply = SendTracedQuery(
            ProcHead(QStringLiteral("ZBNDB"), QStringLiteral("PrgProc_MemberSessionControl")) +
            QStringLiteral("''") + QLatin1Char(',') + AuthService().GetSessionGUID());
        if (SessionVerdict(reply) == 1) return true;
        const TUserInfo& user = UserInfo();
        return AuthService().UserLogin(Trim(user.UserName), Trim(user.UserPassword), kvtNormal, true);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace kv
