#pragma once
// TFormDfm: the read-only form text of the design, refreshed from the
// designer window and exported to a file. It stays a window of its own,
// placed to the left of the designer window, level with its bottom.

#include "platform/ui/form.h"

namespace kv {

class TButton;
class TForm_FFM_Main;
class TSaveDialog;
class TUxMemo;

class TFormDfm : public TForm {
    KV_OBJECT(TFormDfm, TForm)
public:
    explicit TFormDfm(TComponent* AOwner);

    void Button1Click(TObject* Sender); // export
    void Button2Click(TObject* Sender); // refresh
    // The file an export writes for a chosen name: ".dfm" is added when the
    // name does not end in it already.
    static QString ExportFileName(const QString& AChosen);

    TUxMemo* Memo1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TForm_FFM_Main* MainForm = nullptr;

protected:
    void DoShow() override;
};

} // namespace kv
