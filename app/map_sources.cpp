#include "app/map_sources.h"

#include "app/app_paths.h"
#include "cloud/cloud_settings.h"
#include "platform/net/http_client.h"
#include "platform/packs/map_image_loader.h"

#include <QCoreApplication>
#include <atomic>

namespace kv {

namespace {

// A tile is a few kilobytes; anything near this is no tile.
constexpr qint64 kMapImageLimit = 4 * 1024 * 1024;

// Set as the program ends: a fetch under way stops at once rather than
// holding up the exit, where the pool waits for its workers.
std::atomic<bool>& MapFetchesCancelled() {
    static std::atomic<bool> cancelled{false};
    return cancelled;
}

void CancelMapFetches() {
    MapFetchesCancelled() = true;
}

QByteArray FetchMapImage(const QString& AUrl) {
    THTTPClient http;
    http.Cancelled = &MapFetchesCancelled();
    http.ConnectionTimeout = 10000;
    http.ResponseTimeout = 15000;
    http.TotalTimeout = 30000;
    http.MaxResponseSize = kMapImageLimit;
    http.CustomHeaders.append(qMakePair(QByteArray("User-Agent"), QByteArray(kMapUserAgent)));
    const THTTPResponse reply = http.Get(AUrl);
    return reply.StatusCode == 200 ? reply.Content : QByteArray();
}

} // namespace

void InstallMapSources() {
    const TCloudSettings settings = CloudSettings();
    TMapSources sources;
    sources.TileUrlTemplate = settings.MapTileUrlTemplate;
    sources.Attribution = settings.MapTileAttribution;
    if (!AppPaths().AssetsPath.isEmpty()) sources.CacheFolder = AppPaths().AssetsPath + QStringLiteral("MapTiles/");
    sources.Fetch = FetchMapImage;
    SetMapSources(sources);
    static const bool cancelAtExit = (qAddPostRoutine(CancelMapFetches), true);
    (void)cancelAtExit;
}

} // namespace kv
