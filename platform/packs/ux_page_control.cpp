/*
 * Keeps three things in step: the collection of pages, one container control per page, and the row
 * of tabs. Changes to the pages come in through the collection's Notify and Update, changes to the
 * row through the tab size's OnChange, and both ask for a realign and a repaint. DoRealign works
 * out the tab rectangles and places the containers; Paint and MouseDown only read those
 * rectangles. The active page is held as an index, so it has to be corrected whenever a page
 * before it leaves.
 */
#include "platform/packs/ux_page_control.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPalette>
#include <algorithm>

namespace kv {

namespace {
// The padding goes on both sides of a caption. The minimum applies only to tabs sized by their
// caption; a set Width may be smaller.
constexpr float kPageTabPadding = 10;
constexpr float kPageTabMinWidth = 50;
const TAlphaColor kPageFrameColor = AlphaColor(0xFFB4B4B4);
} // namespace

// ------------------------------------------------------------ container

TUxPageControlContainer::TUxPageControlContainer(TComponent* AOwner) : TControl(AOwner) {
    // Keeps the container itself out of the stored form, as PageAdded makes one for every page.
    SetStored(false);
}

TUxPageControlContainer::~TUxPageControlContainer() {
    // Freed by itself (a script, or its parent going): the page lets go.
    if (FPage) FPage->FContainer = nullptr;
}

// ------------------------------------------------------------ page

TUxPageControlPage::TUxPageControlPage(TCollection* collection) : TCollectionItem(collection) {
    // The container comes once the page is whole: the collection hears of
    // the page while the item base is still being made.
    if (TUxPageControl* control = PageControl()) {
        // Written to the field directly, as PageAdded realigns anyway. The first page, at index 0,
        // becomes "Page 1".
        FText = QStringLiteral("Page %1").arg(Index() + 1);
        control->PageAdded(this);
    }
}

// Both links are cut before the container is freed, so its destructor finds no page to write to. A
// container that was freed earlier has already cleared FContainer, so it is not freed twice.
TUxPageControlPage::~TUxPageControlPage() {
    if (TUxPageControlContainer* container = FContainer) {
        FContainer = nullptr;
        container->FPage = nullptr;
        TObject::Free(container);
    }
}

// Null when the item sits in no TUxPageControlPages; the constructor then gives the page neither a
// text nor a container.
TUxPageControl* TUxPageControlPage::PageControl() const {
    auto* pages = ObjectAs<TUxPageControlPages>(Collection());
    return pages ? pages->PageControl() : nullptr;
}

void TUxPageControlPage::SetText(const QString& value) {
    if (FText == value) return;
    FText = value;
    Changed(false);
}

void TUxPageControlPage::SetVisible(bool value) {
    if (FVisible == value) return;
    FVisible = value;
    Changed(false);
}

// ------------------------------------------------------------ pages

TUxPageControlPages::TUxPageControlPages(TUxPageControl* owner)
    : TOwnedCollection(owner, TUxPageControlPage::StaticClass()), FControl(owner) {
    SetPropName(QStringLiteral("Pages"));
}

void TUxPageControlPages::Notify(TCollectionItem* item, TCollectionNotification action) {
    // The index is taken while the page is being extracted, because PageLeaving compares it with
    // the active index as it stood before the removal.
    if (action == cnExtracting && FControl) FControl->PageLeaving(item->Index());
}

// Which item changed does not matter: a new caption width or a hidden tab moves the tabs after it,
// so the whole row is laid out again.
void TUxPageControlPages::Update(TCollectionItem*) {
    if (FControl) FControl->PagesChanged();
}

// ------------------------------------------------------------ tab size

TUxPageControlTabSize::TUxPageControlTabSize() : FMargins(std::make_unique<TBounds>()) {
    // A changed margin is passed on as the tab size's own OnChange, so the control has one event
    // to listen to.
    FMargins->OnChange = TNotifyEvent::Bind<&TUxPageControlTabSize::Changed>(this);
}

TUxPageControlTabSize::~TUxPageControlTabSize() = default;

void TUxPageControlTabSize::SetHeight(float value) {
    // A negative size becomes 0. For the width below, 0 also switches back to tabs sized by their
    // captions.
    FHeight = std::max(0.0f, value);
    OnChange(this);
}

void TUxPageControlTabSize::SetWidth(float value) {
    FWidth = std::max(0.0f, value);
    OnChange(this);
}

// ------------------------------------------------------------ page control

TUxPageControl::TUxPageControl(TComponent* AOwner)
    : TStyledControl(AOwner), FTabSize(std::make_unique<TUxPageControlTabSize>()),
      FPages(std::make_unique<TUxPageControlPages>(this)) {
    SetDefaultSize({300, 200});
    SetClipChildren(true);
    FTabSize->OnChange = TNotifyEvent::Bind<&TUxPageControl::TabSizeChanged>(this);
}

// FTabRects is declared after FPages and so is destroyed before it. Pages left for the
// collection's own destructor could reach PagesChanged when parts of the control are already gone.
TUxPageControl::~TUxPageControl() {
    // The pages free their containers while the control is still whole.
    FPages->Clear();
}

// Made without an owner, because the page frees it. An override must not return null: PageAdded
// uses the result at once.
TUxPageControlContainer* TUxPageControl::CreateContainer() {
    return new TUxPageControlContainer(nullptr);
}

void TUxPageControl::PageAdded(TUxPageControlPage* page) {
    TUxPageControlContainer* container = CreateContainer();
    container->FPage = page;
    page->FContainer = container;
    // Parented only after both links are set, so code that runs on the change of parent finds page
    // and container joined.
    container->SetParent(this);
    // The first page becomes active by itself, without OnChange.
    if (FActivePageIndex < 0) FActivePageIndex = page->Index();
    Realign();
}

// With page 2 active, removing page 0 makes the index 1. Removing page 2 itself leaves the index
// at 2, which now means the page that followed it.
void TUxPageControl::PageLeaving(int index) {
    // The pages after it move up one place; the active one stays active.
    if (index < FActivePageIndex) --FActivePageIndex;
}

void TUxPageControl::PagesChanged() {
    // If the active page was the last of three, index 2 becomes 1; with no pages left it becomes
    // -1. OnChange is not raised here.
    if (FActivePageIndex >= FPages->Count()) FActivePageIndex = FPages->Count() - 1;
    Realign();
    Repaint();
}

void TUxPageControl::TabSizeChanged(TObject*) {
    Realign();
    Repaint();
}

void TUxPageControl::SetActivePageIndex(int value) {
    // Mapped to -1 before the comparison below, so an index out of range hides every page, and
    // does nothing if none was active.
    if (value < -1 || value >= FPages->Count()) value = -1;
    if (value == FActivePageIndex) return;
    FActivePageIndex = value;
    Realign();
    Repaint();
    // Comes last, so a handler already reads the new index. Loading a form does not raise it.
    if (!HasState(csLoading)) OnChange(this);
}

TUxPageControlPage* TUxPageControl::ActivePage() const {
    // The upper bound matters between the removal of the last page and PagesChanged, when the
    // index can still equal Count.
    return FActivePageIndex >= 0 && FActivePageIndex < FPages->Count() ? FPages->Items(FActivePageIndex)
                                                                       : nullptr;
}

void TUxPageControl::SetActivePage(TUxPageControlPage* value) {
    // Null or a page of another control is ignored; it does not clear the active page.
    if (value && value->Collection() == FPages.get()) SetActivePageIndex(value->Index());
}

TRectF TUxPageControl::TabRect(int index) const {
    return index >= 0 && index < int(FTabRects.size()) ? FTabRects[std::size_t(index)] : TRectF();
}

TRectF TUxPageControl::PageRect() const {
    const TBounds* m = FTabSize->Margins();
    // With margins of 4 above and 2 below and a height of 28, pages start at 34. In a control only
    // 20 high they start at 20, which leaves an empty area instead of an inverted one.
    const float top = std::min(Height(), m->Top() + FTabSize->Height() + m->Bottom());
    return TRectF(0, top, Width(), Height());
}

void TUxPageControl::DoRealign() {
    TStyledControl::DoRealign();
    const TBounds* m = FTabSize->Margins();
    TFont font;
    const QFontMetricsF metrics(font.ToQFont());
    float x = m->Left();
    // One rectangle per page, so tab and page indexes match. A hidden page keeps its empty one,
    // which Paint skips.
    FTabRects.assign(std::size_t(FPages->Count()), TRectF());
    const TRectF page = PageRect();
    for (int i = 0; i < FPages->Count(); ++i) {
        TUxPageControlPage* item = FPages->Items(i);
        if (item->Visible()) {
            // A caption 20 wide needs 40 with padding and gets the minimum of 50; one 80 wide gets
            // 100.
            const float w = FTabSize->Width() > 0
                                ? FTabSize->Width()
                                : std::max(kPageTabMinWidth, float(metrics.horizontalAdvance(item->Text())) +
                                                                 2 * kPageTabPadding);
            FTabRects[std::size_t(i)] = TRectF::FromSize(x, m->Top(), w, FTabSize->Height());
            x += w;
        }
        // Null once the container was freed on its own.
        if (TUxPageControlContainer* container = item->Container()) {
            container->SetBoundsFromAlign(page.Left, page.Top, page.Width(), page.Height());
            // Hiding the active page leaves the page area empty; no other page takes its place.
            container->SetVisible(i == FActivePageIndex && item->Visible());
            container->Realign();
        }
    }
}

void TUxPageControl::MouseDown(TMouseButton button, TShiftState shift, float x, float y) {
    TStyledControl::MouseDown(button, shift, x, y);
    // The inherited handler may run code that frees this control, so that is checked before any
    // member is used.
    if (button != mbLeft || !IsLiveObject(this)) return;
    for (int i = 0; i < int(FTabRects.size()); ++i)
        if (FTabRects[std::size_t(i)].Contains(TPointF(x, y))) {
            SetActivePageIndex(i);
            return;
        }
}

void TUxPageControl::Paint() {
    TCanvas* canvas = TempCanvas();
    const float opacity = AbsoluteOpacity();
    const QPalette palette = QApplication::palette();
    TRectF page = PageRect();
    TBrush back(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Base).rgba()));
    canvas->FillRect(page, 0, 0, kAllCorners, opacity, &back);
    TStrokeBrush frame(TBrushKind::Solid, kPageFrameColor);
    // Half a unit inwards, so a line one unit thick stays inside the rectangle and is not clipped.
    page.Inflate(-0.5f, -0.5f);
    canvas->DrawRect(page, 0, 0, kAllCorners, opacity, &frame);
    TBrush face(TBrushKind::Solid, AlphaColor(palette.color(QPalette::Button).rgba()));
    TBrush text(TBrushKind::Solid, TAlphaColors::Black);
    for (int i = 0; i < int(FTabRects.size()); ++i) {
        const TRectF& tab = FTabRects[std::size_t(i)];
        if (tab.IsEmpty()) continue;
        const bool active = i == FActivePageIndex;
        // The active tab takes the page's own fill, so the two look joined; its bottom side is
        // left undrawn below.
        canvas->FillRect(tab, 3, 3, {TCorner::TopLeft, TCorner::TopRight}, opacity, active ? &back : &face);
        TRectF edge = tab;
        edge.Inflate(-0.5f, -0.5f);
        canvas->DrawRectSides(edge, 3, 3, {TCorner::TopLeft, TCorner::TopRight}, opacity,
                              {TSide::Top, TSide::Left, TSide::Right}, &frame);
        canvas->SetFill(&text);
        canvas->FillText(tab, FPages->Items(i)->Text(), false, opacity, {}, TTextAlign::Center);
    }
}

KV_REFLECT(TUxPageControlContainer) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    c.Property("Page", &TUxPageControlContainer::Page);
}

KV_REFLECT(TUxPageControlPage) {
    c.Published("Text", &TUxPageControlPage::Text, &TUxPageControlPage::SetText);
    // The default has to match the initial value of FVisible.
    c.Published("Visible", &TUxPageControlPage::Visible, &TUxPageControlPage::SetVisible).Default(true);
    c.Property("Container", &TUxPageControlPage::Container);
    c.Property("PageControl", &TUxPageControlPage::PageControl);
}

KV_REFLECT(TUxPageControlPages) {
    c.Property("Count", &TUxPageControlPages::Count);
    c.IndexedProperty("Items", &TUxPageControlPages::Items, nullptr, {"Index"}, true);
    c.Method("Add", &TUxPageControlPages::Add);
    c.Method("Delete", &TUxPageControlPages::Delete, {"Index"});
    c.Method("Clear", &TUxPageControlPages::Clear);
}

KV_REFLECT(TUxPageControlTabSize) {
    // These defaults repeat the initial values of FHeight and FWidth; change them together.
    c.Published("Height", &TUxPageControlTabSize::Height, &TUxPageControlTabSize::SetHeight).Default(28.0f);
    c.Published("Width", &TUxPageControlTabSize::Width, &TUxPageControlTabSize::SetWidth).Default(0.0f);
    c.Published("Margins", &TUxPageControlTabSize::Margins, &TUxPageControlTabSize::SetMargins);
}

KV_REFLECT(TUxPageControl) {
    c.VirtualConstructor<TComponent*>("Create", {"AOwner"});
    // No setter: the row is changed through the properties of the object returned.
    c.Published("TabSize", &TUxPageControl::TabSize);
    c.Published("ActivePageIndex", &TUxPageControl::ActivePageIndex, &TUxPageControl::SetActivePageIndex)
        .Default(-1);
    c.Property("ActivePage", &TUxPageControl::ActivePage, &TUxPageControl::SetActivePage);
    c.Property("Pages", &TUxPageControl::Pages);
    c.Event("OnChange", &TUxPageControl::OnChange);
}

} // namespace kv
