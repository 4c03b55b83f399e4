#include "engine/interactive_machine.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace kv {

void TsxInteractiveMachine::DoPausedWait() {
    // The host learns of the pause once, then either its debug hook runs
    // again and again or the thread's events are handled one batch at a
    // time (waiting for them, not spinning), until the pause ends, the run
    // has nothing left to do or it reached the record it stops at.
    DoSingleDebugHook();
    do {
        if (!DoDebugHook()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } while (Paused() && NextInstruction() && NextInstruction() != StopInstruction());
}

TsxVirtualMachine* TsxInteractiveMachine::Create(TsxVirtualMachines* collection) {
    return new TsxInteractiveMachine(collection);
}

} // namespace kv
