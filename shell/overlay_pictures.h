#pragma once
// The overlays' own pictures, drawn at start-up in place of packaged
// files: the curtain's logo (black with the name cut out, so the bar
// sliding behind it lights the letters) and the result frames' strips.

namespace kv {

class TBitmap;

// 300 x 250; the caller owns it.
TBitmap* NewLoadingLogo();
// A strip of count frames in rows rows, each frame 100 x 100: a tick that
// draws itself (success) or a cross (failure). The caller owns it.
TBitmap* NewSuccessStrip(int count, int rows);
TBitmap* NewFailureStrip(int count, int rows);

} // namespace kv
