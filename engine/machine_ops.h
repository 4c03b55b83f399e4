#pragma once
// The opcode handlers of the virtual machine. Each handler reads its operands
// from the record and works on the machine's stack in place; the run loop
// calls the handler cached in the record, one indirect call per instruction.

#include "engine/instruction.h"
#include "engine/virtual_machine.h"

namespace kv {

struct TsxMachineOps {
    struct Handlers; // the handlers themselves, defined with the opcodes

    static TComputeProc Handler(int opcode);

    // Binds a host-call or class record to the scripter's registry.
    static void ResolveHostInstruction(TsxVirtualMachine& m, TSimplifiedCode& c);
    // The registry class a class value stands for; nullptr for nil. A
    // number that is no class of the registry is an error.
    static TsxClass* ClassOfValue(TsxVirtualMachine& m, const TScriptValue& value);

    // Element access of the indexed opcodes; p is the 1-based number of the
    // first index value this level consumes, n the record's index count.
    static TScriptValue GetArrayElement(TsxVirtualMachine& m, const TScriptValue& source, int p, int n, int indexBase);
    static void SetArrayElement(TsxVirtualMachine& m, TScriptValue& target, int p, int n, int indexBase,
                                const TScriptValue& value);

    // Runs records from the current one while it lies in the index range
    // [first, limit), with the run loop's per-instruction steps.
    static void RunBlock(TsxVirtualMachine& m, int first, int limit);
};

} // namespace kv
