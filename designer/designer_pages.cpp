/*
 * Builds the tool windows that stand around the main design window: the structure tree, the
 * inspector, the palette list and the unit list. They share state through MainForm: its selection,
 * the form being edited and the facade's unit records. A click or drop in the tree changes the
 * selection or the form through MainForm, which is then asked to refresh. The inspector edits
 * properties on the live object but keeps event handlers as text lines, "Object.Event = Handler",
 * in the open unit's list. MainForm has to be set before a handler runs, since the handlers use it
 * unchecked.
 */
#include "designer/designer_pages.h"

#include "designer/designer_dictionary.h"
#include "designer/designer_error.h"
#include "designer/designer_facade.h"
#include "designer/designer_window.h"
#include "platform/rtl/reflection.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/variant.h"
#include "platform/rtl/form_text_writer.h"
#include "platform/packs/ux_object_inspector.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/edit.h"
#include "platform/ui/key_codes.h"
#include "platform/ui/switch.h"
#include "platform/ui/buttons.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panels.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/string_grid.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/tree_view.h"

#include <QLocale>
#include <QRegularExpression>

namespace kv {

using namespace Qt::StringLiterals;

// PanelMain fills the window, and the derived pages hang their controls on it. MainForm is not set
// here, so a page's constructor cannot rely on it.
TFFMPage::TFFMPage(TComponent* AOwner) : TForm(AOwner, 0) {
    SetClientWidth(250);
    SetClientHeight(300);
    PanelMain = new TPanel(this);
    PanelMain->SetName(u"PanelMain"_s);
    PanelMain->SetAlign(TAlignLayout::Client);
    PanelMain->SetParent(this);
}

// Hiding instead of freeing keeps the page and its controls for the next time it is shown.
void TFFMPage::FormClose(TObject*, TCloseAction& Action) { Action = caHide; }

// Puts the page against the main window's left or right side, with tops or bottoms level. For a
// main window at left 300, top 100, 800 wide and 600 high, a page 250 wide and 300 high goes to
// left 1100 or 50 and to top 100 or 400. Without a main window it stays where it is.
void TFFMPage::PlaceBesideMainForm(bool ARight, bool ABottom) {
    if (!MainForm) return;
    SetLeft(ARight ? MainForm->Left() + MainForm->Width() : MainForm->Left() - Width());
    SetTop(ABottom ? MainForm->Top() + MainForm->Height() - Height() : MainForm->Top());
}

TFormStructer::TFormStructer(TComponent* AOwner) : TFFMPage(AOwner) {
    TreeViewStructer = new TTreeView(this);
    TreeViewStructer->SetName(u"TreeViewStructer"_s);
    TreeViewStructer->SetAlign(TAlignLayout::Client);
    TreeViewStructer->SetParent(PanelMain);
    // Dragging is on so that a drop can name a new parent; the handler below moves the object on
    // the form itself.
    TreeViewStructer->SetAllowDrag(true);
    // A row too long for the pane shows whole under the pointer.
    TreeViewStructer->SetShowHint(true);
    TreeViewStructer->OnClick = TNotifyEvent::Bind<&TFormStructer::TreeViewStructerClick>(this);
    TreeViewStructer->OnDragChange = TOnDragChange::Bind<&TFormStructer::TreeViewStructerDragChange>(this);
    TreeViewStructer->OnKeyUp = TKeyEvent::Bind<&TFormStructer::TreeViewStructerKeyUp>(this);
    OnShow = TNotifyEvent::Bind<&TFormStructer::FormShow>(this);
    OnClose = TCloseEvent::Bind<&TFormStructer::FormClose>(this);
}

void TFormStructer::FormShow(TObject*) { PlaceBesideMainForm(false, false); }

void TFormStructer::TreeViewStructerClick(TObject*) {
    TTreeViewItem* item = TreeViewStructer->Selected();
    if (!item) return;
    // A row holds a bare pointer, and its object may have been freed since the tree was filled, so
    // the check comes before the pointer is used.
    if (!item->Data() || !IsLiveObject(item->Data())) throw wFFM(u"Dahili hata: Nesne bulunamadı"_s);
    MainForm->SelectCtrl(item->Data());
}

void TFormStructer::TreeViewStructerDragChange(TTreeViewItem* SourceItem, TTreeViewItem* DestItem, bool& Allow) {
    // The tree is rebuilt from the form: it never moves items itself.
    Allow = false;
    if (!DestItem || !SourceItem) return;
    auto* dragged = ObjectAs<TFmxObject>(SourceItem->Data());
    auto* target = ObjectAs<TFmxObject>(DestItem->Data());
    if (!dragged || !target) return;
    if (dragged == MainForm->Facade()->EditCtrl) {
        ShowMessage(u"Kök nesne değiştirilemez"_s);
        return;
    }
    // An object put under its own descendant would close the parent links into a ring cut off from
    // the form.
    if (dragged->IsChild(target)) return;
    dragged->SetParent(target);
    MainForm->SelectCtrl(MainForm->fCatchedCtrl);
    MainForm->Refresh_FFM(false);
}

void TFormStructer::TreeViewStructerKeyUp(TObject*, std::uint16_t& Key, QChar&, TShiftState Shift) {
    // The window's key-down serves Delete already while the surface shows:
    // one press asks once and deletes once.
    if (Key != vkDelete || MainForm->DeleteServedOnKeyDown() || !MainForm->ScrollBox1->Visible()) return;
    MainForm->OnSurfaceKey(Key, Shift);
}

TFormInspector::TFormInspector(TComponent* AOwner) : TFFMPage(AOwner) {
    TabControl1 = new TTabControl(this);
    TabControl1->SetName(u"TabControl1"_s);
    TabControl1->SetAlign(TAlignLayout::Client);
    TabControl1->SetParent(PanelMain);
    // Both tabs must exist before Tabs(0) and Tabs(1) are taken as parents below.
    TabControl1->Add(QString());
    TabControl1->Add(QString());
    UxObjectInspector1 = new TUxObjectInspector(this);
    UxObjectInspector1->SetName(u"UxObjectInspector1"_s);
    UxObjectInspector1->SetAlign(TAlignLayout::Client);
    UxObjectInspector1->SetParent(TabControl1->Tabs(0));
    UxObjectInspector1->OnNodeChanged =
        TUxInspectorNodeEvent::Bind<&TFormInspector::UxObjectInspector1NodeChanged>(this);
    StringGrid1 = new TStringGrid(this);
    StringGrid1->SetName(u"StringGrid1"_s);
    StringGrid1->SetAlign(TAlignLayout::Client);
    StringGrid1->SetParent(TabControl1->Tabs(1));
    StringColumn1 = new TStringColumn(this);
    StringColumn1->SetName(u"StringColumn1"_s);
    StringColumn1->SetHeader(u"Name"_s);
    // The name cell is read back as the event's key when an edit ends, so the user must not change
    // it.
    StringColumn1->SetReadOnly(true);
    StringColumn1->SetParent(StringGrid1);
    StringColumn2 = new TStringColumn(this);
    StringColumn2->SetName(u"StringColumn2"_s);
    StringColumn2->SetHeader(u"Value"_s);
    StringColumn2->SetParent(StringGrid1);
    StringGrid1->SetRowCount(0);
    StringGrid1->OnEditingDone = TOnEditingDone::Bind<&TFormInspector::StringGrid1EditingDone>(this);
    OnShow = TNotifyEvent::Bind<&TFormInspector::FormShow>(this);
    OnClose = TCloseEvent::Bind<&TFormInspector::FormClose>(this);
}

void TFormInspector::FormShow(TObject*) { PlaceBesideMainForm(false, true); }

// The left part of an event line's key. The design form answers to Self, so its lines survive a
// change of its name; an inspected object that is not a component gives an empty name.
QString TFormInspector::EventObjectName() const {
    if (FInspected == MainForm->Facade()->EditCtrl) return u"Self"_s;
    auto* component = ObjectAs<TComponent>(FInspected);
    return component ? component->Name() : QString();
}

// The open unit's own list, not a copy: edits through it change the unit. Null when no unit is
// open or the unit has no list, so callers check before use.
TStringList* TFormInspector::UnitEvents() const {
    const arFFM_File& files = MainForm->Facade()->Files;
    const int unit = MainForm->fOpenedTab;
    return unit >= 0 && unit < int(files.size()) ? files[unit].Events : nullptr;
}

int TFormInspector::EventLine(const QString& AEvent, bool ALast) const {
    TStringList* events = UnitEvents();
    if (!events) return -1;
    const QString key = EventObjectName() + u'.' + AEvent;
    int found = -1;
    for (int i = 0; i < events->Count(); ++i) {
        const QString& line = events->Strings(i);
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed() != key) continue;
        found = i;
        if (!ALast) break;
    }
    return found;
}

// Takes a line number that EventLine found: the list is used without a null check.
// "KvButton1.OnClick = Unit1.Go" gives "Unit1.Go".
QString TFormInspector::LineValue(int ALine) const {
    const QString& line = UnitEvents()->Strings(ALine);
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

void TFormInspector::ApplyInpector(TObject* AObject) {
    // The name is kept beside the object because a rename in the inspector has already happened
    // when this page hears of it; Renamed needs the old name to find the event lines.
    FInspected = AObject;
    auto* component = ObjectAs<TComponent>(AObject);
    FInspectedName = component ? component->Name() : QString();
    UxObjectInspector1->SetInspectedObject(AObject);
    StringGrid1->BeginUpdate();
    // Clearing first removes the previous object's events and leaves the grid empty when the new
    // object has none to show.
    StringGrid1->SetRowCount(0);
    // A live form of quick design has no unit and so no event lines.
    if (AObject && MainForm->ToolBar1->Enabled() && UnitEvents()) {
        std::vector<QString> names;
        for (const TPropertyInfo* prop : StreamedProperties(AObject->ClassType()))
            if (prop->IsEvent()) names.push_back(prop->Name());
        StringGrid1->SetRowCount(int(names.size()));
        for (int row = 0; row < int(names.size()); ++row) {
            StringGrid1->SetCells(0, row, names[row]);
            const int line = EventLine(names[row], true);
            StringGrid1->SetCells(1, row, line >= 0 ? LineValue(line) : QString());
        }
    }
    StringGrid1->EndUpdate();
}

void TFormInspector::StringGrid1EditingDone(TObject*, int, int ARow) {
    TStringList* events = UnitEvents();
    if (!events || ARow < 0 || ARow >= StringGrid1->RowCount()) return;
    const QString event = StringGrid1->Cells(0, ARow);
    const QString value = StringGrid1->Cells(1, ARow).trimmed();
    const int line = EventLine(event, false);
    // A handler is a routine's name, plain or with its unit: a blank, an
    // "=" or a line break would break the event line and the form text.
    static const QRegularExpression handlerName(u"^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"_s);
    // "Go" and "Unit1.Go" pass; "1Go", "Go now" and "A.B.C" do not. A refused entry is replaced in
    // the cell by the stored handler before the message appears. An empty value skips the test
    // because it means removal.
    if (!value.isEmpty() && !handlerName.match(value).hasMatch()) {
        const int shown = EventLine(event, true);
        StringGrid1->SetCells(1, ARow, shown >= 0 ? LineValue(shown) : QString());
        ShowMessage(DictionaryFormat(Dictionary().Res_Err_InvalidName, value));
        return;
    }
    const QString text = EventObjectName() + u'.' + event + u" = "_s + value;
    if (line >= 0) {
        // Clearing the cell deletes the line, so no key is left with an empty handler. Clearing a
        // cell that had no line does nothing.
        if (value.isEmpty())
            events->Delete(line);
        else
            events->SetStrings(line, text);
    } else if (!value.isEmpty()) {
        events->Add(text);
    }
}

void TFormInspector::UxObjectInspector1NodeChanged(TObject*, TUxInspectorNode*) {
    // The inspector reports a changed node, not which property it was, so a rename is found by
    // comparing names. Renamed runs first because it can throw, and then neither the refresh nor
    // the new selection takes place.
    if (auto* component = ObjectAs<TComponent>(FInspected); component && component->Name() != FInspectedName)
        Renamed(component);
    MainForm->Refresh_FFM(false);
    MainForm->SelectCtrl(MainForm->fCatchedCtrl);
}

void TFormInspector::Renamed(TComponent* AObject) {
    const QString name = AObject->Name();
    // Names repeat nowhere in a design form (the reader refuses a saved
    // text that repeats one), and an object of no name drops out of the
    // surface and the tree with its handlers.
    if (name.isEmpty() || MainForm->DesignNameTaken(name, AObject)) {
        // The old name goes back and the inspector shows it again before the throw, so the form is
        // whole when the error surfaces. The refused name was copied above for the message.
        AObject->SetName(FInspectedName);
        UxObjectInspector1->RefreshValues();
        if (name.isEmpty()) throw EComponentError(u"Component name \"\" is not valid"_s);
        throw EComponentError(u"A component named %1 already exists"_s.arg(name));
    }
    // The design form's own lines stand under Self whatever its name; a
    // control's lines go under its new name, or the next save drops them.
    TStringList* events = UnitEvents();
    if (events && AObject != MainForm->Facade()->EditCtrl && !FInspectedName.isEmpty()) {
        // The dot belongs to the prefix: renaming KvButton1 must not touch KvButton10.OnClick.
        // With the new name KvOk, "KvButton1.OnClick = Go" becomes "KvOk.OnClick = Go".
        const QString before = FInspectedName + u'.';
        for (int i = 0; i < events->Count(); ++i)
            if (events->Strings(i).startsWith(before))
                events->SetStrings(i, name + u'.' + events->Strings(i).mid(before.size()));
    }
    // The next rename is compared with this name; left at the old one, every later property edit
    // would look like a rename.
    FInspectedName = name;
}

TFormObjects::TFormObjects(TComponent* AOwner) : TFFMPage(AOwner) {
    Button1 = new TButton(this);
    Button1->SetName(u"Button1"_s);
    Button1->SetAlign(TAlignLayout::Top);
    Button1->SetParent(PanelMain);
    ListBoxObjects = new TListBox(this);
    ListBoxObjects->SetName(u"ListBoxObjects"_s);
    ListBoxObjects->SetAlign(TAlignLayout::Client);
    ListBoxObjects->SetParent(PanelMain);
    Edit1 = new TEdit(this);
    Edit1->SetName(u"Edit1"_s);
    Edit1->SetAlign(TAlignLayout::Top);
    Edit1->SetTextPrompt(u"Filter"_s);
    Edit1->SetParent(PanelMain);
    Button1->OnClick = TNotifyEvent::Bind<&TFormObjects::Button1Click>(this);
    Edit1->OnChangeTracking = TNotifyEvent::Bind<&TFormObjects::Edit1Change>(this);
    OnShow = TNotifyEvent::Bind<&TFormObjects::FormShow>(this);
    OnClose = TCloseEvent::Bind<&TFormObjects::FormClose>(this);
}

void TFormObjects::FormShow(TObject*) { PlaceBesideMainForm(true, false); }

// Index -1 means no palette class is chosen, the state InsertControl also leaves behind after
// placing a control.
void TFormObjects::Button1Click(TObject*) { ListBoxObjects->SetItemIndex(-1); }

void TFormObjects::Edit1Change(TObject*) {
    const QLocale locale;
    // Filter and item text are lowered by the same locale, so Turkish dotted and dotless i match
    // alike on both sides.
    const QString filter = locale.toLower(Edit1->Text());
    for (int i = 0; i < ListBoxObjects->Count(); ++i) {
        TListBoxItem* item = ListBoxObjects->ListItems(i);
        // Items are hidden, not removed: InsertControl uses the list index as the palette row, and
        // removal would shift it.
        item->SetVisible(filter.isEmpty() || locale.toLower(item->Text()).contains(filter));
    }
    ListBoxObjects->Repaint();
}

TForm_FFM_Units::TForm_FFM_Units(TComponent* AOwner) : TFFMPage(AOwner) {
    // Read once, when the window is made; a language chosen later does not reach this caption from
    // here.
    SetCaption(Dictionary().Res_Com_Form6);
    ListView1 = new TListView(this);
    ListView1->SetName(u"ListView1"_s);
    ListView1->SetAlign(TAlignLayout::Client);
    ListView1->SetParent(PanelMain);
    ListView1->OnItemClick = TListViewItemEvent::Bind<&TForm_FFM_Units::ListView1ItemClick>(this);
    OnShow = TNotifyEvent::Bind<&TForm_FFM_Units::FormShow>(this);
}

void TForm_FFM_Units::FormShow(TObject*) { PlaceBesideMainForm(true, true); }

void TForm_FFM_Units::ListView1ItemClick(TObject*, TListViewItem* AItem) {
    arFFM_File& files = MainForm->Facade()->Files;
    // The item carries its unit's index in Files, which need not be its row. It is checked because
    // Files may have changed since the list was filled.
    const int index = AItem->Data(u"FFM"_s).AsInteger();
    if (index < 0 || index >= int(files.size()))
        throw EArgumentOutOfRangeException(u"Argument out of range"_s);
    if (!files[index].IsOpen) {
        // The flag is set before the refresh so that the refresh finds the unit open. A unit
        // already open skips both and only brings the main window forward.
        files[index].IsOpen = true;
        MainForm->Refresh_Files();
        MainForm->ReapplyTheme();
    }
    MainForm->Show();
    MainForm->BringToFront();
}

} // namespace kv
