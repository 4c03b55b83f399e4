/*
 * Turns an address into a local file and a bitmap, asking the picture cache first, then the
 * folder, then the network. GetBitmap does this in one call; FetchBitmap moves only the download
 * to the background and then goes through GetBitmap, so both report the same loading errors. The
 * cache is keyed by the full address, the folder by its last part.
 */
#include "shell/picture_files.h"

#include "environment/application_object.h"
#include "platform/net/background_download.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/bitmap.h"
#include "shell/bitmap_cache.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace kv {

namespace {

QString FilePathIn(const QString& folder, const QString& url) {
    const QString name = UrlFileName(url);
    QString path = folder;
    // A separator is added only where one is missing; an empty folder leaves the bare name, a
    // relative path.
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path + name;
}

// A folder too short to be one stands for the open project's files folder.
QString FolderOrProjectFiles(const QString& folder) {
    if (folder.size() >= 2) return folder;
    return AppObject() ? AppObject()->FAppFilesPath : QString();
}

QString MessageOf(const std::exception& e) {
    if (const auto* k = dynamic_cast<const Exception*>(&e)) return k->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

TDownloadPolicy& PictureDownloadPolicy() {
    // One shared object, handed out by reference, so a change applies to the downloads started
    // after it.
    static TDownloadPolicy policy;
    return policy;
}

QString UrlFileName(const QString& Url) {
    const qsizetype cut = std::max(Url.lastIndexOf(QLatin1Char('/')), Url.lastIndexOf(QLatin1Char('\\')));
    const QString name = cut <= 0 ? Url : Url.mid(cut + 1);
    // A lone leading separator stays in the returned name but is left out of the check: "/b.png"
    // is returned whole, while "/.." is still refused. "dir/" leaves nothing after the cut and is
    // refused too.
    const QString bare = cut <= 0 ? Url.mid(cut == 0 ? 1 : 0) : name;
    if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        throw Exception(QStringLiteral("Invalid file name in address: ") + Url);
    return name;
}

qint64 FileSizeOf(const QString& Path) {
    const QFileInfo info(Path);
    // A folder also gives -1.
    return info.exists() && info.isFile() ? info.size() : -1;
}

bool DownloadFile(const QString& Url, const QString& FilePath) {
    return DownloadFile(Url, FilePath, PictureDownloadPolicy());
}

void LoadImageFile(const QString& Folder, const QString& Url, TBitmap* ABitmap) {
    const QString path = FilePathIn(Folder, Url);
    // A file already present skips the download, whatever its content.
    if (!QFileInfo::exists(path) && !DownloadFile(Url, path))
        throw Exception(QStringLiteral("Failed to download the image: ") + Url);
    // Without a bitmap only the file's presence is ensured; it is not tried as a picture.
    if (!ABitmap) return;
    try {
        ABitmap->LoadFromFile(path);
        if (ABitmap->Width() == 0 || ABitmap->Height() == 0)
            throw Exception(QStringLiteral("Loaded image is invalid or corrupted."));
        // Cached only after the size check, so an empty picture never enters the cache from here.
        CacheBitmap(Url, ABitmap);
    } catch (const std::exception& e) {
        QFile::remove(path);
        throw Exception(QStringLiteral("Error loading image: ") + MessageOf(e));
    }
}

void EnsureAsset(const QString& Folder, const QString& Url) {
    const QString path = FilePathIn(Folder, Url);
    if (!QFileInfo::exists(path) && !DownloadFile(Url, path))
        throw Exception(QStringLiteral("Failed to download the asset: ") + Url);
    // Applies to a file found in the folder as well as to a fresh download.
    if (FileSizeOf(path) == 0) {
        QFile::remove(path);
        throw Exception(QStringLiteral("Downloaded asset is empty or corrupted: ") + Url);
    }
}

TBitmap* GetBitmap(const QString& Name, const QString& Folder) {
    auto bitmap = std::make_unique<TBitmap>();
    if (TBitmap* cached = FindCachedBitmap(Name)) {
        // The caller gets a TBitmap of its own and can free it without touching the cache's
        // object.
        bitmap->SetImage(cached->Image());
        return bitmap.release();
    }
    // If loading throws, the unique_ptr frees the new bitmap.
    LoadImageFile(FolderOrProjectFiles(Folder), Name, bitmap.get());
    return bitmap.release();
}

void FetchBitmap(const QString& Name, const QString& Folder, TObject* AReceiver, const TPictureDone& ADone) {
    // Settled now, so a project opened during the download does not change where the file is
    // looked for.
    const QString folder = FolderOrProjectFiles(Folder);
    // Everything but the download happens here and now.
    const auto load = [Name, folder, ADone] {
        std::unique_ptr<TBitmap> picture;
        std::exception_ptr failure;
        // The error is carried as a value because load may run after FetchBitmap has returned.
        // ADone is called outside the try, so an exception of its own does not lead to a second
        // call.
        try {
            picture.reset(GetBitmap(Name, folder));
        } catch (...) {
            failure = std::current_exception();
        }
        ADone(std::move(picture), failure);
    };
    QString path;
    try {
        // For a cached picture the path stays empty, which sends it straight to load below. A
        // refused name reaches ADone, not the caller, as an exception.
        if (!FindCachedBitmap(Name)) path = FilePathIn(folder, Name);
    } catch (...) {
        ADone(nullptr, std::current_exception());
        return;
    }
    if (path.isEmpty() || QFileInfo::exists(path)) return load();
    DownloadFileInBackground(Name, path, PictureDownloadPolicy(), AReceiver, [load, ADone](std::exception_ptr failure) {
        if (failure) return ADone(nullptr, failure);
        // The file is in the folder now, so GetBitmap finds it there.
        load();
    });
}

} // namespace kv
