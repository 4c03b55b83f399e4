/*
 * Keeps a row of tabs and shows the page of one of them. The choice is held as an index into
 * ItemList, which is rebuilt from the child list on each call, so the order of the children is the
 * order of the tabs. Changes of caption, visibility, index, row height or children end in Realign,
 * and DoRealign then places the tabs and decides which page is visible. Each page is a child of
 * its own tab, so its position is worked out relative to that tab and not to the control.
 */
#include "platform/ui/tab_control.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPalette>
#include <algorithm>

namespace kv {

namespace {
constexpr float kTabPadding = 10;
constexpr float kMinTabWidth = 50;
const TAlphaColor kFrameColor = AlphaColor(0xFFB4B4B4);
} // namespace

TTabItemContent::TTabItemContent(TComponent* owner) : TControl(owner) {
    SetHitTest(false);
    // The page is made by its item's constructor, so it is not stored itself;
    // TTabItem::GetChildren hands out its controls instead.
    SetStored(false);
}

TTabItem::TTabItem(TComponent* owner)
    : TTextControl(owner, TTextSettings::TDefaults{TTextAlign::Center, TTextAlign::Center, false,
                                                   TAlphaColors::Black}) {
    SetDefaultSize({kMinTabWidth, 24});
    FContent = new TTabItemContent(nullptr);
    TTextControl::DoAddObject(FContent);
    // Hidden until DoRealign finds that this item is the active one.
    FContent->SetVisible(false);
}

TTabItem::~TTabItem() {
    // Done here, while the object is still a TTabItem, so that virtual calls made on it during the
    // deletion still reach the overrides of this class.
    DeleteChildren();
}

// Reroutes by type: a control goes to the page, while a page object or anything that is not a
// control becomes a direct child of the tab.
void TTabItem::DoAddObject(TFmxObject* object) {
    // Controls go onto the page; the page itself and effects stay here.
    if (object != FContent && object->Is<TControl>() && !object->Is<TTabItemContent>()) {
        FContent->AddObject(object);
        return;
    }
    TTextControl::DoAddObject(object);
}

// The counterpart of DoAddObject: the page's controls are reported as if they were the item's own.
// Adding them to an item again sends them back to its page, so the page never has to appear
// between the two.
void TTabItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
    FContent->GetChildren(proc, root);
    for (TFmxObject* child : ChildList())
        if (child != FContent && child->Stored()) proc(child);
}

bool TTabItem::IsSelected() const {
    TTabControl* tabs = TabControl();
    return tabs && tabs->ActiveTab() == this;
}

// Passing false does nothing: a tab loses the selection when another one is chosen. An item
// outside a tab control ignores true as well.
void TTabItem::SetIsSelected(bool value) {
    if (TTabControl* tabs = TabControl(); tabs && value) tabs->SetActiveTab(this);
}

int TTabItem::TabIndex() const {
    TTabControl* tabs = TabControl();
    if (!tabs) return -1;
    const std::vector<TTabItem*> items = tabs->ItemList();
    const auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TTabItem::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TTextControl::MouseDown(button, shift, x, y);
    // The inherited call may run a handler that frees this item, hence the check before it is used
    // again.
    if (button == mbLeft && IsLiveObject(this)) SetIsSelected(true);
}

void TTabItem::VisibleChanged() {
    TTextControl::VisibleChanged();
    // A hidden item keeps its index but gives up its place in the row, so the tabs after it move
    // left. If it was the active one, no page is shown and the index stays as it is.
    if (TTabControl* tabs = TabControl()) tabs->Realign();
}

void TTabItem::DoTextChanged() {
    TTextControl::DoTextChanged();
    if (TTabControl* tabs = TabControl()) tabs->Realign();
}

void TTabItem::Paint() {
    TCanvas* canvas = TempCanvas();
    const float opacity = AbsoluteOpacity();
    const bool selected = IsSelected();
    const QPalette palette = QApplication::palette();
    TBrush face(
        TBrushKind::Solid,
        AlphaColor((selected ? palette.color(QPalette::Base) : palette.color(QPalette::Button)).rgba()));
    TRectF r = LocalRect();
    // Tabs that are not selected start 2 lower, which makes the selected one stand out.
    if (!selected) r.Top += 2;
    canvas->FillRect(r, 3, 3, {TCorner::TopLeft, TCorner::TopRight}, opacity, &face);
    TStrokeBrush frame(TBrushKind::Solid, kFrameColor);
    // Half a unit inwards, so that a line one pixel wide covers whole pixels instead of straddling
    // two.
    r.Inflate(-0.5f, -0.5f);
    r.Bottom += 1; // the selected tab opens onto its page
    canvas->DrawRectSides(r, 3, 3, {TCorner::TopLeft, TCorner::TopRight}, opacity,
                          {TSide::Top, TSide::Left, TSide::Right}, &frame);
    PaintOwnText(LocalRect());
}

TTabControl::TTabControl(TComponent* owner) : TStyledControl(owner) {
    SetDefaultSize({200, 200});
    SetClipChildren(true);
}

std::vector<TTabItem*> TTabControl::ItemList() const {
    std::vector<TTabItem*> items;
    for (TFmxObject* child : ChildList())
        if (auto* item = ObjectAs<TTabItem>(child)) items.push_back(item);
    return items;
}

int TTabControl::TabCount() const {
    return int(ItemList().size());
}

TTabItem* TTabControl::Tabs(int index) const {
    const std::vector<TTabItem*> items = ItemList();
    return index >= 0 && index < int(items.size()) ? items[std::size_t(index)] : nullptr;
}

// An index out of range becomes -1, no active tab, rather than an error. The new index must be
// stored before Realign, since DoRealign reads it through ActiveTab; OnChange comes last, when the
// pages already match it.
void TTabControl::SetTabIndex(int value) {
    if (value < -1 || value >= TabCount()) value = -1;
    if (value == FTabIndex) return;
    FTabIndex = value;
    Realign();
    for (TTabItem* item : ItemList()) item->Repaint();
    if (!HasState(csLoading)) OnChange(this);
}

void TTabControl::SetActiveTab(TTabItem* value) {
    // Null and items of another tab control are ignored, leaving the current tab active.
    if (value && value->TabControl() == this) SetTabIndex(value->TabIndex());
}

void TTabControl::SetTabHeight(float value) {
    FTabHeight = std::max(0.0f, value);
    Realign();
}

TTabItem* TTabControl::Add(const QString& text) {
    // The new item shares the tab control's owner; without one, the tab control itself owns it.
    auto* item = new TTabItem(Owner() ? Owner() : this);
    // The caption is set before the parent, so DoTextChanged finds no tab control yet and asks for
    // no layout.
    item->SetText(text);
    item->SetParent(this);
    return item;
}

void TTabControl::ChildrenChanged() {
    TStyledControl::ChildrenChanged();
    // The first tab is active until another is chosen.
    const int count = TabCount();
    // Keeps the index within the items: with three tabs and index 2, losing one gives index 1, and
    // losing them all gives -1. OnChange is not raised for this.
    if (FTabIndex >= count) FTabIndex = count - 1;
    // During loading the choice of a first tab is left to Loaded, so that it does not get ahead of
    // a stored index.
    if (FTabIndex < 0 && count > 0 && !HasState(csLoading)) FTabIndex = 0;
    Realign();
}

void TTabControl::Loaded() {
    TStyledControl::Loaded();
    if (FTabIndex < 0 && TabCount() > 0) FTabIndex = 0;
    Realign();
}

void TTabControl::DoRealign() {
    TStyledControl::DoRealign();
    float x = 0;
    const TSizeF page{Width(), std::max(0.0f, Height() - FTabHeight)};
    for (TTabItem* item : ItemList()) {
        // ActiveTab is null when the index is -1, so then no item matches and all pages are
        // hidden.
        const bool active = item == ActiveTab() && item->Visible();
        if (item->Visible()) {
            TFont font;
            item->ResultingFont(font);
            // The caption's width plus 10 on both sides, but at least 50: a caption 20 wide gives
            // a tab of 50, one 70 wide gives 90.
            const float w =
                std::max(kMinTabWidth, float(QFontMetricsF(font.ToQFont()).horizontalAdvance(item->Text())) +
                                           2 * kTabPadding);
            item->SetBoundsFromAlign(x, 0, w, FTabHeight);
            x += w;
        }
        // The page hangs from its tab but covers the area under the row.
        TTabItemContent* content = item->Content();
        // The offset cancels the tab's own: a tab at x 50 gets its page at -50, which is 0 in the
        // control. At the default size of 200 by 200 the page is 200 by 176, starting at y 24.
        content->SetBoundsFromAlign(-item->Position()->X(), FTabHeight, page.cx, page.cy);
        content->SetVisible(active);
        content->Realign();
    }
}

void TTabControl::Paint() {
    TCanvas* canvas = TempCanvas();
    const float opacity = AbsoluteOpacity();
    TRectF page(0, FTabHeight, Width(), Height());
    TBrush back(TBrushKind::Solid, AlphaColor(QApplication::palette().color(QPalette::Base).rgba()));
    canvas->FillRect(page, 0, 0, kAllCorners, opacity, &back);
    TStrokeBrush frame(TBrushKind::Solid, kFrameColor);
    page.Inflate(-0.5f, -0.5f);
    canvas->DrawRect(page, 0, 0, kAllCorners, opacity, &frame);
}

KV_REFLECT(TTabItemContent) {}

KV_REFLECT(TTabItem) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("IsSelected", &TTabItem::IsSelected, &TTabItem::SetIsSelected);
    c.Property("Content", &TTabItem::Content);
    c.Property("TabControl", &TTabItem::TabControl);
    c.Property("Index", &TTabItem::TabIndex);
}

KV_REFLECT(TTabControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Published("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
    c.Published("TabHeight", &TTabControl::TabHeight, &TTabControl::SetTabHeight).Default(24.0f);
    c.Published("ClipChildren", &TControl::ClipChildren, &TControl::SetClipChildren).Default(true);
    c.Property("ActiveTab", &TTabControl::ActiveTab, &TTabControl::SetActiveTab);
    c.Property("TabCount", &TTabControl::TabCount);
    c.IndexedProperty("Tabs", &TTabControl::Tabs, nullptr, {"Index"});
    c.Method("Add", &TTabControl::Add, {"AText"});
    c.Event("OnChange", &TTabControl::OnChange);
}

} // namespace kv
