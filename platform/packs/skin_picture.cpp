#include "platform/packs/skin_picture.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"

#include <QImage>

namespace kv {

namespace {

TSkinUrlLoader& UrlLoader() {
    static TSkinUrlLoader loader;
    return loader;
}

} // namespace

void SetSkinUrlLoader(TSkinUrlLoader loader) {
    UrlLoader() = std::move(loader);
}

TSkinPicture::TSkinPicture() : FBitmap(std::make_unique<TBitmap>()), FGeneration(std::make_shared<int>(0)) {}

TSkinPicture::~TSkinPicture() = default;

void TSkinPicture::Assign(TPersistent* source) {
    if (auto* s = dynamic_cast<TSkinPicture*>(source)) {
        ++*FGeneration;
        FUrl = s->FUrl;
        FFileName = s->FFileName;
        FBitmap->Assign(s->FBitmap.get());
        Changed();
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(source)) {
        ++*FGeneration;
        FBitmap->Assign(b);
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

bool TSkinPicture::IsEmpty() const {
    return FBitmap->IsEmpty();
}

void TSkinPicture::SetUrl(const QString& value) {
    const int generation = ++*FGeneration;
    FUrl = value;
    if (value.isEmpty() || !UrlLoader()) return;
    std::weak_ptr<int> alive = FGeneration;
    UrlLoader()(value, [this, alive, generation](const QByteArray& bytes) {
        const auto current = alive.lock();
        if (!current || *current != generation) return;
        LoadFromBytes(bytes);
    });
}

void TSkinPicture::SetFileName(const QString& value) {
    ++*FGeneration;
    FFileName = value;
    QImage image;
    if (!value.isEmpty() && image.load(value))
        FBitmap->SetImage(image);
    else
        FBitmap->SetImage(QImage());
    Changed();
}

bool TSkinPicture::LoadFromBytes(const QByteArray& bytes) {
    QImage image;
    const bool ok = !bytes.isEmpty() && image.loadFromData(bytes) && !image.isNull();
    FBitmap->SetImage(ok ? image : QImage());
    Changed();
    return ok;
}

void TSkinPicture::Clear() {
    ++*FGeneration;
    FUrl.clear();
    FFileName.clear();
    FBitmap->SetImage(QImage());
    Changed();
}

void TSkinPicture::Changed() {
    OnChange(this);
}

KV_REFLECT(TSkinPicture) {
    c.Published("Url", &TSkinPicture::Url, &TSkinPicture::SetUrl);
    c.Published("FileName", &TSkinPicture::FileName, &TSkinPicture::SetFileName);
    c.Method("Clear", &TSkinPicture::Clear);
}

} // namespace kv
