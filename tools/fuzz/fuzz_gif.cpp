// Reads arbitrary bytes as a GIF and composes its frames, played through
// and jumped to. Loading may refuse the data with the reader's own errors,
// never crash or run wild; whatever loads keeps the bytes unchanged, every
// frame composes on the logical screen, and a frame reached by a jump
// looks as it did when played through.

#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/gif_data.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace kv;

using kv::fuzz::Check;

namespace {

// Composing is linear in the screen: large screens are only loaded.
constexpr std::int64_t kComposedPixels = 1 << 18;
constexpr int kComposedFrames = 32;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200000) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TGIFData gif;
    TBytesStream stream(bytes);
    try {
        gif.LoadFromStream(&stream);
    } catch (const EGIFImageError&) {
        Check(gif.IsEmpty() && gif.FrameCount() == 0);
        return 0;
    } catch (const EAssertionFailed&) {
        Check(gif.IsEmpty() && gif.FrameCount() == 0);
        return 0;
    }
    Check(gif.Bytes() == bytes);
    const int width = gif.Header().ScreenWidth;
    const int height = gif.Header().ScreenHeight;
    for (int i = 0; i < gif.FrameCount(); ++i) {
        const TGIFPaletteImage& image = gif.Frames(i).Data();
        Check(image.IsValid() && image.Width <= width && image.Height <= height);
        Check(image.Bits.size() == std::size_t(image.Size));
    }
    if (std::int64_t(width) * height > kComposedPixels) return 0;

    const int frames = std::min(gif.FrameCount(), kComposedFrames);
    std::vector<QImage> played;
    TBitmap bitmap;
    for (int i = 0; i < frames; ++i) {
        gif.Render(i, &bitmap);
        Check(bitmap.Width() == width && bitmap.Height() == height);
        played.push_back(bitmap.Image());
    }
    gif.Render(frames, &bitmap);
    Check(frames < gif.FrameCount() || bitmap.IsEmpty());
    // Backwards: every render is a jump.
    TGIFData jumped;
    jumped.Assign(&gif);
    for (int i = frames - 1; i >= 0; --i) {
        jumped.Render(i, &bitmap);
        Check(bitmap.Image() == played[std::size_t(i)]);
    }
    return 0;
}
