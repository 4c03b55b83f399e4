/*
 * Mirrors a few settings of the designer window and writes each change straight back to it, with
 * no apply step. The constructor loads the present state first and binds the handlers last, so
 * loading triggers none of them. The tab size reaches every existing code editor, while the syntax
 * belongs to the active unit's editor alone.
 */
#include "designer/options_page.h"

#include "designer/designer_facade.h"
#include "designer/designer_window.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/string_list.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/label.h"
#include "platform/ui/style_set.h"
#include "platform/ui/switch.h"

#include <algorithm>
#include <iterator>

namespace kv {

using namespace Qt::StringLiterals;

namespace {

// The syntax box's items, in their order.
constexpr TUxMemoLanguage kOptionSyntaxes[] = {mlPascal, mlCpp, mlJavascript, mlSQL};

// Null when no unit is opened, when the index no longer fits the list, or when the unit has no
// code editor yet; callers must check.
TUxMemo* ActiveUnitEditor(TForm_FFM_Main* main) {
    const arFFM_File& files = main->Facade()->Files;
    if (main->fOpenedTab < 0 || main->fOpenedTab >= int(files.size())) return nullptr;
    return files[main->fOpenedTab].CodCtrl;
}

} // namespace

TForm_FFM_Page_Options::TForm_FFM_Page_Options(TForm_FFM_Main* AMainForm)
    : TForm(AMainForm, 0), FMainForm(AMainForm) {
    SetCaption(u"Options"_s);
    SetClientWidth(300);
    SetClientHeight(130);
    auto* switchLabel = new TLabel(this);
    switchLabel->SetText(u"Dark Theme"_s);
    switchLabel->SetBounds(10, 10, 120, 27);
    switchLabel->SetParent(this);
    Switch1 = new TSwitch(this);
    Switch1->SetName(u"Switch1"_s);
    Switch1->SetBounds(140, 10, 78, 27);
    Switch1->SetParent(this);
    ComboBox1 = NewOptionRow(u"Tab Size"_s, 50);
    for (int i = 1; i <= 8; ++i) ComboBox1->Items()->Add(QString::number(i));
    ComboBox2 = NewOptionRow(u"Syntax"_s, 90);
    ComboBox2->Items()->AddStrings(QStringList{u"Pas"_s, u"C"_s, u"JS"_s, u"SQL"_s});

    // The window's state, before the handlers listen.
    Switch1->SetIsChecked(FMainForm->Switch1->IsChecked());
    // Item 0 reads "1", so a tab size of 4 selects item 3.
    ComboBox1->SetItemIndex(FMainForm->TabSize - 1);
    if (TUxMemo* editor = ActiveUnitEditor(FMainForm)) {
        const auto* at = std::find(std::begin(kOptionSyntaxes), std::end(kOptionSyntaxes), editor->Language());
        // The position in kOptionSyntaxes is also the item index, so both lists must keep the same
        // order: mlJavascript is at 2 and selects "JS". A language outside the table selects
        // nothing.
        ComboBox2->SetItemIndex(at == std::end(kOptionSyntaxes) ? -1 : int(at - std::begin(kOptionSyntaxes)));
    }
    Switch1->OnSwitch = TNotifyEvent::Bind<&TForm_FFM_Page_Options::Switch1Switch>(this);
    ComboBox1->OnChange = TNotifyEvent::Bind<&TForm_FFM_Page_Options::ComboBox1Change>(this);
    ComboBox2->OnChange = TNotifyEvent::Bind<&TForm_FFM_Page_Options::ComboBox2Change>(this);
}

TComboBox* TForm_FFM_Page_Options::NewOptionRow(const QString& caption, float top) {
    auto* label = new TLabel(this);
    label->SetText(caption);
    label->SetBounds(10, top, 120, 27);
    label->SetParent(this);
    auto* box = new TComboBox(this);
    box->SetBounds(140, top, 140, 27);
    box->SetParent(this);
    return box;
}

void TForm_FFM_Page_Options::Switch1Switch(TObject*) {
    // The window's own switch is set first; this page then takes its colours from the window's
    // style book.
    FMainForm->Switch1->SetIsChecked(Switch1->IsChecked());
    ApplyStyleSet(this, static_cast<TColorStyleSet*>(FMainForm->StyleBook()));
}

// Item 3 gives a tab size of 4. Storing it in the window matters as well as updating the open
// editors, since NewCodeEditor reads TabSize for those made later.
void TForm_FFM_Page_Options::ComboBox1Change(TObject*) {
    if (ComboBox1->ItemIndex() < 0) return;
    FMainForm->TabSize = ComboBox1->ItemIndex() + 1;
    for (const rFFM_File& file : FMainForm->Facade()->Files)
        if (file.CodCtrl) file.CodCtrl->SetTabWidth(FMainForm->TabSize);
}

void TForm_FFM_Page_Options::ComboBox2Change(TObject*) {
    const int index = ComboBox2->ItemIndex();
    TUxMemo* editor = ActiveUnitEditor(FMainForm);
    // The index is checked against the table because it is used directly as a position in it; no
    // selection arrives as a negative index.
    if (editor && index >= 0 && index < int(std::size(kOptionSyntaxes))) editor->SetLanguage(kOptionSyntaxes[index]);
}

} // namespace kv
