// A 200-frame 480 x 360 GIF (256 colours, full frames of smooth shading
// with noise, as screen recordings look): loading it with our reader
// against giflib's DGifSlurp on the same bytes (target: at most 1.5 times
// giflib's time), and composing its frames in order (target: under 2 ms a
// frame).

#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/gif_data.h"
#include "tests/platform/ui/gif_builder.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>

using namespace kv;

namespace {

// Two loaders decode the same bytes, and a third benchmark replays the decoded frames. BenchGif
// builds those bytes in memory through the GIF builder, and each benchmark asks for them before
// its timed loop, so building them is not measured. The giflib side pulls its input through a read
// callback with a small cursor, while ours reads from a stream object. Both loaders report
// throughput over the encoded size, which makes their rates directly comparable.
constexpr int kGifWidth = 480;
constexpr int kGifHeight = 360;
constexpr int kGifFrames = 200;

// The static local is filled on the first call and kept until the program ends, so the returned
// reference stays valid for every caller.
const QByteArray& BenchGif() {
    static const QByteArray bytes = [] {
        std::vector<kv::test::TGifRgb> palette;
        for (int i = 0; i < 256; ++i) palette.push_back({std::uint8_t(i), std::uint8_t(i / 2), std::uint8_t(255 - i)});
        kv::test::TGifBuilder b;
        b.Header(kGifWidth, kGifHeight, palette).Loop();
        // A fixed seed makes the noise, and so the encoded bytes, the same in each run; the
        // unsigned arithmetic wraps by definition.
        std::uint32_t seed = 99;
        for (int f = 0; f < kGifFrames; ++f) {
            kv::test::TGifBuilder::TImage image;
            image.Width = kGifWidth;
            image.Height = kGifHeight;
            image.MinCodeSize = 8;
            image.RealLzw = true;
            image.Indices.resize(std::size_t(kGifWidth) * kGifHeight);
            for (int y = 0; y < kGifHeight; ++y)
                for (int x = 0; x < kGifWidth; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    // A diagonal ramp moves with the frame number, and about one pixel in eight
                    // gains 0 to 4. At x = 10, y = 20, f = 2 the base is 36 / 4 = 9. The last
                    // pixel of the last frame reaches 1435 / 4 = 358, so the mask below folds it
                    // into the 256-entry palette as 102.
                    const int shade = (x + y + f * 3) / 4 + ((seed >> 16) % 8 == 0 ? int((seed >> 8) % 5) : 0);
                    image.Indices[std::size_t(y) * kGifWidth + std::size_t(x)] = std::uint8_t(shade & 0xFF);
                }
            b.GraphicControl(1, 4).Image(image);
        }
        return b.Trailer().Bytes();
    }();
    return bytes;
}

void BM_GifLoadOurs(benchmark::State& state) {
    const QByteArray& bytes = BenchGif();
    for (auto _ : state) {
        TGIFData data;
        // A new stream and a new data object for each pass: reading starts at the first byte and
        // no decoded frame is carried over.
        TBytesStream stream(bytes);
        data.LoadFromStream(&stream);
        if (data.FrameCount() != kGifFrames) state.SkipWithError("frames lost");
        benchmark::DoNotOptimize(data.Frames(kGifFrames - 1).Data().Bits.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_GifLoadOurs)->Unit(benchmark::kMillisecond);

struct TGifBenchFeed {
    const char* Data;
    qsizetype Left;
};

// Hands giflib the next bytes and moves the cursor. The count is clamped to what is left: a
// request for 256 with 100 remaining copies 100, and the next one returns 0, which giflib takes as
// a failed read.
int ReadGifBenchFeed(GifFileType* gif, GifByteType* buffer, int length) {
    auto* feed = static_cast<TGifBenchFeed*>(gif->UserData);
    const int n = int(std::min<qsizetype>(length, feed->Left));
    std::memcpy(buffer, feed->Data, std::size_t(n));
    feed->Data += n;
    feed->Left -= n;
    return n;
}

void BM_GifLoadGiflib(benchmark::State& state) {
    const QByteArray& bytes = BenchGif();
    for (auto _ : state) {
        // The callback uses up the cursor, so each pass needs its own, and it must live until the
        // file is closed.
        TGifBenchFeed feed{bytes.constData(), bytes.size()};
        int error = 0;
        GifFileType* gif = DGifOpen(&feed, &ReadGifBenchFeed, &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount != kGifFrames) state.SkipWithError("giflib failed");
        benchmark::DoNotOptimize(gif->SavedImages[kGifFrames - 1].RasterBits);
        // Frees the saved frames inside the timed loop, just as our data object is destroyed
        // inside its own.
        DGifCloseFile(gif, &error);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_GifLoadGiflib)->Unit(benchmark::kMillisecond);

// One iteration composes one frame, in order, round and round.
void BM_GifRenderSequential(benchmark::State& state) {
    TGIFData data;
    TBytesStream stream(BenchGif());
    data.LoadFromStream(&stream);
    // One bitmap serves all passes, so the frames are composed over the same target.
    TBitmap bitmap;
    int frame = 0;
    for (auto _ : state) {
        data.Render(frame, &bitmap);
        benchmark::DoNotOptimize(bitmap.Image().constBits());
        // After frame 199 the index returns to 0, so the loop can run for any number of
        // iterations.
        frame = (frame + 1) % kGifFrames;
    }
}
BENCHMARK(BM_GifRenderSequential)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
