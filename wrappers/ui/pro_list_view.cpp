/*
 * Fills a skin list view with items and reads the selected one back. Items come either singly from
 * a TKvProItems object or in bulk from a dataset, where the designer panel decides which field
 * feeds which part of an item. AddPanelObject must have bound the controls, and SetDesignerPanel
 * must have attached the panel, before a dataset load can show its texts and pictures. Both routes
 * store values in the same places, so kvSelectedItemData works the same after either. Styling goes
 * through one target structure, built afresh for each use.
 */
#include "wrappers/ui/pro_list_view.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/bitmap.h"
#include "wrappers/ui/pro_pictures.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <array>

namespace kv {

using namespace pro;

namespace {

// Shared by the constructor and SetkvProSettings, so both act on the same parts; the designer
// panel has no list and uses the box parts alone.
const TProStyleParts kListParts{TProStylePart::Box, TProStylePart::List};

TSkinItemBinding BindingOf(TProLVDesignerPanelFields field) {
    // The cast works only while both enums number their fields alike. kvText1 is 2, for instance,
    // so the kit's binding for the first detail text must be 2 as well.
    return TSkinItemBinding(int(field));
}

// Picture text into a kit picture: Base64 bytes (when allowed), else an
// address, fetched by the kit with no project open or through the folder.
void LoadItemPicture(TSkinPicture* picture, const QString& text, bool base64Allowed) {
    QByteArray bytes;
    // The test also fills bytes, so the text is decoded once. When Base64 is not allowed, even
    // valid picture text is handled as an address.
    if (base64Allowed && IsBase64Picture(text, &bytes)) {
        picture->LoadFromBytes(bytes);
        return;
    }
    const QString folder = PictureFolder();
    // A folder path of fewer than four characters counts as no folder, which covers the empty
    // string that stands for no open project. The address is then only handed over, and no
    // download happens in this call.
    if (folder.size() < 4) {
        picture->SetUrl(text);
        return;
    }
    TBitmap bitmap;
    // Here the picture is fetched and read before the call returns, and a failure leaves as an
    // exception that the dataset load passes on to its caller.
    LoadImageFromURL(folder, text, &bitmap);
    picture->Assign(&bitmap);
}

} // namespace

bool IsBase64Picture(const QString& text, QByteArray* decoded) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9+/]*={0,2}$"));
    // Once this passes, the text holds only ASCII characters, so the later conversion to Latin-1
    // loses nothing.
    if (text.isEmpty() || !pattern.match(text).hasMatch()) return false;
    // Strict: whole groups of four, padding only where it belongs, and
    // bytes that begin like a picture, so a path such as "img/abcd" (which
    // decodes too) stays an address.
    const auto result =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The decoder may accept text without its padding, so the length is tested too: "abc" has 3
    // characters and fails, "img/abcd" has 8 and goes on to the picture test.
    if (!result || text.size() % 4 != 0) return false;
    QByteArray bytes = *result;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only the format is detected; the picture is not decoded in full, so a damaged file with a
    // good header can still pass.
    if (QImageReader::imageFormat(&buffer).isEmpty()) return false;
    // Written only on success, so the caller's array is unchanged after a false result.
    if (decoded) *decoded = *result;
    return true;
}

TKvProItems::~TKvProItems() = default;

// ------------------------------------------------------------ designer panel

TKvProListViewDesignerPanel::TKvProListViewDesignerPanel(TComponent* AOwner)
    : TSkinItemDesignerPanel(AOwner) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    MakeOwnSettings(this, t, kBoxParts);
}

void TKvProListViewDesignerPanel::AddPanelObject(TFmxObject* xComponent,
                                                 TProLVDesignerPanelFields itemBindParam) {
    if (!xComponent) return;
    // Null for an object that is not a control. Such an object still becomes a child of the panel
    // but gets no binding.
    auto* control = ObjectAs<TControl>(xComponent);
    // Exactly these classes, not their subclasses.
    const TClass cls = xComponent->ClassType();
    if (control && (cls == TKvProLabel::StaticClass() || cls == TKvProImage::StaticClass()))
        control->SetHitTest(false);
    xComponent->SetParent(this);
    // kvRecord_GUID has no place on the panel: the dataset load reads it from the field of that
    // name. The upper bound keeps the cast within the kit's bindings.
    if (control && itemBindParam != kvRecord_GUID && int(itemBindParam) < kSkinItemBindingCount)
        SetBindingControl(BindingOf(itemBindParam), control);
}

void TKvProListViewDesignerPanel::SetkvProSettings(TKVProSettings* AProSettings) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    // Null settings leave the style as it is; the repaint happens either way.
    if (AProSettings) ApplyProSettings(*AProSettings, t, kBoxParts);
    Repaint();
}

// ------------------------------------------------------------ list view

TKvProListView::TKvProListView(TComponent* AOwner) : TSkinFMXListView(AOwner) {
    VertScrollBar().ParentMouseEvent = false;
    HorzScrollBar().ParentMouseEvent = false;
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    t.List = this;
    MakeOwnSettings(this, t, kListParts);
}

void TKvProListView::SetListType(const QString& Value) {
    const QString word = Value.toLower();
    // The comparison uses the lower-case word, and that word is what gets stored, so "Vertical"
    // reads back as "vertical". Each branch sets both scroll bars, so switching back and forth
    // leaves nothing over from the other direction.
    if (word == u"vertical") {
        FListType = word;
        SetItemLayoutType(ilotVertical);
        VertScrollBar().CanOverRangeTypes = TCanOverRangeTypes{cortMin, cortMax};
        VertScrollBar().ShowType = sbstAutoCoverShow;
        SetColCount(1);
        HorzScrollBar().CanOverRangeTypes = {};
        HorzScrollBar().ShowType = sbstNone;
    } else if (word == u"horizontal") {
        FListType = word;
        SetItemLayoutType(ilotHorizontal);
        HorzScrollBar().CanOverRangeTypes = TCanOverRangeTypes{cortMin, cortMax};
        HorzScrollBar().ShowType = sbstAutoCoverShow;
        SetColCount(-1);
        VertScrollBar().CanOverRangeTypes = {};
        VertScrollBar().ShowType = sbstNone;
    }
}

void TKvProListView::SetDesignerPanel(TKvProListViewDesignerPanel* xDesignerPanel) {
    // Null is passed on too, and a dataset load without a panel then fills in only RECORD_GUID.
    SetItemDesignerPanel(xDesignerPanel);
    // A template: it is drawn into each item, never shown itself.
    if (xDesignerPanel) xDesignerPanel->SetVisible(false);
}

void TKvProListView::kvAddItem(TKvProItems* xSourceItem) {
    if (!xSourceItem) return;
    Items()->BeginUpdate();
    TSkinItem* item = Items()->Add();
    item->DataJsonStr = xSourceItem->RECORD_GUID;
    item->Caption = xSourceItem->KvCaption;
    item->Detail = xSourceItem->KvText;
    // The order matters: KvText1 goes to index 0 and KvText6 to index 5, which is how
    // kvSelectedItemData finds them again.
    item->Details = {xSourceItem->KvText1, xSourceItem->KvText2, xSourceItem->KvText3,
                     xSourceItem->KvText4, xSourceItem->KvText5, xSourceItem->KvText6};
    // The reference is tested first because a script may have freed the bitmap by now; the item
    // then simply gets no picture.
    if (xSourceItem->KvImage1) item->Pic()->Assign(xSourceItem->KvImage1);
    if (xSourceItem->KvImage2) item->Icon()->Assign(xSourceItem->KvImage2);
    Items()->EndUpdate();
}

void TKvProListView::ClearList() {
    Items()->Clear();
}

void TKvProListView::kvLoadProListViewDataFromDataset(TDataSet* SourceDS) {
    // Leaves before the list is cleared, so a null or empty dataset keeps the old items.
    if (!SourceDS || SourceDS->RecordCount() <= 0) return;
    ClearList();
    TSkinItemDesignerPanel* panel = ItemDesignerPanel();
    // The field each binding reads (the bound control's name), looked up
    // once: the fields stay while the records change.
    std::array<TField*, kSkinItemBindingCount> bound{};
    for (int b = 0; b < kSkinItemBindingCount; ++b) {
        TControl* control = panel ? panel->BindingControl(TSkinItemBinding(b)) : nullptr;
        // A control named PRICE and bound to kvText1 makes the field PRICE fill the first detail
        // text. An unbound slot or a name the dataset lacks gives null, and that part of the item
        // is skipped below.
        bound[std::size_t(b)] = control ? SourceDS->FindField(control->Name()) : nullptr;
    }
    TField* guid = SourceDS->FindField(QStringLiteral("RECORD_GUID"));
    while (!SourceDS->Eof()) {
        Items()->BeginUpdate();
        try {
            TSkinItem* item = Items()->Add();
            // Covers the text bindings only, as one unbroken range from Caption to Detail6.
            // Detail3 lies two after Detail1, so its text goes to Details[2].
            for (int b = int(TSkinItemBinding::Caption); b <= int(TSkinItemBinding::Detail6); ++b) {
                TField* field = bound[std::size_t(b)];
                if (!field) continue;
                const QString text = field->AsString();
                if (b == int(TSkinItemBinding::Caption))
                    item->Caption = text;
                else if (b == int(TSkinItemBinding::Detail))
                    item->Detail = text;
                else
                    item->Details[std::size_t(b - int(TSkinItemBinding::Detail1))] = text;
            }
            if (guid) item->DataJsonStr = guid->AsString();
            // The two pictures differ: this one may be Base64 text or an address, while the icon
            // is taken as an address only.
            if (TField* pic = bound[std::size_t(TSkinItemBinding::Pic)])
                LoadItemPicture(item->Pic(), pic->AsString(), true);
            if (TField* icon = bound[std::size_t(TSkinItemBinding::Icon)])
                LoadItemPicture(item->Icon(), icon->AsString(), false);
            // Stands inside the try, so an error while moving on also removes the item just added.
            SourceDS->Next();
        } catch (...) {
            // The record that failed leaves no half-made item behind.
            Items()->Delete(Items()->Count() - 1);
            Items()->EndUpdate();
            throw;
        }
        Items()->EndUpdate();
    }
}

TSkinItem* TKvProListView::kvSelectedItem() const {
    TSkinItem* selected = SelectedItem();
    // The item is fetched again from the list by the selected item's index; with no selection the
    // result is null.
    return selected ? Items()->Items(selected->Index) : nullptr;
}

QString TKvProListView::kvSelectedItemData(TProLVDesignerPanelFields kvItemFieldName) const {
    TSkinItem* item = kvSelectedItem();
    if (!item) return QString();
    switch (kvItemFieldName) {
    case kvCaption: return item->Caption;
    case kvText: return item->Detail;
    case kvRecord_GUID: return item->DataJsonStr;
    case kvImage1:
    case kvImage2: return QString();
    default:
        // The six text values follow each other in the enum, so the difference is the index:
        // kvText4 is 5, kvText1 is 2, giving Details[3]. A value outside the enum ends in the
        // empty string.
        if (kvItemFieldName >= kvText1 && kvItemFieldName <= kvText6)
            return item->Details[std::size_t(kvItemFieldName - kvText1)];
        return QString();
    }
}

void TKvProListView::SetkvProSettings(TKVProSettings* AProSettings) {
    TProStyleTarget t;
    t.Material = SelfOwnMaterial();
    t.List = this;
    if (AProSettings) ApplyProSettings(*AProSettings, t, kListParts);
    Repaint();
}

const std::vector<TClass>& ProListViewClasses() {
    static const std::vector<TClass> classes = {TKvProItems::StaticClass(),
                                                TKvProListViewDesignerPanel::StaticClass(),
                                                TKvProListView::StaticClass()};
    return classes;
}

// The names must stand in the order of the enumerators, as they are listed by position. A new
// enumerator needs its name at the same place.
KV_REFLECT_ENUM(TProLVDesignerPanelFields, "kvCaption", "kvText", "kvText1", "kvText2", "kvText3", "kvText4",
                "kvText5", "kvText6", "kvImage1", "kvImage2", "kvRecord_GUID")

KV_REFLECT(TKvProItems) {
    c.Constructor<>("Create");
    c.Field("RECORD_GUID", &TKvProItems::RECORD_GUID);
    c.Field("KvCaption", &TKvProItems::KvCaption);
    c.Field("KvText", &TKvProItems::KvText);
    c.Field("KvText1", &TKvProItems::KvText1);
    c.Field("KvText2", &TKvProItems::KvText2);
    c.Field("KvText3", &TKvProItems::KvText3);
    c.Field("KvText4", &TKvProItems::KvText4);
    c.Field("KvText5", &TKvProItems::KvText5);
    c.Field("KvText6", &TKvProItems::KvText6);
    c.Field("KvImage1", &TKvProItems::KvImage1);
    c.Field("KvImage2", &TKvProItems::KvImage2);
}

KV_REFLECT(TKvProListViewDesignerPanel) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Method("AddPanelObject", &TKvProListViewDesignerPanel::AddPanelObject, {"xComponent", "itemBindParam"});
    c.Published("kvProSettings", &TKvProListViewDesignerPanel::kvProSettings,
                &TKvProListViewDesignerPanel::SetkvProSettingsRef);
    c.Method("SetkvProSettings", &TKvProListViewDesignerPanel::SetkvProSettings, {"AProSettings"});
    KV_REFLECT_WRAPPER_TAGS(TKvProListViewDesignerPanel);
}

KV_REFLECT(TKvProListView) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("ListType", &TKvProListView::ListType, &TKvProListView::SetListType);
    c.Method("SetListType", &TKvProListView::SetListType, {"Value"});
    c.Method("SetDesignerPanel", &TKvProListView::SetDesignerPanel, {"xDesignerPanel"});
    c.Method("kvAddItem", &TKvProListView::kvAddItem, {"xSourceItem"});
    c.Method("ClearList", &TKvProListView::ClearList);
    c.Method("kvLoadProListViewDataFromDataset", &TKvProListView::kvLoadProListViewDataFromDataset,
             {"SourceDS"});
    c.Method("kvSelectedItem", &TKvProListView::kvSelectedItem);
    c.Method("kvSelectedItemData", &TKvProListView::kvSelectedItemData, {"kvItemFieldName"});
    c.Published("kvProSettings", &TKvProListView::kvProSettings, &TKvProListView::SetkvProSettingsRef);
    c.Method("SetkvProSettings", &TKvProListView::SetkvProSettings, {"AProSettings"});
    KV_REFLECT_WRAPPER_TAGS(TKvProListView);
}

} // namespace kv
