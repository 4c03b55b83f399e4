#pragma once
// The opcode handlers of the virtual machine. Each handler reads its operands
// from the record and works on the machine's stack in place; the run loop
// calls the handler cached in the record, one indirect call per instruction.

#include "engine/instruction.h"
#include "engine/virtual_machine.h"

namespace kv {

struct TsxMachineOps {
    struct Handlers; // the handlers themselves, defined with the opcodes
    struct Fused;    // the handlers of the execution form's fused records

    static TComputeProc Handler(int opcode);
    // The handler of a for loop step's add (see for_loop_shape.h).
    static TComputeProc ForLoopStepHandler();

    // The registry class a class value stands for; nullptr for nil. A
    // number that is no class of the registry is an error.
    static TsxClass* ClassOfValue(const TsxVirtualMachine& m, const TScriptValue& value);

    // Element access of the indexed opcodes; p is the 1-based number of the
    // first index value this level consumes, n the record's index count.
    static TScriptValue GetArrayElement(TsxVirtualMachine& m, const TSimplifiedCode& at,
                                        const TScriptValue& source, int p, int n, int indexBase);
    static void SetArrayElement(TsxVirtualMachine& m, const TSimplifiedCode& at, TScriptValue& target, int p,
                                int n, int indexBase, const TScriptValue& value);
    // The write into an object's element through its class's default
    // property; false when t is no live object with one.
    static bool SetDefaultPropertyElement(TsxVirtualMachine& m, const TSimplifiedCode& at, const TScriptValue& t,
                                          int p, int indexBase, const TScriptValue& value);

    // Hands a message to the run-time error report at the record and raises.
    [[noreturn]] static void Report(TsxVirtualMachine& m, const TSimplifiedCode& at, const QString& text);
    // The same with the record's source position appended and a name put in
    // for "%1".
    [[noreturn]] static void ReportWithPosition(TsxVirtualMachine& m, const TSimplifiedCode& at,
                                                const QString& messageTemplate, const QString& name);
};

} // namespace kv
