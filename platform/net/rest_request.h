#pragma once
// The platform's REST client library in small: a client (base address, user
// agent, content type, proxy, read time-out, TLS protocols), a request
// (method, resource, accept, connect time-out and its parameters) and the
// response (status, headers, content as text and as bytes).
//
// Parameters sit in one list with one parameter per name, whatever its
// kind: adding a name that is already there (letter case ignored)
// overwrites that parameter where it stands, kind included.
//
// How a request goes out:
//  - the address is the base URL and the resource joined by one "/", each
//    "{name}" of the resource replaced by that URL segment's value,
//    URL-encoded; query parameters follow, URL-encoded, in parameter order;
//  - header parameters go as they are, after the user agent and accept;
//  - a single body parameter is the body, with its own content type or else
//    the client's; several are sent as multipart/form-data, one part each
//    under its parameter's name;
//  - form fields (GET or POST parameters) are the URL-encoded body of a
//    POST, PUT or PATCH that has no body parameter, and join the query
//    otherwise.
// A status of 400 or more is an answer like any other; only a failed
// exchange raises.

#include "platform/net/http_client.h"
#include "platform/rtl/reflection_types.h"
#include "platform/rtl/streams.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

enum TRESTRequestMethod : std::uint8_t { rmPOST, rmPUT, rmGET, rmDELETE, rmPATCH };
const TTypeInfo* KvTypeInfo(const TRESTRequestMethod*);

enum TRESTRequestParameterKind : std::uint8_t { pkGETorPOST, pkURLSEGMENT, pkHTTPHEADER, pkREQUESTBODY, pkQUERY };

enum THTTPSecureProtocol : std::uint8_t { SSL2, SSL3, TLS1, TLS11, TLS12, TLS13 };
const TTypeInfo* KvTypeInfo(const THTTPSecureProtocol*);
using THTTPSecureProtocols = TSet<THTTPSecureProtocol, 1>;
const TTypeInfo* KvTypeInfo(const THTTPSecureProtocols*);

KV_EXCEPTION_CLASS(ERESTException, Exception, "REST error")

struct TRESTRequestParameter {
    QString Name;
    QString Value;
    TRESTRequestParameterKind Kind = pkGETorPOST;
    // Sent as written (headers; a query value already encoded).
    bool DoNotEncode = false;
    QString ContentType;
    // A stream body: a copy of the caller's bytes, taken when it was added.
    std::unique_ptr<TMemoryStream> Stream;
};

class TRESTRequestParameterList {
public:
    // Adds the parameter, or overwrites the one of that name (case ignored).
    TRESTRequestParameter& AddItem(const QString& name, const QString& value, TRESTRequestParameterKind kind,
                                   bool doNotEncode = false, const QString& contentType = {});
    // The same with a copy of all of source (from its start) as the value.
    TRESTRequestParameter& AddStream(const QString& name, TStream* source, TRESTRequestParameterKind kind,
                                     const QString& contentType = {});
    // The first parameter with exactly this name (case counts) and kind.
    TRESTRequestParameter* Find(const QString& name, TRESTRequestParameterKind kind) const;
    void Remove(const QString& name, TRESTRequestParameterKind kind);
    void RemoveKind(TRESTRequestParameterKind kind);
    void Clear() { FItems.clear(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    const TRESTRequestParameter& Item(int index) const { return *FItems[static_cast<std::size_t>(index)]; }

private:
    TRESTRequestParameter& Place(const QString& name);
    std::vector<std::unique_ptr<TRESTRequestParameter>> FItems;
};

struct TRESTClient {
    QString BaseURL;
    QString UserAgent = QStringLiteral("RESTClient/1.0");
    QString ContentType;
    QString ProxyServer;
    int ProxyPort = 0;
    QString ProxyUsername;
    QString ProxyPassword;
    // Milliseconds without data once the request is sent.
    int ReadTimeout = 30000;
    // Empty: the TLS library's own choice.
    THTTPSecureProtocols SecureProtocols;
};

struct TRESTRequest {
    TRESTRequestMethod Method = rmGET;
    QString Resource;
    QString Accept = QStringLiteral("application/json, text/plain; q=0.9, text/html;q=0.8,");
    // Milliseconds to make the connection.
    int ConnectTimeout = 30000;
    TRESTRequestParameterList Params;
};

struct TRESTResponse {
    int StatusCode = 0;
    QString StatusText;
    // "Name=Value" lines, in the order they came.
    QStringList Headers;
    QString ContentType;
    // The body decoded by the charset the reply names (UTF-8 when it names none).
    QString Content;
    QByteArray RawBytes;
};

// One HTTP exchange, made from a client and a request on the caller's
// thread and then runnable on any thread.
struct TRESTExchange {
    THTTPClient Http;
    QByteArray Method;
    QString Url;
    QByteArray Body;
    THTTPHeaders Headers;
};

// ERESTException for settings no exchange can be made of: no base URL, or
// protocols that allow only SSL 2 or 3 (no longer spoken, and never
// replaced by another protocol behind the caller's back).
TRESTExchange PrepareRESTExchange(const TRESTClient& client, const TRESTRequest& request);
// The transport's ENetHTTPClientException when no answer came.
TRESTResponse RunRESTExchange(TRESTExchange exchange, const std::atomic<bool>* cancelled = nullptr);

} // namespace kv
