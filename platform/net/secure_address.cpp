/*
 * Judges an address by its parsed scheme and host alone; no name is looked up.
 */
#include "platform/net/secure_address.h"

#include <QUrl>

namespace kv {

bool IsHttpsOrLoopback(const QString& AUrl) {
    const QUrl url(AUrl);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

bool IsAllowedTransport(const QString& AUrl, bool AAllowPlainHttp) {
    if (IsHttpsOrLoopback(AUrl)) return true;
    return AAllowPlainHttp && QUrl(AUrl).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0;
}

} // namespace kv
