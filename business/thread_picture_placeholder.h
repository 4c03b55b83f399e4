#pragma once
// The picture a thread without pictures shows: a pale frame with a drawn
// landscape.

namespace kv {

class TBitmap;

// 240 x 180; the caller owns it.
TBitmap* NewThreadPicturePlaceholder();

} // namespace kv
