#pragma once
// The skin kit's picture: a bitmap that loads itself from a local file
// (FileName, at once) or from an address (Url, in the background through
// the loader the application installs; without one an address shows
// nothing). A newer Url or FileName wins over an answer still on its way,
// and an answer for a freed picture is dropped.

#include "platform/rtl/method.h"
#include "platform/rtl/persistent.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace kv {

class TBitmap;

// Fetches url and calls done with the body (empty on failure), on the UI
// thread.
using TSkinUrlLoader = std::function<void(const QString& url, std::function<void(const QByteArray&)> done)>;
void SetSkinUrlLoader(TSkinUrlLoader loader);

class TSkinPicture : public TPersistent {
    KV_OBJECT(TSkinPicture, TPersistent)
public:
    TSkinPicture();
    ~TSkinPicture() override;
    void Assign(TPersistent* source) override;

    TBitmap* Bitmap() const { return FBitmap.get(); }
    bool IsEmpty() const;
    const QString& Url() const { return FUrl; }
    void SetUrl(const QString& value);
    const QString& FileName() const { return FFileName; }
    // A file that cannot be read leaves the picture empty.
    void SetFileName(const QString& value);
    // A picture from bytes (PNG, JPEG, ...); false when they hold none.
    bool LoadFromBytes(const QByteArray& bytes);
    void Clear();

    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TBitmap> FBitmap;
    QString FUrl;
    QString FFileName;
    // Bumped by every new source; an answer for an older one is dropped.
    std::shared_ptr<int> FGeneration;
};

} // namespace kv
