// A debug session of a Base Language unit, driven as a user interface
// drives it: the paused machine waits in a nested event loop and each
// debugger command arrives as an event. Breakpoints, stepping into, over
// and out of routines, running to a record, and the run form: the machine
// runs the emitted records while a breakpoint or a step is on.

#include "base_language_support.h"

#include "languages/fmx/scripter_machine.h"
#include "platform/ui/application.h"
#include "engine/script_breakpoints.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

QCoreApplication& App() {
    // The paused wait handles the application's messages.
    Application();
    return *QCoreApplication::instance();
}

// Rows (1-based) of the unit below.
const char* const kSource = "var log;\r\n"            // 1
                            "procedure Inner;\r\n"    // 2
                            "begin\r\n"               // 3
                            "  log := log + 'i';\r\n" // 4
                            "  log := log + 'j';\r\n" // 5
                            "end;\r\n"                // 6
                            "procedure Outer;\r\n"    // 7
                            "begin\r\n"               // 8
                            "  log := log + 'o';\r\n" // 9
                            "  Inner;\r\n"            // 10
                            "  log := log + 'p';\r\n" // 11
                            "end;\r\n"                // 12
                            "begin\r\n"               // 13
                            "  log := '';\r\n"        // 14
                            "  Outer;\r\n"            // 15
                            "  log := log + 'm';\r\n" // 16
                            "  Result := log;\r\n"    // 17
                            "end.";                   // 18

// The session: each time the machine pauses, the row it stands at is
// logged and the next command is posted to the event loop it waits in.
class TSession {
public:
    TSession() {
        App();
        FScripter.SetMachineFactory(&TScripterMachine::Create);
        FUnit = FScripter.AddScript();
        FScripter.SetCurrentScript(FUnit);
        FUnit->SetSourceText(QString::fromUtf8(kSource));
        FUnit->ExpandDebugInfo(true);
        FScripter.OnBreakpointStop = [this](TObject*) { ++BreakpointStops; };
        FScripter.OnSingleDebugHook = [this](TObject*) { OnPause(this, Machine()); };
    }

    TsxVirtualMachine& Machine() { return *FUnit->VirtualMachine(); }
    TBaseScripter& Scripter() { return FScripter; }
    // What to do at each pause, in order; with none left the run goes on.
    void Then(std::function<void(TsxVirtualMachine&)> command) { FCommands.push_back(std::move(command)); }
    TScriptValue Run() { return FScripter.Execute(); }

    std::vector<int> Rows; // the row of each pause
    int BreakpointStops = 0;
    int DerivedRecordsSeenPaused = 0;

private:
    // Each pause announces itself once to the host; a step that ends one
    // announces itself too, unpaused.
    static void OnPause(void* data, TsxVirtualMachine& m) {
        auto* self = static_cast<TSession*>(data);
        if (!m.Paused()) return;
        self->Rows.push_back(m.DebugExecutionLine());
        if (m.NextInstruction() && m.NextInstruction()->FDerived) ++self->DerivedRecordsSeenPaused;
        std::function<void(TsxVirtualMachine&)> command = [](TsxVirtualMachine& machine) {
            machine.SetPaused(false);
        };
        if (self->FNext < self->FCommands.size()) command = self->FCommands[self->FNext++];
        TsxVirtualMachine* machine = &m;
        QTimer::singleShot(0, [command, machine] { command(*machine); });
    }

    TBaseScripter FScripter;
    TsxScript* FUnit = nullptr;
    std::vector<std::function<void(TsxVirtualMachine&)>> FCommands;
    std::size_t FNext = 0;
};

TEST(Debugger, BreakpointsStopInOrderAndCountTheirPasses) {
    TSession s;
    TsxVirtualMachine& m = s.Machine();
    ASSERT_FALSE(m.DebugToggleBreakLine(4) == nullptr);
    m.DebugToggleBreakLine(11);
    EXPECT_EQ(m.BreakPoints()->Count(), 2);
    EXPECT_EQ(s.Run().AsString(), QStringLiteral("oijpm"));
    EXPECT_EQ(s.Rows, (std::vector<int>{4, 11}));
    EXPECT_EQ(s.BreakpointStops, 2);
    EXPECT_EQ(s.DerivedRecordsSeenPaused, 0);
    // A second run passes the same breakpoints again.
    s.Run();
    EXPECT_EQ(m.BreakPoints()->BreakPointByLine(4)->PassCount(), 2);
}

TEST(Debugger, RemovingABreakpointLeavesTheRecordAsItWas) {
    TSession s;
    TsxVirtualMachine& m = s.Machine();
    TSimplifiedCode* record = m.InstructionByLine(9);
    ASSERT_NE(record, nullptr);
    const TSimplifiedCode before = *record;
    EXPECT_FALSE(m.DebugToggleBreakPoint(record)); // set
    EXPECT_EQ(record->OpCode, inBreakPoint);
    EXPECT_EQ(m.InstructionByLine(9), record);
    // Removed while the machine stands paused at it: the run goes on
    // through the record itself.
    s.Then([record](TsxVirtualMachine& machine) {
        EXPECT_TRUE(machine.DebugToggleBreakPoint(record));
        EXPECT_EQ(machine.NextInstruction(), record);
        machine.SetPaused(false);
    });
    EXPECT_EQ(s.Run().AsString(), QStringLiteral("oijpm"));
    EXPECT_EQ(s.Rows, (std::vector<int>{9}));
    EXPECT_EQ(record->OpCode, before.OpCode);
    EXPECT_EQ(record->Next, before.Next);
    EXPECT_EQ(record->Compute, before.Compute);
    EXPECT_EQ(record->vInteger, before.vInteger);
    EXPECT_EQ(record->vString, before.vString);
    EXPECT_EQ(record->vDebugInfo, before.vDebugInfo);
    EXPECT_EQ(m.BreakPoints()->Count(), 0);
    EXPECT_FALSE(m.BreakpointsActive());
}

TEST(Debugger, ARoutineEntryHoldsNoBreakpointOfItsOwn) {
    TSession s;
    TsxVirtualMachine& m = s.Machine();
    TSimplifiedCode* entry = m.EntryPoint(QStringLiteral("Inner"));
    ASSERT_NE(entry, nullptr);
    // The entry's row (2) has no other record: nothing is set.
    EXPECT_FALSE(m.DebugToggleBreakPoint(entry));
    EXPECT_EQ(m.BreakPoints()->Count(), 0);
    EXPECT_EQ(m.DebugToggleBreakLine(99), nullptr);
}

TEST(Debugger, SteppingByRowsIntoOverAndOutOfRoutines) {
    TSession s;
    TsxVirtualMachine& m = s.Machine();
    m.DebugToggleBreakLine(9);
    s.Then([](TsxVirtualMachine& x) { x.DebugStepOverLine(); });   // at 9
    s.Then([](TsxVirtualMachine& x) { x.DebugStepOverLine(); });   // at 10: over Inner
    s.Then([](TsxVirtualMachine& x) { x.DebugRunUntilReturn(); }); // at 11: out to the caller
    s.Then([](TsxVirtualMachine& x) { x.DebugTraceIntoLine(); });  // at 16
    EXPECT_EQ(s.Run().AsString(), QStringLiteral("oijpm"));
    EXPECT_EQ(s.Rows, (std::vector<int>{9, 10, 11, 16, 17}));

    TSession t;
    t.Machine().DebugToggleBreakLine(10);
    t.Then([](TsxVirtualMachine& x) { x.DebugTraceIntoLine(); }); // at 10: into Inner
    t.Then([](TsxVirtualMachine& x) { x.DebugTraceIntoLine(); }); // at 4
    EXPECT_EQ(t.Run().AsString(), QStringLiteral("oijpm"));
    EXPECT_EQ(t.Rows, (std::vector<int>{10, 4, 5}));
}

TEST(Debugger, SteppingByRecords) {
    // At the call of Inner, stepping over runs the whole routine; stepping
    // into pauses inside it, past its entry.
    TSession s;
    TSimplifiedCode* call = nullptr;
    for (TSimplifiedCode* c = s.Machine().InstructionByLine(10); c; c = c->Next)
        if (c->OpCode == inCall) {
            call = c;
            break;
        }
    ASSERT_NE(call, nullptr);
    s.Machine().DebugToggleBreakPoint(call);
    s.Then([](TsxVirtualMachine& x) { x.DebugStepOver(); });
    EXPECT_EQ(s.Run().AsString(), QStringLiteral("oijpm"));
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(s.Rows[0], 10);
    EXPECT_EQ(s.Machine().DebugStackLevel(), 0);

    TSession t;
    t.Machine().DebugToggleBreakLine(10);
    int levelAtCall = -1, levelInside = -1;
    t.Then([&levelAtCall](TsxVirtualMachine& x) {
        levelAtCall = x.DebugStackLevel();
        x.DebugTraceInto();
    });
    for (int i = 0; i < 3; ++i) t.Then([](TsxVirtualMachine& x) { x.DebugTraceInto(); });
    t.Then([&levelInside](TsxVirtualMachine& x) {
        levelInside = x.DebugStackLevel();
        x.SetPaused(false);
    });
    EXPECT_EQ(t.Run().AsString(), QStringLiteral("oijpm"));
    ASSERT_GE(t.Rows.size(), 5u);
    EXPECT_EQ(t.Rows[4], 4); // inside Inner, at its first statement
    EXPECT_EQ(levelInside, levelAtCall + 1);
}

TEST(Debugger, RunningToARecordStartsTheUnitAndLeavesNoBreakpoint) {
    TSession s;
    TsxVirtualMachine& m = s.Machine();
    s.Then([](TsxVirtualMachine& x) {
        EXPECT_EQ(x.BreakPoints()->Count(), 0);
        x.SetPaused(false);
    });
    m.DebugRunToPoint(m.InstructionByLine(5));
    EXPECT_EQ(s.Rows, (std::vector<int>{5}));
    EXPECT_EQ(m.BreakPoints()->Count(), 0);
    EXPECT_FALSE(m.Running());
}

TEST(Debugger, AHaltWhilePausedEndsTheRun) {
    TSession s;
    s.Machine().DebugToggleBreakLine(4);
    s.Then([](TsxVirtualMachine& x) { x.Halt(); });
    EXPECT_NO_THROW(s.Run());
    EXPECT_EQ(s.Rows, (std::vector<int>{4}));
    EXPECT_FALSE(s.Machine().Running());
    EXPECT_FALSE(s.Machine().Halted());
}

} // namespace
