#pragma once
// TKVRest: the REST client scripts create. It keeps one client, one request
// and one response of the platform's REST library, names the parameters
// it adds itself (the text body "kvBody", the stream body "kvStreamBody"),
// and runs the request on the calling thread (Execute) or on a worker
// (ExecuteAsync), whose results are stored and announced (OnCompleted) on
// the user-interface thread.
//
// The response fields describe the last finished execution: JSONResponse
// and StreamResponse belong to the object and are replaced by the next one.
// An asynchronous request that fails still finishes: StatusCode 0, the
// error in StatusText, and OnCompleted as for an answer. Freeing the object
// while a request runs cancels it and waits for its worker; nothing of it
// reaches the object afterwards.
//
// Plain http goes only to this machine unless the client's settings allow
// other hosts; https is always verified.

#include "platform/net/rest_request.h"
#include "platform/rtl/component.h"
#include "platform/rtl/method.h"
#include "platform/rtl/string_list.h"

#include <memory>
#include <vector>

namespace kv {

class TJSONValue;

class TKVRest : public TComponent {
    KV_OBJECT(TKVRest, TComponent)
public:
    TKVRest();
    ~TKVRest() override;

    void AddHeader(const QString& AKey, const QString& AValue);
    void RemoveHeader(const QString& AKey);
    QString GetHeader(const QString& AKey) const;
    // The one shared list, refilled with name:value lines.
    TStrings* ListHeaders();
    void AddQuery(const QString& AKey, const QString& AValue);
    void RemoveQuery(const QString& AKey);
    QString GetQuery(const QString& AKey) const;
    TStrings* ListQuery();
    void AddUrlSegment(const QString& AKey, const QString& AValue);
    void RemoveUrlSegment(const QString& AKey);
    QString GetUrlSegment(const QString& AKey) const;
    TStrings* ListUrlSegment();

    THTTPSecureProtocols GetSecureProtocols() const { return FClient.SecureProtocols; }
    void SetSecureProtocols(THTTPSecureProtocols value) { FClient.SecureProtocols = value; }
    int GetConnectTimeout() const { return FRequest.ConnectTimeout; }
    // The connect and the read time-out alike.
    void SetConnectTimeout(int value);
    QString GetProxyServer() const { return FClient.ProxyServer; }
    void SetProxyServer(const QString& value) { FClient.ProxyServer = value; }
    int GetProxyPort() const { return FClient.ProxyPort; }
    void SetProxyPort(int value) { FClient.ProxyPort = value; }
    QString GetProxyUsername() const { return FClient.ProxyUsername; }
    void SetProxyUsername(const QString& value) { FClient.ProxyUsername = value; }
    QString GetProxyPassword() const { return FClient.ProxyPassword; }
    void SetProxyPassword(const QString& value) { FClient.ProxyPassword = value; }
    QString GetResource() const { return FRequest.Resource; }
    void SetResource(const QString& value) { FRequest.Resource = value; }
    TStrings* GetResponseHeaders() const { return FResponseHeaders.get(); }

    void AddBody(const QString& ABody, const QString& AContentType);
    void AddStreamBody(TStream* ABody, const QString& AContentType);
    void ClearBody();
    void ClearParams();
    void Execute();
    void ExecuteAsync();
    void CompletedTrigger();

    QString BaseURL() const { return FClient.BaseURL; }
    void SetBaseURL(const QString& value) { FClient.BaseURL = value; }
    TRESTRequestMethod Method() const { return FRequest.Method; }
    void SetMethod(TRESTRequestMethod value) { FRequest.Method = value; }
    QString Accept() const { return FRequest.Accept; }
    void SetAccept(const QString& value) { FRequest.Accept = value; }
    QString Response() const { return FResponse; }
    TJSONValue* JSONResponse() const { return FJSONResponse; }
    TMemoryStream* StreamResponse() const { return FStreamResponse.get(); }
    int StatusCode() const { return FRestResponse.StatusCode; }
    QString StatusText() const { return FRestResponse.StatusText; }
    QString Body() const;
    void SetBody(const QString& value);
    TStrings* FormDataBody();
    void SetFormDataBody(TStrings* value);
    TStream* StreamBody() const;
    void SetStreamBody(TStream* value);
    QString ContentType() const { return FContentType; }
    void SetContentType(const QString& value);

    // The client and request as they stand (tests read what will be sent).
    const TRESTClient& RestClient() const { return FClient; }
    const TRESTRequest& RestRequest() const { return FRequest; }

    TNotifyEvent OnCompleted;

private:
    struct TAsyncRun;
    TStrings* ListKind(TRESTRequestParameterKind kind);
    TRESTExchange Prepare() const;
    void StoreResults(TRESTResponse response);
    void FinishAsync(const std::shared_ptr<TAsyncRun>& run);

    TRESTClient FClient;
    TRESTRequest FRequest;
    TRESTResponse FRestResponse;
    QString FResponse;
    TJSONValue* FJSONResponse = nullptr;
    std::unique_ptr<TMemoryStream> FStreamResponse;
    std::unique_ptr<TStringList> FHeaders;
    std::unique_ptr<TStringList> FFormData;
    std::unique_ptr<TStringList> FResponseHeaders;
    QString FContentType = QStringLiteral("application/json");
    std::vector<std::shared_ptr<TAsyncRun>> FRuns;
};

} // namespace kv
