/*
 * Fills a list view with one item per dataset record and reads values back from the items by name.
 * With ListFieldDefs the fixed slots take the fields mapped to them; without it, fields are
 * matched by name to the text objects of the items. The record's GUID is kept in the item's
 * detail, where the readers for selected and checked items look for it. While a load runs,
 * OnDataLoading silences the message that kvFindTextItemDataObject otherwise shows for a missing
 * object.
 */
#include "wrappers/ui/data_list_view.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "wrappers/ui/pro_pictures.h"

#include <QHash>

namespace kv {

namespace {

const QString kRecordGuid = QStringLiteral("RECORD_GUID");

bool IsRecordGuid(const QString& name) { return name.toUpper() == kRecordGuid; }

} // namespace

// The loader pairs these names by index with the fields it reads from the defs, so their order is
// also the order of filling.
const QStringList& ListViewSlots() {
    static const QStringList names = {QStringLiteral("MAIN_TEXT"),        QStringLiteral("SUB_TEXT"),
                                      QStringLiteral("SIDE_TEXT_TOP"),    QStringLiteral("SIDE_TEXT_CENTER"),
                                      QStringLiteral("SIDE_TEXT_BOTTOM"), QStringLiteral("FOOTER_TEXT"),
                                      QStringLiteral("DETAIL")};
    return names;
}

TkvListView::TkvListView(TComponent* AOwner)
    : TListView(AOwner), FCheckedItemGUIDs(std::make_unique<TStringList>()) {}

TkvListView::~TkvListView() = default;

void TkvListView::kvLoadListViewDataFromDataset(TDataSet* SourceDS) {
    BeginUpdate();
    OnDataLoading = true;
    // Its destructor ends the load on each way out: the normal end, the return for a missing
    // dataset and an exception from FieldByName. Without it the list would stay in its update and
    // the messages would stay silenced.
    struct TEnd {
        TkvListView* List;
        ~TEnd() {
            List->OnDataLoading = false;
            List->EndUpdate();
            List->ScrollToTop();
        }
    } end{this};
    // Runs before the dataset is checked, so loading from none empties the list.
    if (Items()->Count() > 0) Items()->Clear();
    if (!SourceDS) return;
    const bool withDefs = !fListFieldDefs.isEmpty();
    QStringList slotFields;
    // Read once before the loop, not per record; slotFields[i] belongs to ListViewSlots()[i], so a
    // slot without a field must keep its empty entry.
    if (withDefs)
        for (const QString& slot : ListViewSlots()) slotFields << pro::JSONFieldText(fListFieldDefs, slot);
    // Without defs each field name is looked up in the appearance once.
    QHash<QString, bool> shown;
    // Starts at the first record wherever the dataset stood, and leaves it at the end.
    SourceDS->First();
    while (!SourceDS->Eof()) {
        TListViewItem* item = Items()->Add();
        if (withDefs) {
            for (int i = 0; i < ListViewSlots().size(); ++i) {
                const QString& fieldName = slotFields[i];
                if (fieldName.isEmpty()) continue;
                const QString text = SourceDS->FieldByName(fieldName)->AsString();
                // The field name decides, not the slot: with MAIN_TEXT mapped to RECORD_GUID, the
                // GUID goes to the detail and MAIN_TEXT gets no data.
                if (IsRecordGuid(fieldName))
                    item->SetDetail(text);
                else
                    item->SetData(ListViewSlots()[i], Variant(text));
            }
        } else {
            for (int i = 0; i < SourceDS->FieldCount(); ++i) {
                TField* field = SourceDS->Fields()->Fields(i);
                const QString& name = field->FieldName();
                auto known = shown.constFind(name);
                // The lookup searches the first item, which exists because this record's item was
                // added above. With 8 fields and 500 records it runs 8 times, not 4000; fields not
                // found are remembered too.
                if (known == shown.constEnd())
                    known = shown.insert(name, kvFindTextItemDataObject(name, nullptr) != nullptr);
                if (*known) item->SetData(name, Variant(field->AsString()));
                if (IsRecordGuid(name)) item->SetDetail(field->AsString());
            }
        }
        SourceDS->Next();
    }
}

// A negative index means no selection, so Selected() is not asked then.
TListViewItem* TkvListView::kvSelectedItem() const { return ItemIndex() < 0 ? nullptr : Selected(); }

// The GUID comes from the detail, where the loader put it; other names are trimmed and looked up
// in the item's data.
QString TkvListView::ItemValue(TListViewItem* item, const QString& name) const {
    if (name == kRecordGuid) return item->Detail();
    return item->Data(name.trimmed()).AsString();
}

QString TkvListView::kvSelectedItemData(const QString& kvItemDataName) const {
    TListViewItem* item = kvSelectedItem();
    return item ? ItemValue(item, kvItemDataName) : QString();
}

TStringList* TkvListView::GetValueCheckBoxList(const QString& kvItemDataName) const {
    auto* list = new TStringList();
    // With the strict delimiter only the semicolon separates entries, so values may contain
    // spaces: "A B" and "C" join to "A B;C".
    list->SetStrictDelimiter(true);
    list->SetDelimiter(u';');
    for (int i = 0; i < Items()->Count(); ++i) {
        TListViewItem* item = Items()->Item(i);
        // Goes by the items' own check state, not by CheckedProperty or the GUID list, and keeps
        // the order of the list.
        if (item->Checked()) list->Add(ItemValue(item, kvItemDataName));
    }
    return list;
}

// The index counts checked items, not rows. Outside check mode the answer is empty whatever the
// GUID list holds, in line with GetCheckedItemCount giving 0.
QString TkvListView::GetCheckedItem(int itemIndex) const {
    if (!CheckedProperty || itemIndex < 0 || itemIndex >= FCheckedItemGUIDs->Count()) return QString();
    return FCheckedItemGUIDs->Strings(itemIndex);
}

int TkvListView::GetCheckedItemCount() const { return CheckedProperty ? FCheckedItemGUIDs->Count() : 0; }

TSearchBox* TkvListView::GetSearchBox() {
    // A box found once, or assigned by a script, is returned without searching; after a failed
    // search the next call looks again.
    if (SearchBox) return SearchBox;
    for (TFmxObject* child : ChildList())
        if (child->ClassType() == TSearchBox::StaticClass()) {
            SearchBox = static_cast<TSearchBox*>(child);
            break;
        }
    return SearchBox;
}

void TkvListView::ClearList() { Items()->Clear(); }

TListItemText* TkvListView::kvFindTextItemDataObject(const QString& kvItemDataName,
                                                     TListViewItem* DefaultListViewItem) const {
    TListViewItem* item = DefaultListViewItem;
    // A given item takes precedence; the first item only stands in for a missing one.
    if (!item && Items()->Count() > 0) item = Items()->Item(0);
    if (!item) return nullptr;
    TListItemText* text = item->Objects()->FindDrawable(kvItemDataName);
    if (!text && !OnDataLoading) ShowMessage(QStringLiteral("Item Data Object Not Found : ") + kvItemDataName);
    return text;
}

TTextObjectAppearance* TkvListView::kvGetItem(int xIndex) const {
    TItemAppearanceObjects* objects = ItemAppearanceObjects();
    return xIndex >= 0 && xIndex < objects->Count() ? objects->Items(xIndex) : nullptr;
}

const std::vector<TClass>& DataListViewClasses() {
    static const std::vector<TClass> classes = {TkvListView::StaticClass()};
    return classes;
}

KV_REFLECT(TkvListView) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("ListFieldDefs", &TkvListView::ListFieldDefs, &TkvListView::SetListFieldDefs);
    c.Field("CheckedProperty", &TkvListView::CheckedProperty);
    // Has a getter only: scripts can work on the list but not put another in its place.
    c.Property("CheckedItemGUIDs", &TkvListView::CheckedItemGUIDs);
    c.Field("SearchBox", &TkvListView::SearchBox);
    c.Method("kvLoadListViewDataFromDataset", &TkvListView::kvLoadListViewDataFromDataset, {"SourceDS"});
    c.Method("kvSelectedItem", &TkvListView::kvSelectedItem);
    c.Method("kvSelectedItemData", &TkvListView::kvSelectedItemData, {"kvItemDataName"});
    c.Method("GetValueCheckBoxList", &TkvListView::GetValueCheckBoxList, {"kvItemDataName"});
    c.Method("GetCheckedItem", &TkvListView::GetCheckedItem, {"itemIndex"});
    c.Method("GetCheckedItemCount", &TkvListView::GetCheckedItemCount);
    c.Method("GetSearchBox", &TkvListView::GetSearchBox);
    c.Method("ClearList", &TkvListView::ClearList);
    c.Method("kvFindTextItemDataObject", &TkvListView::kvFindTextItemDataObject,
             {"kvItemDataName", "DefaultListViewItem"});
    c.Method("kvGetItem", &TkvListView::kvGetItem, {"xIndex"});
    KV_REFLECT_WRAPPER_TAGS(TkvListView);
}

} // namespace kv
