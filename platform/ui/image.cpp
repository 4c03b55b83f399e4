/*
 * Keeps a picture as a collection of bitmaps, one for each scale asked for, and draws the one of
 * scale 1 in a control. TImage::Bitmap is only a way to that scale 1 item, so setting it changes
 * the collection. ImageDestRect turns a wrap mode into the rectangle to draw in and depends on its
 * arguments alone, so the GIF control uses it too. The last part registers how an item's size and
 * PNG data are read from and written to form text, and then the reflection data of the classes.
 */
#include "platform/ui/image.h"

#include "platform/rtl/form_text_reader.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace kv {

TFixedBitmapItem::TFixedBitmapItem(TCollection* collection)
    : TCollectionItem(collection), FBitmap(new TBitmap) {
    // The item creates the bitmap and deletes it in its destructor. Through this hook the item
    // also hears of changes made directly on the bitmap.
    FBitmap->OnChange = TNotifyEvent::Bind<&TFixedBitmapItem::BitmapChanged>(this);
}

TFixedBitmapItem::~TFixedBitmapItem() {
    delete FBitmap;
}

TMultiResBitmap::TMultiResBitmap(TPersistent* owner)
    : TCollection(TFixedBitmapItem::StaticClass()), FOwner(owner) {}

// Scales are compared exactly, with no search for the nearest: asking for 1.5 does not find an
// item of scale 2. Without create the result may be null. With it a missing item is added, and the
// collection owns what is returned.
TFixedBitmapItem* TMultiResBitmap::ItemByScale(float scale, bool create) {
    // A scale an item cannot have is read as the item's own would be: else
    // every call with it made a new item and what was written was lost.
    if (scale <= 0) scale = 1;
    for (int i = 0; i < Count(); ++i)
        if (auto* item = ItemAs<TFixedBitmapItem>(i); item && item->Scale() == scale) return item;
    if (!create) return nullptr;
    auto* item = static_cast<TFixedBitmapItem*>(Add());
    item->SetScale(scale);
    return item;
}

TImage::TImage(TComponent* owner)
    : TControl(owner), FMultiResBitmap(std::make_unique<TFixedMultiResBitmap>(this)) {
    SetDefaultSize({100, 100});
    FMultiResBitmap->OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
}

TImage::~TImage() = default;

TBitmap* TImage::Bitmap() const {
    // Creates the scale 1 item if there is none, so even reading the bitmap of a new image can add
    // an item to the collection.
    return FMultiResBitmap->ItemByScale(1)->Bitmap();
}

void TImage::SetBitmap(TBitmap* value) {
    // Assigns into the bitmap the item already has, so pointers from Bitmap() stay valid, and
    // items of other scales are not touched.
    Bitmap()->Assign(value);
}

void TImage::SetWrapMode(TImageWrapMode value) {
    FWrapMode = value;
    Repaint();
}

void TImage::SetDisableInterpolation(bool value) {
    FDisableInterpolation = value;
    Repaint();
}

// Works in logical units and does no clipping: in Original, Tile and Center the result can reach
// beyond the box, and the caller has to cut it.
TRectF ImageDestRect(TImageWrapMode mode, const TSizeF& picture, const TRectF& box) {
    switch (mode) {
    case TImageWrapMode::Original:
    case TImageWrapMode::Tile: return TRectF::FromSize(box.Left, box.Top, picture.cx, picture.cy);
    case TImageWrapMode::Stretch: return box;
    case TImageWrapMode::Center:
        // Half of the spare room goes on each side. A picture 140 wide in a box 100 wide starts at
        // -20, so both sides are cut equally.
        return TRectF::FromSize(box.Left + (box.Width() - picture.cx) / 2,
                                box.Top + (box.Height() - picture.cy) / 2, picture.cx, picture.cy);
    case TImageWrapMode::Fit: {
        TRectF r(0, 0, picture.cx, picture.cy);
        r.Fit(box);
        return r;
    }
    case TImageWrapMode::Place: {
        // Like Fit, but a picture that fits already keeps its size.
        if (picture.cx <= box.Width() && picture.cy <= box.Height())
            return TRectF::FromSize(box.Left + (box.Width() - picture.cx) / 2,
                                    box.Top + (box.Height() - picture.cy) / 2, picture.cx, picture.cy);
        TRectF r(0, 0, picture.cx, picture.cy);
        r.Fit(box);
        return r;
    }
    }
    // Reached only with a value that is none of the enumerators.
    return box;
}

void TImage::Paint() {
    // Passing false keeps painting from adding an item; an image without a picture simply draws
    // nothing.
    TFixedBitmapItem* item = FMultiResBitmap->ItemByScale(1, false);
    if (!item || item->Bitmap()->IsEmpty()) return;
    TCanvas* canvas = TempCanvas();
    const TBitmap* bitmap = item->Bitmap();
    // A picture of bitmap scale s has s pixels per unit: it takes its size
    // divided by s, so that a high-resolution picture stays sharp in place.
    const TRectF source(0, 0, float(bitmap->Width()), float(bitmap->Height()));
    const TSizeF picture(source.Width() / bitmap->BitmapScale(), source.Height() / bitmap->BitmapScale());
    const TRectF box = LocalRect();
    if (FWrapMode == TImageWrapMode::Tile) {
        QPainter* p = canvas->Painter();
        p->save();
        // The last tile of a row or column usually hangs over the edge: tiles 40 wide in a box of
        // 100 start at 0, 40 and 80, and the third is cut at 100.
        p->setClipRect(box.ToQt(), Qt::IntersectClip);
        for (float y = 0; y < box.Height(); y += picture.cy)
            for (float x = 0; x < box.Width(); x += picture.cx)
                canvas->DrawBitmap(bitmap, source, TRectF::FromSize(x, y, picture.cx, picture.cy),
                                   AbsoluteOpacity(), FDisableInterpolation);
        p->restore();
        return;
    }
    QPainter* p = canvas->Painter();
    p->save();
    // These modes keep the picture's size, so it can be larger than the box. The save and restore
    // around the drawing keep the clip from reaching whatever is painted next.
    if (FWrapMode == TImageWrapMode::Original || FWrapMode == TImageWrapMode::Center)
        p->setClipRect(box.ToQt(), Qt::IntersectClip);
    canvas->DrawBitmap(bitmap, source, ImageDestRect(FWrapMode, picture, box), AbsoluteOpacity(),
                       FDisableInterpolation);
    p->restore();
}

// ------------------------------------------------------------ streaming

namespace {

// An item's width and height come before its PNG bytes in form text; the
// bytes say the same again, so the size only matters for an empty picture.
void ReadItemSize(TObject* instance, const TFormTextValue& value, bool width) {
    std::int64_t n = 0;
    // A value that is no integer, is negative or is above 65535 ends the reading with an error
    // before the bitmap is touched.
    if (!value.ToInt64(n) || n < 0 || n > 65535) throw EReadError(QStringLiteral("Invalid property value"));
    TBitmap* bitmap = static_cast<TFixedBitmapItem*>(instance)->Bitmap();
    // Each call sets one dimension and passes the other back as it is, so Width and Height can
    // come as two separate properties.
    if (width)
        bitmap->SetSize(int(n), bitmap->Height());
    else
        bitmap->SetSize(bitmap->Width(), int(n));
}

// Hands over to the PNG property defined for TBitmap, so the format is handled in one place. The
// property is looked up when a value is read and not at program start, so it does not matter which
// of the two was registered first.
void ReadItemPng(TObject* instance, const TFormTextValue& value, TFormTextReader& reader) {
    if (const TDefinedProperty* png = FindDefinedProperty(TBitmap::StaticClass(), u"PNG"))
        png->Read(static_cast<TFixedBitmapItem*>(instance)->Bitmap(), value, reader);
}

bool WriteItemPng(TObject* instance, TFormTextValue& value) {
    const TDefinedProperty* png = FindDefinedProperty(TBitmap::StaticClass(), u"PNG");
    // Returns false if TBitmap has no such property, or if its own writer returns false.
    return png && png->Write(static_cast<TFixedBitmapItem*>(instance)->Bitmap(), value);
}

// The lambda runs once, when the program's static objects are initialised, and is there for its
// registrations. The constant exists only to make it run, and nothing reads it.
[[maybe_unused]] const bool kItemDefined = [] {
    DefineFormTextProperty(
        TFixedBitmapItem::StaticClass(), QStringLiteral("Width"),
        {[](TObject* i, const TFormTextValue& v, TFormTextReader&) { ReadItemSize(i, v, true); },
         [](TObject* i, TFormTextValue& v) {
             v = TFormTextValue::Integer(static_cast<TFixedBitmapItem*>(i)->Bitmap()->Width());
             // Returns true for a width of 0 as well.
             return true;
         }});
    DefineFormTextProperty(
        TFixedBitmapItem::StaticClass(), QStringLiteral("Height"),
        {[](TObject* i, const TFormTextValue& v, TFormTextReader&) { ReadItemSize(i, v, false); },
         [](TObject* i, TFormTextValue& v) {
             v = TFormTextValue::Integer(static_cast<TFixedBitmapItem*>(i)->Bitmap()->Height());
             return true;
         }});
    DefineFormTextProperty(TFixedBitmapItem::StaticClass(), QStringLiteral("PNG"),
                           {&ReadItemPng, &WriteItemPng});
    return true;
}();

} // namespace

KV_REFLECT(TFixedBitmapItem) {
    c.Published("Scale", &TFixedBitmapItem::Scale, &TFixedBitmapItem::SetScale).Default(1.0);
    // A plain property and not a published one: the contents go through the Width, Height and PNG
    // definitions above.
    c.Property("Bitmap", &TFixedBitmapItem::Bitmap, &TFixedBitmapItem::SetBitmap);
}

KV_REFLECT(TMultiResBitmap) {
    c.VirtualConstructor("Create");
    c.Method("ItemByScale", &TMultiResBitmap::ItemByScale, {"AScale", "ACreate"});
    // The index is a scale and not a position in the collection.
    c.IndexedProperty("Bitmaps", &TMultiResBitmap::Bitmaps, &TMultiResBitmap::SetBitmaps, {"Scale"});
}

KV_REFLECT(TFixedMultiResBitmap) {
    c.VirtualConstructor("Create");
}

KV_REFLECT(TImage) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // Not stored, because it is the scale 1 item of MultiResBitmap, which is published next and
    // would otherwise be written twice.
    c.Published("Bitmap", &TImage::Bitmap, &TImage::SetBitmap).Stored(false);
    c.Published("MultiResBitmap", &TImage::MultiResBitmap, &TImage::SetMultiResBitmap);
    // This default and the one below have to agree with the values a new TImage starts with.
    c.Published("WrapMode", &TImage::WrapMode, &TImage::SetWrapMode).Default(TImageWrapMode::Fit);
    c.Published("DisableInterpolation", &TImage::DisableInterpolation, &TImage::SetDisableInterpolation)
        .Default(false);
}

KV_REFLECT(TPaintBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
