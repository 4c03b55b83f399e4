#pragma once
// The query service contract IApiService: btQuery posts pmQuery with the
// bearer token and answers the raw reply body (a stream result).

#include <QByteArray>
#include <QString>

namespace kv {

class TApiServiceClient {
public:
    QByteArray btQuery(const QString& pmQuery, const QString& bearerToken);
};

} // namespace kv
