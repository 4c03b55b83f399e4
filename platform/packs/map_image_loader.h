#pragma once
// Where the maps' pictures come from, and their loading off the user-
// interface thread. Start-up installs the sources (SetMapSources): the tile
// address template, the folder tiles are kept in, and the fetch that speaks
// HTTP for this layer (which has no network of its own).
//
// LoadMapImage runs on the shared pool, at most two fetches at a time (the
// tile servers' usage policies ask no more of a client), the latest request
// first, and hands the picture to the user-interface thread. A request whose
// owner token has expired is skipped, and its answer dropped: a map freed,
// or one that has moved on to another zoom, is never reached.

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace kv {

// The body at the address, empty when none came; runs on a pool thread.
using TMapFetch = std::function<QByteArray(const QString& AUrl)>;

struct TMapSources {
    // "{z}", "{x}" and "{y}" stand for the tile's zoom and column and row;
    // empty: no tiles, the map draws its grid alone.
    QString TileUrlTemplate;
    // Shown in a corner wherever tiles are shown (the tile server's terms).
    QString Attribution;
    // Tiles are kept below it, one folder per template; empty: none kept.
    QString CacheFolder;
    TMapFetch Fetch;
};

void SetMapSources(const TMapSources& ASources);
TMapSources MapSources();

// The address of a tile after the template; empty without a template.
QString MapTileUrl(const TMapSources& ASources, int zoom, int x, int y);
// The file the tile is kept in; empty without a cache folder or template.
QString MapTileCacheFile(const TMapSources& ASources, int zoom, int x, int y);

// A kept tile is fetched again once it is this old (it is shown meanwhile,
// and when the fetch fails).
inline constexpr int kMapTileMaxAgeDays = 7;

// Loads the picture at AUrl, through ACacheFile when one is named, and calls
// ADone on the user-interface thread with it (a null image when none came)
// while AOwner lives.
void LoadMapImage(const QString& AUrl, const QString& ACacheFile, std::weak_ptr<const void> AOwner,
                  std::function<void(const QImage&)> ADone);

} // namespace kv
