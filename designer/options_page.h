#pragma once
// TForm_FFM_Page_Options: the designer's options, which act at once: the
// dark theme (mirrors the window's theme switch), the tab size of every
// code editor and the syntax of the active unit's code editor.

#include "platform/ui/form.h"

namespace kv {

class TComboBox;
class TForm_FFM_Main;
class TLabel;
class TSwitch;

class TForm_FFM_Page_Options : public TForm {
    KV_OBJECT(TForm_FFM_Page_Options, TForm)
public:
    // Takes its state from the designer window, which owns it.
    explicit TForm_FFM_Page_Options(TForm_FFM_Main* AMainForm);

    void Switch1Switch(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox2Change(TObject* Sender);

    TSwitch* Switch1 = nullptr;
    TComboBox* ComboBox1 = nullptr; // "1" to "8"
    TComboBox* ComboBox2 = nullptr; // "Pas", "C", "JS", "SQL"

private:
    TComboBox* NewOptionRow(const QString& caption, float top);
    TForm_FFM_Main* FMainForm;
};

} // namespace kv
