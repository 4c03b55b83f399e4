/*
 * Sends an encrypted statement to the query service and reduces the reply to its list of records.
 * SendQuery2Server builds the request from the session, and CutQueryReply checks the body's JSON
 * shape as bytes before turning it into text.
 */
#include "cloud/query_transport.h"

#include "cloud/api_service_client.h"
#include "cloud/auth_service.h"
#include "cloud/cloud_errors.h"
#include "cloud/request_encoding.h"
#include "platform/net/json_peek.h"
#include "platform/rtl/json_reader.h"

namespace kv {

QString CutQueryReply(const QByteArray& body) {
    if (body.isEmpty()) throw ECloudReplyError(QStringLiteral("The query service sent an empty reply"));
    QString error;
    // Searching the bytes is sound because "[{" is ASCII and cannot occur inside a longer UTF-8
    // sequence. In note[{"A":1}] the list starts at 4, and everything from there on is kept.
    const qsizetype start = body.indexOf("[{");
    if (start < 0) {
        if (JsonShapeOf(body, &error) == TJsonShape::Invalid)
            throw ECloudReplyError(QStringLiteral("The query service sent a reply that is not JSON (%1)").arg(error));
        return QString();
    }
    const QByteArray list = body.mid(start);
    const TJsonShape shape = JsonShapeOf(list, &error);
    // These two errors concern what the reader accepts, so they are told apart from a list that is
    // cut, which the next test reports.
    if (shape == TJsonShape::Invalid &&
        (error == QLatin1String(kJSONNestingTooDeep) || error == QLatin1String(kJSONHoldsNul)))
        throw ECloudReplyError(
            QStringLiteral("The query service sent a list that cannot be read (%1)").arg(error));
    if (shape != TJsonShape::ArrayOfObjects)
        throw ECloudReplyError(
            QStringLiteral("The query service sent a list that is cut or is not a list of records"));
    return QString::fromUtf8(list);
}

QString TAuthService::SendQuery2Server(const QString& statement) {
    // One snapshot supplies both key and token, so the two belong together even if the session
    // changes during the call.
    const TSessionPair session = Snapshot();
    // Without a session this raises before anything is sent.
    const QString cipher = EncryptText(statement, session.SecretKey);
    const QString pmQuery =
        cipher + QStringLiteral(" | ") + session.SecretKey + QStringLiteral(";token:") + session.Token;
    return CutQueryReply(TApiServiceClient().btQuery(pmQuery, session.Token));
}

} // namespace kv
