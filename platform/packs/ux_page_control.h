#pragma once
// The UI extras' page control: a row of tabs over one page at a time. Each
// page of Pages has a container, the control that holds the page's
// content; the control makes it when the page is added (CreateContainer,
// which a subclass may give its own container class) and frees it with
// the page. Only the active page's container shows, under the tab row.
//
// TabSize sets the row: each tab is Height high (and Width wide, or as wide
// as its caption when Width is 0); Margins keep the row off the control's
// edges, and the pages start below the row's bottom margin. A click on a
// tab, or ActivePageIndex set by code, makes its page the active one and
// raises OnChange.

#include "platform/rtl/collection.h"
#include "platform/ui/bounds.h"
#include "platform/ui/styled_control.h"

#include <memory>
#include <vector>

namespace kv {

class TUxPageControl;
class TUxPageControlPage;

class TUxPageControlContainer : public TControl {
    KV_OBJECT(TUxPageControlContainer, TControl)
public:
    explicit TUxPageControlContainer(TComponent* AOwner);
    ~TUxPageControlContainer() override;
    // The page it holds the content of; nil once the page is gone.
    TUxPageControlPage* Page() const { return FPage; }

private:
    friend class TUxPageControl;
    friend class TUxPageControlPage;
    TUxPageControlPage* FPage = nullptr;
};

class TUxPageControlPage : public TCollectionItem {
    KV_OBJECT(TUxPageControlPage, TCollectionItem)
public:
    explicit TUxPageControlPage(TCollection* collection);
    ~TUxPageControlPage() override;

    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    TUxPageControlContainer* Container() const { return FContainer; }
    TUxPageControl* PageControl() const;

    QString DisplayName() const override { return FText; }

private:
    friend class TUxPageControl;
    friend class TUxPageControlContainer;
    QString FText;
    TUxPageControlContainer* FContainer = nullptr;
    bool FVisible = true;
};

class TUxPageControlPages : public TOwnedCollection {
    KV_OBJECT(TUxPageControlPages, TOwnedCollection)
public:
    explicit TUxPageControlPages(TUxPageControl* owner);
    TUxPageControlPage* Add() { return static_cast<TUxPageControlPage*>(TCollection::Add()); }
    TUxPageControlPage* Items(int index) const { return ItemAs<TUxPageControlPage>(index); }

    TUxPageControl* PageControl() const { return FControl; }

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;
    void Update(TCollectionItem* item) override;

private:
    TUxPageControl* FControl;
};

class TUxPageControlTabSize : public TPersistent {
    KV_OBJECT(TUxPageControlTabSize, TPersistent)
public:
    TUxPageControlTabSize();
    ~TUxPageControlTabSize() override;
    float Height() const { return FHeight; }
    void SetHeight(float value);
    // 0: each tab as wide as its caption.
    float Width() const { return FWidth; }
    void SetWidth(float value);
    TBounds* Margins() const { return FMargins.get(); }
    void SetMargins(TBounds* value) { FMargins->Assign(value); }

    TNotifyEvent OnChange;

private:
    void Changed(TObject*) { OnChange(this); }
    float FHeight = 28;
    float FWidth = 0;
    std::unique_ptr<TBounds> FMargins;
};

class TUxPageControl : public TStyledControl {
    KV_OBJECT(TUxPageControl, TStyledControl)
public:
    explicit TUxPageControl(TComponent* AOwner);
    ~TUxPageControl() override;

    TUxPageControlPages* Pages() const { return FPages.get(); }
    TUxPageControlTabSize* TabSize() const { return FTabSize.get(); }
    // -1: none (no pages).
    int ActivePageIndex() const { return FActivePageIndex; }
    void SetActivePageIndex(int value);
    TUxPageControlPage* ActivePage() const;
    void SetActivePage(TUxPageControlPage* value);
    // Where the tab of a page is, in the control's coordinates (empty for
    // a hidden page).
    TRectF TabRect(int index) const;
    // The area the pages' containers fill.
    TRectF PageRect() const;

    TNotifyEvent OnChange;

    void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;

protected:
    // The container of a new page; the control is its parent.
    virtual TUxPageControlContainer* CreateContainer();
    void DoRealign() override;
    void Paint() override;

private:
    friend class TUxPageControlPages;
    friend class TUxPageControlPage;
    void PageAdded(TUxPageControlPage* page);
    void PageLeaving(int index);
    void PagesChanged();
    void TabSizeChanged(TObject*);
    std::unique_ptr<TUxPageControlTabSize> FTabSize;
    std::unique_ptr<TUxPageControlPages> FPages;
    std::vector<TRectF> FTabRects;
    int FActivePageIndex = -1;
};

} // namespace kv
