/*
 * Loads map pictures on pool threads, with a folder of kept files in front of the fetch.
 * LoadMapImage puts a job on a shared deque and starts a worker unless enough are running; a
 * worker takes jobs until none is left, then ends. Each result is queued to the user-interface
 * thread, where the callback runs if the owner token still lives. One lock guards the sources, the
 * jobs and the worker count, and it is not held while a picture is fetched, read or written.
 */
#include "platform/packs/map_image_loader.h"

#include "platform/rtl/threads.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <deque>
#include <mutex>

namespace kv {

namespace {

constexpr int kMaxMapFetches = 2;

struct TMapImageJob {
    QString Url;
    QString CacheFile;
    std::weak_ptr<const void> Owner;
    std::function<void(const QImage&)> Done;
};

// Shared with the pool's workers; never freed, so a worker still running at
// exit finds it.
struct TMapLoaderState {
    std::mutex Lock;
    TMapSources Sources;
    std::deque<TMapImageJob> Jobs;
    int Workers = 0;
};

TMapLoaderState& MapLoaderState() {
    static auto* state = new TMapLoaderState;
    return *state;
}

bool IsFreshMapTile(const QFileInfo& file) {
    // Counts midnights passed, not spans of 24 hours: a tile written on the 1st is fresh through
    // the 7th and old from the 8th.
    return file.lastModified().daysTo(QDateTime::currentDateTime()) < kMapTileMaxAgeDays;
}

// Tries a fresh kept file, then the fetch, then a kept file of any age, and gives a null image
// when all three fail.
QImage ObtainMapImage(const TMapImageJob& job, const TMapFetch& fetch) {
    QImage image;
    const QFileInfo kept(job.CacheFile);
    const bool isKept = !job.CacheFile.isEmpty() && kept.isFile();
    // A fresh file that does not decode falls through to the fetch, whose result then replaces it.
    if (isKept && IsFreshMapTile(kept) && image.load(job.CacheFile)) return image;
    QByteArray body;
    if (fetch) {
        try {
            body = fetch(job.Url);
        } catch (...) {
            // A throwing fetch counts as no answer. If the exception left the worker, its place in
            // Workers would never be given back.
            body.clear();
        }
    }
    // Only a body that decodes as a picture is kept, so an error page never lands in the cache. A
    // failed write does not matter to the caller, who still gets the image.
    if (!body.isEmpty() && image.loadFromData(body)) {
        if (!job.CacheFile.isEmpty() && QDir().mkpath(kept.absolutePath())) {
            // Written aside and renamed, so that no reader meets half a tile.
            QSaveFile file(job.CacheFile);
            if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size()) file.commit();
        }
        return image;
    }
    // An old tile serves better than none while the server is away.
    if (isKept && image.load(job.CacheFile)) return image;
    return QImage();
}

void RunMapImageWorker() {
    TMapLoaderState& state = MapLoaderState();
    for (;;) {
        TMapImageJob job;
        TMapFetch fetch;
        {
            std::lock_guard held(state.Lock);
            if (state.Jobs.empty()) {
                // Lowered under the same lock that found the deque empty. A job added a moment
                // later therefore sees the lower count and starts a worker of its own.
                --state.Workers;
                return;
            }
            job = std::move(state.Jobs.back());
            state.Jobs.pop_back();
            // A copy, so SetMapSources can replace the fetch while this one is in use.
            fetch = state.Sources.Fetch;
        }
        if (job.Owner.expired()) continue;
        QImage image = ObtainMapImage(job, fetch);
        // The owner is asked for again on the user-interface thread, since it may have gone while
        // the picture was loading.
        TThread::Queue(nullptr, [job = std::move(job), image = std::move(image)] {
            if (job.Owner.lock()) job.Done(image);
        });
    }
}

} // namespace

void SetMapSources(const TMapSources& ASources) {
    TMapLoaderState& state = MapLoaderState();
    std::lock_guard held(state.Lock);
    state.Sources = ASources;
}

TMapSources MapSources() {
    TMapLoaderState& state = MapLoaderState();
    std::lock_guard held(state.Lock);
    return state.Sources;
}

QString MapTileUrl(const TMapSources& ASources, int zoom, int x, int y) {
    QString url = ASources.TileUrlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(zoom));
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    return url;
}

QString MapTileCacheFile(const TMapSources& ASources, int zoom, int x, int y) {
    if (ASources.CacheFolder.isEmpty() || ASources.TileUrlTemplate.isEmpty()) return QString();
    // One folder per template: another server's tiles never mix in.
    const QByteArray source =
        QCryptographicHash::hash(ASources.TileUrlTemplate.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // Zoom 3, column 4, row 2 is kept as 3/4/2.png below the template's folder.
    return QDir(ASources.CacheFolder)
        .filePath(QStringLiteral("%1/%2/%3/%4.png").arg(QString::fromLatin1(source)).arg(zoom).arg(x).arg(y));
}

void LoadMapImage(const QString& AUrl, const QString& ACacheFile, std::weak_ptr<const void> AOwner,
                  std::function<void(const QImage&)> ADone) {
    if (AUrl.isEmpty() || !ADone) return;
    TMapLoaderState& state = MapLoaderState();
    {
        std::lock_guard held(state.Lock);
        state.Jobs.push_back({AUrl, ACacheFile, std::move(AOwner), std::move(ADone)});
        // The running workers will reach the job, as they end only on an empty deque. The count is
        // raised here rather than in the worker, so that quick calls in a row cannot start too
        // many.
        if (state.Workers >= kMaxMapFetches) return;
        ++state.Workers;
    }
    TTask::Run(RunMapImageWorker);
}

} // namespace kv
