#pragma once
// TkvConsole: the script console object that scripts ("Console") and the
// error report write to. It owns its window (console_form.h), made hidden
// with it; Text shows the window read-only, AddException only writes.

#include "platform/rtl/component.h"

namespace kv {

class TFrmkvConsole;

class TkvConsole : public TComponent {
    KV_OBJECT(TkvConsole, TComponent)
public:
    explicit TkvConsole(TComponent* AOwner);

    void SetHeaderText(const QString& sText);
    void Text(const QString& sText);
    void AddException(const QString& ExceptMessage);
    // Exactly "B" is the Base Language; anything else NXObject.
    void SetLanguageStyle(const QString& ALan);
    void Show(bool IsReadOnly);

    TFrmkvConsole* ConsoleForm = nullptr;
};

// The process's console object (nil between resets or when none is made).
TkvConsole* ConsoleObject();

} // namespace kv
