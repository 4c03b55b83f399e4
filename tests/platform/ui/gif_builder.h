#pragma once
// Writes GIF files for tests: header and colour tables, graphic control,
// looping, application, comment and plain-text blocks, and images with
// local tables and interlacing. Pixels are coded either as literal codes
// (a clear before the code size would grow, so small fixtures are exact)
// or by a real LZW coder (growth to 12 bits, a full table kept for a while
// before the clear).

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv::test {

struct TGifRgb {
    std::uint8_t R = 0, G = 0, B = 0;
};

// LSB-first code packing.
class TGifBitWriter {
public:
    void Put(int code, int size) {
        FBits |= std::uint64_t(code) << FCount;
        FCount += size;
        while (FCount >= 8) {
            FOut.append(char(FBits & 0xFF));
            FBits >>= 8;
            FCount -= 8;
        }
    }
    QByteArray Finish() {
        if (FCount > 0) FOut.append(char(FBits & 0xFF));
        FBits = 0;
        FCount = 0;
        return FOut;
    }

private:
    QByteArray FOut;
    std::uint64_t FBits = 0;
    int FCount = 0;
};

// Literal codes only: a clear every 2^m - 2 literals keeps the size at m + 1.
inline QByteArray GifLiteralLzw(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    const int size = minCodeSize + 1;
    TGifBitWriter w;
    int run = 0;
    w.Put(clear, size);
    for (std::uint8_t index : indices) {
        if (run == clear - 2) {
            w.Put(clear, size);
            run = 0;
        }
        w.Put(index, size);
        ++run;
    }
    w.Put(clear + 1, size);
    return w.Finish();
}

// A real LZW coder. With frozenCodes > 0 a full table is used that many
// codes longer before the clear.
inline QByteArray GifRealLzw(const std::vector<std::uint8_t>& indices, int minCodeSize, int frozenCodes = 300) {
    const int clear = 1 << minCodeSize;
    TGifBitWriter w;
    // Entry (code, next index) -> code, valid while its generation is the
    // table's: a clear only moves to the next generation.
    struct TEntry {
        std::uint16_t Code = 0;
        std::uint32_t Generation = 0;
    };
    std::vector<TEntry> table(std::size_t(4096) * 256);
    std::uint32_t generation = 1;
    int size = minCodeSize + 1;
    int next = clear + 2;
    int frozen = 0;
    w.Put(clear, size);
    if (indices.empty()) {
        w.Put(clear + 1, size);
        return w.Finish();
    }
    int current = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int k = indices[i];
        TEntry& entry = table[std::size_t(current) * 256 + std::size_t(k)];
        if (entry.Generation == generation) {
            current = entry.Code;
            continue;
        }
        w.Put(current, size);
        if (next < 4096) {
            entry = {std::uint16_t(next++), generation};
            if (next > (1 << size) && size < 12) ++size;
        } else if (++frozen > frozenCodes) {
            w.Put(clear, size);
            ++generation;
            size = minCodeSize + 1;
            next = clear + 2;
            frozen = 0;
        }
        current = k;
    }
    w.Put(current, size);
    if (next == (1 << size) && size < 12) ++size;
    w.Put(clear + 1, size);
    return w.Finish();
}

// One index count times, coded as compactly as LZW can (each code one
// longer than the last until the table is full), for frames of millions of
// pixels in a few kilobytes.
inline QByteArray GifConstantLzw(std::uint8_t index, std::size_t count, int minCodeSize) {
    const int clear = 1 << minCodeSize;
    TGifBitWriter w;
    int size = minCodeSize + 1;
    int next = clear + 2;
    w.Put(clear, size);
    w.Put(index, size);
    std::size_t written = 1, length = 1;
    int last = index;
    while (written < count) {
        int code = last;
        if (next < 4096) {
            code = next; // the string being defined: the last one and its first index
            ++length;
        }
        w.Put(code, size);
        written += length;
        if (next < 4096 && ++next == (1 << size) && size < 12) ++size;
        last = code;
    }
    w.Put(clear + 1, size);
    return w.Finish();
}

// Data cut into sub-blocks of at most 255 bytes, with the zero block.
inline QByteArray GifSubBlocks(const QByteArray& data, bool terminate = true) {
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - at);
        out.append(char(n));
        out.append(data.mid(at, n));
    }
    if (terminate) out.append('\0');
    return out;
}

class TGifBuilder {
public:
    struct TImage {
        int Left = 0, Top = 0, Width = 0, Height = 0;
        std::vector<std::uint8_t> Indices; // rows top to bottom
        std::vector<TGifRgb> Local;        // a power of two, 2 to 256 entries
        bool Interlaced = false;
        bool RealLzw = false;
        int MinCodeSize = 2;
        // Pixel data as given (the code size byte and sub-blocks are added).
        QByteArray Coded;
        bool UseCoded = false;
    };

    // colourBits is the table-size field; -1 derives it from the table.
    TGifBuilder& Header(int width, int height, const std::vector<TGifRgb>& global = {}, int background = 0,
                        int colourBits = -1) {
        FOut.append("GIF89a");
        Word(width);
        Word(height);
        const int bits = colourBits >= 0 ? colourBits : TableBits(global.size());
        FOut.append(char((global.empty() ? 0 : 0x80) | 0x70 | (bits & 7)));
        FOut.append(char(background));
        FOut.append('\0');
        Table(global);
        return *this;
    }
    // transparent < 0: none.
    TGifBuilder& GraphicControl(int disposal, int delay, int transparent = -1) {
        FOut.append("\x21\xF9\x04", 3);
        FOut.append(char((disposal & 7) << 2 | (transparent >= 0 ? 1 : 0)));
        Word(delay);
        FOut.append(char(transparent >= 0 ? transparent : 0));
        FOut.append('\0');
        return *this;
    }
    TGifBuilder& Application(const char* id11, const QByteArray& data) {
        FOut.append("\x21\xFF\x0B", 3);
        FOut.append(id11, 11);
        FOut.append(GifSubBlocks(data));
        return *this;
    }
    TGifBuilder& Loop(int count = 0, const char* id11 = "NETSCAPE2.0") {
        QByteArray data("\x01", 1);
        data.append(char(count & 0xFF));
        data.append(char(count >> 8));
        return Application(id11, data);
    }
    TGifBuilder& Comment(const QByteArray& text) {
        FOut.append("\x21\xFE", 2);
        FOut.append(GifSubBlocks(text));
        return *this;
    }
    TGifBuilder& PlainText() {
        FOut.append("\x21\x01\x0C", 3);
        FOut.append(QByteArray(12, '\x01'));
        FOut.append(GifSubBlocks("text"));
        return *this;
    }
    TGifBuilder& Image(const TImage& image) {
        FOut.append('\x2C');
        Word(image.Left);
        Word(image.Top);
        Word(image.Width);
        Word(image.Height);
        FOut.append(char((image.Local.empty() ? 0 : 0x80 | TableBits(image.Local.size())) |
                         (image.Interlaced ? 0x40 : 0)));
        Table(image.Local);
        FOut.append(char(image.MinCodeSize));
        if (image.UseCoded) {
            FOut.append(GifSubBlocks(image.Coded));
            return *this;
        }
        std::vector<std::uint8_t> stored = image.Indices;
        if (image.Interlaced && image.Width > 0) {
            stored.clear();
            for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
                for (int row = start; row < image.Height; row += step)
                    stored.insert(stored.end(), image.Indices.begin() + row * image.Width,
                                  image.Indices.begin() + (row + 1) * image.Width);
        }
        FOut.append(GifSubBlocks(image.RealLzw ? GifRealLzw(stored, image.MinCodeSize)
                                               : GifLiteralLzw(stored, image.MinCodeSize)));
        return *this;
    }
    TGifBuilder& Raw(const QByteArray& bytes) {
        FOut.append(bytes);
        return *this;
    }
    TGifBuilder& Trailer() {
        FOut.append('\x3B');
        return *this;
    }
    const QByteArray& Bytes() const { return FOut; }

private:
    static int TableBits(std::size_t count) {
        int bits = 0;
        while ((std::size_t(2) << bits) < count) ++bits;
        return bits;
    }
    void Word(int value) {
        FOut.append(char(value & 0xFF));
        FOut.append(char((value >> 8) & 0xFF));
    }
    void Table(const std::vector<TGifRgb>& table) {
        if (table.empty()) return;
        const std::size_t count = std::size_t(2) << TableBits(table.size());
        for (std::size_t i = 0; i < count; ++i) {
            const TGifRgb c = i < table.size() ? table[i] : TGifRgb{};
            FOut.append(char(c.R));
            FOut.append(char(c.G));
            FOut.append(char(c.B));
        }
    }
    QByteArray FOut;
};

} // namespace kv::test
