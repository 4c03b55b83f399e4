// The GIF reader: the test builder checked once against giflib, what the
// reader accepts and drops, palettes, interlacing, composition on 4 x 4
// screens, the kept bytes and the errors.

#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/gif_data.h"
#include "tests/platform/ui/gif_builder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cstring>

using namespace kv;
using kv::test::TGifBuilder;
using kv::test::TGifRgb;

namespace {

using TGifImage = TGifBuilder::TImage;

// The order matters to the expected pictures: index 0 draws as W, 1 as R, 2 as G and 3 as B. Index
// 0 is also what the uncovered parts of the screen show in the composition tests.
const std::vector<TGifRgb> kFourColours = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// The index list is sized from width and height, so a width or height of 0 gives an image with no
// pixel data, which the clamping test relies on.
TGifImage Filled(int left, int top, int width, int height, std::uint8_t index) {
    TGifImage image;
    image.Left = left;
    image.Top = top;
    image.Width = width;
    image.Height = height;
    image.Indices.assign(std::size_t(width * height), index);
    return image;
}

// The stream ends with this call, so the frames and bytes checked afterwards must come from what
// data itself holds.
void Load(TGIFData& data, const QByteArray& bytes) {
    TBytesStream stream(bytes);
    data.LoadFromStream(&stream);
}

// The screen as one letter a pixel: '.' transparent, W R G B K the colours.
QString Picture(const TBitmap& bitmap) {
    // Rows are joined by a slash with none in front of the first, so a 4 x 4 screen gives 19
    // characters, such as RRRR/RGGR/RGGR/RRRR.
    QString out;
    for (int y = 0; y < bitmap.Height(); ++y) {
        if (y) out += u'/';
        for (int x = 0; x < bitmap.Width(); ++x) {
            // The match is on the whole ARGB value. A dot needs zero colour channels as well as
            // zero alpha, so 0x00FF0000 comes out as a question mark and fails a comparison rather
            // than passing for transparent.
            switch (std::uint32_t(bitmap.Pixel(x, y))) {
            case 0x00000000: out += u'.'; break;
            case 0xFFFFFFFF: out += u'W'; break;
            case 0xFFFF0000: out += u'R'; break;
            case 0xFF00FF00: out += u'G'; break;
            case 0xFF0000FF: out += u'B'; break;
            case 0xFF000000: out += u'K'; break;
            default: out += u'?';
            }
        }
    }
    return out;
}

// The bitmap is new on each call but data is not: it keeps a composed picture between renders, so
// the frames a caller rendered before are part of what is being tested.
QString RenderPicture(TGIFData& data, int index) {
    TBitmap bitmap;
    data.Render(index, &bitmap);
    return Picture(bitmap);
}

// Noise over few colours with runs, so that codes grow to 12 bits, the
// table fills and strings repeat themselves.
std::vector<std::uint8_t> Noise(int count, int colours, std::uint32_t seed) {
    // The caller's seed fixes the sequence, so a failing comparison can be repeated with the same
    // pixels.
    QRandomGenerator random(seed);
    std::vector<std::uint8_t> out;
    while (int(out.size()) < count) {
        const auto value = std::uint8_t(random.bounded(colours));
        // About one value in eight starts a run of 1 to 39 pixels, as the upper bound of 40 is
        // exclusive; the others stand alone.
        const int run = random.bounded(8) == 0 ? random.bounded(1, 40) : 1;
        // The second condition cuts the last run short, so the result has exactly count entries,
        // as the image's width times height requires.
        for (int i = 0; i < run && int(out.size()) < count; ++i) out.push_back(value);
    }
    return out;
}

std::vector<TGifRgb> Greys(int count) {
    std::vector<TGifRgb> table;
    // The channels follow different formulas so that a wrong index or swapped channels show up:
    // entry 5 is (5, 250, 2). The count must not pass 256, or the byte casts would wrap and repeat
    // entries.
    for (int i = 0; i < count; ++i) table.push_back({std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)});
    return table;
}

// Read callback for giflib, which passes the byte array back through UserData. Near the end it
// hands over fewer bytes than asked for, and 0 once the array is empty, which giflib takes as a
// failed read.
int ReadFromBytes(GifFileType* gif, GifByteType* buffer, int length) {
    auto* source = static_cast<QByteArray*>(gif->UserData);
    const int n = std::min<int>(length, int(source->size()));
    std::memcpy(buffer, source->constData(), std::size_t(n));
    // Dropping the bytes just read makes the front of the array the read position, so no separate
    // offset is needed, but the caller's array is used up.
    source->remove(0, n);
    return n;
}

} // namespace

// Decodes one file with both giflib and the reader and compares geometry, indices, palettes and
// control data frame by frame. Agreement here is what lets the other tests trust the builder's
// output.
TEST(GifData, TheBuilderWritesWhatGiflibReadsAndSoDoesTheReader) {
    TGifImage noisy;
    noisy.Width = 200;
    noisy.Height = 200;
    noisy.Indices = Noise(200 * 200, 4, 7);
    noisy.RealLzw = true;
    // The copy takes over the 200 x 200 size and the RealLzw setting; only the indices, code size
    // and table differ.
    TGifImage wide = noisy;
    wide.Indices = Noise(200 * 200, 256, 8);
    // Indices run up to 255 here, so the codes must start from 8 bits; the laced image below has
    // indices up to 7 and gets by with 3.
    wide.MinCodeSize = 8;
    wide.Local = Greys(256);
    TGifImage laced = Filled(3, 5, 17, 13, 0);
    laced.Indices = Noise(17 * 13, 8, 9);
    laced.Interlaced = true;
    laced.MinCodeSize = 3;
    laced.Local = Greys(8);
    // The three images differ in their control data on purpose: the first has a delay, the second
    // a delay of 0 and transparent index 5, and the third has no graphic control block, just a
    // comment before it.
    const QByteArray bytes = TGifBuilder()
                                 .Header(200, 200, kFourColours)
                                 .Loop()
                                 .GraphicControl(1, 7)
                                 .Image(noisy)
                                 .GraphicControl(2, 0, 5)
                                 .Image(wide)
                                 .Comment("between")
                                 .Image(laced)
                                 .Trailer()
                                 .Bytes();
    // giflib gets its own copy because the callback empties what it reads, while bytes is still
    // needed for the reader.
    QByteArray feed = bytes;
    int error = 0;
    GifFileType* gif = DGifOpen(&feed, &ReadFromBytes, &error);
    ASSERT_TRUE(gif) << error;
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << gif->Error;
    TGIFData data;
    Load(data, bytes);
    ASSERT_EQ(gif->ImageCount, 3);
    ASSERT_EQ(data.FrameCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const SavedImage& theirs = gif->SavedImages[i];
        const TGIFPaletteImage& ours = data.Frames(i).Data();
        ASSERT_EQ(ours.Width, theirs.ImageDesc.Width) << i;
        ASSERT_EQ(ours.Height, theirs.ImageDesc.Height) << i;
        EXPECT_EQ(data.Frames(i).Left(), theirs.ImageDesc.Left) << i;
        EXPECT_EQ(data.Frames(i).Top(), theirs.ImageDesc.Top) << i;
        // DGifSlurp stores interlaced rows in screen order, so this also checks that the reader
        // has put the rows of the laced frame back in place.
        EXPECT_EQ(std::memcmp(ours.Bits.data(), theirs.RasterBits, ours.Bits.size()), 0) << i;
        // A local table takes the place of the global one. Here the first frame uses the global
        // table and the other two their own.
        const ColorMapObject* map = theirs.ImageDesc.ColorMap ? theirs.ImageDesc.ColorMap : gif->SColorMap;
        for (int c = 0; c < map->ColorCount; ++c) {
            const GifColorType rgb = map->Colors[c];
            const std::uint32_t expected = 0xFF000000u | rgb.Red << 16 | rgb.Green << 8 | rgb.Blue;
            const bool transparent = i == 1 && c == 5;
            // The transparent entry loses its alpha but keeps its colour: entry 5 of the second
            // frame, (5, 250, 2), is expected as 0x0005FA02, not as zero.
            EXPECT_EQ(std::uint32_t(ours.Palette[std::size_t(c)]), transparent ? expected & 0xFFFFFF : expected)
                << i << " " << c;
        }
        GraphicsControlBlock gcb{};
        // The call fails for a frame without a graphic control block, so the third frame skips
        // these checks and its delay is checked below.
        if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
            EXPECT_EQ(int(data.Frames(i).Disposal()), gcb.DisposalMode) << i;
            EXPECT_EQ(data.Frames(i).HasTransparency(), gcb.TransparentColor != NO_TRANSPARENT_COLOR) << i;
        }
    }
    // The file counts hundredths of a second and the reader milliseconds, so 7 becomes 70. A
    // stored 0 becomes 65, whereas a frame with no control block keeps 0.
    EXPECT_EQ(data.Frames(0).Delay(), 70);
    EXPECT_EQ(data.Frames(1).Delay(), 65) << "a delay of 0";
    EXPECT_EQ(data.Frames(2).Delay(), 0) << "no graphic control block of its own run";
    DGifCloseFile(gif, &error);
}

// Each row is one file with the number of frames that should survive. A frame that fails to decode
// must not take its neighbours with it, and none of these files may make the load throw.
TEST(GifData, LoadingKeepsTheFramesThatDecodeAndDropsTheRest) {
    const TGifImage red = Filled(0, 0, 4, 4, 1);
    TGifImage small = Filled(1, 1, 2, 2, 2);
    // Returns a new builder on each call, so blocks added for one row do not leak into the next.
    const auto base = [] { return TGifBuilder().Header(4, 4, kFourColours); };
    TGifImage codeSize1 = small;
    codeSize1.MinCodeSize = 1;
    TGifImage codeSize10 = small;
    codeSize10.MinCodeSize = 10;
    // Clear, then 9: the next free code is 6, and nothing has been defined.
    TGifImage unknownCode = small;
    unknownCode.UseCoded = true;
    {
        // The codes written are 4 (clear), 1 (a pixel) and 7, three bits each. After a clear and
        // one pixel the next free code is still 6, so 7 refers to a string that cannot exist yet.
        kv::test::TGifBitWriter w;
        w.Put(4, 3);
        w.Put(1, 3);
        w.Put(7, 3);
        unknownCode.Coded = w.Finish();
    }
    // Data that runs out before the rows are written or the end code comes.
    TGifImage shortData = small;
    shortData.UseCoded = true;
    {
        // Clear and a single pixel for an image that needs four, with no end code (5) to follow.
        kv::test::TGifBitWriter w;
        w.Put(4, 3);
        w.Put(1, 3);
        shortData.Coded = w.Finish();
    }
    // Every row written and no end code: complete.
    TGifImage noEndCode = small;
    noEndCode.UseCoded = true;
    {
        // Clear, then one code for each of the four pixels; the end code 5 is left out.
        kv::test::TGifBitWriter w;
        w.Put(4, 3);
        for (int i = 0; i < 4; ++i) w.Put(2, 3);
        noEndCode.Coded = w.Finish();
    }
    const QByteArray full = base().Image(red).Image(small).Trailer().Bytes();
    // A frame with a bad code size is passed over and reading goes on, so three images count 2. A
    // stray byte after a frame ends reading, so the image behind it is lost. On this 4-pixel-wide
    // screen a frame at left 5 is kept and one at left 6 is dropped.
    const struct {
        const char* Why;
        QByteArray Bytes;
        int Frames;
    } rows[] = {
        {"plain", full, 2},
        {"code size 1", base().Image(red).Image(codeSize1).Image(small).Trailer().Bytes(), 2},
        {"code size 10", base().Image(red).Image(codeSize10).Image(small).Trailer().Bytes(), 2},
        {"a code past the next free one", base().Image(unknownCode).Image(red).Trailer().Bytes(), 1},
        {"data ends inside the codes", base().Image(shortData).Image(red).Trailer().Bytes(), 1},
        {"rows complete without end code", base().Image(noEndCode).Trailer().Bytes(), 1},
        {"truncated inside the second frame", full.left(full.size() - 6), 1},
        {"no trailer", base().Image(red).Image(small).Bytes(), 2},
        {"stray bytes before the first block", base().Raw("xyz").Image(red).Trailer().Bytes(), 1},
        {"a stray byte after a frame ends the file", base().Image(red).Raw("x").Image(small).Trailer().Bytes(), 1},
        {"left beyond the screen", base().Image(Filled(6, 0, 1, 1, 1)).Image(red).Trailer().Bytes(), 1},
        {"left just inside the limit", base().Image(Filled(5, 0, 1, 1, 1)).Trailer().Bytes(), 1},
        {"blocks that are skipped",
         base()
             .Comment("c")
             .PlainText()
             .Application("XMPDataXMP1", "meta")
             .Loop(3, "ANIMEXTS1.0")
             .Raw(QByteArray("\x21\xFF\x03" "abc" "\x00", 7))
             .GraphicControl(2, 3)
             .Image(red)
             .Trailer()
             .Bytes(),
         1},
        {"not a GIF at all", QByteArray("PNG and more"), 0},
        {"nothing", QByteArray(), 0},
    };
    for (const auto& row : rows) {
        TGIFData data;
        Load(data, row.Bytes);
        EXPECT_EQ(data.FrameCount(), row.Frames) << row.Why;
        EXPECT_EQ(data.Bytes(), row.Bytes) << row.Why << ": the bytes are kept all the same";
    }
    TGIFData skipped;
    // Index 12 is the row of skipped blocks. Adding or removing a row above it means changing this
    // number too.
    Load(skipped, rows[12].Bytes);
    EXPECT_EQ(skipped.Frames(0).Delay(), 30) << "the graphic control block after the others still applies";
    EXPECT_EQ(skipped.Frames(0).Disposal(), TGIFDisposalMethod::dmRestoreBackground);
}

TEST(GifData, FramesAreClampedToTheScreenAndGetTheirPalettes) {
    TGIFData data;
    TGifImage wide = Filled(0, 0, 300, 2, 1);
    // The image still announces 300 columns, but its 600 indices are cut to 400, which is what two
    // rows take once the reader has clamped the width to 200.
    wide.Indices.resize(200 * 2);
    // The second image has zero size and no indices, and still counts as a frame, taking the
    // screen's size.
    Load(data, TGifBuilder().Header(200, 100, kFourColours).Image(wide).Image(Filled(0, 0, 0, 0, 1)).Trailer().Bytes());
    ASSERT_EQ(data.FrameCount(), 2);
    EXPECT_EQ(data.Frames(0).Width(), 200);
    EXPECT_EQ(data.Frames(0).Height(), 2);
    EXPECT_EQ(data.Frames(1).Width(), 200) << "a width of 0 is the screen's";
    EXPECT_EQ(data.Frames(1).Height(), 100);

    // No table anywhere, four colours announced: a 3-3-2 cube over four entries.
    TGIFData cube;
    // The table is empty and the last argument is the size field: 1 stands for 2 to the power of 1
    // + 1, so 4 entries.
    Load(cube, TGifBuilder().Header(2, 1, {}, 0, 1).Image(Filled(0, 0, 2, 1, 3)).Trailer().Bytes());
    ASSERT_EQ(cube.FrameCount(), 1);
    EXPECT_EQ(cube.PaletteLength(), 4);
    const TPalette32Size256& palette = cube.Frames(0).Data().Palette;
    EXPECT_EQ(std::uint32_t(palette[0]), 0xFF000000u);
    // In a 3-3-2 index the low two bits are blue, spread over 0 to 255 in steps of 85. Indices 1,
    // 2 and 3 give 0x55, 0xAA and 0xFF, with red and green staying 0.
    EXPECT_EQ(std::uint32_t(palette[1]), 0xFF000055u);
    EXPECT_EQ(std::uint32_t(palette[2]), 0xFF0000AAu);
    EXPECT_EQ(std::uint32_t(palette[3]), 0xFF0000FFu);
    // Past the announced length the entries are zero, alpha included, so an index out of the
    // table's range draws nothing.
    EXPECT_EQ(std::uint32_t(palette[4]), 0u);
    EXPECT_EQ(std::uint32_t(palette[255]), 0u);

    // A local table of 4 in a file with a global one: the rest stays transparent black.
    TGifImage local = Filled(0, 0, 1, 1, 0);
    local.Local = {{1, 2, 3}, {4, 5, 6}};
    TGIFData own;
    Load(own, TGifBuilder().Header(1, 1, Greys(256)).Image(local).Trailer().Bytes());
    EXPECT_EQ(std::uint32_t(own.Frames(0).Data().Palette[1]), 0xFF040506u);
    // Entry 2 of the global table would be (2, 253, 1). Zero here shows that a local table
    // replaces the global one and is not laid over it.
    EXPECT_EQ(std::uint32_t(own.Frames(0).Data().Palette[2]), 0u);
}

TEST(GifData, AnInterlacedImageFillsItsRowsPassByPass) {
    // Row r of the image holds index r, so the stored order shows in the data.
    TGifImage laced = Filled(0, 0, 2, 5, 0);
    for (int row = 0; row < 5; ++row) laced.Indices[std::size_t(row * 2)] = laced.Indices[std::size_t(row * 2 + 1)] = std::uint8_t(row);
    laced.Interlaced = true;
    // Row 4 holds index 4, which does not fit in the two bits that a code size of 2 allows.
    laced.MinCodeSize = 3;
    const QByteArray bytes = TGifBuilder().Header(2, 5, Greys(8)).Image(laced).Trailer().Bytes();
    TGIFData data;
    Load(data, bytes);
    ASSERT_EQ(data.FrameCount(), 1);
    // The passes store five rows as 0, 4, 2, 1, 3. A reader that ignored the interlace flag would
    // have 4 in row 1 and fail the loop below.
    const std::vector<std::uint8_t>& bits = data.Frames(0).Data().Bits;
    for (int row = 0; row < 5; ++row) EXPECT_EQ(bits[std::size_t(row * 2)], row) << row;
    // The same rows stored in order decode the same.
    laced.Interlaced = false;
    TGIFData flat;
    Load(flat, TGifBuilder().Header(2, 5, Greys(8)).Image(laced).Trailer().Bytes());
    EXPECT_EQ(flat.Frames(0).Data().Bits, bits);
}

TEST(GifData, FramesComposeByTheirDisposal) {
    // Adds the control block to the builder it is given and returns that same builder, so the
    // image chained on lands right behind it. The delay of 10 has no bearing on composition.
    const auto gce = [](TGifBuilder& b, int disposal, int transparent = -1) -> TGifBuilder& {
        return b.GraphicControl(disposal, 10, transparent);
    };
    TGifImage checker = Filled(0, 0, 4, 4, 2);
    // Shifts the pixel by one in odd rows: i = 0 and 2 set columns 0 and 2 of row 0, i = 4 and 6
    // set columns 1 and 3 of row 1. The frame marks index 3 as transparent, so red shows through
    // there.
    for (std::size_t i = 0; i < 16; i += 2) checker.Indices[i + (i / 4) % 2] = 3;
    TGifBuilder leave, background, previous, transparent, clearedTransparent;
    gce(leave.Header(4, 4, kFourColours), 1).Image(Filled(0, 0, 4, 4, 1));
    gce(leave, 0).Image(Filled(1, 1, 2, 2, 2)).Trailer();
    gce(background.Header(4, 4, kFourColours), 1).Image(Filled(0, 0, 4, 4, 1));
    gce(background, 2).Image(Filled(1, 1, 2, 2, 2));
    // A disposal takes effect when the next frame is drawn, so a third frame is needed to see it;
    // its one blue pixel lies outside the cleared rectangle.
    gce(background, 0).Image(Filled(0, 0, 1, 1, 3)).Trailer();
    gce(previous.Header(4, 4, kFourColours), 1).Image(Filled(0, 0, 4, 4, 1));
    gce(previous, 3).Image(Filled(1, 1, 2, 2, 2));
    gce(previous, 0).Image(Filled(3, 3, 1, 1, 3)).Trailer();
    gce(transparent.Header(4, 4, kFourColours), 1).Image(Filled(0, 0, 4, 4, 1));
    gce(transparent, 1, 3).Image(checker).Trailer();
    gce(clearedTransparent.Header(4, 4, kFourColours), 1).Image(Filled(0, 0, 4, 4, 1));
    // The frame has no pixel of index 3, yet merely declaring a transparent index makes its
    // rectangle clear to nothing instead of to white.
    gce(clearedTransparent, 2, 3).Image(Filled(1, 1, 2, 2, 2));
    gce(clearedTransparent, 0).Image(Filled(0, 0, 1, 1, 3)).Trailer();
    const struct {
        const char* Why;
        const TGifBuilder& Gif;
        QString Last;
    } rows[] = {
        {"leave keeps the frame", leave, "RRRR/RGGR/RGGR/RRRR"},
        {"restore background clears its rectangle", background, "BRRR/RWWR/RWWR/RRRR"},
        {"restore previous takes the frame back", previous, "RRRR/RRRR/RRRR/RRRB"},
        {"transparent pixels show what is under them", transparent, "RGRG/GRGR/RGRG/GRGR"},
        {"a transparent frame's rectangle clears to nothing", clearedTransparent, "BRRR/R..R/R..R/RRRR"},
    };
    for (const auto& row : rows) {
        TGIFData data;
        Load(data, row.Gif.Bytes());
        const int last = data.FrameCount() - 1;
        // The pictures are thrown away; the point is to bring data to the last frame by way of the
        // earlier ones. The second object goes there directly and must end with the same picture.
        for (int i = 0; i < last; ++i) RenderPicture(data, i);
        EXPECT_EQ(RenderPicture(data, last), row.Last) << row.Why << " (played)";
        TGIFData jumped;
        Load(jumped, row.Gif.Bytes());
        EXPECT_EQ(RenderPicture(jumped, last), row.Last) << row.Why << " (jumped to)";
    }
    TGIFData data;
    Load(data, leave.Bytes());
    TBitmap outside(3, 3);
    // The file has frames 0 and 1, so 2 is the first index past the end. Out of range, the target
    // is emptied and does not keep its old 3 x 3 content.
    data.Render(2, &outside);
    EXPECT_TRUE(outside.IsEmpty());
    data.Render(-1, &outside);
    EXPECT_EQ(outside.Width(), 0);
}

TEST(GifData, AFrameLooksTheSameAfterAJumpAsWhenPlayedThrough) {
    // A mix: a full-screen wipe, restore-previous, transparent frames whose
    // neighbours are not, a reserved disposal, frames cut at the edge or
    // beyond it.
    TGifImage edge = Filled(3, 2, 2, 2, 3);
    edge.Indices.resize(4);
    TGifBuilder b;
    b.Header(4, 4, kFourColours, 0);
    // Covers only the top half, so rows 2 and 3 keep the background until a later frame draws
    // there.
    b.GraphicControl(1, 1).Image(Filled(0, 0, 4, 2, 1));
    b.GraphicControl(2, 1).Image(Filled(1, 1, 2, 2, 2));
    b.GraphicControl(1, 1, 2).Image(Filled(0, 0, 2, 1, 3));
    b.GraphicControl(2, 1, 3).Image(Filled(2, 2, 2, 2, 1));
    b.GraphicControl(3, 1).Image(Filled(0, 3, 4, 1, 2));
    b.GraphicControl(5, 1).Image(edge);
    // An opaque frame over the whole screen: nothing drawn before it can show in it or after it.
    b.GraphicControl(2, 1).Image(Filled(0, 0, 4, 4, 2));
    b.GraphicControl(0, 1, 0).Image(Filled(1, 0, 1, 1, 3));
    b.GraphicControl(2, 1).Image(Filled(0, 0, 1, 4, 1));
    b.GraphicControl(2, 1).Image(Filled(5, 1, 1, 1, 3)); // wholly past the right edge
    b.GraphicControl(1, 1).Image(Filled(2, 0, 2, 1, 3));
    b.Trailer();
    TGIFData played;
    Load(played, b.Bytes());
    ASSERT_EQ(played.FrameCount(), 11);
    QStringList sequence;
    for (int i = 0; i < played.FrameCount(); ++i) sequence << RenderPicture(played, i);
    // A second round uses the cache the same way.
    for (int i = 0; i < played.FrameCount(); ++i) EXPECT_EQ(RenderPicture(played, i), sequence[i]) << i;
    for (int i = 0; i < played.FrameCount(); ++i) {
        // A new object has no cached picture, so frame i must be composed from the file alone.
        TGIFData jumped;
        Load(jumped, b.Bytes());
        EXPECT_EQ(RenderPicture(jumped, i), sequence[i]) << "frame " << i;
        if (i >= 2) {
            // Steps back two frames and forward again, so a cached picture that is too new must
            // not be built upon, and the frame skipped on the way must still have its effect.
            RenderPicture(jumped, i - 2);
            EXPECT_EQ(RenderPicture(jumped, i), sequence[i]) << "frame " << i << " from " << i - 2;
        }
    }
    // Under a transparent frame the screen's own background still shows.
    EXPECT_EQ(sequence[1], "RRRR/RGGR/WGGW/WWWW");
    // Frame 1 is disposed to the background first, which turns its 2 x 2 green square white; then
    // the blue 2 x 1 frame goes over the top left corner.
    EXPECT_EQ(sequence[2], "BBRR/RWWR/WWWW/WWWW");
}

TEST(GifData, RenderingTheSameFrameAgainGivesTheCachedPicture) {
    TGIFData data;
    Load(data, TGifBuilder().Header(4, 4, kFourColours).Image(Filled(0, 0, 4, 4, 1)).Image(Filled(0, 0, 1, 1, 2)).Trailer().Bytes());
    TBitmap a, b, c;
    data.Render(1, &a);
    data.Render(1, &b);
    // Equal cache keys mean that both bitmaps share one image, so the second render did not
    // compose again.
    EXPECT_EQ(a.Image().cacheKey(), b.Image().cacheKey());
    // Going back to frame 0 displaces the cached frame 1, so the next render has to build it anew:
    // a different key with the same pixels.
    data.Render(0, &c);
    data.Render(1, &c);
    EXPECT_NE(a.Image().cacheKey(), c.Image().cacheKey()) << "composed anew";
    EXPECT_EQ(Picture(a), Picture(c));
}

namespace {

// Counts calls of the change hook, which lets the tests tell a real reload from one that was
// skipped and see that a failed load reports as well.
class TCountingGIFData : public TGIFData {
public:
    int ChangedCount = 0;

protected:
    void Changed() override { ++ChangedCount; }
};

} // namespace

TEST(GifData, KeepsTheLoadedBytesForSavingComparingAndCopying) {
    // The text behind the trailer is no part of the image, but saving must return it too, so the
    // whole stream has to be kept and not just the part that was parsed.
    const QByteArray bytes =
        TGifBuilder().Header(4, 4, kFourColours).Image(Filled(0, 0, 4, 4, 1)).Trailer().Raw("tail after the trailer").Bytes();
    TCountingGIFData data;
    Load(data, bytes);
    EXPECT_EQ(data.ChangedCount, 1) << "also when the file ended before its last byte";
    TBytesStream saved;
    data.SaveToStream(&saved);
    EXPECT_EQ(saved.Bytes(), bytes);

    TCountingGIFData copy;
    EXPECT_FALSE(copy.EqualsTo(&data));
    copy.Assign(&data);
    EXPECT_TRUE(copy.EqualsTo(&data));
    EXPECT_EQ(copy.FrameCount(), 1);
    EXPECT_EQ(copy.ChangedCount, 1);
    copy.Assign(&data);
    EXPECT_EQ(copy.ChangedCount, 1) << "equal data is not loaded again";
    TBitmap notGif;
    EXPECT_THROW(copy.Assign(&notGif), EConvertError);

    // The form property "GIF" carries the same bytes.
    const TDefinedProperty* property = FindDefinedProperty(TGIFData::StaticClass(), u"GIF");
    ASSERT_TRUE(property);
    TFormTextValue value;
    ASSERT_TRUE(property->Write(&data, value));
    EXPECT_EQ(value.Bytes, bytes);

    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.FrameCount(), 0);
    EXPECT_EQ(copy.ChangedCount, 2);
    EXPECT_FALSE(property->Write(&copy, value)) << "empty data is not written";

    // Loading always starts at the stream's beginning.
    TBytesStream stream(bytes);
    // Starting at 10 would miss the signature and give no frames if the load did not go back to
    // the start.
    stream.SetPosition(10);
    copy.LoadFromStream(&stream);
    EXPECT_TRUE(copy.EqualsTo(&data));
}

TEST(GifData, AZeroSizeScreenAndHugeFramesFailTheLoad) {
    TCountingGIFData zero;
    TBytesStream stream(TGifBuilder().Header(0, 0, kFourColours).Image(Filled(0, 0, 1, 1, 1)).Trailer().Bytes());
    // Although the load throws, the data is left empty and the change is reported once.
    EXPECT_THROW(zero.LoadFromStream(&stream), EAssertionFailed);
    EXPECT_TRUE(zero.IsEmpty());
    EXPECT_EQ(zero.ChangedCount, 1);

    // A 48 Mi-pixel screen (192 MiB composed): one full frame fits, a
    // second passes the limit; a few kilobytes of LZW claim them.
    TGifImage frame;
    frame.Width = 8192;
    frame.Height = 6144;
    frame.UseCoded = true;
    frame.Coded = kv::test::GifConstantLzw(1, 8192u * 6144u, 2);
    TGifBuilder many;
    // No trailer yet: the same builder gets a second frame and the trailer further down, after the
    // one-frame file has been loaded.
    many.Header(8192, 6144, kFourColours).Image(frame);
    TGIFData data;
    TBytesStream one(many.Bytes());
    data.LoadFromStream(&one);
    ASSERT_EQ(data.FrameCount(), 1);
    EXPECT_EQ(data.Frames(0).Data().Bits.back(), 1);
    // Loads into the object that already holds a frame, so the checks after the catch also show
    // that a failed load does not leave the former content behind.
    TBytesStream two(many.Image(frame).Trailer().Bytes());
    try {
        data.LoadFromStream(&two);
        FAIL() << "loaded";
    } catch (const EGIFImageError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GIF image too large"));
    }
    EXPECT_EQ(data.FrameCount(), 0);
    EXPECT_TRUE(data.IsEmpty());
}
