/*
 * Shows a scrolling column of items and keeps it in step with a list of strings, in both
 * directions. The children of the scroll content are the real list: SyncStrings copies their texts
 * to the strings, and StringsChanged carries changes of the strings back to the items. FSyncing
 * stops one direction from setting off the other, and FLayingOut does the same for layout, since
 * placing an item reports a bounds change. Clicks and arrow keys end in SetItemIndex, which
 * repaints, scrolls and raises OnChange. Handlers may free an item, so the click code tests
 * IsLiveObject after them.
 */
#include "platform/ui/list_box.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/reflection_published.h"
#include "platform/rtl/reflection_values.h"
#include "platform/ui/image.h"
#include "platform/ui/canvas.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/native_style.h"
#include "platform/ui/style_book.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionButton>
#include <algorithm>

namespace kv {

namespace {
constexpr float kDefaultItemHeight = 19;
// Used twice: a click left of this x toggles the check box, and what follows the box is painted
// from 2 units past it.
constexpr float kCheckArea = 20;
} // namespace

// ------------------------------------------------------------ item data

TListBoxItemData::TListBoxItemData(TListBoxItem* item) : FItem(item), FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->OnChange = TNotifyEvent::Bind<&TListBoxItemData::BitmapChanged>(this);
}

TListBoxItemData::~TListBoxItemData() {
    // Unhooked first, so that the bitmap can't call back into an object being destroyed.
    FBitmap->OnChange = nullptr;
}

// The text is kept by the item; this object passes it through and holds just the detail and the
// picture.
QString TListBoxItemData::Text() const {
    return FItem ? FItem->Text() : QString();
}

void TListBoxItemData::SetText(const QString& value) {
    if (FItem) FItem->SetText(value);
}

void TListBoxItemData::SetDetail(const QString& value) {
    FDetail = value;
    if (FItem) FItem->Repaint();
}

void TListBoxItemData::BitmapChanged(TObject*) {
    if (FItem) FItem->Repaint();
}

// Copies the detail and the picture but not the text, which belongs to the other item. A source of
// another class, or none, is left to the base class.
void TListBoxItemData::Assign(TPersistent* source) {
    if (auto* other = ObjectAs<TListBoxItemData>(source)) {
        SetDetail(other->FDetail);
        FBitmap->Assign(other->FBitmap.get());
        return;
    }
    TPersistent::Assign(source);
}

// ------------------------------------------------------------ item

TListBoxItem::TListBoxItem(TComponent* owner)
    : TTextControl(owner, TTextSettings::TDefaults{TTextAlign::Leading, TTextAlign::Center, false,
                                                   TAlphaColors::Black}),
      FItemData(std::make_unique<TListBoxItemData>(this)) {
    SetDefaultSize({100, kDefaultItemHeight});
}

TListBoxItem::~TListBoxItem() = default;

// Gives null for an item without a parent or under something other than a list box, so callers
// test the result.
TCustomListBox* TListBoxItem::ListBox() const {
    // Items live in the list's scroll content.
    TFmxObject* content = Parent();
    return content ? ObjectAs<TCustomListBox>(content->Parent()) : nullptr;
}

// Counts among the items alone, skipping other controls in the content. Each call searches the
// whole list; -1 means the item is in none.
int TListBoxItem::Index() const {
    TCustomListBox* box = ListBox();
    if (!box) return -1;
    const std::vector<TListBoxItem*> items = box->ItemList();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == this) return int(i);
    return -1;
}

bool TListBoxItem::IsSelected() const {
    TCustomListBox* box = ListBox();
    return box && box->ItemIndex() >= 0 && box->Selected() == this;
}

// The early return also covers clearing an item that isn't selected, which would otherwise drop
// the selection of another one.
void TListBoxItem::SetIsSelected(bool value) {
    TCustomListBox* box = ListBox();
    if (!box || value == IsSelected()) return;
    box->SetItemIndex(value ? Index() : -1);
}

void TListBoxItem::SetIsChecked(bool value) {
    if (FIsChecked == value) return;
    FIsChecked = value;
    Repaint();
    // Loading a form sets check marks without raising the list's event.
    if (TCustomListBox* box = ListBox(); box && !HasState(csLoading)) box->ItemChecked(this);
}

void TListBoxItem::SetText(const QString& value) {
    if (value == Text()) return;
    TTextControl::SetText(value);
    // Brings the list's strings up to date. When StringsChanged is itself setting the text,
    // FSyncing makes this do nothing.
    if (TCustomListBox* box = ListBox()) box->SyncStrings();
}

void TListBoxItem::MouseClick(TMouseButton button, TShiftState shift, float x, float y) {
    TTextControl::MouseClick(button, shift, x, y);
    // The base class's click handling may have run a handler that freed this item, so its life is
    // tested before any member is used.
    if (button != mbLeft || !IsLiveObject(this)) return;
    if (TCustomListBox* box = ListBox()) box->ItemClicked(this, x);
}

void TListBoxItem::VisibleChanged() {
    TTextControl::VisibleChanged();
    // A hidden item takes no row, so the others have to move.
    if (TCustomListBox* box = ListBox()) box->ItemLayoutChanged();
}

void TListBoxItem::ParentChanged() {
    TTextControl::ParentChanged();
    // Catches up on a style that could not be built while the item was off a form. Once something
    // is built, a new parent does not rebuild it.
    if (FBuiltStyle.isEmpty() && !StyleLookup().isEmpty()) BuildStyleObjects();
    if (TCustomListBox* box = ListBox()) box->ItemLayoutChanged();
}

void TListBoxItem::ApplyStyleLookup() {
    BuildStyleObjects();
    TTextControl::ApplyStyleLookup();
}

// Replaces the objects of the former style with those of the current one. FBuiltStyle names the
// style in place; while it is empty, Paint draws the item's contents itself.
void TListBoxItem::BuildStyleObjects() {
    if (FBuiltStyle.compare(StyleLookup(), Qt::CaseInsensitive) == 0 && !FBuiltStyle.isEmpty()) return;
    // Off a form the book is not known yet: the item builds on arrival.
    if (!Form()) return;
    const TStyleBook::TObjectStyle* style = FindObjectStyle(*this, StyleLookup());
    // The old objects go even if the new style isn't found, which returns the item to its plain
    // look.
    for (TFmxObject* object : FStyleObjects) TObject::Free(object);
    FStyleObjects.clear();
    FBuiltStyle.clear();
    if (!style) return;
    // The style adds its objects as children of the item. Comparing the children before and after
    // tells them from the item's other children, which must survive the next change of style.
    const std::vector<TFmxObject*> before = ChildList();
    (*style)(this);
    for (TFmxObject* child : ChildList())
        if (std::find(before.begin(), before.end(), child) == before.end()) FStyleObjects.push_back(child);
    FBuiltStyle = StyleLookup();
}

// Searches the style's objects and all below them with a stack, leaving out the item's other
// children. Of two siblings with the same name the later is found first, as the stack is taken
// from its end.
TFmxObject* TListBoxItem::FindStyleResource(const QString& AStyleName) const {
    std::vector<TFmxObject*> pending = FStyleObjects;
    while (!pending.empty()) {
        TFmxObject* object = pending.back();
        pending.pop_back();
        if (object->StyleName().compare(AStyleName, Qt::CaseInsensitive) == 0) return object;
        for (TFmxObject* child : object->ChildList()) pending.push_back(child);
    }
    return nullptr;
}

namespace {

// The object of a style data name and the property it names ("" for the
// object's value).
std::pair<TFmxObject*, QString> StyleDataTarget(const TListBoxItem& item, const QString& name) {
    // Splits at the first dot: "icon.Visible" means the property Visible of the object icon, while
    // "icon" alone leaves the property empty and means the object's value.
    const int dot = name.indexOf(QLatin1Char('.'));
    return {item.FindStyleResource(dot < 0 ? name : name.left(dot)), dot < 0 ? QString() : name.mid(dot + 1)};
}

} // namespace

// An unknown object or property gives an empty Variant and no error. Without a property name, a
// text control gives its text.
Variant TListBoxItem::StylesData(const QString& AName) const {
    const auto [object, property] = StyleDataTarget(*this, AName);
    if (!object) return Variant();
    if (!property.isEmpty()) {
        const TPropertyInfo* prop = GetPropInfo(object->ClassType(), property);
        return prop ? GetVariantProp(object, prop) : Variant();
    }
    if (auto* text = ObjectAs<TTextControl>(object)) return Variant(text->Text());
    return Variant();
}

// Names that match nothing are ignored. Without a property name the kind of object decides: an
// image takes a bitmap, a text control takes the value as a string.
void TListBoxItem::SetStylesData(const QString& AName, const Variant& AValue) {
    const auto [object, property] = StyleDataTarget(*this, AName);
    if (!object) return;
    if (!property.isEmpty()) {
        if (const TPropertyInfo* prop = GetPropInfo(object->ClassType(), property)) SetVariantProp(object, prop, AValue);
        return;
    }
    if (auto* image = ObjectAs<TImage>(object)) {
        image->Bitmap()->Assign(ObjectAs<TBitmap>(VariantToObject(AValue)));
        return;
    }
    if (auto* text = ObjectAs<TTextControl>(object)) text->SetText(AValue.AsString());
}

void TListBoxItem::BoundsChanged() {
    TTextControl::BoundsChanged();
    // The list's own layout also comes through here; ItemLayoutChanged ignores it by FLayingOut.
    if (TCustomListBox* box = ListBox()) box->ItemLayoutChanged();
}

void TListBoxItem::Paint() {
    TCanvas* canvas = TempCanvas();
    TCustomListBox* box = ListBox();
    const float opacity = AbsoluteOpacity();
    const QPalette palette = QApplication::palette();
    // Selection comes first, so a selected row never shows the alternate colour. Index counts from
    // 0, so the second, fourth and further even rows are the alternate ones.
    if (IsSelected()) {
        TBrush selection(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Highlight).rgba()));
        canvas->FillRect(LocalRect(), 0, 0, kAllCorners, opacity, &selection);
    } else if (box && box->AlternatingRowBackground() && Index() % 2 == 1) {
        // A style book's list gives its alternate rows its stroke colour.
        const TStyleLook* look = box->StyleLook();
        const TAlphaColor colour =
            look ? look->Stroke : AlphaColor(palette.color(QPalette::AlternateBase).rgba());
        TBrush alternate(TBrushKind::Solid, colour);
        // A colour of 0 means no band.
        if (colour) canvas->FillRect(LocalRect(), 0, 0, kAllCorners, opacity, &alternate);
    }
    // A style's objects show what the item holds.
    if (!FBuiltStyle.isEmpty()) return;
    // The running left edge of what is still to be drawn. In an item 19 high with a check box and
    // a picture it goes from 4 to 22, then by the picture's side of 15 and 4 more to 41, where the
    // text begins.
    float left = 4;
    if (box && box->ShowCheckboxes()) {
        if (QPainter* painter = PaintingPainter(*this)) {
            QStyleOptionButton option;
            InitStyleOption(*this, option);
            const int size = NativeStyle()->pixelMetric(QStyle::PM_IndicatorWidth);
            // Centred down the item: an indicator of 13 in a height of 19 stands at 3.
            option.rect = QRect(3, int((Height() - size) / 2), size, size);
            option.state |= FIsChecked ? QStyle::State_On : QStyle::State_Off;
            // The opacity is set on the painter itself, so it is put back before anything else is
            // drawn.
            painter->save();
            painter->setOpacity(opacity);
            NativeStyle()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, nullptr);
            painter->restore();
        }
        // The room is kept even when there was no painter to draw the box with.
        left = kCheckArea + 2;
    }
    if (!FItemData->Bitmap()->IsEmpty()) {
        const TBitmap* bitmap = FItemData->Bitmap();
        // The picture's place is a square, whatever the bitmap's proportions, with 2 units free
        // above and below.
        const float side = Height() - 4;
        canvas->DrawBitmap(bitmap, TRectF(0, 0, float(bitmap->Width()), float(bitmap->Height())),
                           TRectF(left, 2, left + side, 2 + side), opacity);
        left += side + 4;
    }
    TRectF textRect(left, 0, Width() - 4, Height());
    if (!FItemData->Detail().isEmpty()) {
        // The detail stands right of the text, in grey.
        TFont font;
        ResultingFont(font);
        canvas->SetFont(&font);
        canvas->Fill()->SetKind(TBrushKind::Solid);
        canvas->Fill()->SetColor(AlphaColor(0xFF808080));
        canvas->FillText(textRect, FItemData->Detail(), false, opacity, {}, TTextAlign::Trailing);
        // Measured with the font set above, so the text ends 6 units before the detail and can't
        // run under it.
        textRect.Right -= canvas->TextWidth(FItemData->Detail()) + 6;
    }
    PaintOwnText(textRect);
}

// ------------------------------------------------------------ list

TCustomListBox::TCustomListBox(TComponent* owner)
    : TCustomScrollBox(owner, true), FItems(std::make_unique<TStringList>()) {
    SetDefaultSize({200, 200});
    SetCanFocus(true);
    // Changes that callers make to the strings arrive at StringsChanged through this.
    FItems->SetOnChange(TNotifyEvent::Bind<&TCustomListBox::StringsChanged>(this));
}

TCustomListBox::~TCustomListBox() {
    // Unhooked before the strings are destroyed, so they can't call a list that is half gone.
    FItems->SetOnChange(nullptr);
    FSyncing = true; // the items go with the list: no strings to keep in step
}

// Built anew from the content's children at each call, so the order of the children is the order
// of the indexes and there is no second list to maintain.
std::vector<TListBoxItem*> TCustomListBox::ItemList() const {
    std::vector<TListBoxItem*> items;
    for (TFmxObject* child : Content()->ChildList())
        if (auto* item = ObjectAs<TListBoxItem>(child)) items.push_back(item);
    return items;
}

// Copies the items' texts to the strings. FSyncing is up meanwhile, so the strings' change event
// does not come back as a change to the items.
void TCustomListBox::SyncStrings() const {
    if (FSyncing) return;
    FSyncing = true;
    const std::vector<TListBoxItem*> items = ItemList();
    // Compared first, so strings that already agree are left untouched and raise no change.
    bool same = FItems->Count() == int(items.size());
    for (std::size_t i = 0; same && i < items.size(); ++i) same = FItems->Strings(int(i)) == items[i]->Text();
    if (!same) {
        FItems->BeginUpdate();
        FItems->Clear();
        for (TListBoxItem* item : items) FItems->AddObject(item->Text(), item);
        FItems->EndUpdate();
    }
    FSyncing = false;
}

TStrings* TCustomListBox::Items() const {
    // Items may have been added directly, without going through the strings, so the copy is
    // refreshed before it is handed out.
    SyncStrings();
    return FItems.get();
}

// Makes the items follow the strings by position. With 3 items and 5 strings the three are
// retitled and two are made; with 5 items and 3 strings the last two are freed. A reused item
// keeps its check mark and data, whatever its new text.
void TCustomListBox::StringsChanged(TObject*) {
    if (FSyncing) return;
    FSyncing = true;
    BeginUpdate();
    std::vector<TListBoxItem*> items = ItemList();
    const int count = FItems->Count();
    for (int i = 0; i < count; ++i) {
        TListBoxItem* item;
        if (i < int(items.size())) {
            item = items[std::size_t(i)];
        } else {
            item = new TListBoxItem(this);
            item->SetParent(this);
        }
        item->SetText(FItems->Strings(i));
        FItems->SetObjects(i, item);
    }
    // The vector was filled before any items were added, so this reaches just the surplus old
    // ones.
    for (std::size_t i = std::size_t(count); i < items.size(); ++i) TObject::Free(items[i]);
    // Set directly, so no OnChange is raised here.
    if (FItemIndex >= count) FItemIndex = -1;
    EndUpdate();
    FSyncing = false;
    // Comes after FSyncing is down, as DoRealign calls SyncStrings, which would otherwise return
    // at once.
    Realign();
}

int TCustomListBox::Count() const {
    return int(ItemList().size());
}

TListBoxItem* TCustomListBox::ListItems(int index) const {
    const std::vector<TListBoxItem*> items = ItemList();
    return index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : nullptr;
}

int TCustomListBox::IndexOf(const QString& text) const {
    const std::vector<TListBoxItem*> items = ItemList();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->Text() == text) return int(i);
    return -1;
}

void TCustomListBox::SetItemIndex(int value) {
    // An index out of range clears the selection; it is not ignored.
    if (value < -1 || value >= Count()) value = -1;
    if (value == FItemIndex) return;
    FItemIndex = value;
    for (TListBoxItem* item : ItemList()) item->Repaint();
    if (TListBoxItem* item = Selected()) {
        // Scrolled into view.
        const TPointF v = ViewportPosition();
        // Scrolls just as far as needed. In a view 200 high at 0, an item from 209 to 228 moves
        // the view to 28; an item above the view is brought to its top edge.
        const TRectF r = item->BoundsRect();
        if (r.Top < v.Y)
            SetViewportPosition({v.X, r.Top});
        else if (r.Bottom > v.Y + Height())
            SetViewportPosition({v.X, r.Bottom - Height()});
    }
    // Setting the index while a form loads raises no event.
    if (!HasState(csLoading)) OnChange(this);
}

void TCustomListBox::Clear() {
    FItemIndex = -1;
    FItems->Clear();
}

void TCustomListBox::SetItemHeight(float value) {
    FItemHeight = value;
    Realign();
}

void TCustomListBox::SetShowCheckboxes(bool value) {
    FShowCheckboxes = value;
    for (TListBoxItem* item : ItemList()) item->Repaint();
}

void TCustomListBox::SetAlternatingRowBackground(bool value) {
    FAlternatingRowBackground = value;
    for (TListBoxItem* item : ItemList()) item->Repaint();
}

// The x is measured in the item. A click on the check box both toggles it and selects the item.
void TCustomListBox::ItemClicked(TListBoxItem* item, float x) {
    if (FShowCheckboxes && x < kCheckArea) {
        item->SetIsChecked(!item->IsChecked());
        // OnChangeCheck has run by now and may have freed the item; OnChange, raised by the
        // selection below, may do so too, hence the second test.
        if (!IsLiveObject(item)) return;
    }
    SetItemIndex(item->Index());
    if (IsLiveObject(item)) OnItemClick(this, item);
}

void TCustomListBox::ItemChecked(TListBoxItem* item) {
    OnChangeCheck(this, item);
}

void TCustomListBox::ItemLayoutChanged() {
    // Without the first test DoRealign would call itself through the bounds it sets; the second
    // avoids laying out a list whose items are going.
    if (!FLayingOut && !HasState(csDestroying)) Realign();
}

void TCustomListBox::KeyDown(std::uint16_t& key, QChar& keyChar, TShiftState shift) {
    // The base class goes first and may change the key, so the test below sees what it left.
    TCustomScrollBox::KeyDown(key, keyChar, shift);
    if (key != vkUp && key != vkDown) return;
    const std::vector<TListBoxItem*> items = ItemList();
    const int step = key == vkUp ? -1 : 1;
    // Marks the key as used, even when there is no further item to move to. With nothing selected
    // the index is -1, so Down starts at the first item and Up finds none.
    key = 0;
    // The next visible item that way.
    for (int i = FItemIndex + step; i >= 0 && i < int(items.size()); i += step)
        if (items[std::size_t(i)]->Visible()) {
            SetItemIndex(i);
            return;
        }
}

void TCustomListBox::DoRealign() {
    FLayingOut = true;
    // New, removed or retitled items reach the strings at each layout.
    SyncStrings();
    // The items start below what the list holds at its top (a search box).
    float y = Padding()->Top();
    for (TFmxObject* child : Content()->ChildList())
        if (auto* c = ObjectAs<TControl>(child); c && !c->Is<TListBoxItem>() && c->Visible() &&
                                                 (c->Align() == TAlignLayout::Top || c->Align() == TAlignLayout::MostTop))
            y += c->Height() + c->Margins()->Top() + c->Margins()->Bottom();
    const float width = Width() - Padding()->Left() - Padding()->Right();
    // With no padding, a search box 22 high with margins of 2 above and below puts the first item
    // at 26, and the next at 45 if the first is 19 high. Hidden items are passed over and take no
    // height.
    for (TListBoxItem* item : ItemList()) {
        if (!item->Visible()) continue;
        // A height of 0 or less in the list means that each item keeps its own.
        const float h = FItemHeight > 0 ? FItemHeight : item->Height();
        item->SetBoundsFromAlign(Padding()->Left(), y, width, h);
        y += h;
    }
    // Down before the base class runs, so its part of the layout is not covered by the guard.
    FLayingOut = false;
    TCustomScrollBox::DoRealign();
}

// The list's own style comes first, then the general list box style. Null means that neither was
// found, and painting falls back to the application's palette.
const TStyleLook* TCustomListBox::StyleLook() const {
    const TStyleLook* look = FindStyleLook(*this, StyleLookup());
    return look ? look : FindStyleLook(*this, QStringLiteral("listboxstyle"));
}

void TCustomListBox::Paint() {
    TCanvas* canvas = TempCanvas();
    const TStyleLook* look = StyleLook();
    if (look) {
        // A style book's list box: its fill, or none at all.
        TBrush back(TBrushKind::Solid, look->Fill);
        // A fill of 0 leaves the background unpainted, so what lies behind the list shows through.
        if (look->Fill) canvas->FillRect(LocalRect(), 0, 0, kAllCorners, AbsoluteOpacity(), &back);
        TCustomScrollBox::Paint();
        return;
    }
    TBrush back(TBrushKind::Solid, AlphaColor(QApplication::palette().color(QPalette::Base).rgba()));
    canvas->FillRect(LocalRect(), 0, 0, kAllCorners, AbsoluteOpacity(), &back);
    TCustomScrollBox::Paint();
}

KV_REFLECT(TListBoxItemData) {
    // A plain property, unlike the published Detail and Bitmap, as the text is stored in the item
    // and not here.
    c.Property("Text", &TListBoxItemData::Text, &TListBoxItemData::SetText);
    c.Published("Detail", &TListBoxItemData::Detail, &TListBoxItemData::SetDetail);
    c.Published("Bitmap", &TListBoxItemData::Bitmap, &TListBoxItemData::SetBitmap);
}

KV_REFLECT(TListBoxItem) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("IsChecked", &TListBoxItem::IsChecked, &TListBoxItem::SetIsChecked).Default(false);
    c.Published("ItemData", &TListBoxItem::ItemData, &TListBoxItem::SetItemData);
    c.Property("IsSelected", &TListBoxItem::IsSelected, &TListBoxItem::SetIsSelected);
    c.Property("Index", &TListBoxItem::Index);
    c.Property("ListBox", &TListBoxItem::ListBox);
}

// The names follow the order of the arguments in ItemClicked and ItemChecked: the list, then the
// item.
KV_REFLECT_EVENT(TListBoxItemClick, "Sender", "Item")
KV_REFLECT_EVENT(TListBoxItemEvent, "Sender", "Item")

KV_REFLECT(TCustomListBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
    c.Property("Count", &TCustomListBox::Count);
    c.Property("Selected", &TCustomListBox::Selected);
    // There is no setter, so scripts of indexes can read items but not replace them.
    c.IndexedProperty("ListItems", &TCustomListBox::ListItems, nullptr, {"Index"});
    c.Published("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex).Default(-1);
    c.Published("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(0.0f);
    c.Published("ShowCheckboxes", &TCustomListBox::ShowCheckboxes, &TCustomListBox::SetShowCheckboxes)
        .Default(false);
    c.Published("AlternatingRowBackground", &TCustomListBox::AlternatingRowBackground,
                &TCustomListBox::SetAlternatingRowBackground)
        .Default(false);
    // The declared default agrees with the constructor, which lets the list take the focus.
    c.Published("CanFocus", &TControl::CanFocus, &TControl::SetCanFocus).Default(true);
    c.Method("Clear", &TCustomListBox::Clear);
    c.Method("ItemByIndex", &TCustomListBox::ItemByIndex, {"Index"});
    c.Method("IndexOf", &TCustomListBox::IndexOf, {"Text"});
    c.Event("OnChange", &TCustomListBox::OnChange);
    c.Event("OnItemClick", &TCustomListBox::OnItemClick);
    c.Event("OnChangeCheck", &TCustomListBox::OnChangeCheck);
}

KV_REFLECT(TListBox) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
}

} // namespace kv
