/*
 * Turns a web address into a file in one base folder and checks that file before its path is given
 * out. LoadAsset rewrites share links, settles the file name, downloads only when no such file
 * exists, and then tests size and picture content, for a cached file just as for a new one.
 * LoadAssetImage builds on it and decodes the result. The name has to be settled before the cache
 * can be looked at, and the size limit applies both during the transfer and afterwards.
 */
#include "cloud/asset_downloader.h"

#include "cloud/asset_folders.h"
#include "cloud/cloud_settings.h"
#include "platform/crypto/digests.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QThread>

namespace kv {

namespace {

// Pauses fall only between attempts, so five attempts add at most 4 x 1000 ms of waiting to the
// time of the requests.
constexpr int kAttempts = 5;
constexpr int kConnectTimeout = 5000;   // ms
constexpr int kResponseTimeout = 10000; // ms
constexpr int kRetryPause = 1000;       // ms

// Redirects keep to the HTTP client's rule: a download never moves to
// another host, nor from https to http.
THTTPClient AssetClient() {
    THTTPClient http;
    http.ConnectionTimeout = kConnectTimeout;
    http.ResponseTimeout = kResponseTimeout;
    http.TotalTimeout = CloudSettings().AssetDownloadDeadline;
    return http;
}

// Gives -1 for a missing file and 0 for an empty one; LoadAsset downloads on the first and deletes
// and raises on the second.
qint64 LocalFileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

bool HasControlCharacter(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127) return true;
    return false;
}

QString SizeError(std::int64_t limit, const QString& url) {
    return QStringLiteral("Downloaded asset exceeds max allowed size (%1 bytes): %2").arg(limit).arg(url);
}

// canRead goes by the start of the file, so the picture is also decoded to find damage further in.
bool IsPicture(const QString& path) {
    QImageReader reader(path);
    return reader.canRead() && !reader.read().isNull();
}

} // namespace

TAssetDownloader::TAssetDownloader(const QString& AFolder)
    : FBasePath(AFolder.isEmpty() ? DefaultAssetsFolder() : AFolder),
      FPause([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {
    if (!QDir().mkpath(FBasePath))
        throw EInOutError(QStringLiteral("Cannot create the folder %1").arg(FBasePath));
}

// A link with "/file/d/AB12/view" becomes the export address with id AB12; without a closing slash
// the rest of the text is the id. The result has no "/file/d/" part, so a second pass leaves it
// alone. That matters because LoadAsset normalizes the address and DownloadWithRetries does so
// again.
QString TAssetDownloader::NormalizeShareLink(const QString& AUrl) {
    const TCloudSettings s = CloudSettings();
    QString u = Trim(AUrl);
    if (!s.FileShareHost.isEmpty() && u.contains(s.FileShareHost)) {
        const qsizetype at = u.indexOf(QLatin1String("/file/d/"));
        if (at < 0) return u;
        const qsizetype start = at + 8;
        const qsizetype end = u.indexOf(QLatin1Char('/'), start);
        const QString id = end < 0 ? u.mid(start) : u.mid(start, end - start);
        return QStringLiteral("https://") + s.FileShareHost + QStringLiteral("/uc?export=download&id=") + id;
    }
    if (!s.DropboxHost.isEmpty() && u.contains(s.DropboxHost)) {
        // Ends with dl=1 in the query: "?dl=0" is switched, "x?k=1" becomes "x?k=1&dl=1", and an
        // address without a query gets "?dl=1". A link that already has dl=1 stays as it is.
        if (u.contains(QLatin1String("?dl=0")))
            u.replace(QStringLiteral("?dl=0"), QStringLiteral("?dl=1"));
        else if (u.contains(QLatin1String("&dl=0")))
            u.replace(QStringLiteral("&dl=0"), QStringLiteral("&dl=1"));
        else if (!u.contains(QLatin1String("?dl=")) && !u.contains(QLatin1String("&dl=")))
            u += u.contains(QLatin1Char('?')) ? QStringLiteral("&dl=1") : QStringLiteral("?dl=1");
    }
    return u;
}

QString TAssetDownloader::ExtensionFromContentType(const QString& AContentType) {
    static const struct {
        const char* Type;
        const char* Extension;
    } types[] = {{"image/jpeg", ".jpg"},      {"image/png", ".png"},  {"image/gif", ".gif"},
                 {"application/pdf", ".pdf"}, {"audio/mpeg", ".mp3"}, {"audio/wav", ".wav"},
                 {"video/mp4", ".mp4"}};
    // Looks for the type inside the header value, so "image/png; q=1" still gives ".png".
    for (const auto& t : types)
        if (AContentType.contains(QLatin1String(t.Type))) return QString::fromLatin1(t.Extension);
    return QStringLiteral(".bin");
}

// The query is cut off first, so "a/photo.png?v=1.2" gives ".png" and not ".2".
QString TAssetDownloader::ExtensionFromUrl(const QString& AUrl) {
    const qsizetype query = AUrl.indexOf(QLatin1Char('?'));
    const QString s = query > 0 ? AUrl.left(query) : AUrl;
    const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) return QStringLiteral(".bin");
    const QString extension = QLatin1Char('.') + s.mid(dot + 1);
    // A dot in the host name only, or characters no file name may hold.
    if (extension.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('\\')) ||
        HasControlCharacter(extension))
        return QStringLiteral(".bin");
    return extension;
}

bool TAssetDownloader::IsUsableFileName(const QString& AName) {
    return !AName.isEmpty() && AName != QLatin1String(".") && AName != QLatin1String("..") &&
           !AName.contains(QLatin1Char('/')) && !AName.contains(QLatin1Char('\\')) && !HasControlCharacter(AName);
}

QString TAssetDownloader::SafeFileName(const QString& ASuggested) {
    if (!IsUsableFileName(ASuggested))
        throw EArgumentException(QStringLiteral("Not a usable asset file name: ") + ASuggested);
    return ASuggested;
}

// Only a failed request, a status other than 200 or an empty body leads to another attempt.
// Trouble with the local file and a body over the limit raise at once.
bool TAssetDownloader::DownloadWithRetries(const QString& url, const QString& path) {
    THTTPClient http = AssetClient();
    QString lastError;
    // Each attempt has its own save file and counters, so bytes of a broken transfer never run
    // into the next one.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        // Written beside the target and renamed over it only when whole.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        std::int64_t received = 0;
        // Both flags live outside the try block because they are judged whether Get returns or
        // raises, and they take precedence over the failure text.
        bool tooLarge = false;
        bool writeFailed = false;
        QString failure;
        try {
            const THTTPResponse r = http.Get(NormalizeShareLink(url), [&](const char* data, qsizetype size) {
                // Counted before writing, so the chunk that crosses the limit never reaches the
                // disk: with a limit of 100, chunks of 60 and 50 bring the count to 110 and only
                // the first 60 bytes are written.
                received += size;
                tooLarge = received > FMaxFileSizeInBytes;
                writeFailed = !tooLarge && file.write(data, size) != size;
                return !tooLarge && !writeFailed;
            });
            if (r.StatusCode != 200)
                failure = QStringLiteral("HTTP error %1: %2").arg(r.StatusCode).arg(r.StatusText);
            else if (received < 1)
                failure = QStringLiteral("Downloaded file is empty.");
        } catch (const ENetHTTPClientException& e) {
            failure = e.Message();
        }
        // Neither a body past the limit nor a full disk gets better by trying again.
        if (tooLarge) throw Exception(SizeError(FMaxFileSizeInBytes, url));
        if (writeFailed)
            throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        if (failure.isEmpty()) {
            if (!file.commit())
                throw EInOutError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
            return true;
        }
        // Without a commit QSaveFile leaves the target untouched; the exceptions raised above rely
        // on the same rule.
        file.cancelWriting();
        lastError = failure;
        if (attempt < kAttempts) FPause(kRetryPause);
    }
    throw Exception(QStringLiteral("Download failed after retries: ") + lastError);
}

QString TAssetDownloader::LoadAsset(const QString& AUrl, const QString& ASuggestedFileName) {
    const QString url = NormalizeShareLink(AUrl);
    QString name;
    QString extension;
    if (!ASuggestedFileName.isEmpty()) {
        name = SafeFileName(ASuggestedFileName);
    } else {
        const QString dropbox = CloudSettings().DropboxHost;
        if (!dropbox.isEmpty() && url.contains(dropbox))
            throw Exception(QStringLiteral("Dropbox download requires a SuggestedFileName."));
        // The server is asked even when the asset is already in the folder, because the extension
        // is part of the name to look for. A Content-Type that is present decides alone, so an
        // unlisted one gives ".bin" whatever the address ends in.
        const QString contentType = AssetClient().Head(url).HeaderValue("Content-Type");
        extension = contentType.isEmpty() ? ExtensionFromUrl(url) : ExtensionFromContentType(contentType);
        // The digest is taken of the normalized address, so a share link and its direct form lead
        // to the same name.
        name = Md5Hex(url) + extension;
    }
    const QString path = QDir(FBasePath).filePath(name);
    // Nothing to fetch: the asset is whatever the folder holds under its name.
    if (url.isEmpty()) return path;
    if (LocalFileSize(path) < 0 && !DownloadWithRetries(url, path))
        throw Exception(QStringLiteral("Failed to download asset: ") + url);
    // From here on a cached file is checked like a fresh one. Deleting a refused file lets the
    // next call download it again instead of meeting the same bad file.
    const qint64 size = LocalFileSize(path);
    if (size == 0) {
        QFile::remove(path);
        throw Exception(QStringLiteral("Downloaded asset is empty or corrupted: ") + url);
    }
    if (size > FMaxFileSizeInBytes) {
        QFile::remove(path);
        throw Exception(SizeError(FMaxFileSizeInBytes, url));
    }
    // The extension is still empty when the caller suggested the name, so the picture check is
    // passed over then, even for a name ending in ".png".
    const QString lower = extension.toLower();
    if ((lower.contains(QLatin1String(".png")) || lower.contains(QLatin1String(".jpg")) ||
         lower.contains(QLatin1String(".jpeg"))) &&
        !IsPicture(path)) {
        QFile::remove(path);
        throw Exception(QStringLiteral("Downloaded image asset is corrupted: ") + url);
    }
    return path;
}

QString TAssetDownloader::ResolveAssetPath(const QString& text) const {
    if (text.startsWith(QLatin1String("http"), Qt::CaseInsensitive) || QDir::isAbsolutePath(text))
        return text;
    return QDir(FBasePath).filePath(text);
}

QImage TAssetDownloader::LoadAssetImage(const QString& AUrlOrFileName) {
    QString path = ResolveAssetPath(AUrlOrFileName);
    // A web address comes back from ResolveAssetPath unchanged and is no local file, so its size
    // is -1 and LoadAsset supplies the real path.
    if (LocalFileSize(path) < 0) path = LoadAsset(AUrlOrFileName);
    // Judged on the local path, after any download; a file of another type raises here but stays
    // in the folder.
    const QString lower = path.toLower();
    if (!lower.endsWith(QLatin1String(".png")) && !lower.endsWith(QLatin1String(".jpg")))
        throw Exception(QStringLiteral("Asset is not a supported image: ") + path);
    QImage image(path);
    if (image.isNull()) throw Exception(QStringLiteral("Failed to load asset as bitmap: ") + path);
    return image;
}

// Sorted by name and with hidden files; subfolders are not entered.
QStringList TAssetDownloader::ListAssets() const {
    QStringList paths;
    const QDir dir(FBasePath);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

} // namespace kv
