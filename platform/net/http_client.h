#pragma once
// THTTPClient: the platform's HTTP client on libcurl, one easy handle per
// request, so it is safe on any thread without an event loop.
//
// Two time-outs, as the platform has them: ConnectionTimeout bounds making
// the connection; ResponseTimeout bounds every wait for data once the
// request is on its way (an idle time-out, not a limit on the whole
// transfer, so a large body that keeps flowing is never cut). Besides them
// TotalTimeout, when set, bounds the whole request however the peer sends,
// so a reply that trickles a byte at a time still ends. MaxResponseSize,
// when set, ends a transfer whose body grows past it. https addresses are
// verified against the system's certificate store; only http and https are
// spoken, and plain http only to this machine unless AllowPlainHttp is set.
// No header name or value may hold CR, LF or NUL: such a request is refused
// before anything is sent, so no value can add header lines of its own.
//
// Redirects (up to 10) are followed by one rule, whoever calls: to the same
// origin (scheme, host and port), or from http up to https of the same host.
// Any other target raises before anything is sent there, so an https
// address never leads to http and a request never moves to another host.
// The caller's headers (an authorisation among them) go only to the origin
// they were meant for: a step up to https drops them, and a body that would
// have to follow it there is refused. Every address on the way, redirect
// targets included, passes the plain-http rule. A caller that must follow
// none (the cloud contracts) sets Redirects to None.

#include "platform/rtl/exceptions.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <atomic>
#include <functional>

namespace kv {

// Failures of the transport itself: no connection, a time-out, a TLS
// failure, a malformed address. The message names the address (without its
// query) and the reason; it never holds headers or bodies.
class ENetHTTPClientException : public Exception {
    KV_OBJECT(ENetHTTPClientException, Exception)
public:
    explicit ENetHTTPClientException(const QString& message, bool timedOut = false)
        : Exception(message), FTimedOut(timedOut) {}
    bool TimedOut() const { return FTimedOut; }
    [[noreturn]] void Raise() const override { throw *this; }
    Exception* Clone() const override { return new ENetHTTPClientException(*this); }

private:
    bool FTimedOut = false;
};

using THTTPHeaders = QList<QPair<QByteArray, QByteArray>>;

struct THTTPResponse {
    int StatusCode = 0;
    QString StatusText;
    THTTPHeaders Headers;
    QByteArray Content;

    // The first header of that name, ignoring case; empty when absent.
    QString HeaderValue(const QByteArray& name) const;
    QString ContentAsString() const { return QString::fromUtf8(Content); }
};

// Receives the body in pieces in place of collecting it; returning false
// stops the transfer (the request then raises "aborted by the receiver").
using THTTPReceiver = std::function<bool(const char* data, qsizetype size)>;

// A multipart/form-data body.
class TMultipartFormData {
public:
    TMultipartFormData();
    void AddField(const QString& name, const QString& value);
    // EFOpenError when the file cannot be read.
    void AddFile(const QString& name, const QString& fileName, const QByteArray& contentType = {});
    // A part of bytes held in memory (application/octet-stream without a type).
    void AddPart(const QString& name, const QByteArray& bytes, const QByteArray& contentType = {});
    QByteArray ContentType() const;
    QByteArray Body() const;

private:
    QByteArray FBoundary;
    QByteArray FParts;
};

// What a redirect reply leads to.
enum class TRedirectPolicy {
    // Followed by the rule above.
    Follow,
    // Not followed: the 3xx reply is the response, its Location a header.
    None,
};

// How a request may go on from one address to its redirect's target.
enum class TRedirectStep {
    Refused,
    SameOrigin,
    // From http to https of the same host: another origin, so the request
    // goes on without the caller's headers and body.
    UpToHttps,
};
TRedirectStep RedirectStep(const QString& from, const QString& to);

// Raises ENetHTTPClientException "Plain http to <host> is refused: use
// https" for an http address that the transport rule refuses (see
// secure_address.h). The client checks every address with it before
// anything is sent there; a caller may check early.
void CheckPlainHttp(const QString& url, bool allowPlainHttp);

// TLS protocol versions a client may be limited to; Default leaves the
// bound to the TLS library.
enum class TTLSVersion { Default, TLS1_0, TLS1_1, TLS1_2, TLS1_3 };

class THTTPClient {
public:
    // Sets up the transfer library once. Call it on the main thread before
    // requests run on other threads: its exit-time clean-up then comes after
    // the pools that wait for those threads.
    static void Prepare();

    int ConnectionTimeout = 60000; // ms
    int ResponseTimeout = 60000;   // ms
    int TotalTimeout = 0;          // ms for the whole request, redirects included; 0: none
    qint64 MaxResponseSize = 0;    // bytes of body; 0: none ("Reply too large (limit N bytes)")
    TRedirectPolicy Redirects = TRedirectPolicy::Follow;
    // Plain http also to other machines than this one (a setting of the
    // installation for the script-facing clients); off: https only, loopback
    // excepted.
    bool AllowPlainHttp = false;
    THTTPHeaders CustomHeaders;
    // The lowest and highest TLS version an https request may use.
    TTLSVersion MinTLS = TTLSVersion::Default;
    TTLSVersion MaxTLS = TTLSVersion::Default;
    // A proxy ("host" or "scheme://host"), with its port and account; empty:
    // the transfer library's own choice from the environment.
    QString ProxyServer;
    int ProxyPort = 0;
    QString ProxyUserName;
    QString ProxyPassword;
    // Watched while a request runs: once set, the request ends at once and
    // raises "cancelled". Lets an owner that goes away stop a worker's request.
    const std::atomic<bool>* Cancelled = nullptr;

    THTTPResponse Get(const QString& url, const THTTPReceiver& receiver = {});
    THTTPResponse Head(const QString& url);
    THTTPResponse Post(const QString& url, const QByteArray& body, const QByteArray& contentType);
    THTTPResponse Post(const QString& url, const TMultipartFormData& form);
    // Any method; headers are added to CustomHeaders for this request.
    THTTPResponse Execute(const QByteArray& method, const QString& url, const QByteArray& body = {},
                          const THTTPHeaders& headers = {}, const THTTPReceiver& receiver = {});

private:
    struct TRequest;
    THTTPResponse Transfer(const TRequest& request);
};

// The reason phrase of a status code, for replies that carry none (HTTP/2).
QString HTTPReasonPhrase(int statusCode);

} // namespace kv
