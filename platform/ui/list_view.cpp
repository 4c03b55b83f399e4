#include "platform/ui/list_view.h"

#include "platform/rtl/lists.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/brush.h"
#include "platform/ui/canvas.h"
#include "platform/ui/edit.h"
#include "platform/ui/font.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

namespace kv {

namespace {

constexpr float kCheckWidth = 24;
const QString kTextObject = QStringLiteral("Text");
const QString kDetailObject = QStringLiteral("Detail");

} // namespace

// ---- item drawables ----

TListItemText* TListViewItemObjects::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FTexts[std::size_t(index)].get();
}

TListItemText* TListViewItemObjects::FindDrawable(const QString& name) const {
    for (const auto& text : FTexts)
        if (text->Name().compare(name, Qt::CaseInsensitive) == 0) return text.get();
    return nullptr;
}

// ---- items ----

TListViewItem::TListViewItem(TListView* list) : FList(list), FObjects(std::make_unique<TListViewItemObjects>()) {
    RebuildObjects();
}

TListViewItem::~TListViewItem() = default;

void TListViewItem::RebuildObjects() {
    std::vector<std::unique_ptr<TListItemText>> texts;
    TItemAppearanceObjects* appearance = FList->ItemAppearanceObjects();
    for (int i = 0; i < appearance->Count(); ++i) {
        TTextObjectAppearance* object = appearance->Items(i);
        auto text = std::make_unique<TListItemText>(object);
        text->Visible = object->Visible();
        if (TListItemText* old = FObjects->FindDrawable(object->Name())) {
            text->Text = old->Text;
            text->Visible = old->Visible;
        } else if (FData.contains(object->Name())) text->Text = FData.value(object->Name()).AsString();
        texts.push_back(std::move(text));
    }
    FObjects->FTexts = std::move(texts);
}

int TListViewItem::Index() const { return FList->Items()->IndexOf(this); }

QString TListViewItem::Text() const {
    if (TListItemText* text = FObjects->FindDrawable(kTextObject)) return text->Text;
    return FText;
}

void TListViewItem::SetText(const QString& value) {
    FText = value;
    if (TListItemText* text = FObjects->FindDrawable(kTextObject)) text->Text = value;
    FList->ItemsChanged();
}

void TListViewItem::SetDetail(const QString& value) {
    FDetail = value;
    if (TListItemText* text = FObjects->FindDrawable(kDetailObject)) text->Text = value;
    FList->ItemsChanged();
}

Variant TListViewItem::Data(const QString& name) const {
    auto it = FData.constFind(name);
    if (it != FData.constEnd()) return *it;
    if (TListItemText* text = FObjects->FindDrawable(name)) return Variant(text->Text);
    return Variant();
}

void TListViewItem::SetData(const QString& name, const Variant& value) {
    FData.insert(name, value);
    if (TListItemText* text = FObjects->FindDrawable(name)) text->Text = value.AsString();
    FList->ItemsChanged();
}

void TListViewItem::SetChecked(bool value) {
    if (FChecked == value) return;
    FChecked = value;
    FList->ItemsChanged();
}

// ---- item list ----

TListViewItem* TAppearanceListViewItems::Item(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[std::size_t(index)].get();
}

TListViewItem* TAppearanceListViewItems::Add() {
    FItems.push_back(std::make_unique<TListViewItem>(FList));
    FList->ItemsChanged();
    return FItems.back().get();
}

void TAppearanceListViewItems::Clear() {
    if (FItems.empty()) return;
    FItems.clear();
    FList->FItemIndex = -1;
    FList->ItemsChanged();
}

void TAppearanceListViewItems::Delete(int index) {
    Item(index);
    FItems.erase(FItems.begin() + index);
    if (FList->FItemIndex >= Count()) FList->FItemIndex = -1;
    FList->ItemsChanged();
}

int TAppearanceListViewItems::IndexOf(const TListViewItem* item) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == item) return int(i);
    return -1;
}

// ---- appearance ----

void TTextObjectAppearance::SetVisible(bool value) {
    FVisible = value;
    if (!FList) return;
    for (int i = 0; i < FList->Items()->Count(); ++i)
        if (TListItemText* text = FList->Items()->Item(i)->Objects()->FindDrawable(FName)) text->Visible = value;
    FList->ItemsChanged();
}

TTextObjectAppearance* TItemAppearanceObjects::Items(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FObjects[std::size_t(index)].get();
}

TTextObjectAppearance* TItemAppearanceObjects::Find(const QString& name) const {
    for (const auto& object : FObjects)
        if (object->Name().compare(name, Qt::CaseInsensitive) == 0) return object.get();
    return nullptr;
}

TTextObjectAppearance* TItemAppearanceObjects::Add(const QString& name) {
    if (TTextObjectAppearance* existing = Find(name)) return existing;
    FObjects.push_back(std::make_unique<TTextObjectAppearance>(name, FList));
    if (FList) FList->AppearanceChanged();
    return FObjects.back().get();
}

void TItemAppearanceObjects::Clear() {
    // The items' drawables point at the old objects until they are rebuilt.
    auto old = std::move(FObjects);
    FObjects.clear();
    if (FList) FList->AppearanceChanged();
}

// ---- the list ----

TListView::TListView(TComponent* owner)
    : TStyledControl(owner), FItems(std::make_unique<TAppearanceListViewItems>(this)),
      FAppearance(std::make_unique<TItemAppearanceObjects>(this)) {
    SetClipChildren(true);
    FSearch = new TSearchBox(this);
    FSearch->SetStored(false);
    FSearch->SetParent(this);
    FSearch->SetAlign(TAlignLayout::Top);
    FSearch->SetVisible(false);
    FSearch->OnChangeTracking = TNotifyEvent::Bind<&TListView::SearchChanged>(this);
    for (const char* name : {"Text", "Detail"}) FAppearance->Add(QString::fromLatin1(name));
    FAppearance->Items(1)->PlaceOffsetY = 22;
    FAppearance->Items(1)->TextColor = 0xFF808080;
    SetWidth(200);
    SetHeight(300);
}

TListView::~TListView() = default;

void TListView::SetItemIndex(int value) {
    if (value < -1 || value >= FItems->Count()) value = -1;
    if (FItemIndex == value) return;
    FItemIndex = value;
    Repaint();
    OnChange(this);
}

TListViewItem* TListView::Selected() const {
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Item(FItemIndex) : nullptr;
}

void TListView::SetItemHeight(float value) {
    FItemHeight = std::max(1.0f, value);
    ItemsChanged();
}

bool TListView::SearchVisible() const { return FSearch->Visible(); }

void TListView::SetSearchVisible(bool value) {
    FSearch->SetVisible(value);
    ItemsChanged();
}

void TListView::SetEditMode(bool value) {
    FEditMode = value;
    ItemsChanged();
}

void TListView::SetScrollViewPos(float value) {
    const float content = float(ShownItems().size()) * FItemHeight;
    const float room = std::max(0.0f, Height() - ListTop());
    FScrollPos = std::clamp(value, 0.0f, std::max(0.0f, content - room));
    Repaint();
}

void TListView::EndUpdate() {
    if (FUpdating > 0 && --FUpdating == 0) ItemsChanged();
}

void TListView::ItemsChanged() {
    if (FUpdating == 0) Repaint();
}

void TListView::AppearanceChanged() {
    for (const auto& item : FItems->FItems) item->RebuildObjects();
    ItemsChanged();
}

void TListView::SearchChanged(TObject*) {
    FScrollPos = 0;
    ItemsChanged();
}

std::vector<TListViewItem*> TListView::ShownItems() const {
    std::vector<TListViewItem*> shown;
    const QString filter = FSearch->Visible() ? FSearch->Text() : QString();
    for (const auto& item : FItems->FItems)
        if (filter.isEmpty() || item->Text().contains(filter, Qt::CaseInsensitive)) shown.push_back(item.get());
    return shown;
}

float TListView::ListTop() const { return FSearch->Visible() ? FSearch->Height() : 0; }

TListViewItem* TListView::ItemAt(float x, float y) const {
    if (x < 0 || x >= Width() || y < ListTop()) return nullptr;
    const float offset = y - ListTop() + FScrollPos;
    const std::vector<TListViewItem*> shown = ShownItems();
    const auto row = std::size_t(offset / FItemHeight);
    return row < shown.size() ? shown[row] : nullptr;
}

void TListView::MouseClick(TMouseButton button, TShiftState shift, float x, float y) {
    TStyledControl::MouseClick(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    TListViewItem* item = ItemAt(x, y);
    if (!item) return;
    if (FEditMode) item->SetChecked(!item->Checked());
    SetItemIndex(item->Index());
    OnItemClick(this, item);
}

void TListView::MouseWheel(TShiftState shift, int wheelDelta, bool& handled) {
    TStyledControl::MouseWheel(shift, wheelDelta, handled);
    if (handled) return;
    SetScrollViewPos(FScrollPos - float(wheelDelta) / 120.0f * FItemHeight);
    handled = true;
}

void TListView::BoundsChanged() {
    TStyledControl::BoundsChanged();
    if (!FSearch) return;
    SetScrollViewPos(FScrollPos);
}

namespace {

// The start of an object of the given size placed in [from, to).
float ListItemPlace(TTextAlign align, float from, float to, float size) {
    switch (align) {
    case TTextAlign::Center: return from + (to - from - size) / 2;
    case TTextAlign::Trailing: return to - size;
    default: return from;
    }
}

} // namespace

void TListView::Paint() {
    TCanvas* canvas = TempCanvas();
    if (!canvas) return;
    const float opacity = AbsoluteOpacity();
    const QPalette palette = QApplication::palette();
    TBrush back(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Base).rgba()));
    canvas->FillRect(LocalRect(), 0, 0, kAllCorners, opacity, &back);
    TBrush selection(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Highlight).rgba()));
    TStrokeBrush line(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Mid).rgba()));
    const std::vector<TListViewItem*> shown = ShownItems();
    float top = ListTop() - FScrollPos;
    for (TListViewItem* item : shown) {
        if (top + FItemHeight > ListTop() && top < Height()) {
            const TRectF row(0, top, Width(), top + FItemHeight);
            if (item->Index() == FItemIndex) canvas->FillRect(row, 0, 0, kAllCorners, opacity, &selection);
            float left = 8;
            if (FEditMode) {
                const TRectF box(6, top + (FItemHeight - 14) / 2, 20, top + (FItemHeight + 14) / 2);
                canvas->DrawRect(box, 0, 0, kAllCorners, opacity, &line);
                if (item->Checked())
                    canvas->FillRect(TRectF(box.Left + 3, box.Top + 3, box.Right - 3, box.Bottom - 3), 0, 0,
                                     kAllCorners, opacity, &selection);
                left = kCheckWidth + 4;
            }
            for (int i = 0; i < item->Objects()->Count(); ++i) {
                TListItemText* text = item->Objects()->Items(i);
                TTextObjectAppearance* look = text->Appearance();
                const QString shown = text->Text.isEmpty() ? look->DefaultText : text->Text;
                if (!text->Visible || shown.isEmpty() || look->Kind == TListItemObjectKind::Image) continue;
                const float w = look->Width > 0 ? look->Width : Width() - left - look->PlaceOffsetX;
                const float h = look->Height > 0 ? look->Height
                                                 : std::min(22.0f, FItemHeight - look->PlaceOffsetY);
                const float x = ListItemPlace(look->PlaceAlign, left, Width(), w) + look->PlaceOffsetX;
                const float y = ListItemPlace(look->PlaceVertAlign, top, top + FItemHeight, h) + look->PlaceOffsetY;
                canvas->Font()->SetSize(look->FontSize);
                canvas->Font()->SetStyle(look->Bold ? TFontStyles{fsBold} : TFontStyles{});
                canvas->Fill()->SetColor(AlphaColor(look->TextColor));
                canvas->FillText(TRectF(x, y, x + w, y + h), shown, look->WordWrap, opacity, {},
                                 look->TextAlign, look->TextVertAlign);
            }
            canvas->DrawLine(TPointF(0, top + FItemHeight - 0.5f), TPointF(Width(), top + FItemHeight - 0.5f),
                             opacity, &line);
        }
        top += FItemHeight;
    }
}

// ---- reflection ----

KV_REFLECT_EVENT(TListViewItemEvent, "Sender", "AItem")

KV_REFLECT(TTextObjectAppearance) {
    c.Property("Name", &TTextObjectAppearance::Name);
    c.Property("Visible", &TTextObjectAppearance::Visible, &TTextObjectAppearance::SetVisible);
    c.Field("DefaultText", &TTextObjectAppearance::DefaultText);
    c.Field("Width", &TTextObjectAppearance::Width);
    c.Field("Height", &TTextObjectAppearance::Height);
    c.Field("PlaceOffsetX", &TTextObjectAppearance::PlaceOffsetX);
    c.Field("PlaceOffsetY", &TTextObjectAppearance::PlaceOffsetY);
    c.Field("TextColor", &TTextObjectAppearance::TextColor);
    c.Field("FontSize", &TTextObjectAppearance::FontSize);
    c.Field("WordWrap", &TTextObjectAppearance::WordWrap);
    c.Field("Bold", &TTextObjectAppearance::Bold);
}

KV_REFLECT(TListItemText) {
    c.Property("Name", &TListItemText::Name);
    c.Field("Text", &TListItemText::Text);
    c.Field("Visible", &TListItemText::Visible);
}

KV_REFLECT(TListViewItemObjects) {
    c.Property("Count", &TListViewItemObjects::Count);
    c.Method("FindDrawable", &TListViewItemObjects::FindDrawable, {"AName"});
    c.IndexedProperty("Items", &TListViewItemObjects::Items, nullptr, {"Index"}, true);
}

KV_REFLECT(TListViewItem) {
    c.Property("Text", &TListViewItem::Text, &TListViewItem::SetText);
    c.Property("Detail", &TListViewItem::Detail, &TListViewItem::SetDetail);
    c.Property("Checked", &TListViewItem::Checked, &TListViewItem::SetChecked);
    c.Property("Index", &TListViewItem::Index);
    c.Property("Objects", &TListViewItem::Objects);
    c.IndexedProperty("Data", &TListViewItem::Data, &TListViewItem::SetData, {"AName"});
    c.Field("Tag", &TListViewItem::Tag);
    c.Field("TagString", &TListViewItem::TagString);
}

KV_REFLECT(TAppearanceListViewItems) {
    c.Property("Count", &TAppearanceListViewItems::Count);
    c.IndexedProperty("Item", &TAppearanceListViewItems::Item, nullptr, {"Index"}, true);
    c.Method("Add", &TAppearanceListViewItems::Add);
    c.Method("Clear", &TAppearanceListViewItems::Clear);
    c.Method("Delete", &TAppearanceListViewItems::Delete, {"Index"});
    c.Method("IndexOf", &TAppearanceListViewItems::IndexOf, {"Item"});
}

KV_REFLECT(TItemAppearanceObjects) {
    c.Property("Count", &TItemAppearanceObjects::Count);
    c.IndexedProperty("Items", &TItemAppearanceObjects::Items, nullptr, {"Index"}, true);
    c.Method("Add", &TItemAppearanceObjects::Add, {"AName"});
    c.Method("Find", &TItemAppearanceObjects::Find, {"AName"});
}

KV_REFLECT(TListView) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Items", &TListView::Items);
    c.Property("ItemAppearanceObjects", &TListView::ItemAppearanceObjects);
    c.Property("Selected", &TListView::Selected);
    c.Published("ItemIndex", &TListView::ItemIndex, &TListView::SetItemIndex).Default(-1);
    c.Published("ItemHeight", &TListView::ItemHeight, &TListView::SetItemHeight).Default(44.0f);
    c.Published("SearchVisible", &TListView::SearchVisible, &TListView::SetSearchVisible).Default(false);
    c.Published("EditMode", &TListView::EditMode, &TListView::SetEditMode).Default(false);
    c.Field("PullToRefresh", &TListView::PullToRefresh);
    c.Field("DeleteButtonText", &TListView::DeleteButtonText);
    c.Property("ScrollViewPos", &TListView::ScrollViewPos, &TListView::SetScrollViewPos);
    c.Method("BeginUpdate", &TListView::BeginUpdate);
    c.Method("EndUpdate", &TListView::EndUpdate);
    c.Method("ScrollToTop", &TListView::ScrollToTop);
    c.Event("OnItemClick", &TListView::OnItemClick);
    c.Event("OnChange", &TListView::OnChange);
}

} // namespace kv
