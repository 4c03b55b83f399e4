#pragma once
// TkvSyntaxForm: a base form with a code editor. The user types a script,
// picks the highlighting language, saves and loads the text to the one
// file "Source.Txt" of the project files folder, and runs the text (Run or
// F5) as a new unit of the active scripter. Scripts reach the editor as
// SyntaxMemo.

#include "shell/forms/basis_form.h"

namespace kv {

class TComboBox;
class TKvProButton;
class TKvProPanel;
class TLayout;
class TMemo;
class TUxMemo;

class TkvSyntaxForm : public TFrmKavrenaBasisForm {
    KV_OBJECT(TkvSyntaxForm, TFrmKavrenaBasisForm)
public:
    explicit TkvSyntaxForm(TComponent* AOwner);

    // The file the editor saves to and loads from.
    static QString SourceFileName();

    void FormCreate(TObject* Sender);
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, QChar& KeyChar, TShiftState Shift);
    void FormVirtualKeyboardShown(TObject* Sender, bool KeyboardVisible, const TRect& Bounds);
    void FormVirtualKeyboardHidden(TObject* Sender, bool KeyboardVisible, const TRect& Bounds);
    void BtnRunClick(TObject* Sender);
    void BtnClearAllClick(TObject* Sender);
    void BtnSaveClick(TObject* Sender);
    void BtnLoadClick(TObject* Sender);
    void CmbLanguageChange(TObject* Sender);

    // ---- the design's components
    TComboBox* CmbLanguage = nullptr;
    TKvProButton* BtnRun = nullptr;
    TKvProButton* BtnClearAll = nullptr;
    TKvProPanel* KvProPanel1 = nullptr;
    TKvProButton* BtnSave = nullptr;
    TKvProButton* BtnLoad = nullptr;
    TLayout* MemoLyt = nullptr;
    TMemo* AndroidMemo = nullptr;

    TUxMemo* SyntaxMemo = nullptr;

private:
    // The editor and its set-up, made once.
    void MakeEditor();
};

} // namespace kv
