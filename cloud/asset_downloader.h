#pragma once
// TAssetDownloader: brings a project's assets (pictures, sounds, videos,
// documents on the web) into a local folder once and answers with the local
// path, so that scripts and forms work with files. The file that is there
// serves as the cache: it is never downloaded again.
//
// The file name is the caller's suggestion or, without one, the MD5 of the
// address with an extension from the server's Content-Type or the address.
// A suggestion must be a plain file name: one with folder parts is refused
// rather than cut to its last part, so two names that differ never share
// one file. A download goes to a temporary file next to
// the target and is renamed into place only when it is whole, so an
// interrupted download leaves nothing that a later call would take for the
// asset. Empty, oversized and (under a derived name) unreadable picture
// files are refused and deleted, each with its own message. The start-up
// installs it as the application object's downloader
// (SetAssetDownloaderFactory).

#include "platform/net/http_client.h"
#include "platform/rtl/object.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace kv {

class TAssetDownloader : public TObject {
    KV_OBJECT(TAssetDownloader, TObject)
public:
    // AFolder empty: the "Assets" folder of the application. The folder is
    // made when missing.
    explicit TAssetDownloader(const QString& AFolder);

    const QString& BasePath() const { return FBasePath; }
    std::int64_t MaxFileSizeInBytes() const { return FMaxFileSizeInBytes; }
    void SetMaxFileSizeInBytes(std::int64_t AValue) { FMaxFileSizeInBytes = AValue; }
    // The wait between two download attempts (tests pass one that does not wait).
    using TPause = std::function<void(int AMilliseconds)>;
    void SetPause(TPause APause) { FPause = std::move(APause); }

    // The local path of the asset, downloaded when it is not there; every
    // failure raises with its message. An empty address with a suggested
    // name answers the path without a download.
    QString LoadAsset(const QString& AUrl, const QString& ASuggestedFileName = QString());
    // The asset as a picture (".png" and ".jpg" only), downloaded first when
    // needed.
    QImage LoadAssetImage(const QString& AUrlOrFileName);
    // The full paths of the files directly in the folder.
    QStringList ListAssets() const;
    void GetLastAsset() {}

    // The direct-download address of a share link of the two file-sharing
    // services (their hosts are cloud settings); other addresses unchanged.
    static QString NormalizeShareLink(const QString& AUrl);
    static QString ExtensionFromContentType(const QString& AContentType);
    static QString ExtensionFromUrl(const QString& AUrl);
    // A suggested name that can be a file directly in the folder: not
    // empty, not "." or "..", without "/", a backslash or control characters.
    static bool IsUsableFileName(const QString& AName);
    // The suggested name, when it is usable; raises otherwise.
    static QString SafeFileName(const QString& ASuggested);

private:
    bool DownloadWithRetries(const QString& url, const QString& path);
    QString ResolveAssetPath(const QString& text) const;

    QString FBasePath;
    std::int64_t FMaxFileSizeInBytes = 104857600;
    TPause FPause;
};

} // namespace kv
