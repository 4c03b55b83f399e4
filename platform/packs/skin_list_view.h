#pragma once
// The skin kit's list view. Its items carry texts (Caption, Detail,
// Detail1..Detail6), two pictures (Pic, Icon) and a data text
// (DataJsonStr). An item designer panel is the template every item is
// drawn with: for each visible item the panel's bound controls take the
// item's values and the panel paints into the item's place, so only the
// items on screen cost anything. Layouts: a list (one item per row), icons
// (ColCount columns, or as many ItemWidth columns as fit) and a waterfall
// (each item into the shortest column); the item layout type runs the
// rows downwards or the items across. A click selects the item under the
// pointer and raises OnClickItem, then OnClickItemDesignerPanelChild with
// the designer panel's child under the pointer that takes clicks (its
// HitTest on), or nil. With its pull-down refresh panel on, a list that runs
// downwards can be pulled down from its top (pull_down_refresh.h): a pull
// past the panel raises OnPullDownRefresh, and the panel shows its loading
// caption until StopPullDownRefresh.

#include "platform/packs/skin_controls.h"
#include "platform/rtl/object_ref.h"
#include "platform/ui/pull_down_refresh.h"

#include <array>
#include <memory>
#include <vector>

namespace kv {

class TSkinItem : public TPersistent {
    KV_OBJECT(TSkinItem, TPersistent)
public:
    TSkinItem();
    ~TSkinItem() override;
    QString Caption;
    QString Detail;
    std::array<QString, 6> Details; // Detail1 .. Detail6
    QString DataJsonStr;
    bool Visible = true;
    // Made on first use: most items of a long list never get a picture.
    TSkinPicture* Pic() const;
    TSkinPicture* Icon() const;
    bool HasPic() const { return FPic && !FPic->IsEmpty(); }
    bool HasIcon() const { return FIcon && !FIcon->IsEmpty(); }
    int Index = -1;
    // Told when a picture of the item changes.
    TNotifyEvent OnPictureChange;

    // Reflection reads the texts through these.
    const QString& GetCaption() const { return Caption; }
    void SetCaption(const QString& v) { Caption = v; }
    const QString& GetDetail() const { return Detail; }
    void SetDetail(const QString& v) { Detail = v; }
    const QString& GetDataJsonStr() const { return DataJsonStr; }
    void SetDataJsonStr(const QString& v) { DataJsonStr = v; }

private:
    TSkinPicture* MakePicture(std::unique_ptr<TSkinPicture>& slot) const;
    mutable std::unique_ptr<TSkinPicture> FPic;
    mutable std::unique_ptr<TSkinPicture> FIcon;
};

class TSkinFMXListView;

class TSkinItems : public TPersistent {
    KV_OBJECT(TSkinItems, TPersistent)
public:
    explicit TSkinItems(TSkinFMXListView* owner = nullptr) : FOwner(owner) {}
    int Count() const { return int(FItems.size()); }
    TSkinItem* Items(int index) const;
    TSkinItem* Add();
    void Delete(int index);
    void Clear();
    void BeginUpdate() { ++FUpdating; }
    void EndUpdate();
    int UpdateCount() const { return FUpdating; }

private:
    void Changed();
    void PictureChanged(TObject*) { Changed(); }
    TSkinFMXListView* FOwner;
    std::vector<std::unique_ptr<TSkinItem>> FItems;
    int FUpdating = 0;
};

// The binding places of the designer panel.
enum class TSkinItemBinding : std::uint8_t {
    Caption,
    Detail,
    Detail1,
    Detail2,
    Detail3,
    Detail4,
    Detail5,
    Detail6,
    Pic,
    Icon,
};
constexpr int kSkinItemBindingCount = 10;

class TSkinItemDesignerPanel : public TSkinFMXPanel {
    KV_OBJECT(TSkinItemDesignerPanel, TSkinFMXPanel)
public:
    explicit TSkinItemDesignerPanel(TComponent* owner);
    ~TSkinItemDesignerPanel() override;
    TControl* BindingControl(TSkinItemBinding binding) const { return FBindings[std::size_t(binding)]; }
    void SetBindingControl(TSkinItemBinding binding, TControl* control);
    // Puts the item's values into the bound controls.
    void FillFrom(const TSkinItem& item);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::array<TControl*, kSkinItemBindingCount> FBindings{};
};

enum class TListViewType : std::uint8_t { lvtList, lvtIcon, lvtWaterfall };
enum TListItemLayoutType : std::uint8_t { ilotVertical, ilotHorizontal };
enum TScrollBarShowType : std::uint8_t { sbstNone, sbstAlwaysShow, sbstAutoCoverShow, sbstAutoShow };
enum TCanOverRangeType : std::uint8_t { cortMin, cortMax };
using TCanOverRangeTypes = TSet<TCanOverRangeType, 1>;
const TTypeInfo* KvTypeInfo(const TListViewType*);
const TTypeInfo* KvTypeInfo(const TListItemLayoutType*);
const TTypeInfo* KvTypeInfo(const TScrollBarShowType*);

using TSkinItemEvent = Event<void(TObject* Sender, TSkinItem* AItem)>;
const TTypeInfo* KvTypeInfo(const TSkinItemEvent*);
using TSkinItemDesignerPanelChildEvent =
    Event<void(TObject* Sender, TSkinItem* AItem, TSkinItemDesignerPanel* AItemDesignerPanel, TControl* AChild)>;
const TTypeInfo* KvTypeInfo(const TSkinItemDesignerPanelChildEvent*);

// What a scroll bar of the list is set to.
struct TSkinScrollBarSettings {
    TScrollBarShowType ShowType = sbstAutoCoverShow;
    TCanOverRangeTypes CanOverRangeTypes;
    bool ParentMouseEvent = true;
};

class TSkinFMXListView : public TSkinFMXControl {
    KV_OBJECT(TSkinFMXListView, TSkinFMXControl)
public:
    explicit TSkinFMXListView(TComponent* owner);
    ~TSkinFMXListView() override;

    TSkinItems* Items() const { return FItems.get(); }
    TSkinItem* SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TSkinItem* value);
    TSkinItemDesignerPanel* ItemDesignerPanel() const { return FDesignerPanel; }
    void SetItemDesignerPanel(TSkinItemDesignerPanel* value);

    TListViewType ViewType() const { return FViewType; }
    void SetViewType(TListViewType value);
    TListItemLayoutType ItemLayoutType() const { return FLayoutType; }
    void SetItemLayoutType(TListItemLayoutType value);
    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    double ItemSpace() const { return FItemSpace; }
    void SetItemSpace(double value);
    double ItemWidth() const { return FItemWidth; }
    void SetItemWidth(double value);
    double ItemHeight() const { return FItemHeight; }
    void SetItemHeight(double value);
    TSkinScrollBarSettings& VertScrollBar() { return FVert; }
    TSkinScrollBarSettings& HorzScrollBar() { return FHorz; }

    // The visible items' places in local coordinates (the scroll offset
    // applied), in item order.
    std::vector<std::pair<TSkinItem*, TRectF>> ItemRects() const;
    TSkinItem* ItemAt(float x, float y) const;
    // The designer panel's child that takes a click at a point of the
    // list inside an item (the panel laid out for that item), or nil.
    TControl* DesignerPanelChildAt(float x, float y);
    float ScrollOffset() const { return FScroll; }
    void SetScrollOffset(float value);
    // How many items the last paint drew.
    int PaintedItemCount() const { return FPainted; }
    // Its captions, and whether it is on (off by default).
    TPullDownRefreshPanel* PullDownRefreshPanel() const override { return FPull.get(); }
    void StopPullDownRefresh() { FPull->StopRefresh(); }

    TSkinItemEvent OnClickItem;
    TSkinItemDesignerPanelChildEvent OnClickItemDesignerPanelChild;
    TNotifyEvent OnPullDownRefresh;

    void MouseClick(TMouseButton button, TShiftState shift, float x, float y) override;
    void MouseWheel(TShiftState shift, int wheelDelta, bool& handled) override;
    // The items changed (the items object calls it).
    void ItemsChanged();

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    std::vector<std::pair<TSkinItem*, TRectF>> Layout() const;
    std::unique_ptr<TSkinItems> FItems;
    std::unique_ptr<TPullDownRefreshPanel> FPull;
    // An item a script made and freed reads nil.
    TObjectRef<TSkinItem> FSelectedItem;
    TSkinItemDesignerPanel* FDesignerPanel = nullptr;
    TListViewType FViewType = TListViewType::lvtList;
    TListItemLayoutType FLayoutType = ilotVertical;
    int FColCount = -1;
    double FItemSpace = 0;
    double FItemWidth = 60;
    double FItemHeight = 60;
    float FScroll = 0;
    int FPainted = 0;
    TSkinScrollBarSettings FVert;
    TSkinScrollBarSettings FHorz;
};

} // namespace kv
