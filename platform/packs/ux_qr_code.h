#pragma once
// TUxQRCodeGenerator: the UI extras QR code, on libqrencode. Setting Text
// makes the code (error correction M, the smallest version that holds the
// text's UTF-8 bytes) into Bitmap, black modules of ModulePixels pixels
// on white with the standard quiet zone of four modules, then fires
// OnGetQRCode with that bitmap. The control shows the bitmap fitted into
// its rectangle, modules kept sharp. An empty text gives an empty bitmap.

#include "platform/rtl/exceptions.h"
#include "platform/rtl/method.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"

#include <memory>

namespace kv {

KV_EXCEPTION_CLASS(EQRCodeError, Exception, "QR code error")

using TUxQRCodeEvent = Event<void(TObject* Sender, TBitmap* ABitmap)>;

class TUxQRCodeGenerator : public TControl {
    KV_OBJECT(TUxQRCodeGenerator, TControl)
public:
    static constexpr int ModulePixels = 8;
    static constexpr int QuietZoneModules = 4;

    explicit TUxQRCodeGenerator(TComponent* AOwner);
    ~TUxQRCodeGenerator() override;

    const QString& Text() const { return FText; }
    // EQRCodeError when the text does not fit into any QR code; the
    // previous code stays.
    void SetText(const QString& value);
    TBitmap* Bitmap() const { return FBitmap.get(); }

    const TUxQRCodeEvent& OnGetQRCode() const { return FOnGetQRCode; }
    void SetOnGetQRCode(const TUxQRCodeEvent& value) { FOnGetQRCode = value; }

protected:
    void Paint() override;

private:
    QString FText;
    std::unique_ptr<TBitmap> FBitmap;
    TUxQRCodeEvent FOnGetQRCode;
};

} // namespace kv
