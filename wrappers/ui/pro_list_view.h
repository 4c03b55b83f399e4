#pragma once
// The scripts' Pro list view on the skin kit's list: items added one by
// one (kvAddItem, from a TKvProItems) or loaded from a dataset through the
// item designer panel, whose bound controls name the fields they show.
// Pictures in a dataset are Base64 text or addresses (pro_pictures.h).

#include "platform/packs/skin_list_view.h"
#include "platform/rtl/object_ref.h"
#include "wrappers/ui/pro_controls.h"

namespace kv {

class TBitmap;
class TDataSet;

enum TProLVDesignerPanelFields : std::uint8_t {
    kvCaption,
    kvText,
    kvText1,
    kvText2,
    kvText3,
    kvText4,
    kvText5,
    kvText6,
    kvImage1,
    kvImage2,
    kvRecord_GUID,
};
const TTypeInfo* KvTypeInfo(const TProLVDesignerPanelFields*);

// The strict Base64 test: the alphabet with at most two "=" at the end,
// not empty, a decoder that takes it whole, and bytes in a picture format.
bool IsBase64Picture(const QString& text, QByteArray* decoded = nullptr);

// The values of one item; the list copies them and keeps nothing.
class TKvProItems : public TObject {
    KV_OBJECT(TKvProItems, TObject)
public:
    TKvProItems() = default;
    ~TKvProItems() override;
    QString RECORD_GUID;
    QString KvCaption;
    QString KvText;
    QString KvText1, KvText2, KvText3, KvText4, KvText5, KvText6;
    // Pictures a script made: they may go before the item does.
    TObjectRef<TBitmap> KvImage1;
    TObjectRef<TBitmap> KvImage2;
};

class TKvProListViewDesignerPanel : public TSkinItemDesignerPanel, public TKvProStyled {
    KV_OBJECT(TKvProListViewDesignerPanel, TSkinItemDesignerPanel)
public:
    explicit TKvProListViewDesignerPanel(TComponent* AOwner);
    // Adds xComponent to the panel and binds it to an item field; a label
    // or an image (exactly those classes) stops taking clicks, so they
    // reach the item.
    void AddPanelObject(TFmxObject* xComponent, TProLVDesignerPanelFields itemBindParam);
    void SetkvProSettings(TKVProSettings* AProSettings) override;

    KV_WRAPPER_TAGS
};

class TKvProListView : public TSkinFMXListView, public TKvProStyled {
    KV_OBJECT(TKvProListView, TSkinFMXListView)
public:
    explicit TKvProListView(TComponent* AOwner);

    const QString& ListType() const { return FListType; }
    // "vertical" or "horizontal", any letter case; other words change nothing.
    void SetListType(const QString& Value);
    void SetDesignerPanel(TKvProListViewDesignerPanel* xDesignerPanel);
    void kvAddItem(TKvProItems* xSourceItem);
    void ClearList();
    // Items from the dataset's current record to its end; an empty dataset
    // keeps the items there are. A picture that cannot be had ends the
    // load with its error: the items of the records before it stay.
    void kvLoadProListViewDataFromDataset(TDataSet* SourceDS);
    TSkinItem* kvSelectedItem() const;
    QString kvSelectedItemData(TProLVDesignerPanelFields kvItemFieldName) const;
    void SetkvProSettings(TKVProSettings* AProSettings) override;

    KV_WRAPPER_TAGS

private:
    QString FListType;
};

const std::vector<TClass>& ProListViewClasses();

} // namespace kv
