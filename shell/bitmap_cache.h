#pragma once
// The process-wide picture cache: at most 100 pictures by name (an address
// or a file name, letter case ignored for ASCII), so that the next screen
// showing one needs neither the network nor the disk. When full, each new
// picture takes the slot of the oldest. A name stored twice has two
// entries; a lookup finds the first. The cache owns its copies and is used
// on the user-interface thread only.

#include <QString>

namespace kv {

class TBitmap;

// The cached picture of that name (the cache's own), or nil.
TBitmap* FindCachedBitmap(const QString& Name);
// Stores a copy of ABitmap. "Invalid bitmap provided for caching." for a nil
// or empty picture; "Failed to add image to cache: <reason>" when the copy
// cannot be stored.
void CacheBitmap(const QString& Name, const TBitmap* ABitmap);
// The number of entries (at most BitmapCacheCapacity).
int CachedBitmapCount();
constexpr int BitmapCacheCapacity = 100;

} // namespace kv
