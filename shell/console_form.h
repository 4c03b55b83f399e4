#pragma once
// TFrmkvConsole: the window that shows script errors, exception reports
// and query traces: a top bar with a back button, a menu button and the
// header label, and a read-only code editor filling the rest. The console
// object (script_console.h) writes into it and shows it; the window only
// makes its editor, switches the highlighting and hides itself on Back.

#include "platform/ui/form.h"

namespace kv {

class TLabel;
class TRectangle;
class TSpeedButton;
class TUxMemo;

class TFrmkvConsole : public TForm {
    KV_OBJECT(TFrmkvConsole, TForm)
public:
    // A form that reads no resource; make it with Create<TFrmkvConsole>.
    explicit TFrmkvConsole(TComponent* AOwner);

    // Makes the editor (once; showing makes it when it is missing).
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void SetMemoLanguageBase();
    void SetMemoLanguageNxo();
    void BtnGoBackClick(TObject* Sender);

    TRectangle* LytTopBar = nullptr;
    TSpeedButton* BtnGoBack = nullptr;
    TSpeedButton* BtnFormMenu = nullptr;
    TLabel* LblHeader = nullptr;
    TUxMemo* SyntaxMemo = nullptr;
};

} // namespace kv
