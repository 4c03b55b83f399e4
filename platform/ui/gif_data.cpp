/*
 * Parses a GIF's bytes into frames of colour indices and composes those frames onto the logical
 * screen. LoadFromStream copies the source, runs a TGIFReader over the copy to fill the header,
 * palette and FFrames, and keeps the bytes only once that has succeeded. The reader joins an
 * image's sub-blocks, decodes the LZW codes and puts interlaced rows in order. Render composes on
 * demand: ComposeFrame goes on from the cached previous frame or has ReplayBefore rebuild the
 * screen, then caches the result. The GIF header must be read before any image, because frame
 * sizes, fallback palettes and the memory limit depend on it.
 */
#include "platform/ui/gif_data.h"

#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/streams.h"
#include "platform/ui/bitmap.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace kv {

namespace {

constexpr std::uint8_t kGifTrailer = 0x3B;
constexpr std::uint8_t kGifExtension = 0x21;
constexpr std::uint8_t kGifImageSeparator = 0x2C;

// Frames' indices plus the composed screen (4 bytes a pixel) may not pass
// this: a few bytes of LZW can claim gigabytes.
constexpr std::int64_t kGifMaxDecodedBytes = std::int64_t(256) << 20;

// The source stream is copied in steps of this size.
constexpr std::int64_t kGifCopyStep = std::int64_t(1) << 20;

[[noreturn]] void RaiseGifDecodeError() {
    throw EGIFImageError(QStringLiteral("Error when decoding GIF data"));
}

// Opaque colours are the same in premultiplied form, so only alpha 0 needs work: 0x00123456
// becomes 0. DrawFrame relies on this, taking a 0 entry as "leave the pixel alone".
std::uint32_t GifPremultiplied(TAlphaColor color) {
    // Palette colours are opaque or fully transparent.
    return (std::uint32_t(color) >> 24) == 0 ? 0u : std::uint32_t(color);
}

// LZW codes, least significant bit first, over the frame's data with its
// sub-block lengths taken out.
class TGifCodeReader {
public:
    // Cannot clash with a real code: codes are at most 12 bits wide, so they end at 4095.
    static constexpr int kEndOfData = 0xFFFF;
    TGifCodeReader(const std::uint8_t* data, std::size_t size) : FNext(data), FEnd(data + size) {}
    int Read(int size) {
        if (FCount < size) {
            // Refills a byte at a time while a whole byte still fits in the 64 bits; at FCount 56
            // the last one lands in the top bits. Bytes 00 01 give the bits 0x0100, so a 9-bit
            // read answers 256.
            while (FCount <= 56 && FNext != FEnd) {
                FBits |= std::uint64_t(*FNext++) << FCount;
                FCount += 8;
            }
            // Fewer leftover bits than a code needs count as the end; they are padding or a
            // cut-off code.
            if (FCount < size) return kEndOfData;
        }
        const int code = int(FBits & ((std::uint64_t(1) << size) - 1));
        FBits >>= size;
        FCount -= size;
        return code;
    }

private:
    const std::uint8_t* FNext;
    const std::uint8_t* FEnd;
    std::uint64_t FBits = 0;
    int FCount = 0;
};

// Decodes count indices into out (rows in file order). The first byte of
// data is the minimum code size.
void DecodeGifLzw(const std::uint8_t* data, std::size_t size, std::uint8_t* out, std::size_t count) {
    if (size == 0) RaiseGifDecodeError();
    const int minCodeSize = data[0];
    // The upper bound keeps clearCode + 2 well inside the tables, and the first code size within
    // kMaxCodeSize.
    if (minCodeSize < 2 || minCodeSize > 9) RaiseGifDecodeError();
    constexpr int kTableSize = 4096;
    constexpr int kMaxCodeSize = 12;
    constexpr int kNoCode = -1;
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;

    // Entry c is the string of entry Prefix[c] followed by Suffix[c];
    // Length and First spare walking the chain to learn them.
    std::uint16_t prefix[kTableSize];
    std::uint8_t suffix[kTableSize];
    std::uint8_t first[kTableSize];
    std::uint16_t length[kTableSize];
    // Only the plain indices are set here. The entries at clearCode and endCode stay unset, which
    // holds because the main loop handles those two codes before any table lookup.
    for (int c = 0; c < clearCode; ++c) {
        prefix[c] = 0;
        suffix[c] = std::uint8_t(c);
        first[c] = std::uint8_t(c);
        length[c] = 1;
    }

    TGifCodeReader reader(data + 1, size - 1);
    int codeSize = minCodeSize + 1;
    int nextFree = clearCode + 2;
    int previous = kNoCode;
    std::size_t pos = 0;

    // Writes the string of code at pos, cut at the end of the image.
    const auto putString = [&](int code) {
        const std::size_t len = length[code];
        std::size_t keep = std::min(len, count - pos);
        // The chain runs from the last index of the string to the first, so the part that does not
        // fit is dropped first. With a length of 5 and 3 places left, two links are skipped and
        // the first three indices are written.
        for (std::size_t skip = len; skip > keep; --skip) code = prefix[code];
        std::uint8_t* at = out + pos + keep;
        while (keep-- > 0) {
            *--at = suffix[code];
            code = prefix[code];
        }
        // Worked out again because the loop above has counted keep down past zero.
        pos += std::min(len, count - pos);
    };
    const auto addEntry = [&](int prefixCode, std::uint8_t last) {
        if (nextFree >= kTableSize) return; // full: frozen until the next clear
        const int len = length[prefixCode] + 1;
        if (len > kTableSize) RaiseGifDecodeError();
        prefix[nextFree] = std::uint16_t(prefixCode);
        suffix[nextFree] = last;
        // Every string begins as its prefix does, so the first index is inherited without walking
        // the chain.
        first[nextFree] = first[prefixCode];
        length[nextFree] = std::uint16_t(len);
        ++nextFree;
        // The width grows as soon as the next free code needs another bit. With minimum size 2,
        // codes start 3 bits wide and entries at 6; after 6 and 7 are added nextFree is 8, so the
        // next code is read with 4 bits. At 4096 the width stays 12.
        if (nextFree == (1 << codeSize) && codeSize < kMaxCodeSize) ++codeSize;
    };

    // Stops once the image is full, whether or not an end code follows. Running out of codes
    // before that is an error, but an early end code is not: the rest of out keeps what the caller
    // put there, which is 0 for both buffers used in this reader.
    while (pos < count) {
        const int code = reader.Read(codeSize);
        if (code == TGifCodeReader::kEndOfData) RaiseGifDecodeError();
        // Entries are not wiped. Resetting nextFree is enough, since codes at or above it are not
        // looked up until they are defined again.
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            nextFree = clearCode + 2;
            previous = kNoCode;
            continue;
        }
        if (code == endCode) break;
        if (previous == kNoCode) {
            // Right after a clear only a plain index can come.
            if (code > clearCode) RaiseGifDecodeError();
            putString(code);
        } else if (code < nextFree) {
            putString(code);
            addEntry(previous, first[code]);
        } else if (code == nextFree) {
            // The string being defined: the previous one and its own first index.
            const std::uint8_t head = first[previous];
            putString(previous);
            // putString may have just filled the image, so the extra index needs its own bounds
            // check.
            if (pos < count) out[pos++] = head;
            addEntry(previous, head);
        } else {
            RaiseGifDecodeError(); // a code the table cannot hold yet
        }
        previous = code;
    }
}

// The rows of an interlaced image in the order they are stored.
void DeinterlaceGifRows(const std::uint8_t* stored, std::uint8_t* out, int width, int height) {
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    // Four passes take every 8th row from 0, every 8th from 4, every 4th from 2 and every 2nd from
    // 1. For height 10 the stored rows go to 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. Each row is hit once,
    // so stored must hold width x height bytes.
    for (int pass = 0; pass < 4; ++pass)
        for (int row = kStart[pass]; row < height; row += kStep[pass]) {
            std::memcpy(out + std::size_t(row) * width, stored, std::size_t(width));
            stored += width;
        }
}

} // namespace

void MakeColorCubePalette(TPalette32Size256& palette, int count, int redBits, int greenBits, int blueBits,
                          std::uint8_t alpha) {
    // Entries from count on are not touched, so a caller that wants them 0 must clear them first.
    count = std::clamp(count, 0, 256);
    std::fill(palette.begin(), palette.begin() + count, TAlphaColor(0));
    const int cube = 1 << (redBits + greenBits + blueBits);
    // Stretches a field of the index to 0..255 and masks off the higher fields itself. With 2 bits
    // the levels are 0, 85, 170 and 255; with 0 bits the channel is 0.
    const auto level = [](int value, int bits) {
        const int max = (1 << bits) - 1;
        return max > 0 ? (value & max) * 255 / max : 0;
    };
    // Red takes the top bits of the index, blue the lowest. With 3, 3 and 2 bits, index 224
    // (binary 111 000 00) is pure red. A count below the cube's size cuts it short rather than
    // rescaling it.
    for (int i = 0; i < std::min(cube, count); ++i) {
        const int r = level(i >> (greenBits + blueBits), redBits);
        const int g = level(i >> blueBits, greenBits);
        const int b = level(i, blueBits);
        palette[std::size_t(i)] = AlphaColor(std::uint32_t(alpha) << 24 | std::uint32_t(r) << 16 |
                                             std::uint32_t(g) << 8 | std::uint32_t(b));
    }
}

// ------------------------------------------------------------ reading

// Reads the GIF's blocks from the kept bytes; past the end every block
// byte reads as the trailer.
class TGIFReader {
public:
    // The bytes are not copied: FNext and FEnd point into them, so the array must outlive the
    // reader and stay unchanged while it runs.
    TGIFReader(TGIFData& data, const QByteArray& bytes)
        : FData(data), FNext(reinterpret_cast<const std::uint8_t*>(bytes.constData())),
          FEnd(FNext + bytes.size()) {}

    void Read() {
        ReadHeader();
        std::uint8_t current = NextByte();
        while (current != kGifTrailer) {
            while (current != kGifTrailer && current != kGifExtension && current != kGifImageSeparator)
                current = NextByte(); // stray bytes
            while (current == kGifExtension) current = ReadExtensions();
            if (current == kGifImageSeparator) ReadImageFrame();
            current = NextByte();
            // After a block, a byte that starts no block is taken as the trailer: reading ends
            // there and the frames gathered so far stand. The skipping of stray bytes above
            // therefore acts only ahead of the first block.
            if (current != kGifExtension && current != kGifTrailer && current != kGifImageSeparator)
                current = kGifTrailer;
        }
    }

private:
    struct TGraphicControl {
        std::uint8_t Packed = 0;
        std::uint16_t Delay = 0;
        std::uint8_t TransIndex = 0;
    };

    // Answering the trailer at the end is what makes the block loops finish on cut-off data; it
    // also ends a run of extensions, as it is not a known label.
    std::uint8_t NextByte() { return FNext != FEnd ? *FNext++ : kGifTrailer; }
    std::size_t Left() const { return std::size_t(FEnd - FNext); }
    // count bytes into buffer; what the data lacks reads as 0.
    void ReadBytes(void* buffer, std::size_t count) {
        const std::size_t n = std::min(count, Left());
        if (n > 0) std::memcpy(buffer, FNext, n);
        std::memset(static_cast<char*>(buffer) + n, 0, count - n);
        FNext += n;
    }
    std::uint16_t ReadWord() {
        std::uint8_t b[2];
        ReadBytes(b, 2);
        return std::uint16_t(b[0] | b[1] << 8);
    }
    // Never moves past FEnd, which keeps Left from wrapping round, its result being unsigned.
    void Skip(std::size_t count) { FNext += std::min(count, Left()); }
    // Data sub-blocks up to a zero length (or the end of the data).
    void SkipSubBlocks() {
        while (FNext != FEnd) {
            const std::uint8_t length = *FNext++;
            if (length == 0) return;
            Skip(length);
        }
    }
    void ReadColorTable(TPalette32Size256& palette, int count) {
        for (int i = 0; i < count; ++i) {
            std::uint8_t rgb[3];
            ReadBytes(rgb, 3);
            palette[std::size_t(i)] =
                AlphaColor(0xFF000000u | std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2]);
        }
    }

    void ReadHeader() {
        TGIFData::TGIFHeader& h = FData.FHeader;
        std::uint8_t raw[13];
        ReadBytes(raw, sizeof raw);
        std::memcpy(h.Signature, raw, 3);
        std::memcpy(h.Version, raw + 3, 3);
        h.ScreenWidth = std::uint16_t(raw[6] | raw[7] << 8);
        h.ScreenHeight = std::uint16_t(raw[8] | raw[9] << 8);
        h.PackedFields = raw[10];
        h.BackColorIndex = raw[11];
        h.AspectRatio = raw[12];
        FData.FHasPalette = (h.PackedFields & 0x80) != 0;
        // The three low bits give 2 to 256 entries: 0 means 2, 7 means 256. The length is set even
        // without a table, because ReadImageFrame sizes the colour cube by it.
        FData.FPaletteLength = 1 << ((h.PackedFields & 7) + 1);
        if (FData.FHasPalette) ReadColorTable(FData.FPalette, FData.FPaletteLength);
    }

    // A run of extension blocks; answers the byte after it.
    std::uint8_t ReadExtensions() {
        FHasGraphicControl = false;
        bool loopSeen = false;
        std::uint8_t current = kGifExtension;
        while (current == kGifExtension) {
            std::uint8_t label = NextByte();
            // A known label directly after a finished block is accepted even without its
            // introducer byte. Any other byte ends this loop, and only another introducer keeps
            // the run going.
            while (label == 0xF9 || label == 0xFE || label == 0xFF || label == 0x01) {
                if (label == 0xF9) {
                    FHasGraphicControl = true;
                    std::uint8_t raw[6];
                    ReadBytes(raw, sizeof raw);
                    // raw[0] is the block's size byte and raw[5] its terminator; neither is
                    // checked. Of several graphic controls in one run the last wins, as each
                    // overwrites the one before.
                    FGraphicControl = {raw[1], std::uint16_t(raw[2] | raw[3] << 8), raw[4]};
                } else if (label == 0xFF && !loopSeen) {
                    loopSeen = ReadApplicationBlock();
                } else {
                    SkipSubBlocks();
                }
                label = NextByte();
            }
            current = label;
        }
        return current;
    }

    // True when it was a looping block (which it walks and skips).
    bool ReadApplicationBlock() {
        const std::uint8_t* sizeByte = FNext;
        const std::uint8_t size = NextByte();
        if (size < 11) {
            // Goes back to the size byte so that it is walked as an ordinary sub-block length.
            // SkipSubBlocks would otherwise take a data byte for a length.
            FNext = std::min(sizeByte, FEnd);
            SkipSubBlocks();
            return false;
        }
        char id[11];
        ReadBytes(id, sizeof id);
        const bool looping = (std::memcmp(id, "NETSCAPE", 8) == 0 && std::memcmp(id + 8, "2.0", 3) == 0) ||
                             (std::memcmp(id, "ANIMEXTS", 8) == 0 && std::memcmp(id + 8, "1.0", 3) == 0);
        if (!looping) {
            FNext = std::min(sizeByte, FEnd);
            SkipSubBlocks();
            return false;
        }
        // The usual looping block holds 3, 1, two count bytes and 0: left goes from 3 to 2 for the
        // ident and to 0 for the count, and SkipSubBlocks then takes the closing 0.
        int left = FNext != FEnd ? *FNext++ : 0;
        while (left > 0 && FNext != FEnd) {
            const std::uint8_t ident = NextByte();
            --left;
            if (ident == 1 && left >= 2) {
                (void)ReadWord(); // the repeat count: repetition is the control's own switch
                left -= 2;
            } else if (ident == 2) {
                Skip(2);
                left -= 2;
            }
        }
        SkipSubBlocks();
        return true;
    }

    void ReadImageFrame() {
        auto frame = std::make_unique<TGIFData::TGIFFrame>();
        std::uint8_t raw[9];
        ReadBytes(raw, sizeof raw);
        const int left = raw[0] | raw[1] << 8;
        const int top = raw[2] | raw[3] << 8;
        int width = raw[4] | raw[5] << 8;
        int height = raw[6] | raw[7] << 8;
        const std::uint8_t packed = raw[8];
        const int screenWidth = FData.FHeader.ScreenWidth;
        const int screenHeight = FData.FHeader.ScreenHeight;
        if (width == 0 || width > screenWidth) width = screenWidth;
        if (height == 0 || height > screenHeight) height = screenHeight;
        frame->FLeft = left;
        frame->FTop = top;
        frame->FWidth = width;
        frame->FHeight = height;
        frame->FBackIndex = FData.FHeader.BackColorIndex;
        // Outside the try below on purpose of effect: going over the memory limit, or a screen
        // with a zero side, fails the whole load, while a frame with bad pixel data is merely left
        // out.
        AllocPaletteImage(frame->FData, width, height);

        TPalette32Size256& palette = frame->FData.Palette;
        frame->FHasLocalPal = (packed & 0x80) != 0;
        if (frame->FHasLocalPal)
            ReadColorTable(palette, 1 << ((packed & 7) + 1));
        else if (FData.FHasPalette)
            palette = FData.FPalette;
        else
            MakeColorCubePalette(palette, std::min(256, FData.FPaletteLength), 3, 3, 2, 255);

        // The data is passed over before anything can drop the frame, so FNext already stands at
        // the next block on every way out.
        const std::uint8_t* imageData = FNext;
        SkipImageData();
        // A frame starting at the screen's edge or one past it is still kept and counted;
        // DrawFrame and ClearFrameRect cope with its empty visible part.
        if (left > screenWidth + 1 || top > screenHeight + 1) return; // off the screen: dropped

        if (FHasGraphicControl) {
            frame->FHasTransparency = (FGraphicControl.Packed & 1) != 0;
            frame->FDisposal = TGIFDisposalMethod((FGraphicControl.Packed >> 2) & 7);
            if (frame->FHasTransparency) {
                frame->FTransIndex = FGraphicControl.TransIndex;
                // The palette is the frame's own copy, so this does not make the index transparent
                // in the shared palette or in other frames. Clearing alpha alone is enough, as
                // GifPremultiplied turns the entry into 0.
                auto& entry = palette[FGraphicControl.TransIndex];
                entry = AlphaColor(std::uint32_t(entry) & 0x00FFFFFFu);
            }
            // The file counts in hundredths of a second: 10 becomes 100 ms. A stored 0 becomes 65
            // ms, whereas a frame with no graphic control at all keeps delay 0.
            frame->FDelay = FGraphicControl.Delay == 0 ? 65 : FGraphicControl.Delay * 10;
        }
        try {
            DecodeImageData(imageData, FNext, frame->FData, (packed & 0x40) != 0);
        } catch (const EGIFImageError&) {
            return; // a frame that does not decode is left out
        }
        // Counted only for frames that are kept; dropped ones free their pixels on return and use
        // up none of the limit.
        FDecodedBytes += frame->FData.Size;
        FData.FFrames.push_back(std::move(frame));
    }

    void AllocPaletteImage(TGIFPaletteImage& image, int width, int height) {
        if (width < 1 || height < 1) throw EAssertionFailed(QStringLiteral("Assertion failure"));
        const std::int64_t pixels = std::int64_t(width) * height;
        // The composed screen is included each time but not added to FDecodedBytes. For a 1000 x
        // 1000 screen it takes 4,000,000 bytes, which leaves room for 264 full frames of
        // 1,000,000.
        const std::int64_t screen =
            std::int64_t(FData.FHeader.ScreenWidth) * FData.FHeader.ScreenHeight * 4;
        if (FDecodedBytes + pixels + screen > kGifMaxDecodedBytes)
            throw EGIFImageError(QStringLiteral("GIF image too large"));
        try {
            image.Bits.assign(std::size_t(pixels), 0);
        } catch (const std::bad_alloc& e) {
            throw EGIFImageError(QString::fromLatin1(e.what()));
        }
        image.Width = width;
        image.Height = height;
        // The limit above keeps pixels far below what an int can hold.
        image.Size = int(pixels);
        image.Delay = 0;
        // Entries beyond the frame's colour table stay 0, so pixels that use such an index draw
        // nothing.
        image.Palette.fill(TAlphaColor(0));
    }

    // Past the minimum code size and the data sub-blocks, up to and with
    // the zero-length one.
    void SkipImageData() {
        Skip(1);
        SkipSubBlocks();
    }

    // The sub-blocks between from and to, joined, decoded into image.
    void DecodeImageData(const std::uint8_t* from, const std::uint8_t* to, TGIFPaletteImage& image,
                         bool interlaced) {
        // FJoined and FStored are members so that their memory is reused from frame to frame; both
        // are refilled before use.
        FJoined.clear();
        if (from == to) RaiseGifDecodeError();
        FJoined.push_back(*from++);
        while (from < to) {
            const std::size_t length = *from++;
            if (length == 0) break;
            // The last sub-block may claim more bytes than the data has; what is there is still
            // decoded.
            const std::size_t n = std::min(length, std::size_t(to - from));
            FJoined.insert(FJoined.end(), from, from + n);
            from += n;
        }
        if (!interlaced) {
            DecodeGifLzw(FJoined.data(), FJoined.size(), image.Bits.data(), image.Bits.size());
            return;
        }
        // Interlaced pixels need a second buffer, since rows cannot be moved to their places while
        // later ones are still being written in file order.
        FStored.assign(image.Bits.size(), 0);
        DecodeGifLzw(FJoined.data(), FJoined.size(), FStored.data(), FStored.size());
        DeinterlaceGifRows(FStored.data(), image.Bits.data(), image.Width, image.Height);
    }

    TGIFData& FData;
    const std::uint8_t* FNext;
    const std::uint8_t* FEnd;
    bool FHasGraphicControl = false;
    TGraphicControl FGraphicControl;
    std::int64_t FDecodedBytes = 0;
    std::vector<std::uint8_t> FJoined;
    std::vector<std::uint8_t> FStored;
};

// ------------------------------------------------------------ the data

TGIFData::TGIFData() : FStream(std::make_unique<TMemoryStream>()), FCachedFrame(std::make_unique<TBitmap>()) {}

// Defined here, not in the header, because the unique_ptr members need the complete stream and
// bitmap types, which the header only declares.
TGIFData::~TGIFData() = default;

// Does not call Changed, so that a load or a clear reports once, when the new state is complete.
// The cache must go along with the frames, or Render could answer with a picture of the old GIF.
void TGIFData::ClearContent() {
    FStream->Clear();
    FFrames.clear();
    FCachedFrame->SetSize(0, 0);
    FCachedIndex = -1;
    FHeader = {};
    FHasPalette = false;
    FPaletteLength = 0;
    FPalette.fill(TAlphaColor(0));
}

// A null stream ends up as empty data: no bytes, no frames, and Changed is still called.
void TGIFData::LoadFromStream(TStream* AStream) {
    ClearContent();
    QByteArray bytes;
    if (AStream) {
        AStream->SetPosition(0);
        QByteArray step(int(kGifCopyStep), Qt::Uninitialized);
        for (;;) {
            const std::int64_t n = AStream->Read(step.data(), kGifCopyStep);
            if (n <= 0) break;
            bytes.append(step.constData(), qsizetype(n));
        }
    }
    try {
        TGIFReader(*this, bytes).Read();
    } catch (...) {
        // Frames read before the failure are dropped too. Changed runs before the rethrow because
        // the former content is gone either way.
        ClearContent();
        Changed();
        throw;
    }
    FStream->WriteBuffer(bytes.constData(), bytes.size());
    FStream->SetPosition(0);
    Changed();
}

void TGIFData::LoadFromFile(const QString& AFilename) {
    TFileStream file(AFilename, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

void TGIFData::SaveToStream(TStream* AStream) const {
    if (!AStream || FStream->Size() == 0) return;
    AStream->WriteBuffer(FStream->Memory(), FStream->Size());
}

void TGIFData::SaveToFile(const QString& AFilename) const {
    TFileStream file(AFilename, fmCreate);
    SaveToStream(&file);
}

void TGIFData::Clear() {
    ClearContent();
    Changed();
}

bool TGIFData::IsEmpty() const {
    return FStream->Size() == 0;
}

QByteArray TGIFData::Bytes() const {
    return FStream->Bytes();
}

bool TGIFData::EqualsTo(const TGIFData* AData) const {
    if (!AData) return false;
    const std::int64_t size = FStream->Size();
    return size == AData->FStream->Size() &&
           (size == 0 || std::memcmp(FStream->Memory(), AData->FStream->Memory(), std::size_t(size)) == 0);
}

void TGIFData::Assign(TPersistent* Source) {
    if (auto* other = ObjectAs<TGIFData>(Source)) {
        // Equal bytes would give equal frames, so the parsed data and the cached picture are kept
        // and Changed is not called.
        if (other == this || EqualsTo(other)) return;
        TBytesStream bytes(other->Bytes());
        LoadFromStream(&bytes);
        return;
    }
    TPersistent::Assign(Source);
}

// ------------------------------------------------------------ composing

TAlphaColor TGIFData::DisposalColor(int index) const {
    const TGIFFrame& frame = *FFrames[std::size_t(index)];
    if (frame.HasTransparency()) return TAlphaColor(0);
    // The last frame has no successor and uses its own background entry.
    const TGIFFrame& next = *FFrames[std::size_t(std::min(index + 1, FrameCount() - 1))];
    return TAlphaColor(GifPremultiplied(next.FData.Palette[std::size_t(next.FBackIndex & 0xFF)]));
}

void TGIFData::ClearFrameRect(const TGIFFrame& frame, TAlphaColor color, std::uint32_t* pixels,
                              int stride) const {
    // Cut at the screen's edge: left 90 with width 20 on a screen 100 wide clears columns 90 to
    // 99.
    const int right = std::min<int>(frame.FLeft + frame.FWidth, FHeader.ScreenWidth);
    const int bottom = std::min<int>(frame.FTop + frame.FHeight, FHeader.ScreenHeight);
    if (right <= frame.FLeft) return; // a frame just past the screen's right edge
    for (int y = frame.FTop; y < bottom; ++y)
        std::fill(pixels + std::size_t(y) * stride + frame.FLeft, pixels + std::size_t(y) * stride + right,
                  std::uint32_t(color));
}

void TGIFData::DrawFrame(const TGIFFrame& frame, std::uint32_t* pixels, int stride) const {
    const TGIFPaletteImage& image = frame.FData;
    const int columns = std::min<int>(image.Width, FHeader.ScreenWidth - frame.FLeft);
    const int rows = std::min<int>(image.Height, FHeader.ScreenHeight - frame.FTop);
    if (columns <= 0 || rows <= 0) return;
    std::uint32_t palette[256];
    // Converted once for the frame, so the inner loop is a plain lookup.
    for (int i = 0; i < 256; ++i) palette[i] = GifPremultiplied(image.Palette[std::size_t(i)]);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* source = image.Bits.data() + std::size_t(y) * image.Width;
        std::uint32_t* target = pixels + std::size_t(frame.FTop + y) * stride + frame.FLeft;
        for (int x = 0; x < columns; ++x)
            if (const std::uint32_t c = palette[source[x]]) target[x] = c;
    }
}

QImage TGIFData::ReplayBefore(int index) const {
    const int width = FHeader.ScreenWidth;
    const int height = FHeader.ScreenHeight;
    // The last frame before index that wiped the whole screen, else frame 0.
    int start = 0;
    // Once such a frame is disposed, the whole screen has one colour and nothing drawn earlier
    // shows. For index 9 with such a frame at 5, the screen starts in that frame's disposal colour
    // and only 6, 7 and 8 are replayed.
    for (int i = index - 1; i > 0; --i) {
        const TGIFFrame& f = *FFrames[std::size_t(i)];
        if (f.FDisposal == TGIFDisposalMethod::dmRestoreBackground && f.FLeft == 0 && f.FTop == 0 &&
            f.FWidth == width && f.FHeight == height) {
            start = i;
            break;
        }
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t background = std::uint32_t(DisposalColor(start));
    if (start == 0) {
        const TGIFFrame& first = *FFrames.front();
        background = first.HasTransparency()
                         ? 0u
                         : GifPremultiplied(first.FData.Palette[std::size_t(first.FBackIndex & 0xFF)]);
    }
    image.fill(background);
    auto* pixels = reinterpret_cast<std::uint32_t*>(image.bits());
    const int stride = int(image.bytesPerLine() / 4);
    // Applies each frame's state after disposal. A frame restored to background is not drawn
    // first, since its rectangle is overwritten anyway.
    for (int i = start > 0 ? start + 1 : 0; i < index; ++i) {
        const TGIFFrame& f = *FFrames[std::size_t(i)];
        switch (f.FDisposal) {
        case TGIFDisposalMethod::dmRestoreBackground: ClearFrameRect(f, DisposalColor(i), pixels, stride); break;
        case TGIFDisposalMethod::dmRestorePrevious: break; // shown, then taken back
        default: DrawFrame(f, pixels, stride); break;      // the reserved methods leave the frame
        }
    }
    return image;
}

void TGIFData::ComposeFrame(int index) {
    QImage image = FCachedFrame->Image();
    FCachedFrame->SetSize(0, 0); // the cache's reference goes, so the frame is written in place
    // The cache holds the screen with the previous frame drawn. That serves only for the very next
    // index, and not after restore-to-previous, which needs the screen from before that frame.
    const bool cacheUsable = !image.isNull() && index > 0 && FCachedIndex == index - 1 &&
                             FFrames[std::size_t(index - 1)]->FDisposal != TGIFDisposalMethod::dmRestorePrevious;
    if (cacheUsable) {
        const TGIFFrame& previous = *FFrames[std::size_t(index - 1)];
        if (previous.FDisposal == TGIFDisposalMethod::dmRestoreBackground)
            ClearFrameRect(previous, DisposalColor(index - 1), reinterpret_cast<std::uint32_t*>(image.bits()),
                           int(image.bytesPerLine() / 4));
    } else {
        image = ReplayBefore(index);
    }
    DrawFrame(*FFrames[std::size_t(index)], reinterpret_cast<std::uint32_t*>(image.bits()),
              int(image.bytesPerLine() / 4));
    FCachedFrame->SetImage(image);
    FCachedIndex = index;
}

void TGIFData::Render(int AFrameIndex, TBitmap* ABitmap) {
    if (!ABitmap) return;
    if (AFrameIndex < 0 || AFrameIndex >= FrameCount()) {
        ABitmap->SetSize(0, 0);
        return;
    }
    // The emptiness test matters as well as the index: ComposeFrame empties the cache before it
    // works, so if it throws, FCachedIndex may still name a frame whose picture is gone.
    if (AFrameIndex != FCachedIndex || FCachedFrame->IsEmpty()) ComposeFrame(AFrameIndex);
    ABitmap->Assign(FCachedFrame.get());
}

// ------------------------------------------------------------ form text

namespace {

void ReadGifProperty(TObject* instance, const TFormTextValue& value, TFormTextReader&) {
    if (value.Kind != fvBinary) throw EReadError(QStringLiteral("Invalid property value"));
    TBytesStream bytes(value.Bytes);
    static_cast<TGIFData*>(instance)->LoadFromStream(&bytes);
}

// Answers false for empty data and leaves value as it was. Otherwise it hands over the kept file
// bytes, which ReadGifProperty parses again on loading.
bool WriteGifProperty(TObject* instance, TFormTextValue& value) {
    const auto* data = static_cast<TGIFData*>(instance);
    if (data->IsEmpty()) return false;
    value = TFormTextValue::Binary(data->Bytes());
    return true;
}

// The comma expression runs the registration while the program's static objects are set up; the
// constant exists only to hold that call.
[[maybe_unused]] const bool kGifPropertyDefined =
    (DefineFormTextProperty(TGIFData::StaticClass(), QStringLiteral("GIF"), {&ReadGifProperty, &WriteGifProperty}),
     true);

} // namespace

// The names in braces follow the methods' parameters in number and order, so a changed signature
// has to be matched here.
KV_REFLECT(TGIFData) {
    c.Property("FrameCount", &TGIFData::FrameCount);
    c.Method("IsEmpty", &TGIFData::IsEmpty);
    c.Method("Clear", &TGIFData::Clear);
    c.Method("LoadFromStream", &TGIFData::LoadFromStream, {"AStream"});
    c.Method("LoadFromFile", &TGIFData::LoadFromFile, {"AFilename"});
    c.Method("SaveToStream", &TGIFData::SaveToStream, {"AStream"});
    c.Method("SaveToFile", &TGIFData::SaveToFile, {"AFilename"});
    c.Method("EqualsTo", &TGIFData::EqualsTo, {"AData"});
    c.Method("Render", &TGIFData::Render, {"AFrameIndex", "ABitmap"});
}

} // namespace kv
