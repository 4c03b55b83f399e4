#pragma once
// TGIFData: a whole GIF (GIF87a/GIF89a) read into frames of 8-bit colour
// indices, each with its own 256-entry palette, and composed frame by frame
// onto a bitmap of the logical screen's size.
//
// The reader is forgiving the way a picture viewer is: the signature is not
// checked, stray bytes between blocks are skipped, the end of the data reads
// as the trailer, and a frame whose pixels do not decode is dropped while
// the others load. It is strict where outside data could make it misbehave:
// an LZW code past the next free one is an error, every table and stack
// access is bounded, and a file whose decoded pixels would pass 256 MiB is
// refused ("GIF image too large").
//
// Composition follows the frames' disposal methods. The frame composed last
// is kept, so that playing forward draws one frame per step; a jump (or a
// frame after a restore-to-previous one) replays from the nearest earlier
// full-screen restore-to-background frame, or from frame 0. Both paths clear
// a disposed frame's rectangle by the same rule, so a frame looks the same
// however it was reached: to 0 when the disposed frame is transparent, else
// to the next frame's background entry; the screen itself starts at frame
// 0's background (0 when frame 0 is transparent).
//
// The loaded file's bytes are kept unchanged for saving, comparing and the
// form property "GIF".

#include "platform/rtl/exceptions.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/alpha_color.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class TBitmap;
class TMemoryStream;
class TStream;

KV_EXCEPTION_CLASS(EGIFImageError, Exception, "Error when decoding GIF data")

enum class TGIFDisposalMethod : std::uint8_t {
    dmNoRemoval,
    dmLeave,
    dmRestoreBackground,
    dmRestorePrevious,
    dmReserved4,
    dmReserved5,
    dmReserved6,
    dmReserved7,
};

using TPalette32Size256 = std::array<TAlphaColor, 256>;

// One frame's pixels: Width x Height indices, rows top to bottom, and the
// palette they index. Valid when Width x Height equals Size.
struct TGIFPaletteImage {
    int Width = 0;
    int Height = 0;
    int Delay = 0;
    int Size = 0;
    std::vector<std::uint8_t> Bits;
    TPalette32Size256 Palette{};
    bool IsValid() const { return Size > 0 && std::int64_t(Width) * Height == Size; }
};

class TGIFData : public TPersistent {
    KV_OBJECT(TGIFData, TPersistent)
public:
    struct TGIFHeader {
        char Signature[3] = {};
        char Version[3] = {};
        std::uint16_t ScreenWidth = 0;
        std::uint16_t ScreenHeight = 0;
        std::uint8_t PackedFields = 0;
        std::uint8_t BackColorIndex = 0;
        std::uint8_t AspectRatio = 0;
    };

    class TGIFFrame {
    public:
        bool HasLocalPal() const { return FHasLocalPal; }
        int TransIndex() const { return FTransIndex; }
        int BackIndex() const { return FBackIndex; }
        int Left() const { return FLeft; }
        int Top() const { return FTop; }
        int Width() const { return FWidth; }
        int Height() const { return FHeight; }
        TGIFDisposalMethod Disposal() const { return FDisposal; }
        // Milliseconds.
        int Delay() const { return FDelay; }
        bool HasTransparency() const { return FHasTransparency; }
        const TGIFPaletteImage& Data() const { return FData; }

    private:
        friend class TGIFData;
        friend class TGIFReader;
        bool FHasLocalPal = false;
        int FTransIndex = 0;
        int FBackIndex = 0;
        int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
        TGIFDisposalMethod FDisposal = TGIFDisposalMethod::dmNoRemoval;
        int FDelay = 0;
        bool FHasTransparency = false;
        TGIFPaletteImage FData;
    };

    TGIFData();
    ~TGIFData() override;

    const TGIFHeader& Header() const { return FHeader; }
    int FrameCount() const { return static_cast<int>(FFrames.size()); }
    const TGIFFrame& Frames(int index) const { return *FFrames.at(static_cast<std::size_t>(index)); }
    bool HasPalette() const { return FHasPalette; }
    int PaletteLength() const { return FPaletteLength; }
    const TPalette32Size256& Palette() const { return FPalette; }

    // Replaces the content by the GIF in AStream, read from its beginning;
    // all of AStream's bytes are kept. Calls Changed, also when the GIF
    // ended early. A load that raises leaves the data empty.
    void LoadFromStream(TStream* AStream);
    void LoadFromFile(const QString& AFilename);
    // The kept bytes, unchanged.
    void SaveToStream(TStream* AStream) const;
    void SaveToFile(const QString& AFilename) const;
    void Clear();
    bool IsEmpty() const;
    // The same kept bytes.
    bool EqualsTo(const TGIFData* AData) const;
    void Assign(TPersistent* Source) override;
    // The kept bytes themselves.
    QByteArray Bytes() const;

    // ABitmap becomes frame AFrameIndex composed on the logical screen, or
    // 0 x 0 for an index out of range.
    void Render(int AFrameIndex, TBitmap* ABitmap);

protected:
    // The content was loaded, assigned or cleared.
    virtual void Changed() {}

private:
    friend class TGIFReader;
    void ClearContent();
    void ComposeFrame(int index);
    // The screen as it stands before frame index is drawn, replayed.
    QImage ReplayBefore(int index) const;
    void DrawFrame(const TGIFFrame& frame, std::uint32_t* pixels, int stride) const;
    void ClearFrameRect(const TGIFFrame& frame, TAlphaColor color, std::uint32_t* pixels, int stride) const;
    // The colour a disposed frame's rectangle is cleared to.
    TAlphaColor DisposalColor(int index) const;

    std::unique_ptr<TMemoryStream> FStream;
    TGIFHeader FHeader;
    std::vector<std::unique_ptr<TGIFFrame>> FFrames;
    std::unique_ptr<TBitmap> FCachedFrame;
    int FCachedIndex = -1;
    bool FHasPalette = false;
    int FPaletteLength = 0;
    TPalette32Size256 FPalette{};
};

// Fills the first count entries of palette with an RGB colour cube of the
// given bit widths (the rest of those entries stay 0).
void MakeColorCubePalette(TPalette32Size256& palette, int count, int redBits, int greenBits, int blueBits,
                          std::uint8_t alpha);

} // namespace kv
