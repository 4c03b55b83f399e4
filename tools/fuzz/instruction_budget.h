#pragma once
// Halts a machine's run after a number of instructions: fuzzed loops may
// never end.

#include "engine/virtual_machine.h"

namespace kv {

class TInstructionBudget {
public:
    TInstructionBudget(TsxVirtualMachine& machine, int instructions) : FLeft(instructions) {
        machine.SetCallExecHookEvent(true);
        machine.OnExecHook = {&Count, this};
    }
    TInstructionBudget(const TInstructionBudget&) = delete;
    TInstructionBudget& operator=(const TInstructionBudget&) = delete;

    bool Exhausted() const { return FLeft <= 0; }

private:
    static void Count(void* data, TsxVirtualMachine& machine) {
        if (--static_cast<TInstructionBudget*>(data)->FLeft <= 0) machine.Halt();
    }
    int FLeft;
};

} // namespace kv
