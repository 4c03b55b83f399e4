/*
 * Runs HTTP requests on libcurl and builds multipart bodies for them. Get, Head and Post all end
 * in Execute, which checks the headers, then calls Transfer once per address and decides after
 * each reply whether a redirect may be followed. Transfer drives one libcurl handle to its end;
 * the callbacks fill a TTransfer with the status, headers, body and time of last activity, which
 * its loop reads to apply the time-outs. All of this runs on the calling thread, and a TRequest
 * carries the method, address, body and deadline from one hop to the next.
 */
#include "platform/net/http_client.h"

#include "platform/net/secure_address.h"
#include "platform/rtl/exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <chrono>
#include <curl/curl.h>
#include <mutex>
#include <optional>

namespace kv {

namespace {

using TClock = std::chrono::steady_clock;

// Clients on several threads may arrive here first at the same moment; call_once lets one of them
// initialise libcurl and holds the others until that is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

void THTTPClient::Prepare() { GlobalInit(); }

namespace {

// Other 3xx replies, such as 300 and 304, are handed to the caller as they are.
bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What one transfer collects; libcurl's callbacks write into it.
struct TTransfer {
    THTTPResponse Response;
    // May point to an empty function, so OnBody tests both the pointer and the function.
    const THTTPReceiver* Receiver = nullptr;
    bool ReceiverStopped = false;
    // Until this is set the idle time-out does not apply; libcurl's connection limit does.
    bool Connected = false;
    // The upload total last seen by OnProgress, kept to tell real progress from a repeated call.
    curl_off_t Uploaded = 0;
    TClock::time_point LastActivity = TClock::now();
    // The body of a redirect that may be followed goes nowhere.
    bool SkipRedirectBodies = false;
    // Bytes of body allowed; 0 means no limit.
    qint64 Limit = 0;
    qint64 Received = 0;
    bool TooLarge = false;
};

// Returning fewer bytes than were offered makes libcurl abort with a write error. The two places
// that return 0 first set a flag, from which Transfer later words its own message.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    t->LastActivity = TClock::now();
    // The headers come before the body, so status and Location are known here. A skipped body
    // counts towards no limit and does not reach the receiver; a redirect without a Location is a
    // final reply, so its body is kept.
    if (t->SkipRedirectBodies && IsRedirectStatus(t->Response.StatusCode) &&
        !t->Response.HeaderValue("Location").isEmpty())
        return bytes;
    t->Received += static_cast<qint64>(bytes);
    // Checked before the piece is stored: with a limit of 1000, pieces of 900 and 200 bytes reach
    // 1100 and the second is dropped, while a body of exactly 1000 passes.
    if (t->Limit > 0 && t->Received > t->Limit) {
        t->TooLarge = true;
        return 0;
    }
    // With a receiver the response's Content stays empty.
    if (t->Receiver && *t->Receiver) {
        if (!(*t->Receiver)(data, static_cast<qsizetype>(bytes))) {
            t->ReceiverStopped = true;
            return 0;
        }
        return bytes;
    }
    t->Response.Content.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// libcurl passes one complete header line per call. Trimming removes its line end, so the blank
// line that closes the headers matches neither branch below.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<TTransfer*>(user);
    const size_t bytes = size * count;
    t->LastActivity = TClock::now();
    QByteArray line(data, static_cast<qsizetype>(bytes));
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {
        // A new status line (after a redirect or 100 Continue): start over.
        t->Response.Headers.clear();
        // In "HTTP/1.1 404 Not Found" the second part gives 404, and the second space, at index
        // 12, starts the phrase "Not Found". "HTTP/2 200" has no second space, so the text stays
        // empty and Transfer fills it in.
        const QList<QByteArray> parts = line.split(' ');
        t->Response.StatusCode = parts.size() > 1 ? parts[1].toInt() : 0;
        const qsizetype reason = line.indexOf(' ', line.indexOf(' ') + 1);
        t->Response.StatusText = reason > 0 ? QString::fromLatin1(line.mid(reason + 1)) : QString();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // The first colon splits the line, so a value may hold more of them. Repeated names are
        // kept as separate entries in order of arrival.
        t->Response.Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return bytes;
}

// libcurl calls this when the connection is ready and the request is about to be sent. Restarting
// the clock here keeps the time spent connecting out of the idle time-out.
int OnConnected(void* user, char*, char*, int, int) {
    auto* t = static_cast<TTransfer*>(user);
    t->Connected = true;
    t->LastActivity = TClock::now();
    return CURL_PREREQFUNC_OK;
}

// Sending a body counts as activity; received bytes are seen in OnBody.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<TTransfer*>(user);
    // libcurl also calls this while nothing moves, so only a changed total may restart the idle
    // clock; otherwise a stalled peer would never time out.
    if (ulnow != t->Uploaded) {
        t->Uploaded = ulnow;
        t->LastActivity = TClock::now();
    }
    return 0;
}

long CurlSslVersion(TTLSVersion version) {
    switch (version) {
    case TTLSVersion::TLS1_0: return CURL_SSLVERSION_TLSv1_0;
    case TTLSVersion::TLS1_1: return CURL_SSLVERSION_TLSv1_1;
    case TTLSVersion::TLS1_2: return CURL_SSLVERSION_TLSv1_2;
    case TTLSVersion::TLS1_3: return CURL_SSLVERSION_TLSv1_3;
    case TTLSVersion::Default: break;
    }
    return CURL_SSLVERSION_DEFAULT;
}

// The upper bound uses other bits of the option than the lower one from CurlSslVersion, so
// Transfer can join the two with a bitwise or.
long CurlSslMaxVersion(TTLSVersion version) {
    switch (version) {
    case TTLSVersion::TLS1_0: return CURL_SSLVERSION_MAX_TLSv1_0;
    case TTLSVersion::TLS1_1: return CURL_SSLVERSION_MAX_TLSv1_1;
    case TTLSVersion::TLS1_2: return CURL_SSLVERSION_MAX_TLSv1_2;
    case TTLSVersion::TLS1_3: return CURL_SSLVERSION_MAX_TLSv1_3;
    case TTLSVersion::Default: break;
    }
    return CURL_SSLVERSION_MAX_DEFAULT;
}

// The address as it may appear in a message: no user information, no query.
QString Shown(const QString& url) {
    return QUrl(url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// Owns the libcurl objects of one transfer and frees them on every way out of Transfer, exceptions
// included. The order matters: the easy handle leaves the multi handle before either is freed, and
// the header list goes last because the easy handle refers to it.
struct TCurlCleanup {
    CURLM* Multi = nullptr;
    CURL* Easy = nullptr;
    curl_slist* Headers = nullptr;
    ~TCurlCleanup() {
        if (Multi && Easy) curl_multi_remove_handle(Multi, Easy);
        if (Easy) curl_easy_cleanup(Easy);
        if (Multi) curl_multi_cleanup(Multi);
        curl_slist_free_all(Headers);
    }
};

} // namespace

QString THTTPResponse::HeaderValue(const QByteArray& name) const {
    for (const auto& [key, value] : Headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return QString::fromLatin1(value);
    return QString();
}

THTTPResponse THTTPClient::Get(const QString& url, const THTTPReceiver& receiver) {
    return Execute("GET", url, {}, {}, receiver);
}

THTTPResponse THTTPClient::Head(const QString& url) {
    return Execute("HEAD", url);
}

THTTPResponse THTTPClient::Post(const QString& url, const QByteArray& body, const QByteArray& contentType) {
    return Execute("POST", url, body, {{"Content-Type", contentType}});
}

// Type and body must come from the same form, since the boundary named in one separates the parts
// of the other.
THTTPResponse THTTPClient::Post(const QString& url, const TMultipartFormData& form) {
    return Post(url, form.Body(), form.ContentType());
}

namespace {

// A header line is its name, ": " and its value; a CR, LF or NUL in either
// would end it early and start lines the caller never meant.
void CheckHeaders(const QString& url, const THTTPHeaders& headers) {
    for (const auto& [name, value] : headers) {
        for (const QByteArray* part : {&name, &value})
            if (part->contains('\r') || part->contains('\n') || part->contains('\0')) {
                // The message shows the header's name with the forbidden bytes turned into spaces,
                // cut to 64 bytes; the value is not shown.
                QByteArray shown = name;
                shown.replace('\r', ' ').replace('\n', ' ').replace('\0', ' ');
                throw ENetHTTPClientException(
                    QStringLiteral("The request to %1 is not sent: the header %2 holds a line break or NUL")
                        .arg(Shown(url), QString::fromLatin1(shown.left(64))));
            }
    }
}

} // namespace

// The request as it stands at the current hop. Execute rewrites it after a redirect. Headers and
// Receiver point to Execute's own arguments, so a TRequest must not outlive that call.
struct THTTPClient::TRequest {
    QByteArray Method;
    QString Url;
    QByteArray Body;
    const THTTPHeaders* Headers = nullptr;
    const THTTPReceiver* Receiver = nullptr;
    // A point in time fixed before the first hop, so the redirects share one allowance instead of
    // each getting a new one.
    std::optional<TClock::time_point> Deadline;
    // Off once the request has left the origin the caller addressed.
    bool CallerHeaders = true;
};

// Hosts are compared without regard to case. The non-empty test on the first host covers the
// second too, as the two must be equal.
TRedirectStep RedirectStep(const QString& from, const QString& to) {
    const QUrl a(from), b(to);
    const QString schemeA = a.scheme().toLower(), schemeB = b.scheme().toLower();
    const auto web = [](const QString& scheme) { return scheme == u"http" || scheme == u"https"; };
    if (!a.isValid() || !b.isValid() || !web(schemeA) || !web(schemeB) || a.host().isEmpty() ||
        a.host().compare(b.host(), Qt::CaseInsensitive) != 0)
        return TRedirectStep::Refused;
    // A step from http up to https is accepted whatever the ports; the way down is refused.
    if (schemeA != schemeB) return schemeA == u"http" ? TRedirectStep::UpToHttps : TRedirectStep::Refused;
    // A missing port counts as the scheme's default, so an https address without a port and one
    // with port 443 are the same origin, while port 8443 is another.
    const int defaultPort = schemeA == u"https" ? 443 : 80;
    return a.port(defaultPort) == b.port(defaultPort) ? TRedirectStep::SameOrigin : TRedirectStep::Refused;
}

void CheckPlainHttp(const QString& url, bool allowPlainHttp) {
    // Other schemes than http are the transfer's to refuse, by their own name.
    const QUrl parsed(url);
    if (parsed.scheme().compare(u"http", Qt::CaseInsensitive) == 0 && !IsAllowedTransport(url, allowPlainHttp))
        throw ENetHTTPClientException(
            QStringLiteral("Plain http to %1 is refused: use https").arg(parsed.host()));
}

THTTPResponse THTTPClient::Execute(const QByteArray& method, const QString& url, const QByteArray& body,
                                   const THTTPHeaders& headers, const THTTPReceiver& receiver) {
    GlobalInit();
    // CustomHeaders is a public field that may change between requests, so it is checked at each
    // call, along with this call's own headers.
    CheckHeaders(url, CustomHeaders);
    CheckHeaders(url, headers);
    TRequest request{method, url, body, &headers, &receiver, std::nullopt};
    if (TotalTimeout > 0) request.Deadline = TClock::now() + std::chrono::milliseconds(TotalTimeout);

    // The first pass is hop 0 and the limit is tested after the reply, so ten redirects are
    // followed and the eleventh raises.
    for (int hops = 0;; ++hops) {
        THTTPResponse response = Transfer(request);
        const QString location = response.HeaderValue("Location");
        if (Redirects == TRedirectPolicy::None || !IsRedirectStatus(response.StatusCode) || location.isEmpty())
            return response;
        // A Location may be relative; it is resolved against the address of this hop, not the one
        // first asked for.
        const QString target = QUrl(request.Url).resolved(QUrl(location)).toString();
        const auto refuse = [&](const QString& why) {
            return ENetHTTPClientException(
                QStringLiteral("Redirect from %1 to %2 refused: %3").arg(Shown(request.Url), Shown(target), why));
        };
        const TRedirectStep step = RedirectStep(request.Url, target);
        if (step == TRedirectStep::Refused)
            throw refuse(QStringLiteral("only the same origin, or https of the same host, is followed"));
        if (hops >= 10) throw ENetHTTPClientException(QStringLiteral("Too many redirects from %1").arg(Shown(url)));
        // 303, and 301/302 after a POST, continue with a GET as browsers do.
        if (response.StatusCode == 303 || (response.StatusCode <= 302 && request.Method == "POST")) {
            request.Method = "GET";
            request.Body.clear();
        }
        // Comes after the change to GET on purpose: a POST answered with 302 has lost its body by
        // now and may go up to https, while one answered with 307 still has it and is refused.
        // CallerHeaders is not switched on again for later hops.
        if (step == TRedirectStep::UpToHttps) {
            if (!request.Body.isEmpty()) throw refuse(QStringLiteral("a body goes to no other origin"));
            request.CallerHeaders = false;
        }
        request.Url = target;
    }
}

// One exchange with one address, on handles of its own, so nothing carries over between hops
// except what the request holds. A 4xx or 5xx status is a normal return; exceptions are for
// transfers that did not complete.
THTTPResponse THTTPClient::Transfer(const TRequest& request) {
    const QString& url = request.Url;
    const QByteArray& method = request.Method;
    const QByteArray& body = request.Body;
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw ENetHTTPClientException(QStringLiteral("Not an http or https address: %1").arg(Shown(url)));
    CheckPlainHttp(url, AllowPlainHttp);

    TTransfer transfer;
    transfer.Receiver = request.Receiver;
    transfer.SkipRedirectBodies = Redirects != TRedirectPolicy::None;
    transfer.Limit = MaxResponseSize;
    // Declared after transfer and so destroyed before it: the handles whose callbacks write into
    // transfer are gone first.
    TCurlCleanup c;
    c.Easy = curl_easy_init();
    c.Multi = curl_multi_init();
    if (!c.Easy || !c.Multi) throw ENetHTTPClientException(QStringLiteral("The HTTP client cannot start"));

    // Percent-encodes what may not stand in a request line, such as spaces and non-ASCII letters.
    const QByteArray address = parsed.toEncoded();
    CURL* e = c.Easy;
    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed by Execute, one checked step at a time.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // The certificate chain must verify, and with the value 2 below the certificate must also name
    // the host.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its time-outs, which would disturb other threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Zero leaves libcurl's own default limit in force; it does not mean waiting forever.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(ConnectionTimeout > 0 ? ConnectionTimeout : 0));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &OnConnected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
    // Without this libcurl does not call OnProgress, and a long upload would look idle.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (MinTLS != TTLSVersion::Default || MaxTLS != TTLSVersion::Default)
        curl_easy_setopt(e, CURLOPT_SSLVERSION, CurlSslVersion(MinTLS) | CurlSslMaxVersion(MaxTLS));
    const QByteArray proxy = ProxyServer.toUtf8(), proxyUser = ProxyUserName.toUtf8(),
                     proxyPassword = ProxyPassword.toUtf8();
    if (!proxy.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
        // Without a port here, one written in the proxy address counts, else libcurl's default.
        if (ProxyPort > 0) curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(ProxyPort));
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
        }
    }
    if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
        // libcurl keeps this pointer and does not copy the bytes; the body belongs to the request,
        // which outlives the transfer. The explicit size below lets it hold zero bytes, as an
        // uploaded file may.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    // No "Expect: 100-continue" round trip before a body.
    c.Headers = curl_slist_append(c.Headers, "Expect:");
    // CustomHeaders go first, then the call's own; a name found in both is sent twice. After a
    // step up to https neither list is sent.
    if (request.CallerHeaders)
        for (const THTTPHeaders* list : {static_cast<const THTTPHeaders*>(&CustomHeaders), request.Headers})
            for (const auto& [name, value] : *list)
                c.Headers = curl_slist_append(c.Headers, (name + ": " + value).constData());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, c.Headers);

    // The multi interface returns control between pieces of work, so this loop can watch the
    // cancel flag and the two clocks.
    curl_multi_add_handle(c.Multi, e);
    const auto responseLimit = std::chrono::milliseconds(ResponseTimeout > 0 ? ResponseTimeout : 0);
    bool idleTimeout = false, pastDeadline = false, cancelled = false;
    int running = 1;
    while (running) {
        if (curl_multi_perform(c.Multi, &running) != CURLM_OK) break;
        // Tested before the flag and the clocks, so a transfer that has just finished is not
        // reported as cancelled or late.
        if (!running) break;
        if (Cancelled && Cancelled->load()) {
            cancelled = true;
            break;
        }
        const TClock::time_point now = TClock::now();
        // Any activity restarts this count: with a limit of 10000 ms, data arriving after 9
        // seconds gives the peer another 10.
        if (transfer.Connected && responseLimit.count() > 0 && now - transfer.LastActivity > responseLimit) {
            idleTimeout = true;
            break;
        }
        // Unlike the idle limit, this one also covers the time spent connecting.
        if (request.Deadline && now >= *request.Deadline) {
            pastDeadline = true;
            break;
        }
        // Returns sooner when a socket is ready; the 20 ms bound how long a set flag or a passed
        // deadline can go unnoticed while nothing arrives.
        curl_multi_poll(c.Multi, nullptr, 0, 20, nullptr);
    }
    if (cancelled) throw ENetHTTPClientException(QStringLiteral("Request to %1 cancelled").arg(Shown(url)));
    if (idleTimeout)
        throw ENetHTTPClientException(
            QStringLiteral("No response from %1 within %2 ms").arg(Shown(url)).arg(ResponseTimeout), true);
    if (pastDeadline)
        throw ENetHTTPClientException(
            QStringLiteral("No complete response from %1 within %2 ms").arg(Shown(url)).arg(TotalTimeout),
            true);

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(c.Multi, &queued))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) result = msg->data.result;
    // The two flags come before libcurl's result, which would report either stop as a mere write
    // error.
    if (transfer.TooLarge)
        throw ENetHTTPClientException(
            QStringLiteral("Reply too large (limit %1 bytes): %2").arg(MaxResponseSize).arg(Shown(url)));
    if (transfer.ReceiverStopped)
        throw ENetHTTPClientException(
            QStringLiteral("Transfer from %1 aborted by the receiver").arg(Shown(url)));
    if (result != CURLE_OK) {
        // Reached when the connection limit runs out, so TimedOut() answers true for that as well
        // as for the two clocks in the loop.
        const bool timedOut = result == CURLE_OPERATION_TIMEDOUT;
        throw ENetHTTPClientException(QStringLiteral("Request to %1 failed: %2")
                                          .arg(Shown(url), QString::fromUtf8(curl_easy_strerror(result))),
                                      timedOut);
    }
    THTTPResponse response = std::move(transfer.Response);
    if (response.StatusText.isEmpty()) response.StatusText = HTTPReasonPhrase(response.StatusCode);
    return response;
}

// Gives an empty string for a code not listed, so StatusText may still be empty after Transfer.
QString HTTPReasonPhrase(int statusCode) {
    switch (statusCode) {
    case 200: return QStringLiteral("OK");
    case 201: return QStringLiteral("Created");
    case 204: return QStringLiteral("No Content");
    case 301: return QStringLiteral("Moved Permanently");
    case 302: return QStringLiteral("Found");
    case 304: return QStringLiteral("Not Modified");
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 408: return QStringLiteral("Request Timeout");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return QString();
    }
}

// The boundary is made once per form, because the parts, the closing line and the content type
// must all carry the same one. The random 32 hex digits make it most unlikely to occur inside a
// part.
TMultipartFormData::TMultipartFormData()
    : FBoundary("----KavrenaFormBoundary" + QUuid::createUuid().toByteArray(QUuid::Id128)) {}

namespace {
// A quote or line break would end the quoted name early, so these are percent-escaped: a"b becomes
// "a%22b". A percent sign already in the name is left alone.
QByteArray QuotedName(const QString& name) {
    QByteArray n = name.toUtf8();
    n.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + n + '"';
}
} // namespace

// Each part ends with a line break, so the next boundary, or the closing one from Body, starts on
// its own line.
void TMultipartFormData::AddField(const QString& name, const QString& value) {
    FParts += "--" + FBoundary + "\r\nContent-Disposition: form-data; name=" + QuotedName(name) + "\r\n\r\n" +
              value.toUtf8() + "\r\n";
}

void TMultipartFormData::AddFile(const QString& name, const QString& fileName,
                                 const QByteArray& contentType) {
    // Opened before FParts is touched, so a file that cannot be opened leaves the form as it was.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    // The last component of the path alone is sent as the file name. The whole content is read
    // into memory.
    FParts += "--" + FBoundary + "\r\nContent-Disposition: form-data; name=" + QuotedName(name) +
              "; filename=" + QuotedName(QFileInfo(fileName).fileName()) + "\r\nContent-Type: " +
              (contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType) + "\r\n\r\n" +
              f.readAll() + "\r\n";
}

void TMultipartFormData::AddPart(const QString& name, const QByteArray& bytes, const QByteArray& contentType) {
    FParts += "--" + FBoundary + "\r\nContent-Disposition: form-data; name=" + QuotedName(name) +
              "\r\nContent-Type: " + (contentType.isEmpty() ? QByteArray("application/octet-stream") : contentType) +
              "\r\n\r\n" + bytes + "\r\n";
}

QByteArray TMultipartFormData::ContentType() const {
    // Names the boundary without the two leading dashes that the parts and the closing line add.
    return "multipart/form-data; boundary=" + FBoundary;
}

QByteArray TMultipartFormData::Body() const {
    // The closing line goes onto a copy, so parts can still be added after a call. A form without
    // parts gives the closing line alone.
    return FParts + "--" + FBoundary + "--\r\n";
}

} // namespace kv
