/*
 * Asks the address-info service for the client's public address, within the limits of the cloud
 * settings, and passes the answer on only if it looks like an address.
 */
#include "cloud/public_address.h"

#include "cloud/cloud_settings.h"
#include "shell/public_ip_info.h"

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
    TPublicIpInfoSource source;
    source.Url = s.PublicAddressUrl;
    source.TimeoutMs = s.PublicAddressTimeout;
    source.MaxBytes = kLargestReply;
    const QString address = GetPublicIpInfo(QStringLiteral("I"), source);
    return IsAddressText(address) ? address : QString();
}

} // namespace kv
