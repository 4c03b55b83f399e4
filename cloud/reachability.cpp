/*
 * Probes the network and the account service before cloud calls. Both functions take the settings
 * afresh on each call, so a changed host or time-out applies from the next probe.
 */
#include "cloud/reachability.h"

#include "cloud/cloud_settings.h"
#include "platform/net/http_client.h"
#include "platform/net/tcp_probe.h"

namespace kv {

bool IsInternetAvailable() {
    const TCloudSettings s = CloudSettings();
    return TcpConnectProbe(s.InternetProbeHost, s.InternetProbePort, s.InternetProbeTimeout);
}

bool IsServiceReachable() {
    const TCloudSettings s = CloudSettings();
    try {
        THTTPClient http;
        http.ConnectionTimeout = s.ServiceProbeConnectTimeout;
        http.ResponseTimeout = s.ServiceProbeResponseTimeout;
        // The whole probe, however slowly the service answers; a redirect is
        // an answer (its status counts) and is not followed.
        http.TotalTimeout = s.ServiceProbeConnectTimeout + s.ServiceProbeResponseTimeout;
        http.Redirects = TRedirectPolicy::None;
        http.MaxResponseSize = s.MaxReplyBytes;
        QString base = s.AuthBaseUrl;
        // A base with or without its final slash leads to the same address, ending in "/$model".
        if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
        // The callback drops the body as it arrives, since only the status is of interest.
        const int status =
            http.Get(base + QStringLiteral("$model"), [](const char*, qsizetype) { return true; }).StatusCode;
        // A 401 or 404 still proves that a service answers; a 503 does not count as reachable.
        return status >= 200 && status <= 499;
    } catch (...) {
        return false;
    }
}

} // namespace kv
