#include "cloud/member_session.h"

#include "cloud/auth_service.h"
#include "cloud/call_deadline.h"
#include "cloud/cloud_settings.h"
#include "cloud/cloud_statements.h"
#include "cloud/offline_messages.h"
#include "cloud/procedure_call.h"
#include "cloud/reachability.h"
#include "cloud/rz_mes.h"
#include "platform/data/field.h"
#include "platform/data/json_query.h"
#include "platform/net/http_client.h"
#include "platform/net/service_contract_client.h"
#include "platform/rtl/strings.h"
#include "platform/base/app_log.h"
#include "platform/base/user_info.h"

#include <QElapsedTimer>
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

// A failure that may pass by itself: the transport's, or a status that is
// the server's trouble rather than an answer about the session.
bool IsTransient(const std::exception& e) {
    if (dynamic_cast<const ENetHTTPClientException*>(&e)) return true;
    if (const auto* contract = dynamic_cast<const EServiceContractError*>(&e)) {
        const int status = contract->StatusCode();
        return status >= 500 || status == 408 || status == 429;
    }
    return false;
}

TMemberSessionVerdict CheckOnline() {
    const QString reply = SendTracedQuery(
        ProcHead(QStringLiteral("ZBNDB"), QStringLiteral("PrgProc_MemberSessionControl")) + QStringLiteral("''") +
        QLatin1Char(',') + AuthService().GetSessionGUID());
    if (SessionVerdict(reply) == 1) return TMemberSessionVerdict::Accepted;
    const TUserInfo& user = UserInfo();
    // The renewed session is kept only for a user who asked to be remembered.
    return AuthService().UserLogin(Trim(user.UserName), Trim(user.UserPassword), kvtNormal, true,
                                   user.AutoLoginEnabled != 0)
               ? TMemberSessionVerdict::Accepted
               : TMemberSessionVerdict::Refused;
}

// The last check of a session that used up its deadline without reaching
// the service: the start-up's check and the opening it leads to would
// otherwise each wait out a whole deadline. It stands for the same session
// for two deadlines.
struct TUnreachableCheck {
    QElapsedTimer When;
    QString Session;
};

TUnreachableCheck& LastUnreachableCheck() {
    static TUnreachableCheck last;
    return last;
}

TMemberSessionVerdict CheckReachingService() {
    // The whole check, probe and second sign-in included, has one deadline.
    const TCloudCallDeadline deadline(CloudSettings().SessionCheckDeadline);
    if (!IsInternetAvailable()) return TMemberSessionVerdict::Accepted;
    try {
        return CheckOnline();
    } catch (const std::exception& e) {
        if (!IsTransient(e)) return TMemberSessionVerdict::Refused;
        LogError(QStringLiteral("Session"), QStringLiteral("The session check did not reach the service (%1); "
                                                           "the session stays")
                                                .arg(QString::fromUtf8(e.what())));
        RzMes(CatalogueOfflineMessage());
        return TMemberSessionVerdict::Unreachable;
    }
}

} // namespace

TMemberSessionVerdict CheckMemberSessionVerdict() {
    TUnreachableCheck& last = LastUnreachableCheck();
    const QString session = AuthService().GetSessionGUID();
    if (last.When.isValid() && last.Session == session &&
        last.When.elapsed() < 2 * qint64(CloudSettings().SessionCheckDeadline))
        return TMemberSessionVerdict::Unreachable;
    QElapsedTimer took;
    took.start();
    const TMemberSessionVerdict verdict = CheckReachingService();
    last.When.invalidate();
    // A failure that came quickly (a server error) costs the next check
    // nothing: only one that waited out the deadline stands.
    if (verdict == TMemberSessionVerdict::Unreachable &&
        took.elapsed() >= qint64(CloudSettings().SessionCheckDeadline) * 9 / 10) {
        last.When.start();
        last.Session = session;
    }
    return verdict;
}

bool CheckMemberSession() {
    return CheckMemberSessionVerdict() != TMemberSessionVerdict::Refused;
}

} // namespace kv
