/*
 * Collects share items for a script by forwarding each call to one platform list, which the
 * constructor creates and the destructor deletes.
 */
#include "wrappers/services/share_service.h"

#include "platform/ui/bitmap.h"

namespace kv {

TKVShareService::TKVShareService() : FShareItems(new TUxShareItems()) {}

TKVShareService::~TKVShareService() {
    delete FShareItems;
}

void TKVShareService::AddImage(TBitmap* AImage) {
    // A null bitmap is forwarded as an empty QImage, so the call still reaches the list instead of
    // being dropped here.
    FShareItems->AddImage(AImage ? AImage->Image() : QImage());
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TKVShareService) {
    c.Constructor<>("Create");
    c.Method("AddText", &TKVShareService::AddText, {"AText"});
    c.Method("AddFile", &TKVShareService::AddFile, {"AFileName"});
    c.Method("AddImage", &TKVShareService::AddImage, {"AImage"});
    c.Method("Clear", &TKVShareService::Clear);
    c.Method("Share", &TKVShareService::Share);
}

} // namespace kv
