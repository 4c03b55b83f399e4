#pragma once
// TImage: shows a bitmap in one of the platform's wrap modes (Original,
// Fit, Stretch, Tile, Center, Place). Form text carries the picture as the
// platform's multi-resolution list: "MultiResBitmap = < item ... PNG = {..} end >".

#include "platform/rtl/collection.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/control.h"

namespace kv {

class TFixedBitmapItem : public TCollectionItem {
    KV_OBJECT(TFixedBitmapItem, TCollectionItem)
public:
    explicit TFixedBitmapItem(TCollection* collection);
    ~TFixedBitmapItem() override;
    float Scale() const { return FScale; }
    void SetScale(float value) { FScale = value > 0 ? value : 1; }
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* value) { FBitmap->Assign(value); }

private:
    void BitmapChanged(TObject*) { Changed(false); }
    float FScale = 1;
    TBitmap* FBitmap;
};

// One picture at several scales, an item per scale.
class TMultiResBitmap : public TCollection {
    KV_OBJECT(TMultiResBitmap, TCollection)
public:
    explicit TMultiResBitmap(TPersistent* owner = nullptr);
    TPersistent* GetOwner() const override { return FOwner; }
    // The item of that scale, made when missing.
    TFixedBitmapItem* ItemByScale(float scale, bool create = true);
    // The picture at that scale (its item made when missing).
    TBitmap* Bitmaps(float scale) { return ItemByScale(scale)->Bitmap(); }
    void SetBitmaps(float scale, TBitmap* value) { ItemByScale(scale)->SetBitmap(value); }
    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem* item) override { OnChange(this); }

private:
    TPersistent* FOwner;
};

// The image's list, which form text fills.
class TFixedMultiResBitmap : public TMultiResBitmap {
    KV_OBJECT(TFixedMultiResBitmap, TMultiResBitmap)
public:
    explicit TFixedMultiResBitmap(TPersistent* owner = nullptr) : TMultiResBitmap(owner) {}
};

class TImage : public TControl {
    KV_OBJECT(TImage, TControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    // The picture at scale 1 (made on first use).
    TBitmap* Bitmap() const;
    void SetBitmap(TBitmap* value);
    TFixedMultiResBitmap* MultiResBitmap() const { return FMultiResBitmap.get(); }
    void SetMultiResBitmap(TFixedMultiResBitmap* value) { FMultiResBitmap->Assign(value); }
    TImageWrapMode WrapMode() const { return FWrapMode; }
    void SetWrapMode(TImageWrapMode value);
    bool DisableInterpolation() const { return FDisableInterpolation; }
    void SetDisableInterpolation(bool value);

protected:
    void Paint() override;

private:
    void PictureChanged(TObject*) { Repaint(); }
    std::unique_ptr<TFixedMultiResBitmap> FMultiResBitmap;
    TImageWrapMode FWrapMode = TImageWrapMode::Fit;
    bool FDisableInterpolation = false;
};

// Where a picture of size picture goes in a box of size box for a wrap mode
// (for Tile: the first tile's place).
TRectF ImageDestRect(TImageWrapMode mode, const TSizeF& picture, const TRectF& box);

class TPaintBox : public TControl {
    KV_OBJECT(TPaintBox, TControl)
public:
    explicit TPaintBox(TComponent* owner) : TControl(owner) {}
};

} // namespace kv
