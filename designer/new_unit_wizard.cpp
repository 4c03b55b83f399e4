/*
 * Collects a unit kind and name and leaves the outcome in public fields for the caller to read
 * once the form has closed. The radio buttons share one handler that turns their tag into
 * FileKind, and OK copies the typed name to UName and sets IsOK.
 */
#include "designer/new_unit_wizard.h"

#include "designer/designer_dictionary.h"
#include "platform/ui/buttons.h"
#include "platform/ui/check_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/label.h"

namespace kv {

using namespace Qt::StringLiterals;

TForm_FFM_Wizard_NewUnit::TForm_FFM_Wizard_NewUnit(TComponent* AOwner) : TForm(AOwner, 0) {
    const rDictionary& texts = Dictionary();
    SetCaption(texts.Res_Com_Form4);
    SetClientWidth(320);
    SetClientHeight(170);
    // The tag is the value that ends up in FileKind, so it must match the numbering documented
    // there and fit into eight bits.
    const auto radio = [this](const QString& name, const QString& text, int tag, float top) {
        auto* button = new TRadioButton(this);
        button->SetName(name);
        button->SetText(text);
        button->SetTag(tag);
        button->SetBounds(10, top, 300, 22);
        button->SetParent(this);
        button->OnClick = TNotifyEvent::Bind<&TForm_FFM_Wizard_NewUnit::RadioButton1Click>(this);
        return button;
    };
    RadioButton1 = radio(u"RadioButton1"_s, texts.Res_Com_Form4_Rad1, 1, 10);
    RadioButton2 = radio(u"RadioButton2"_s, texts.Res_Com_Form4_Rad2, 2, 36);
    Label1 = new TLabel(this);
    Label1->SetName(u"Label1"_s);
    Label1->SetText(texts.Res_Dia_UName);
    Label1->SetBounds(10, 68, 300, 20);
    Label1->SetParent(this);
    Edit1 = new TEdit(this);
    Edit1->SetName(u"Edit1"_s);
    Edit1->SetBounds(10, 90, 300, 24);
    Edit1->SetParent(this);
    Edit1->SetText(QString());
    const auto button = [this](const QString& name, const QString& text, float left) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetText(text);
        b->SetBounds(left, 130, 100, 28);
        b->SetParent(this);
        return b;
    };
    ButOK = button(u"ButOK"_s, texts.Res_Dia_OK, 100);
    ButOK->OnClick = TNotifyEvent::Bind<&TForm_FFM_Wizard_NewUnit::ButOKClick>(this);
    ButCancel = button(u"ButCancel"_s, texts.Res_Dia_Cancel, 210);
    ButCancel->OnClick = TNotifyEvent::Bind<&TForm_FFM_Wizard_NewUnit::ButCancelClick>(this);
}

void TForm_FFM_Wizard_NewUnit::RadioButton1Click(TObject* Sender) {
    // A sender of another class leaves the kind as it was.
    if (auto* button = ObjectAs<TRadioButton>(Sender)) FileKind = std::uint8_t(button->Tag());
}

void TForm_FFM_Wizard_NewUnit::ButOKClick(TObject*) {
    const bool kindChosen = RadioButton1->IsChecked() || RadioButton2->IsChecked();
    // Refusing leaves the form open and the fields untouched, so the user can complete the entry.
    if (!kindChosen || Edit1->Text().isEmpty()) return;
    IsOK = true;
    UName = Edit1->Text();
    // A modal form ends through its modal result, which also tells the caller mrOk; shown
    // otherwise, it has to be closed directly.
    if (IsModal())
        SetModalResult(mrOk);
    else
        Close();
}

// Only IsOK is reset: FileKind keeps the last clicked kind even after a cancel, so callers must
// test IsOK before using the other fields.
void TForm_FFM_Wizard_NewUnit::ButCancelClick(TObject*) {
    IsOK = false;
    Close();
}

} // namespace kv
