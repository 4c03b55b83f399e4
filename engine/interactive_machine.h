#pragma once
// A machine for a program with a user interface: a pause waits in a nested
// event loop of the thread, so that the interface (and the debugger's
// commands, which arrive as events) goes on while the script stands still.

#include "engine/virtual_machine.h"

namespace kv {

class TsxInteractiveMachine : public TsxVirtualMachine {
    KV_OBJECT(TsxInteractiveMachine, TsxVirtualMachine)
public:
    using TsxVirtualMachine::TsxVirtualMachine;

    // Handles the thread's events until the machine is no longer paused.
    void DoPausedWait() override;

    // A machine factory for scripters whose units run this machine.
    static TsxVirtualMachine* Create(TsxVirtualMachines* collection);
};

} // namespace kv
