/*
 * Passes the console's calls on to the window it holds and publishes the same calls to scripts.
 * Each method reaches the header label or the memo through ConsoleForm, and ConsoleObject fetches
 * the console from the script environment for C++ callers.
 */
#include "shell/script_console.h"

#include "environment/script_environment.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/reflection_builder.h"
#include "platform/ui/label.h"
#include "shell/console_form.h"

namespace kv {

TkvConsole::TkvConsole(TComponent* AOwner) : TComponent(AOwner) {
    ConsoleForm.SetDefault(TCommonCustomForm::Create<TFrmkvConsole>(this));
    ConsoleForm->Hide();
}

TkvConsole::~TkvConsole() = default;

void TkvConsole::SetHeaderText(const QString& sText) {
    ConsoleForm->LblHeader->SetText(sText);
}

void TkvConsole::Text(const QString& sText) {
    // Appending the one new line keeps a long trace from rewriting the
    // whole memo on every call.
    ConsoleForm->SyntaxMemo->AddLine(sText);
    // Show(true) also locks the memo again, so a memo opened for editing by Show(false) becomes
    // read-only at the next Text.
    Show(true);
}

void TkvConsole::AddException(const QString& ExceptMessage) {
    ConsoleForm->SyntaxMemo->AddLine(ExceptMessage);
}

void TkvConsole::SetLanguageStyle(const QString& ALan) {
    if (ALan == QStringLiteral("B"))
        ConsoleForm->SetMemoLanguageBase();
    else
        ConsoleForm->SetMemoLanguageNxo();
}

void TkvConsole::Show(bool IsReadOnly) {
    ConsoleForm->SyntaxMemo->SetReadOnly(IsReadOnly);
    ConsoleForm->Show();
}

TkvConsole* ConsoleObject() {
    // The cast gives nullptr for a missing object as well as for one of another class, so callers
    // must test the result.
    return dynamic_cast<TkvConsole*>(ScriptEnvironment().ConsoleObject);
}

// Scripts find the members by these strings, so a renamed C++ method has to keep its string.
KV_REFLECT(TkvConsole) {
    c.Constructor<TComponent*>("Create", {"AOwner"});
    c.Field("ConsoleForm", &TkvConsole::ConsoleForm);
    c.Method("SetHeaderText", &TkvConsole::SetHeaderText, {"sText"});
    c.Method("Text", &TkvConsole::Text, {"sText"});
    c.Method("AddException", &TkvConsole::AddException, {"ExceptMessage"});
    c.Method("SetLanguageStyle", &TkvConsole::SetLanguageStyle, {"ALan"});
    c.Method("Show", &TkvConsole::Show, {"IsReadOnly"});
}

} // namespace kv
