/*
 * Encodes a text into a black and white picture with libqrencode and draws that picture scaled
 * into the control. SetText does the encoding and leaves the result in FBitmap; Paint only shows
 * what is there, so a repaint never encodes again. A failed encoding throws before any member
 * changes, which keeps text and picture in step.
 */
#include "platform/packs/ux_qr_code.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"

#include <QImage>
#include <cerrno>
#include <qrencode.h>

namespace kv {

namespace {

// The symbol as a picture, or a null image when the text does not fit.
QImage EncodeQRImage(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    // On failure libqrencode leaves the reason in errno, and SetText reads it there, so nothing
    // that may change errno belongs between the two.
    if (!code) return {};
    const int q = TUxQRCodeGenerator::QuietZoneModules;
    const int m = TUxQRCodeGenerator::ModulePixels;
    // The quiet zone counts on both sides: a symbol 21 modules wide gives (21 + 8) * 8 = 232
    // pixels.
    const int side = (code->width + 2 * q) * m;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each byte: the module is dark.
            if (!(code->data[y * code->width + x] & 1)) continue;
            for (int dy = 0; dy < m; ++dy) {
                // Module 0 starts after the quiet zone and so covers pixels 32 to 39 in each
                // direction.
                auto* line = reinterpret_cast<QRgb*>(image.scanLine((y + q) * m + dy));
                for (int dx = 0; dx < m; ++dx) line[(x + q) * m + dx] = qRgb(0, 0, 0);
            }
        }
    QRcode_free(code);
    return image;
}

} // namespace

TUxQRCodeGenerator::TUxQRCodeGenerator(TComponent* AOwner)
    : TControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {}

TUxQRCodeGenerator::~TUxQRCodeGenerator() = default;

void TUxQRCodeGenerator::SetText(const QString& value) {
    QImage image;
    if (!value.isEmpty()) {
        image = EncodeQRImage(value);
        if (image.isNull())
            throw EQRCodeError(errno == ERANGE ? QStringLiteral("The text is too long for a QR code")
                                               : QStringLiteral("The QR code could not be made"));
    }
    FText = value;
    FBitmap->SetImage(image);
    Repaint();
    // Also fires for an empty text, with the emptied bitmap. The control keeps ownership of the
    // bitmap it passes.
    FOnGetQRCode(this, FBitmap.get());
}

void TUxQRCodeGenerator::Paint() {
    if (FBitmap->IsEmpty()) return;
    const TSizeF picture(float(FBitmap->Width()), float(FBitmap->Height()));
    TempCanvas()->DrawBitmap(FBitmap.get(), TRectF(0, 0, picture.cx, picture.cy),
                             ImageDestRect(TImageWrapMode::Fit, picture, LocalRect()), AbsoluteOpacity(),
                             true);
}

KV_REFLECT(TUxQRCodeGenerator) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("Text", &TUxQRCodeGenerator::Text, &TUxQRCodeGenerator::SetText);
    c.Property("Bitmap", &TUxQRCodeGenerator::Bitmap);
}

} // namespace kv
