#pragma once
// The Pro controls' pictures from the web: a process-wide picture folder
// (the open project's files folder), downloads into it (three attempts),
// loading a picture from it (downloading first when the file is missing),
// a ring of the last 100 loaded pictures, and the text of a JSON key.
// (TextBefore is the shared one of platform/base.)
//
// A picture's file is named after its whole address: 16 hex digits of the
// address's SHA-256, "-", and the address's last part, so that pictures of
// one name from two hosts or paths never stand for each other. A last part
// that could leave the folder or name it ("", ".", "..", or holding "/",
// "\" or NUL) is refused.
// A picture file that cannot be read is deleted only when this call
// downloaded it, so a project asset that an address happens to name is
// never removed. With no folder given, pictures go to a folder under the
// user's cache location, never to the current directory.

#include <QString>

namespace kv {

class TBitmap;

// Apart from the shared utility library's routines of the same kind
// (shell/picture_files.h), which have constants and a ring of their own.
namespace pro {

// What follows the last "/" or "\"; the whole address when there is none
// or it is the first character (a query string stays in the name).
QString FileNameFromURL(const QString& url);
// GET url into path: true when saved; raises after three failed attempts
// "<url> Download failed after multiple attempts: <last reason>". The
// pauses between attempts go through TThread::Sleep.
bool DownloadFile(const QString& url, const QString& path);
// A copy of bitmap into the ring.
void CacheBitmap(const QString& url, TBitmap* bitmap);
// Makes sure the picture's file is in folder, then loads it into bitmap
// (nil: only the file).
void LoadImageFromURL(const QString& folder, const QString& url, TBitmap* bitmap);
// The text of key's value in a JSON object text (braces optional), or "".
QString JSONFieldText(const QString& json, const QString& key);

// The picture folder: the open project's files folder, or "".
QString PictureFolder();
// Where a picture file of url lies in folder (the cache folder for "");
// raises "Error loading image: " and the reason for a name it refuses.
QString PicturePath(const QString& folder, const QString& url);

// The ring, for tests: its size, position and an entry's address and picture.
int PictureCacheCount();
int PictureCachePosition();
QString PictureCacheUrl(int index);
const TBitmap* PictureCacheBitmap(int index);
void ClearPictureCache();

// The skin kit's pictures with an address load through the HTTP client in
// the background; installed by the client's registration of its classes.
// The process waits at its end for loads still on their way.
void InstallProPictureLoader();

} // namespace pro
} // namespace kv
