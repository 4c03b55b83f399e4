/*
 * Keeps copies of pictures in one static vector that grows to its capacity and is then overwritten
 * as a ring. Lookups scan from the front and return the cache's own bitmap.
 */
#include "shell/bitmap_cache.h"

#include "platform/rtl/exceptions.h"
#include "platform/ui/bitmap.h"

#include <memory>
#include <vector>

namespace kv {

namespace {

struct TCachedBitmap {
    QString Name;
    // Held by pointer, so a bitmap handed out stays where it is while the vector grows; it is
    // freed when its slot is overwritten.
    std::unique_ptr<TBitmap> Bitmap;
};

struct TBitmapCache {
    std::vector<TCachedBitmap> Entries;
    int RingPosition = -1;
};

TBitmapCache& Cache() {
    static TBitmapCache cache;
    return cache;
}

// Only a to z are folded: "Logo.PNG" equals "LOGO.png", but "ü" and "Ü" differ.
bool SameNameAscii(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace

TBitmap* FindCachedBitmap(const QString& Name) {
    for (TCachedBitmap& entry : Cache().Entries)
        if (SameNameAscii(entry.Name, Name)) return entry.Bitmap.get();
    return nullptr;
}

void CacheBitmap(const QString& Name, const TBitmap* ABitmap) {
    // Tested outside the try, so this message goes out without the prefix added below.
    if (!ABitmap || ABitmap->Width() == 0 || ABitmap->Height() == 0)
        throw Exception(QStringLiteral("Invalid bitmap provided for caching."));
    try {
        auto copy = std::make_unique<TBitmap>();
        copy->SetImage(ABitmap->Image());
        TBitmapCache& cache = Cache();
        if (cache.Entries.empty()) {
            cache.Entries.push_back({Name, std::move(copy)});
            cache.RingPosition = -1;
        } else if (int(cache.Entries.size()) < BitmapCacheCapacity) {
            cache.Entries.push_back({Name, std::move(copy)});
        } else {
            // From -1 the 101st picture takes slot 0 and the 102nd slot 1; after slot 99 comes 0
            // again.
            cache.RingPosition = (cache.RingPosition + 1) % BitmapCacheCapacity;
            cache.Entries[std::size_t(cache.RingPosition)] = {Name, std::move(copy)};
        }
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Failed to add image to cache: ") + e.Message());
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Failed to add image to cache: ") + QString::fromUtf8(e.what()));
    }
}

int CachedBitmapCount() {
    return int(Cache().Entries.size());
}

} // namespace kv
