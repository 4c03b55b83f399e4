#pragma once
// The side pages of the designer window: the structure tree, the
// inspector, the palette and the unit list. Each page is a form of its own
// whose main panel the window moves into one of its frames; MainForm is the
// window that hosts it.

#include "platform/ui/form.h"

namespace kv {

class TButton;
class TEdit;
class TListViewItem;
class TTreeViewItem;
class TForm_FFM_Main;
class TListBox;
class TListView;
class TPanel;
class TStringColumn;
class TStringGrid;
class TStringList;
class TTabControl;
class TTreeView;
class TUxInspectorNode;
class TUxObjectInspector;

class TFFMPage : public TForm {
    KV_OBJECT(TFFMPage, TForm)
public:
    explicit TFFMPage(TComponent* AOwner);

    TPanel* PanelMain = nullptr;
    TForm_FFM_Main* MainForm = nullptr;

    // Closing a page that stands as a window of its own hides it.
    void FormClose(TObject* Sender, TCloseAction& Action);

protected:
    // Places the page beside the designer window: to its right or its
    // left, top-aligned or bottom-aligned with it.
    void PlaceBesideMainForm(bool ARight, bool ABottom);
};

class TFormStructer : public TFFMPage {
    KV_OBJECT(TFormStructer, TFFMPage)
public:
    explicit TFormStructer(TComponent* AOwner);

    TTreeView* TreeViewStructer = nullptr; // the design form's named controls

    // A click selects the item's object on the surface.
    void TreeViewStructerClick(TObject* Sender);
    // Dropping an item on another makes the target its object's parent.
    void TreeViewStructerDragChange(TTreeViewItem* SourceItem, TTreeViewItem* DestItem, bool& Allow);
    void TreeViewStructerKeyUp(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    // To the left of the designer window, top-aligned.
    void FormShow(TObject* Sender);
};

class TFormInspector : public TFFMPage {
    KV_OBJECT(TFormInspector, TFFMPage)
public:
    explicit TFormInspector(TComponent* AOwner);

    TTabControl* TabControl1 = nullptr; // properties, events
    TUxObjectInspector* UxObjectInspector1 = nullptr;
    TStringGrid* StringGrid1 = nullptr;  // the events: name, handler
    TStringColumn* StringColumn1 = nullptr;
    TStringColumn* StringColumn2 = nullptr;

    // The object the inspector shows, or none.
    TObject* Inspected() const { return FInspected; }
    // Shows AObject: one events row per event property, each with the
    // handler of the active unit's last line for it.
    void ApplyInpector(TObject* AObject);
    // Writes the edited handler of a row into the active unit's event list.
    void StringGrid1EditingDone(TObject* Sender, int ACol, int ARow);
    // A property was edited: the design view is drawn again with its tree
    // and the selection taken again. A renamed control takes its event
    // lines along; a name another design object bears is refused.
    void UxObjectInspector1NodeChanged(TObject* Sender, TUxInspectorNode* Node);
    // To the left of the designer window, bottom-aligned.
    void FormShow(TObject* Sender);

private:
    // "Self" for the design form itself, else the object's name.
    QString EventObjectName() const;
    TStringList* UnitEvents() const;
    // The index of the first (or last) line of the list for Obj.Event, or -1.
    int EventLine(const QString& AEvent, bool ALast) const;
    QString LineValue(int ALine) const;
    // The inspected object took another name: refused when another design
    // object bears it (or it is empty), else its event lines follow it.
    void Renamed(TComponent* AObject);

    TObject* FInspected = nullptr;
    QString FInspectedName; // the name its event lines are under
};

class TFormObjects : public TFFMPage {
    KV_OBJECT(TFormObjects, TFFMPage)
public:
    explicit TFormObjects(TComponent* AOwner);

    TListBox* ListBoxObjects = nullptr; // the palette's class names
    TButton* Button1 = nullptr;         // clears the choice
    TEdit* Edit1 = nullptr;             // the filter

    void Button1Click(TObject* Sender);
    // Shows the classes whose names hold the filter, in any case.
    void Edit1Change(TObject* Sender);
    // To the right of the designer window, top-aligned.
    void FormShow(TObject* Sender);
};

class TForm_FFM_Units : public TFFMPage {
    KV_OBJECT(TForm_FFM_Units, TFFMPage)
public:
    explicit TForm_FFM_Units(TComponent* AOwner);

    TListView* ListView1 = nullptr; // one item per unit, its index under "FFM"

    // Opens the unit when closed; the designer window comes forward.
    void ListView1ItemClick(TObject* Sender, TListViewItem* AItem);
    // To the right of the designer window, bottom-aligned.
    void FormShow(TObject* Sender);
};

} // namespace kv
