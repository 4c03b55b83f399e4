#pragma once
// TServiceContractClient: calls the operations of a cloud service contract
// over HTTP. This is the one place that knows how a contract call travels:
//
//   POST <base><Contract>/<Operation>
//   Content-Type: application/json; charset=utf-8
//   {"<Param>":"<text>",...}            one string member per parameter, in
//                                       contract order; every UTF-16 code
//                                       unit outside 0x20-0x7E (and " and \)
//                                       written as \uXXXX, so scrambled
//                                       texts with lone surrogates survive
//
//   200 {"value":"<text>"}              a text result
//   200 {"value":{...}}                 an object result
//   200 <bytes>                         a stream result, unwrapped
//   >= 400 {"error":{"code":"...","message":"..."}}
//
// A contract call follows no redirect: a 3xx reply raises, naming where it
// pointed, so a request (and the token or key it carries) goes to the
// configured address and nowhere else.
//
// Every failure raises: the transport's ENetHTTPClientException, or
// EServiceContractError for an error status, a redirect or a reply of the
// wrong form.

#include "platform/net/http_client.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace kv {

class EServiceContractError : public Exception {
    KV_OBJECT(EServiceContractError, Exception)
public:
    EServiceContractError(int statusCode, const QString& code, const QString& message)
        : Exception(message), FStatusCode(statusCode), FCode(code) {}
    int StatusCode() const { return FStatusCode; }
    const QString& Code() const { return FCode; }
    [[noreturn]] void Raise() const override { throw *this; }
    Exception* Clone() const override { return new EServiceContractError(*this); }

private:
    int FStatusCode = 0;
    QString FCode;
};

using TContractParams = QList<QPair<QString, QString>>;

// The members of an object result, each as text (see json_peek.h).
class TContractObject {
public:
    explicit TContractObject(QByteArray json = {}) : FJson(std::move(json)) {}
    bool Has(const QString& member) const;
    // Raises EServiceContractError when the member is missing.
    QString Text(const QString& member) const;
    bool Boolean(const QString& member) const { return Text(member) == u"true"; }
    const QByteArray& Json() const { return FJson; }

private:
    QByteArray FJson;
};

class TServiceContractClient {
public:
    TServiceContractClient(const QString& baseUrl, const QString& contract);

    int ConnectionTimeout = 15000; // ms
    int ResponseTimeout = 60000;   // ms, idle
    int TotalTimeout = 0;          // ms for the whole call; 0: none
    qint64 MaxResponseSize = 0;    // bytes; 0: none
    // Called with the headers of each request before it is sent.
    std::function<void(THTTPHeaders&)> OnBeforeRequest;

    QString CallText(const QString& operation, const TContractParams& params);
    TContractObject CallObject(const QString& operation, const TContractParams& params);
    QByteArray CallStream(const QString& operation, const TContractParams& params);

    QString OperationUrl(const QString& operation) const;
    static QByteArray RequestBody(const TContractParams& params);

private:
    THTTPResponse Call(const QString& operation, const TContractParams& params);
    QByteArray ValueOf(const QString& operation, const THTTPResponse& response, bool wantText) const;

    QString FBaseUrl;
    QString FContract;
};

} // namespace kv
