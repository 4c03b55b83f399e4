#pragma once
// TForm_FFM_Wizard_NewUnit: asks for the kind and the name of a new unit.
// OK closes it only with a kind chosen and a name typed; the name is passed
// on as typed (unit management checks it).

#include "platform/ui/form.h"

#include <cstdint>

namespace kv {

class TButton;
class TEdit;
class TLabel;
class TRadioButton;

class TForm_FFM_Wizard_NewUnit : public TForm {
    KV_OBJECT(TForm_FFM_Wizard_NewUnit, TForm)
public:
    explicit TForm_FFM_Wizard_NewUnit(TComponent* AOwner);

    void RadioButton1Click(TObject* Sender);
    void ButOKClick(TObject* Sender);
    void ButCancelClick(TObject* Sender);

    TRadioButton* RadioButton1 = nullptr; // code only, tag 1
    TRadioButton* RadioButton2 = nullptr; // form unit, tag 2
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* ButOK = nullptr;
    TButton* ButCancel = nullptr;

    bool IsOK = false;
    QString UName;
    std::uint8_t FileKind = 0; // 1 code only, 2 form unit, 0 none chosen
};

} // namespace kv
