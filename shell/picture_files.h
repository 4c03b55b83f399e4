#pragma once
// Pictures and assets that screens and scripts show come from addresses:
// each is downloaded once into a folder (the file is then kept, also
// between runs, and never fetched again) and a loaded picture is kept in
// the picture cache (bitmap_cache.h) under its address.
//
// The local file is named after the address's last part. A last part that
// is empty, "." or ".." names no file (it would be the folder itself or its
// parent): such an address raises "Invalid file name in address: <address>".
// Every error is an Exception with the message quoted at each routine.
//
// The routines below that return a picture or a file wait for its
// download with the event loop turning (download_file.h). A screen that
// shows pictures of its own asks for them with FetchBitmap instead, shows
// what it has meanwhile, and fills a picture in when it arrives.

#include "platform/net/download_file.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace kv {

class TBitmap;
class TObject;

// The downloads' attempts, pause and time-outs (a test may shorten them).
TDownloadPolicy& PictureDownloadPolicy();

// The part after the last "/" or "\"; the whole text when there is none or
// when the only one is the first character.
QString UrlFileName(const QString& Url);
// The file's size in bytes, -1 when it does not exist.
qint64 FileSizeOf(const QString& Path);
// Downloads Url into FilePath (PictureDownloadPolicy).
bool DownloadFile(const QString& Url, const QString& FilePath);
// Makes sure the file of Url is in Folder (downloading it when missing) and,
// when ABitmap is given, loads it and caches a copy under Url. A file that
// does not load is deleted, so the next call fetches it again: "Error
// loading image: <reason>".
void LoadImageFile(const QString& Folder, const QString& Url, TBitmap* ABitmap);
// Makes sure the file of Url is in Folder and not empty ("Downloaded asset
// is empty or corrupted: <address>", the empty file deleted).
void EnsureAsset(const QString& Folder, const QString& Url);
// A new picture for Name (the caller owns it): a copy of the cached one, or
// loaded by LoadImageFile from Folder; a Folder shorter than two characters
// means the application object's project files folder.
TBitmap* GetBitmap(const QString& Name, const QString& Folder = QString());

// The picture GetBitmap gives, without waiting for the network: ADone
// receives it (or GetBitmap's error) at once when no download is needed (a
// cached picture, its file in the folder, a link that is refused), else
// on the main thread once the download in the background has ended; not
// at all when AReceiver was freed by then.
using TPictureDone = std::function<void(std::unique_ptr<TBitmap> APicture, std::exception_ptr AFailure)>;
void FetchBitmap(const QString& Name, const QString& Folder, TObject* AReceiver, const TPictureDone& ADone);

} // namespace kv
