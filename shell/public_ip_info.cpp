/*
 * Asks an address-info service for the client's address data and shapes the reply for the caller.
 * The one-argument call copies the process-wide source under a lock and passes the copy to the
 * two-argument call, which makes the request on the caller's thread. HTTP client errors and
 * statuses other than 200 end in an empty text, not in an exception.
 */
#include "shell/public_ip_info.h"

#include "platform/net/http_client.h"
#include "platform/net/secure_address.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <mutex>

namespace kv {

namespace {

std::mutex& SourceLock() {
    static std::mutex lock;
    return lock;
}

TPublicIpInfoSource& Source() {
    static TPublicIpInfoSource source;
    return source;
}

} // namespace

void SetPublicIpInfoSource(const TPublicIpInfoSource& ASource) {
    std::lock_guard<std::mutex> hold(SourceLock());
    Source() = ASource;
}

QString GetPublicIpInfo(const QString& Kind) {
    TPublicIpInfoSource source;
    {
        // The lock covers only the copy, so a slow request does not block SetPublicIpInfoSource or
        // another caller.
        std::lock_guard<std::mutex> hold(SourceLock());
        source = Source();
    }
    return GetPublicIpInfo(Kind, source);
}

QString GetPublicIpInfo(const QString& Kind, const TPublicIpInfoSource& ASource) {
    if (ASource.Url.isEmpty() || !IsHttpsOrLoopback(ASource.Url)) return QString();
    QString body;
    try {
        THTTPClient http;
        http.ConnectionTimeout = ASource.TimeoutMs;
        http.ResponseTimeout = ASource.TimeoutMs;
        http.TotalTimeout = ASource.TimeoutMs;
        http.MaxResponseSize = ASource.MaxBytes;
        // The address test above saw only the configured Url, so a redirect is not followed; a 3xx
        // reply then fails the 200 test.
        http.Redirects = TRedirectPolicy::None;
        const THTTPResponse reply = http.Get(ASource.Url);
        if (reply.StatusCode != 200) return QString();
        body = QString::fromLatin1(reply.Content);
    } catch (const ENetHTTPClientException&) {
        return QString();
    }
    if (Kind != QLatin1String("S") && Kind != QLatin1String("I")) return body;
    const QJsonDocument doc = QJsonDocument::fromJson(body.toLatin1());
    if (!doc.isObject()) return body;
    const QJsonObject o = doc.object();
    const auto text = [&](const char* name) { return o.value(QLatin1String(name)).toString(); };
    if (!o.value(QLatin1String("ip")).isString()) return body;
    if (Kind == QLatin1String("I")) return text("ip");
    // A missing city or org leaves its place empty, and both semicolons remain.
    return text("city") + QLatin1Char(';') + text("ip") + QLatin1Char(';') + text("org");
}

} // namespace kv
