#include "cloud/query_transport.h"

#include "cloud/api_service_client.h"
#include "cloud/auth_service.h"
#include "cloud/cloud_errors.h"
#include "cloud/request_encoding.h"
#include "platform/net/json_peek.h"

namespace kv {

QString CutQueryReply(const QByteArray& body) {
    if (body.isEmpty()) throw ECloudReplyError(QStringLiteral("The query service sent an empty reply"));
    const qsizetype start = body.indexOf("[{");
    if (start < 0) {
        if (JsonShapeOf(body) == TJsonShape::Invalid)
            throw ECloudReplyError(QStringLiteral("The query service sent a reply that is not JSON"));
        return QString();
    }
    const QByteArray list = body.mid(start);
    if (JsonShapeOf(list) != TJsonShape::ArrayOfObjects)
        throw ECloudReplyError(
            QStringLiteral("The query service sent a list that is cut or is not a list of records"));
    return QString::fromUtf8(list);
}

QString TAuthService::SendQuery2Server(const QString& statement) {
    const TSessionPair session = Snapshot();
    // Without a session this raises before anything is sent.
    const QString cipher = EncryptText(statement, session.SecretKey);
    const QString pmQuery =
        cipher + QStringLiteral(" | ") + session.SecretKey + QStringLiteral(";token:") + session.Token;
    return CutQueryReply(TApiServiceClient().btQuery(pmQuery, session.Token));
}

} // namespace kv
