/*
 * Turns picture addresses into local files and bitmaps. LoadImageFromURL asks PicturePath for the
 * file's place, downloads the file if it is missing, reads it and puts a copy into a ring of
 * recent pictures; it decides by the file alone and does not look into the ring. A second route,
 * set up by InstallProPictureLoader, fetches addresses on background threads and returns raw bytes
 * through the application's event queue, without touching files or ring.
 */
#include "wrappers/ui/pro_pictures.h"

#include "environment/application_object.h"
#include "platform/net/download_file.h"
#include "platform/net/http_client.h"
#include "platform/packs/skin_picture.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/json.h"
#include "platform/ui/bitmap.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <memory>
#include <vector>

namespace kv::pro {

namespace {

// Both timeouts serve the file downloads and the background loads alike; the attempts and the
// pause, in milliseconds, apply to file downloads only.
constexpr int kConnectTimeout = 5000;
constexpr int kResponseTimeout = 10000;
constexpr int kAttempts = 3;
constexpr int kPause = 1000;
constexpr int kRingSize = 100;

// The entry owns its bitmap, so overwriting a slot or clearing the ring frees the picture held
// there.
struct TRingEntry {
    QString Url;
    std::unique_ptr<TBitmap> Bitmap;
};

struct TRing {
    std::vector<TRingEntry> Entries;
    int Position = 0;
};

TRing& Ring() {
    static TRing ring;
    return ring;
}

// The loads in the background; its destructor waits for them, so none is
// still running while the process tears down what it uses.
QThreadPool& LoadPool() {
    static QThreadPool pool;
    return pool;
}

QString CacheFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache location the system's temporary folder is used, so the path never starts at
    // the root by accident.
    if (base.isEmpty()) base = QDir::tempPath();
    return base + QStringLiteral("/pictures/");
}

bool IsRefusedName(const QString& name) {
    return name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\') ||
           name.contains(QChar(0));
}

[[noreturn]] void RaiseLoadError(const QString& reason) {
    throw Exception(QStringLiteral("Error loading image: ") + reason);
}

} // namespace

QString FileNameFromURL(const QString& url) {
    const qsizetype at = std::max(url.lastIndexOf(u'/'), url.lastIndexOf(u'\\'));
    return at <= 0 ? url : url.mid(at + 1);
}

bool DownloadFile(const QString& url, const QString& path) {
    TDownloadPolicy policy;
    policy.Attempts = kAttempts;
    policy.PauseMs = kPause;
    policy.ConnectionTimeout = kConnectTimeout;
    policy.ResponseTimeout = kResponseTimeout;
    // The kv:: is needed: inside this namespace the plain name means this function.
    return kv::DownloadFile(url, path, policy);
}

void CacheBitmap(const QString& url, TBitmap* bitmap) {
    if (!bitmap || bitmap->Width() == 0 || bitmap->Height() == 0)
        throw Exception(QStringLiteral("Invalid bitmap provided for caching."));
    std::unique_ptr<TBitmap> copy;
    try {
        // The copy is complete before the ring is touched, so a failure here leaves the ring as it
        // was.
        copy = std::make_unique<TBitmap>();
        copy->Assign(bitmap);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Failed to add image to cache: ") + e.Message());
    }
    TRing& ring = Ring();
    if (ring.Entries.empty()) {
        ring.Entries.push_back({url, std::move(copy)});
        // Position names the slot last overwritten, and -1 means none yet. It stays there while
        // the ring fills up.
        ring.Position = -1;
    } else if (int(ring.Entries.size()) < kRingSize) {
        ring.Entries.push_back({url, std::move(copy)});
    } else {
        // With 100 entries the next picture raises Position from -1 to 0 and replaces the oldest.
        // After slot 99 it returns to 0. An address cached twice takes two slots.
        if (++ring.Position >= kRingSize) ring.Position = 0;
        ring.Entries[std::size_t(ring.Position)] = {url, std::move(copy)};
    }
}

QString PictureFolder() {
    return ProjectFilesPath();
}

QString PicturePath(const QString& folder, const QString& url) {
    const QString name = FileNameFromURL(url);
    if (IsRefusedName(name)) RaiseLoadError(QStringLiteral("the address \"%1\" names no file").arg(url));
    QString dir = folder.isEmpty() ? CacheFolder() : folder;
    if (!dir.endsWith(u'/') && !dir.endsWith(u'\\')) dir += u'/';
    // The whole address keys the file: a picture of the same name from
    // another host or path is another file.
    const QByteArray key = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return dir + QString::fromLatin1(key) + u'-' + name;
}

void LoadImageFromURL(const QString& folder, const QString& url, TBitmap* bitmap) {
    const QString path = PicturePath(folder, url);
    bool downloaded = false;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Outside the try below, so a failed download reaches the caller with its own message.
        DownloadFile(url, path);
        downloaded = true;
    }
    // A caller that passes null wants only the file, which is there by now but has not been
    // checked as a picture.
    if (!bitmap) return;
    try {
        bitmap->LoadFromFile(path);
        if (bitmap->Width() == 0 || bitmap->Height() == 0)
            throw Exception(QStringLiteral("Loaded image is invalid or corrupted."));
        CacheBitmap(url, bitmap);
    } catch (const Exception& e) {
        // A broken download goes, so the next call fetches it again; a file
        // that was there before is not ours to delete.
        if (downloaded) QFile::remove(path);
        RaiseLoadError(e.Message());
    }
}

QString JSONFieldText(const QString& json, const QString& key) {
    if (json.isEmpty() || key.isEmpty()) return QString();
    // Text without braces is wrapped, so "a":1 is parsed as {"a":1}.
    const QString text = json.trimmed().startsWith(u'{') ? json : u'{' + json + u'}';
    // A cheap test that spares the parse when the quoted key appears nowhere; a match may still be
    // a value or a nested key, so the lookup below decides.
    if (!text.contains(u'"' + key + u'"')) return QString();
    std::unique_ptr<TJSONValue> value(TJSONValue::ParseJSONValue(text.toUtf8()));
    auto* object = dynamic_cast<TJSONObject*>(value.get());
    if (!object) return QString();
    TJSONValue* found = object->GetValue(key);
    return found ? found->Value() : QString();
}

int PictureCacheCount() {
    return int(Ring().Entries.size());
}

int PictureCachePosition() {
    return Ring().Position;
}

QString PictureCacheUrl(int index) {
    // An index outside the ring, negative ones included, raises std::out_of_range.
    return Ring().Entries.at(std::size_t(index)).Url;
}

const TBitmap* PictureCacheBitmap(int index) {
    // The ring keeps ownership: the pointer is good only until its slot is overwritten or the ring
    // is cleared.
    return Ring().Entries.at(std::size_t(index)).Bitmap.get();
}

void ClearPictureCache() {
    Ring().Entries.clear();
    Ring().Position = 0;
}

void InstallProPictureLoader() {
    // The transfer library before the pool, so that at exit the pool waits
    // for its downloads before the library is cleaned up.
    THTTPClient::Prepare();
    // Static objects are destroyed in the reverse order of their creation, so this call creates
    // the pool now rather than at the first load.
    LoadPool();
    SetSkinUrlLoader([](const QString& url, std::function<void(const QByteArray&)> done) {
        QCoreApplication* app = QCoreApplication::instance();
        // Without an application object there is no event queue to answer through, so the callback
        // runs at once with no bytes.
        if (!app) return done({});
        QPointer<QCoreApplication> target(app);
        LoadPool().start([url, done = std::move(done), target]() mutable {
            QByteArray body;
            try {
                THTTPClient http;
                http.ConnectionTimeout = kConnectTimeout;
                http.ResponseTimeout = kResponseTimeout;
                const THTTPResponse reply = http.Get(url);
                // Any other status, like an exception, leaves body empty, and empty bytes are how
                // the callback learns of a failure. The catch keeps exceptions from leaving the
                // pool's thread.
                if (reply.StatusCode == 200) body = reply.Content;
            } catch (...) {
            }
            // The callback is queued to the application object's thread rather than run here. If
            // the application has gone by then, it is not called.
            if (target)
                QMetaObject::invokeMethod(
                    target, [done = std::move(done), body] { done(body); }, Qt::QueuedConnection);
        });
    });
}

} // namespace kv::pro
