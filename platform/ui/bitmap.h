#pragma once
// TBitmap: a picture in memory (a Qt image in premultiplied ARGB), loaded
// and saved by content (PNG, JPEG, BMP, GIF), with a canvas to draw on
// between BeginScene and EndScene, and pixel access. A 0 x 0 bitmap is the
// empty picture. Form text carries a bitmap as its PNG bytes
// ("Bitmap.PNG = {...}").

#include "platform/rtl/exceptions.h"
#include "platform/rtl/method.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/alpha_color.h"
#include "platform/ui/geometry.h"

#include <QImage>
#include <memory>

namespace kv {

class TCanvas;
class TStream;

KV_EXCEPTION_CLASS(EBitmapLoadingFailed, Exception, "Loading bitmap failed.")
KV_EXCEPTION_CLASS(EBitmapSavingFailed, Exception, "Saving bitmap failed.")
KV_EXCEPTION_CLASS(EBitmapSizeTooBig, Exception, "Bitmap size too big.")

class TBitmap : public TPersistent {
    KV_OBJECT(TBitmap, TPersistent)
public:
    TBitmap();
    TBitmap(int width, int height);
    explicit TBitmap(const QString& fileName);
    ~TBitmap() override;

    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    void SetWidth(int value) { SetSize(value, Height()); }
    void SetHeight(int value) { SetSize(Width(), value); }
    // Resizes without scaling; the new area is transparent.
    void SetSize(int width, int height);
    bool IsEmpty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }
    float BitmapScale() const { return FBitmapScale; }
    void SetBitmapScale(float value) { FBitmapScale = value > 0 ? value : 1; }

    void Assign(TPersistent* source) override;
    void Clear(TAlphaColor color);
    void ClearRect(const TRectF& rect, TAlphaColor color = TAlphaColors::Null);

    // EBitmapLoadingFailed "Loading bitmap failed (%s)" when the file is
    // missing or not a picture.
    void LoadFromFile(const QString& fileName);
    void LoadFromStream(TStream* stream);
    // The format follows the extension (".jpg" is JPEG); EBitmapSavingFailed
    // when it cannot be written.
    void SaveToFile(const QString& fileName) const;
    void SaveToFile(const QString& fileName, int quality) const;
    // PNG.
    void SaveToStream(TStream* stream) const;

    // A new bitmap of the picture scaled into width x height, keeping its
    // proportions (the caller owns it).
    TBitmap* CreateThumbnail(int width, int height) const;
    // Scales the picture to width x height.
    void Resize(int width, int height);

    // The canvas on this bitmap; draw between BeginScene and EndScene.
    TCanvas* Canvas();

    TAlphaColor Pixel(int x, int y) const;
    void SetPixel(int x, int y, TAlphaColor color);

    // The picture itself, for the layer's painting and for tests.
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image);
    QByteArray ToPng() const;

    TNotifyEvent OnChange;

    // Called by the bitmap's canvas when a scene ends.
    void Changed();

private:
    friend class TCanvas;
    QImage FImage;
    float FBitmapScale = 1;
    std::unique_ptr<TCanvas> FCanvas;
};

// Saving bitmaps by the file's extension, with a quality for JPEG (the
// platform's bitmap codec manager).
struct TBitmapCodecSaveParams {
    int Quality = 100;
};
class TBitmapCodecManager {
public:
    static bool SaveToFile(const QString& fileName, const TBitmap* bitmap,
                           const TBitmapCodecSaveParams* params = nullptr);
    // Encodes for the extension (".jpg", ".png") into the stream.
    static bool SaveToStream(TStream* stream, const TBitmap* bitmap, const QString& extension,
                             const TBitmapCodecSaveParams* params = nullptr);
    static bool IsCodecExists(const QString& extension);
};

} // namespace kv
