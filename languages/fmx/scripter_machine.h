#pragma once
// The machine of script units in a program with a user interface: messages
// and input go through the dialog service, and a pause waits in the
// application's message loop, so the interface (and the debugger's
// commands, which arrive as messages) goes on while the script stands still.
//
// While it waits, the machine takes the application's exception handler:
// an exception that a message handler raises meanwhile ends the wait and is
// raised again at the paused instruction, where the script sees it as its
// own run-time error. Waits nest; only the outermost one swaps the handler.

#include "engine/virtual_machine.h"
#include "platform/ui/ui_events.h"

#include <memory>

namespace kv {

class TScripterMachine : public TsxVirtualMachine {
    KV_OBJECT(TScripterMachine, TsxVirtualMachine)
public:
    explicit TScripterMachine(TsxVirtualMachines* ACollection = nullptr);
    ~TScripterMachine() override;

    void DoShowMessage(const QString& AText) override;
    bool DoInputQuery(const QString& ACaption, const QString& APrompt, QString& AValue) override;
    void DoPausedWait() override;

    // Nesting depth of paused waits; 0 when the machine does not wait.
    int Hooking() const { return FHooking; }

    // A machine factory for scripters whose units run this machine.
    static TsxVirtualMachine* Create(TsxVirtualMachines* ACollection);

private:
    void CaptureException(TObject* Sender, Exception* E);

    TExceptionEvent FOldOnException;
    int FHooking = 0;
    std::unique_ptr<Exception> FExceptionRaised;
};

} // namespace kv
