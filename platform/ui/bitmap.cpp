/*
 * Keeps a picture in one QImage, either null or in premultiplied 32-bit ARGB, and loads, saves,
 * scales and clears it. Pictures from files, streams and form text pass through ReadImage, which
 * limits their size and converts them; encoding to a chosen format goes through EncodeImage.
 * Loading, clearing and resizing end in Changed, which fires OnChange once the new picture is in
 * place. The codec manager wraps the same helpers but reports failure as false, where TBitmap
 * throws. At program start the bitmap also registers how its picture is read from and written to
 * form text.
 */
#include "platform/ui/bitmap.h"

#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/streams.h"
#include "platform/ui/canvas.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace kv {

namespace {

// Keeps a hostile picture or a script from asking for gigabytes.
constexpr qint64 kMaxPixels = qint64(1) << 28;

// The product is taken in 64 bits because it can overflow an int: 65536 x 65536 is 2^32. The limit
// is 2^28 pixels, so 16384 x 16384 just passes, which is 1 GiB at four bytes a pixel. Zero is
// allowed and means an empty bitmap.
void CheckSize(int width, int height) {
    if (width < 0 || height < 0 || qint64(width) * qint64(height) > kMaxPixels)
        throw EBitmapSizeTooBig(QStringLiteral("Bitmap size too big."));
}

QImage Premultiplied(QImage image) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage ReadImage(QIODevice* device, const QString& what) {
    QImageReader reader(device);
    // The content decides the format, so a JPEG named .png still loads.
    reader.setDecideFormatFromContent(true);
    // Where the format reports its size, this comes from the header, so an oversized picture is
    // refused before its pixels are decoded.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        throw EBitmapLoadingFailed(QStringLiteral("Loading bitmap failed (%1)").arg(what));
    QImage image = reader.read();
    if (image.isNull()) throw EBitmapLoadingFailed(QStringLiteral("Loading bitmap failed (%1)").arg(what));
    return Premultiplied(std::move(image));
}

// Gives the lower-case format name that Qt's list of writers is searched for: "photo.JPEG" becomes
// "jpg", and a name without an extension becomes "png". EncodeImage relies on "jpg" being the one
// spelling for JPEG when it decides whether to flatten.
QByteArray FormatOf(const QString& fileName) {
    QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"jpeg" || ext == u"jpe") ext = QStringLiteral("jpg");
    if (ext.isEmpty()) ext = QStringLiteral("png");
    return ext.toLatin1();
}

// A negative quality keeps the writer's default. Returns false for a null image as well as for a
// failed write.
bool EncodeImage(const QImage& source, QIODevice* device, const QByteArray& format, int quality) {
    QImageWriter writer(device, format);
    if (quality >= 0) writer.setQuality(quality);
    // JPEG has no alpha: flatten onto white as the platform's encoder does.
    QImage image = source;
    if (format == "jpg" && image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        p.end();
        image = flat;
    }
    return !image.isNull() && writer.write(image);
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}

TBitmap::TBitmap(const QString& fileName) {
    LoadFromFile(fileName);
}

TBitmap::~TBitmap() = default;

void TBitmap::Changed() {
    OnChange(this);
}

// Asking for the present size keeps the pixels and fires nothing. Any other size replaces the
// picture with a transparent one, without scaling the old content; Resize does that. A zero in
// either direction empties the bitmap, so 100 x 0 leaves no image at all.
void TBitmap::SetSize(int width, int height) {
    CheckSize(width, height);
    if (width == Width() && height == Height() && !FImage.isNull()) return;
    if (width == 0 || height == 0) {
        FImage = QImage();
    } else {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        FImage = image;
    }
    Changed();
}

// A null source empties the picture, and a source that is no bitmap is left to the base class.
void TBitmap::Assign(TPersistent* source) {
    if (auto* b = ObjectAs<TBitmap>(source)) {
        FImage = b->FImage; // shared until one of them changes
        FBitmapScale = b->FBitmapScale;
        Changed();
    } else if (!source) {
        FImage = QImage();
        Changed();
    } else {
        TPersistent::Assign(source);
    }
}

void TBitmap::Clear(TAlphaColor color) {
    if (IsEmpty()) return;
    FImage.fill(ToQColor(color));
    Changed();
}

void TBitmap::ClearRect(const TRectF& rect, TAlphaColor color) {
    if (IsEmpty()) return;
    QPainter p(&FImage);
    // Source mode overwrites the pixels, alpha included. With the default blending, clearing to a
    // transparent colour would change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect.ToQt(), ToQColor(color));
    // Painting ends before Changed, so an OnChange handler doesn't meet an image with an active
    // painter.
    p.end();
    Changed();
}

void TBitmap::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EBitmapLoadingFailed(QStringLiteral("Loading bitmap failed (%1)").arg(fileName));
    // ReadImage throws before the assignment, so a failed load keeps the old picture.
    FImage = ReadImage(&file, fileName);
    FBitmapScale = 1;
    Changed();
}

void TBitmap::LoadFromStream(TStream* stream) {
    if (!stream) throw EBitmapLoadingFailed(QStringLiteral("Loading bitmap failed."));
    QByteArray bytes = stream->ReadAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    FImage = ReadImage(&buffer, QStringLiteral("stream"));
    Changed();
}

void TBitmap::SaveToFile(const QString& fileName) const {
    SaveToFile(fileName, -1);
}

// The tests run from left to right, and opening for writing truncates the file. An empty bitmap
// therefore also fails before an existing file is lost.
void TBitmap::SaveToFile(const QString& fileName, int quality) const {
    QFile file(fileName);
    const QByteArray format = FormatOf(fileName);
    // An unknown extension fails before the file is touched.
    if (FImage.isNull() || !QImageWriter::supportedImageFormats().contains(format) ||
        !file.open(QIODevice::WriteOnly) || !EncodeImage(FImage, &file, format, quality))
        throw EBitmapSavingFailed(QStringLiteral("Saving bitmap failed (%1)").arg(fileName));
}

// An empty bitmap gives an empty array, not an error, so SaveToStream then writes zero bytes.
QByteArray TBitmap::ToPng() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!FImage.isNull()) FImage.save(&buffer, "PNG");
    return bytes;
}

void TBitmap::SaveToStream(TStream* stream) const {
    if (!stream) return;
    const QByteArray bytes = ToPng();
    stream->WriteBuffer(bytes.constData(), bytes.size());
}

// Fits the picture into the box and keeps its proportions: 400 x 200 in a box of 100 x 100 gives
// 100 x 50. The result is a new object even when there is nothing to scale; it is then empty. This
// bitmap stays unchanged.
TBitmap* TBitmap::CreateThumbnail(int width, int height) const {
    auto* result = new TBitmap;
    if (!IsEmpty() && width > 0 && height > 0) {
        result->FImage =
            Premultiplied(FImage.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return result;
}

// Stretches the picture to exactly the given size, ignoring its proportions. The limit is checked
// here because the scaling path doesn't go through SetSize. An empty bitmap has nothing to stretch
// and just gets a transparent picture of that size.
void TBitmap::Resize(int width, int height) {
    CheckSize(width, height);
    if (IsEmpty() || width == 0 || height == 0) {
        SetSize(width, height);
        return;
    }
    FImage = Premultiplied(FImage.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    Changed();
}

// Made on first use and kept by the bitmap, so later calls return the same canvas and callers must
// not free it.
TCanvas* TBitmap::Canvas() {
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>(this);
    return FCanvas.get();
}

TAlphaColor TBitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return TAlphaColors::Null;
    return FromQColor(QColor::fromRgba(FImage.pixel(x, y)));
}

void TBitmap::SetPixel(int x, int y, TAlphaColor color) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    FImage.setPixelColor(x, y, ToQColor(color));
}

void TBitmap::SetImage(const QImage& image) {
    FImage = image.isNull() ? QImage() : Premultiplied(image);
    Changed();
}

// Only a saving failure becomes false; other exceptions still reach the caller. Without params the
// quality is -1, the encoder's default.
bool TBitmapCodecManager::SaveToFile(const QString& fileName, const TBitmap* bitmap,
                                     const TBitmapCodecSaveParams* params) {
    if (!bitmap) return false;
    try {
        bitmap->SaveToFile(fileName, params ? params->Quality : -1);
        return true;
    } catch (const EBitmapSavingFailed&) {
        return false;
    }
}

bool TBitmapCodecManager::SaveToStream(TStream* stream, const TBitmap* bitmap, const QString& extension,
                                       const TBitmapCodecSaveParams* params) {
    if (!stream || !bitmap) return false;
    // The extension is put behind a dummy name, so "jpg" and ".jpg" both become "x.jpg" and get
    // the same treatment as a file name.
    const QByteArray format = FormatOf(QStringLiteral("x") + (extension.startsWith(u'.') ? "" : ".") + extension);
    if (!QImageWriter::supportedImageFormats().contains(format)) return false;
    // Encoded into memory first, so a failed encoding leaves nothing half-written in the stream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!EncodeImage(bitmap->Image(), &buffer, format, params ? params->Quality : -1)) return false;
    stream->WriteBuffer(bytes.constData(), bytes.size());
    return true;
}

bool TBitmapCodecManager::IsCodecExists(const QString& extension) {
    QString ext = extension.startsWith(u'.') ? extension.mid(1) : extension;
    return QImageWriter::supportedImageFormats().contains(FormatOf(QStringLiteral("x.") + ext));
}

// ------------------------------------------------------------ streaming

namespace {

// Accepts only a binary value; empty data clears the bitmap. The cast holds because this reader is
// registered for TBitmap. ReadImage goes by the content, so the data needn't be PNG despite the
// property's name.
void ReadPng(TObject* instance, const TFormTextValue& value, TFormTextReader&) {
    if (value.Kind != fvBinary) throw EReadError(QStringLiteral("Invalid property value"));
    auto* bitmap = static_cast<TBitmap*>(instance);
    if (value.Bytes.isEmpty()) {
        bitmap->SetImage(QImage());
        return;
    }
    QByteArray bytes = value.Bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    bitmap->SetImage(ReadImage(&buffer, QStringLiteral("PNG")));
}

// Returning false for an empty bitmap leaves the value unset.
bool WritePng(TObject* instance, TFormTextValue& value) {
    auto* bitmap = static_cast<TBitmap*>(instance);
    if (bitmap->IsEmpty()) return false;
    value = TFormTextValue::Binary(bitmap->ToPng());
    return true;
}

// The constant exists for the registration that its initializer performs; the comma expression
// supplies the value, which nothing reads.
[[maybe_unused]] const bool kPngDefined =
    (DefineFormTextProperty(TBitmap::StaticClass(), QStringLiteral("PNG"), {&ReadPng, &WritePng}), true);

} // namespace

KV_REFLECT(TBitmap) {
    c.Constructor<>("Create");
    c.Constructor<int, int>("Create", {"AWidth", "AHeight"});
    c.Constructor<const QString&>("CreateFromFile", {"AFileName"});
    c.Property("Width", &TBitmap::Width, &TBitmap::SetWidth);
    c.Property("Height", &TBitmap::Height, &TBitmap::SetHeight);
    c.Property("BitmapScale", &TBitmap::BitmapScale, &TBitmap::SetBitmapScale);
    c.Property("Canvas", &TBitmap::Canvas);
    c.Method("SetSize", &TBitmap::SetSize, {"AWidth", "AHeight"});
    c.Method("IsEmpty", &TBitmap::IsEmpty);
    c.Method("Clear", &TBitmap::Clear, {"AColor"});
    c.Method("ClearRect", &TBitmap::ClearRect, {"ARect", "AColor"});
    c.Method("LoadFromFile", &TBitmap::LoadFromFile, {"AFileName"});
    c.Method("LoadFromStream", &TBitmap::LoadFromStream, {"Stream"});
    // SaveToFile is overloaded, so the cast picks the version without a quality; that is the one
    // reflection offers.
    c.Method("SaveToFile", static_cast<void (TBitmap::*)(const QString&) const>(&TBitmap::SaveToFile),
             {"AFileName"});
    c.Method("SaveToStream", &TBitmap::SaveToStream, {"Stream"});
    c.Method("CreateThumbnail", &TBitmap::CreateThumbnail, {"Width", "Height"});
    c.Method("Resize", &TBitmap::Resize, {"AWidth", "AHeight"});
    c.IndexedProperty("Pixels", &TBitmap::Pixel, &TBitmap::SetPixel, {"X", "Y"});
    c.Event("OnChange", &TBitmap::OnChange, mvPublic);
}

} // namespace kv
