#pragma once
// The Pro classes on the UI extras and the plain ones: the Pro grid (a
// grid that shows a detached copy of a dataset), the drop-down-list combo
// box, and the memo, radio group, image list, image list viewer and web
// browser, which only give a kit class the product's name and the free tags.

#include "platform/packs/skin_controls.h"
#include "platform/packs/ux_controls.h"
#include "platform/packs/ux_web_browser.h"
#include "wrappers/ui/wrapper_tags.h"

namespace kv {

class TDataSet;
class TDataSource;

class TKVProGrid : public TUxGrid {
    KV_OBJECT(TKVProGrid, TUxGrid)
public:
    explicit TKVProGrid(TComponent* AOwner);
    ~TKVProGrid() override;

    TUxGridDatabaseAdapter* DatabaseAdapter() const { return FDatabaseAdapter; }
    TDataSource* DataSource() const { return FDataSource; }
    // Shows every row of the dataset (opened here) as a copy: later changes
    // show after the next call. Single-row selection from then on.
    void ConnectDataSet(TDataSet* ADataSet);
    QString GetCellValue(int ACol, int ARow) const { return Cells(ACol, ARow); }

#define KV_PRO_GRID_COLOR(Name, Layout, Part)                                                                \
    TAlphaColor Name() const {                                                                               \
        return Layout()->Part;                                                                               \
    }                                                                                                        \
    void Set##Name(TAlphaColor value) {                                                                      \
        Layout()->Part = value;                                                                              \
        Repaint();                                                                                           \
    }
    KV_PRO_GRID_COLOR(FixedLayoutFillColor, FixedLayout, FillColor)
    KV_PRO_GRID_COLOR(FixedLayoutFontColor, FixedLayout, FontColor)
    KV_PRO_GRID_COLOR(NormalLayoutFillColor, NormalLayout, FillColor)
    KV_PRO_GRID_COLOR(NormalLayoutFontColor, NormalLayout, FontColor)
    KV_PRO_GRID_COLOR(SelectedLayoutFillColor, SelectedLayout, FillColor)
    KV_PRO_GRID_COLOR(SelectedLayoutFontColor, SelectedLayout, FontColor)
    KV_PRO_GRID_COLOR(FocusedLayoutFillColor, FocusedLayout, FillColor)
    KV_PRO_GRID_COLOR(FocusedLayoutFontColor, FocusedLayout, FontColor)
    KV_PRO_GRID_COLOR(BandLayoutFillColor, BandLayout, FillColor)
    KV_PRO_GRID_COLOR(BandLayoutFontColor, BandLayout, FontColor)
#undef KV_PRO_GRID_COLOR

    KV_WRAPPER_TAGS

private:
    TUxGridDatabaseAdapter* FDatabaseAdapter;
    TDataSource* FDataSource;
};

class TKvProComboBox : public TUxComboBox {
    KV_OBJECT(TKvProComboBox, TUxComboBox)
public:
    // A drop-down list: only its items can be chosen.
    explicit TKvProComboBox(TComponent* AOwner);
    KV_WRAPPER_TAGS
};

class TKvProMemo : public TSkinFMXMemo {
    KV_OBJECT(TKvProMemo, TSkinFMXMemo)
public:
    explicit TKvProMemo(TComponent* AOwner) : TSkinFMXMemo(AOwner) {}
    KV_WRAPPER_TAGS
};

class TKvProRadioGroup : public TUxRadioGroup {
    KV_OBJECT(TKvProRadioGroup, TUxRadioGroup)
public:
    explicit TKvProRadioGroup(TComponent* AOwner) : TUxRadioGroup(AOwner) {}
    KV_WRAPPER_TAGS
};

class TKvProImageList : public TSkinImageList {
    KV_OBJECT(TKvProImageList, TSkinImageList)
public:
    explicit TKvProImageList(TComponent* AOwner) : TSkinImageList(AOwner) {}
    KV_WRAPPER_TAGS
};

class TKvProImageListViewer : public TSkinFMXImageListViewer {
    KV_OBJECT(TKvProImageListViewer, TSkinFMXImageListViewer)
public:
    explicit TKvProImageListViewer(TComponent* AOwner) : TSkinFMXImageListViewer(AOwner) {}
    KV_WRAPPER_TAGS
};

// Its tags are spelt with a small k.
class TKVProWebBrowser : public TUxWebBrowser {
    KV_OBJECT(TKVProWebBrowser, TUxWebBrowser)
public:
    explicit TKVProWebBrowser(TComponent* AOwner) : TUxWebBrowser(AOwner) {}
    std::int32_t kvTagInt = 0;
    QString kvTagStr;
};

// The classes scripts see (the memo is only for stored layouts).
const std::vector<TClass>& ProFamilyScriptClasses();
const std::vector<TClass>& ProFamilyLayoutClasses();

} // namespace kv
