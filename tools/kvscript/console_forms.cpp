/*
 * Replaces the engine's dialogs and form making with versions that work on a plain console.
 * InstallConsoleForms hands the engine one dialogs object, one form factory and a form class whose
 * constructor raises. Messages and questions then go through standard output and input, while both
 * ways of making a form, the factory and the constructor, end in the same run-time error.
 */
#include "console_forms.h"

#include "engine/engine_errors.h"
#include "engine/script_based_object.h"
#include "engine/script_dialogs.h"
#include "engine/scripter_defaults.h"
#include "platform/rtl/class_list.h"
#include "platform/rtl/component.h"
#include "platform/rtl/reflection_builder.h"

#include <QByteArray>

#include <cstdio>

namespace kv {

// Keep this text ASCII: RaiseNoForms decodes it as Latin-1, so a UTF-8 character beyond that would
// come out garbled.
const char* const kFormsNeedTheClient = "Forms need the client: this runner has no user interface";

namespace {

[[noreturn]] void RaiseNoForms() { RaiseRuntimeError(QString::fromLatin1(kFormsNeedTheClient)); }

class TConsoleDialogs final : public TsxScriptDialogs {
public:
    void ShowMessage(const QString& text) override { WriteLine(text); }

    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override {
        WriteLine(prompt);
        QByteArray line;
        int c = 0;
        bool read = false;
        // Bytes are gathered up to the line end and decoded together, so a multi-byte UTF-8
        // character is not split.
        while ((c = std::getc(stdin)) != EOF) {
            read = true;
            if (c == '\n') break;
            line.append(static_cast<char>(c));
        }
        // Only end of input before any byte counts as cancel, and value is then left as it was. An
        // empty line answers with empty text, and a last line without a line end is still taken.
        if (!read) return false;
        // A line ended by "\r\n" gives the same answer as one ended by "\n": "ab\r" becomes "ab".
        if (line.endsWith('\r')) line.chop(1);
        value = QString::fromUtf8(line);
        return true;
    }

    void Beep() override {}

private:
    // Flushed at once: the answer may depend on what was shown.
    static void WriteLine(const QString& text) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

class TConsoleFormFactory final : public TScriptFormFactory {
public:
    TComponent* CreateScriptForm(TComponent*, TsxVirtualMachine*) override { RaiseNoForms(); }
};

} // namespace

namespace console {

// The class scripts know as TScriptForm, so that they compile as in the
// client; making one (TScriptForm.Create, or the design form of a form
// unit) is refused.
class TScriptForm : public TComponent, public IScriptBasedForm {
    KV_OBJECT(TScriptForm, TComponent)
public:
    explicit TScriptForm(TComponent* AOwner = nullptr) : TComponent(AOwner) { RaiseNoForms(); }

    // The constructor always raises, so no finished object exists to call these overrides on.
    TsxScript* GetRunScript() override { return nullptr; }
    TStrings* GetSaveProps() override { return nullptr; }
    TStrings* GetSaveEvents() override { return nullptr; }
    TComponent* GetFormComponent() override { return this; }
    TsxScript* GetFormRunScript() override { return nullptr; }
    void SetFormRunScript(TsxScript*) override {}
    void SetOnReadState(const TNotifyEvent&) override {}
};

KV_REFLECT(TScriptForm) { c.VirtualConstructor<TComponent*>("Create", {"AOwner"}); }

} // namespace console

void InstallConsoleForms() {
    // Live until the program ends, as the defaults that point at them.
    static TConsoleDialogs dialogs;
    static TConsoleFormFactory factory;
    SetScriptDialogs(&dialogs);
    RegisterScriptBasedFormClass(console::TScriptForm::StaticClass());
    RegisterClass(console::TScriptForm::StaticClass());
    SetDefaultScriptFormClass(console::TScriptForm::StaticClass());
    SetScriptFormFactory(&factory);
}

} // namespace kv
