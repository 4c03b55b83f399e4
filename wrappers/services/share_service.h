#pragma once
// TKVShareService: a script collects texts, files and pictures and offers
// them on the share sheet. The items stay after Share; Clear starts anew.

#include "platform/packs/ux_share.h"
#include "platform/rtl/object.h"

namespace kv {

class TBitmap;

class TKVShareService : public TObject {
    KV_OBJECT(TKVShareService, TObject)
public:
    TKVShareService();
    ~TKVShareService() override;

    void AddText(const QString& AText) { FShareItems->AddText(AText); }
    void AddFile(const QString& AFileName) { FShareItems->AddFile(AFileName); }
    void AddImage(TBitmap* AImage);
    void Clear() { FShareItems->Clear(); }
    void Share() { FShareItems->Share(); }
    const TUxShareItems& Items() const { return *FShareItems; }

private:
    TUxShareItems* FShareItems = nullptr;
};

} // namespace kv
