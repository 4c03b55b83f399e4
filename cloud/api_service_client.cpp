/*
 * Sends one query per call through a contract client built afresh from the current cloud settings,
 * with the token in a header.
 */
#include "cloud/api_service_client.h"

#include "cloud/cloud_settings.h"
#include "platform/net/service_contract_client.h"

namespace kv {

QByteArray TApiServiceClient::btQuery(const QString& pmQuery, const QString& bearerToken) {
    const TCloudSettings s = CloudSettings();
    TServiceContractClient client = CloudContractClient(s.QueryBaseUrl, QStringLiteral("IApiService"), s.QueryDeadline);
    const QByteArray authorization = "Bearer " + bearerToken.toUtf8();
    // The hook holds the header text by reference, so the client must not outlive this call.
    client.OnBeforeRequest = [&authorization](THTTPHeaders& headers) {
        headers.append({QByteArrayLiteral("Authorization"), authorization});
    };
    return client.CallStream(QStringLiteral("btQuery"), {{QStringLiteral("pmQuery"), pmQuery}});
}

} // namespace kv
