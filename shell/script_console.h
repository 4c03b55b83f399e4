#pragma once
// TkvConsole: the script console object that scripts ("Console") and the
// error report write to. It owns its window (console_form.h), made hidden
// with it; Text shows the window read-only, AddException only writes. A
// script that sets ConsoleForm to nil gives the console its own window
// back: it never writes to no window.

#include "platform/rtl/component.h"
#include "platform/rtl/object_ref.h"

namespace kv {

class TFrmkvConsole;

class TkvConsole : public TComponent {
    KV_OBJECT(TkvConsole, TComponent)
public:
    explicit TkvConsole(TComponent* AOwner);
    ~TkvConsole() override;

    void SetHeaderText(const QString& sText);
    void Text(const QString& sText);
    void AddException(const QString& ExceptMessage);
    // Exactly "B" is the Base Language; anything else NXObject.
    void SetLanguageStyle(const QString& ALan);
    void Show(bool IsReadOnly);

    TDefaultedRef<TFrmkvConsole> ConsoleForm;
};

// The process's console object (nil between resets or when none is made).
TkvConsole* ConsoleObject();

} // namespace kv
