#include "cloud/public_address.h"

#include "cloud/cloud_settings.h"
#include "platform/net/http_client.h"
#include "platform/net/json_peek.h"

namespace kv {

namespace {

constexpr qint64 kLargestReply = 64 * 1024;

bool IsAddressText(const QString& text) {
    if (text.isEmpty() || text.size() > 45) return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F') || u == u'.' ||
              u == u':'))
            return false;
    }
    return true;
}

} // namespace

QString LookUpPublicAddress() {
    const TCloudSettings s = CloudSettings();
    if (s.PublicAddressUrl.isEmpty()) return QString();
    try {
        THTTPClient http;
        http.ConnectionTimeout = s.PublicAddressTimeout;
        http.ResponseTimeout = s.PublicAddressTimeout;
        http.TotalTimeout = s.PublicAddressTimeout;
        http.MaxResponseSize = kLargestReply;
        http.Redirects = TRedirectPolicy::None;
        const THTTPResponse reply = http.Get(s.PublicAddressUrl);
        QString address;
        bool isString = false;
        if (reply.StatusCode == 200 &&
            JsonTextAt(reply.Content, QStringLiteral("ip"), address, &isString) == TJsonLookup::Found &&
            isString && IsAddressText(address))
            return address;
    } catch (const ENetHTTPClientException&) {
    }
    return QString();
}

} // namespace kv
