// The designer window's unit tabs and views: rebuilding them from the
// facade's unit list, switching units and views, and the modified mark.
#include "designer/designer_window.h"

#include "designer/designer_facade.h"
#include "designer/designer_pages.h"
#include "designer/form_unit_design.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/buttons.h"
#include "platform/ui/font.h"
#include "platform/ui/list_view.h"
#include "platform/ui/scroll_box.h"
#include "platform/ui/tab_set.h"

namespace kv {

using namespace Qt::StringLiterals;

// The window becomes owner and parent, and client alignment makes the editors fill the same area,
// so callers must leave just one visible. An editor for input gets the current TabSize and starts
// in Pascal; a read-only one keeps the control's own defaults. Keys pressed in either kind go to
// the window's FormKeyDown.
TUxMemo* TForm_FFM_Main::NewCodeEditor(bool readOnly) {
    auto* editor = new TUxMemo(this);
    editor->SetAlign(TAlignLayout::Client);
    editor->SetReadOnly(readOnly);
    if (!readOnly) {
        editor->TextSettings()->Font()->SetSize(16);
        editor->SetTabWidth(TabSize);
        editor->SetLanguage(mlPascal);
    }
    editor->OnKeyDown = TKeyEvent::Bind<&TForm_FFM_Main::FormKeyDown>(this);
    editor->SetParent(this);
    return editor;
}

// FEventLists owns the list. Since each one sits behind its own unique_ptr, the raw pointer stored
// in a unit's Events stays valid when the vector grows, until FreeUnitObjects erases the entry.
TStringList* TForm_FFM_Main::NewEventList() {
    FEventLists.push_back(std::make_unique<TStringList>());
    return FEventLists.back().get();
}

// Can run again at any time after the unit list changed: tabs and list items are rebuilt from
// nothing, while editors, design forms and event lists are made only for open units that lack
// them, so edits in existing ones survive.
void TForm_FFM_Main::Refresh_Files() {
    arFFM_File& files = FFacade->Files;
    TabSet1->ClearTabs();
    TListView* list = FormUnits->ListView1;
    list->BeginUpdate();
    list->Items()->Clear();
    for (int i = 0; i < int(files.size()); ++i) {
        TListViewItem* item = list->Items()->Add();
        item->SetText(files[i].Name);
        item->SetDetail(files[i].ValStr);
        item->SetData(u"FFM"_s, i);
    }
    list->EndUpdate();
    for (int i = 0; i < int(files.size()); ++i) {
        rFFM_File& file = files[i];
        if (!file.IsOpen) continue;
        // The tab carries the unit's index in Files, since closed units get no tab. With unit 0
        // closed and units 1 and 2 open, tab 0 carries 1 and tab 1 carries 2.
        TabSet1->AddTab(file.Name, i);
        if (file.Kind != 2) {
            if (!file.CodCtrl) {
                file.CodCtrl = NewCodeEditor(false);
                file.CodCtrl->Lines()->AddStrings(file.Content_Cod);
                file.CodCtrl->SetVisible(i == 0);
                // Bound after the content is loaded, so that filling the editor does not mark the
                // unit as modified.
                file.CodCtrl->OnChangeTracking = TNotifyEvent::Bind<&TForm_FFM_Main::CodeChanged>(this);
            }
            continue;
        }
        // Taken before the list is assigned, because the event lines may be added only once;
        // filling an existing list again would double every binding in the generated form text.
        const bool freshEvents = !file.Events;
        if (freshEvents) file.Events = NewEventList();
        PrepareFormUnitDesign(file, this, freshEvents);
        if (!file.CodCtrl) {
            file.CodCtrl = NewCodeEditor(false);
            file.CodCtrl->Lines()->AddStrings(file.Content_Cod);
            file.CodCtrl->OnChangeTracking = TNotifyEvent::Bind<&TForm_FFM_Main::CodeChanged>(this);
        }
        if (!file.DfmCtrl) file.DfmCtrl = NewCodeEditor(true);
        // Laid out for drawing without showing a window of its own.
        file.DesCtrl->Realign();
    }
    // Brings fOpenedTab and the visible view in line with the rebuilt tabs; the new editors are
    // not all hidden when they are made.
    if (TabSet1->TabCount() > 0) UnitSwitch(TabSet1);
}

void TForm_FFM_Main::HideUnitViews() {
    for (rFFM_File& file : FFacade->Files) {
        // A view that cannot hide stays as it is; the others still hide.
        try {
            if (file.CodCtrl) file.CodCtrl->SetVisible(false);
        } catch (...) {
        }
        try {
            if (file.DesCtrl) file.DesCtrl->Hide();
        } catch (...) {
        }
        try {
            if (file.DfmCtrl) file.DfmCtrl->SetVisible(false);
        } catch (...) {
        }
    }
}

// fOpenedTab receives the index into Files, not the tab's position, and the other methods rely on
// that. Everything is hidden first, then only the chosen unit's view is shown, so the former unit
// needs no tracking.
void TForm_FFM_Main::UnitSwitch(TObject*) {
    if (TabSet1->TabIndex() < 0) return;
    fOpenedTab = TabSet1->TabData(TabSet1->TabIndex());
    ScrollBox1->SetVisible(false);
    HideUnitViews();
    arFFM_File& files = FFacade->Files;
    if (fOpenedTab >= 0 && fOpenedTab < int(files.size())) {
        rFFM_File& file = files[fOpenedTab];
        ButtonDel->SetEnabled(file.ModName == QLatin1String(kFFMUnitModule));
        if (file.Kind != 2) {
            if (file.CodCtrl) file.CodCtrl->SetVisible(true);
            TabSet2->SetVisible(false);
        } else if (file.DesCtrl) {
            FFacade->EditCtrl = file.DesCtrl;
            fCatchedCtrl = nullptr;
            SizeDesignImage();
            ScrollBox1->SetVisible(true);
            TabSet2->SetVisible(true);
            const int view = file.LastMode;
            // The view runs once, with the unit's own last view.
            FInUnitSwitch = true;
            // Should the new index fire ViewSwitch, the flag makes that call do nothing. The
            // direct ShowView below also covers the case where TabSet2 already stood on this index
            // and reports no change.
            TabSet2->SetTabIndex(view);
            FInUnitSwitch = false;
            ShowView(view);
        }
    }
    FFacade->SetDarkMode(true);
}

void TForm_FFM_Main::ViewSwitch(TObject*) {
    if (!FInUnitSwitch) ShowView(TabSet2->TabIndex());
}

// View 0 is the code, 1 the design surface, and anything higher the form text; a negative index or
// a unit that is not a form unit is ignored. LastMode is written last, so when building the form
// text raises, the unit keeps its former view for the next switch.
void TForm_FFM_Main::ShowView(int view) {
    arFFM_File& files = FFacade->Files;
    if (fOpenedTab < 0 || fOpenedTab >= int(files.size()) || view < 0) return;
    rFFM_File& file = files[fOpenedTab];
    if (file.Kind != 2) return;
    switch (view) {
    case 0:
        ScrollBox1->SetVisible(false);
        if (file.DfmCtrl) file.DfmCtrl->SetVisible(false);
        if (file.CodCtrl) file.CodCtrl->SetVisible(true);
        break;
    case 1:
        if (file.CodCtrl) file.CodCtrl->SetVisible(false);
        if (file.DfmCtrl) file.DfmCtrl->SetVisible(false);
        FFacade->EditCtrl = file.DesCtrl;
        fCatchedCtrl = nullptr;
        SizeDesignImage();
        ScrollBox1->SetVisible(true);
        break;
    default:
        ScrollBox1->SetVisible(false);
        if (file.CodCtrl) file.CodCtrl->SetVisible(false);
        // The text is generated anew from the live form on each visit, so it includes design
        // changes made since the last one. It relies on EditCtrl, which UnitSwitch has pointed at
        // this unit's form.
        Refresh_Dfm();
        if (file.DfmCtrl) {
            file.DfmCtrl->Lines()->Clear();
            file.DfmCtrl->Lines()->AddStrings(MemoDfm->Lines()->ToStringList());
            file.DfmCtrl->SetVisible(true);
        }
        break;
    }
    file.LastMode = view;
}

// Writes the form text of the facade's current form into MemoDfm, from where ShowView copies it.
// Without a valid opened unit the events are null and the text comes out without event lines.
void TForm_FFM_Main::Refresh_Dfm() {
    TCommonCustomForm* form = FFacade->EditCtrl;
    if (!form) throw Exception(u"No form on the design surface"_s);
    const arFFM_File& files = FFacade->Files;
    const TStrings* events = fOpenedTab >= 0 && fOpenedTab < int(files.size()) ? files[fOpenedTab].Events : nullptr;
    // Generated before the memo is cleared, so an error here leaves the previous text standing.
    const QStringList lines = GenerateFormText(form, events);
    MemoDfm->Lines()->Clear();
    MemoDfm->Lines()->AddStrings(lines);
}

void TForm_FFM_Main::CodeChanged(TObject*) { MarkModified(); }

// The caption is built from the unit's name, not from the tab's present text, so repeated changes
// still give "*Unit1" and never a second star.
void TForm_FFM_Main::MarkModified() {
    const arFFM_File& files = FFacade->Files;
    if (TabSet1->TabIndex() < 0 || fOpenedTab < 0 || fOpenedTab >= int(files.size())) return;
    TabSet1->SetTabText(TabSet1->TabIndex(), u"*"_s + files[fOpenedTab].Name);
}

// The facade must let go of the form before it is freed, or EditCtrl would dangle. Clearing the
// pointers at the end lets Refresh_Files build the unit's objects again if it is reopened.
void TForm_FFM_Main::FreeUnitObjects(rFFM_File& AFile) {
    if (FFacade->EditCtrl && FFacade->EditCtrl == AFile.DesCtrl) FFacade->EditCtrl = nullptr;
    TObject::Free(AFile.DesCtrl);
    TObject::Free(AFile.CodCtrl);
    TObject::Free(AFile.DfmCtrl);
    for (auto it = FEventLists.begin(); it != FEventLists.end(); ++it)
        if (it->get() == AFile.Events) {
            // Destroys the list itself, as FEventLists is its owner. The erase invalidates the
            // iterator, so the loop has to end here.
            FEventLists.erase(it);
            break;
        }
    AFile.DesCtrl = nullptr;
    AFile.CodCtrl = nullptr;
    AFile.DfmCtrl = nullptr;
    AFile.Events = nullptr;
}

} // namespace kv
