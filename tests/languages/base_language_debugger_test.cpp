// A debug session of a Base Language unit, driven as a user interface
// drives it: the paused machine waits in a nested event loop and each
// debugger command arrives as an event. Breakpoints, stepping into, over
// and out of routines, running to a record or a row, line breaks, watches
// and evaluation in the paused routine, and the run form: the machine runs
// the emitted records while a breakpoint or a step is on.

#include "base_language_support.h"

#include "engine/script_breakpoints.h"
#include "engine/script_line_breaks.h"
#include "engine/script_watches.h"
#include "languages/fmx/scripter_machine.h"
#include "platform/ui/application.h"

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
    explicit TSession(const char* source = kSource, bool compile = true) {
        App();
        FScripter.SetMachineFactory(&TScripterMachine::Create);
        FUnit = FScripter.AddScript();
        FScripter.SetCurrentScript(FUnit);
        FUnit->SetSourceText(QString::fromUtf8(source));
        if (compile) FUnit->ExpandDebugInfo(true);
        FScripter.OnBreakpointStop = [this](TObject*) { ++BreakpointStops; };
        FScripter.OnSingleDebugHook = [this](TObject*) { OnPause(this, Machine()); };
    }

    TsxVirtualMachine& Machine() { return *FUnit->VirtualMachine(); }
    TsxScript& Unit() { return *FUnit; }
    TBaseScripter& Scripter() { return FScripter; }
    // What to do at each pause, in order; with none left the run goes on.
    void Then(std::function<void(TsxVirtualMachine&)> command) { FCommands.push_back(std::move(command)); }
    TScriptValue Run() { return FScripter.Execute(); }

    std::vector<int> Rows; // the row of each pause
    int BreakpointStops = 0;
    int DerivedRecordsSeenPaused = 0;

private:
    // A pause announces itself to the host when the machine stops and again
    // when it starts to wait; a step that ends one announces itself too,
    // unpaused. One command answers each pause.
    static void OnPause(void* data, TsxVirtualMachine& m) {
        auto* self = static_cast<TSession*>(data);
        if (!m.Paused() || self->FCommandPending) return;
        self->Rows.push_back(m.DebugExecutionLine());
        if (m.NextInstruction() && m.NextInstruction()->FDerived) ++self->DerivedRecordsSeenPaused;
        std::function<void(TsxVirtualMachine&)> command = [](TsxVirtualMachine& machine) {
            machine.SetPaused(false);
        };
        if (self->FNext < self->FCommands.size()) command = self->FCommands[self->FNext++];
        TsxVirtualMachine* machine = &m;
        self->FCommandPending = true;
        QTimer::singleShot(0, [self, command, machine] {
            self->FCommandPending = false;
            command(*machine);
        });
    }

    TBaseScripter FScripter;
    TsxScript* FUnit = nullptr;
    std::vector<std::function<void(TsxVirtualMachine&)>> FCommands;
    std::size_t FNext = 0;
    bool FCommandPending = false;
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

TEST(Debugger, LineBreaksWaitForTheRowsAndOutliveRecompiling) {
    TSession s(kSource, false);
    s.Unit().Breaks()->ToggleBreak(11);
    EXPECT_EQ(s.Machine().BreakPoints()->Count(), 0); // no rows yet
    EXPECT_EQ(s.Run().AsString(), QStringLiteral("oijpm"));
    EXPECT_EQ(s.Rows, (std::vector<int>{11}));
    TsxScriptBreak* b = s.Unit().Breaks()->FindByLine(11);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->BreakList().size(), 1u);
    EXPECT_EQ(b->BreakList()[0]->NotifyBreak(), b);
    // The source set anew drops the code; compiled again, the row stops
    // the run again.
    s.Unit().SetSourceText(QString::fromUtf8(kSource));
    EXPECT_EQ(s.Machine().BreakPoints()->Count(), 0);
    EXPECT_TRUE(b->BreakList().empty());
    s.Run();
    EXPECT_EQ(s.Rows, (std::vector<int>{11, 11}));
    // Toggled off, its breakpoint goes and the record is itself again.
    s.Unit().Breaks()->ToggleBreak(11);
    EXPECT_EQ(s.Unit().Breaks()->Count(), 0);
    EXPECT_EQ(s.Machine().BreakPoints()->Count(), 0);
    EXPECT_NE(s.Machine().InstructionByLine(11)->OpCode, inBreakPoint);
}

TEST(Debugger, RunningToARow) {
    // In a unit not compiled yet: it stops there once and no line break
    // stays behind.
    TSession s(kSource, false);
    s.Machine().DebugRunToLine(5);
    EXPECT_EQ(s.Rows, (std::vector<int>{5}));
    EXPECT_EQ(s.Unit().Breaks()->Count(), 0);
    EXPECT_EQ(s.Machine().BreakPoints()->Count(), 0);
    EXPECT_FALSE(s.Machine().Running());

    // In a unit paused at a breakpoint: the row stops the run as any
    // breakpoint does, and the line break stays for the next run.
    TSession t;
    t.Machine().DebugToggleBreakLine(9);
    t.Then([](TsxVirtualMachine& x) { x.DebugRunToLine(16); });
    EXPECT_EQ(t.Run().AsString(), QStringLiteral("oijpm"));
    EXPECT_EQ(t.Rows, (std::vector<int>{9, 16}));
    EXPECT_EQ(t.Unit().Breaks()->Count(), 1);
    t.Run();
    EXPECT_EQ(t.Rows, (std::vector<int>{9, 16, 9, 16}));
}

TEST(Debugger, LineBreaksOfAClassUnitStopInTheUnitOfEachObject) {
    App();
    TBaseScripter s;
    s.SetMachineFactory(&TScripterMachine::Create);
    TsxScript* counter = s.AddScript();
    counter->SetUnitName(QStringLiteral("Counter"));
    counter->SetSourceText(QStringLiteral("(*{$CLASS TCounter}*)\r\n" // 1
                                          "var Count;\r\n"            // 2
                                          "procedure Add(n);\r\n"     // 3
                                          "begin\r\n"                 // 4
                                          "  Count := Count + n;\r\n" // 5
                                          "end;\r\n"                  // 6
                                          "begin\r\n  Count := 0;\r\nend."));
    counter->Breaks()->ToggleBreak(5);
    TsxScript* main = s.AddScript();
    s.SetCurrentScript(main);
    main->SetSourceText(QStringLiteral("uses Counter;\r\nvar a, b;\r\nbegin\r\n"
                                       "  a := TCounter.Create; b := TCounter.Create;\r\n"
                                       "  a.Add(1); b.Add(2); a.Add(3);\r\n"
                                       "  Result := a.Count * 10 + b.Count;\r\nend."));
    std::vector<TsxScript*> stoppedIn;
    bool resumePosted = false;
    s.OnBreakpointStop = [&](TObject*) { stoppedIn.push_back(s.CurrentScript()); };
    s.OnSingleDebugHook = [&](TObject*) {
        if (!s.CurrentScript()->VirtualMachine()->Paused() || resumePosted) return;
        resumePosted = true;
        QTimer::singleShot(0, [&] {
            resumePosted = false;
            s.SetPaused(false);
        });
    };
    EXPECT_EQ(s.Execute().AsInteger(), 42);
    ASSERT_EQ(stoppedIn.size(), 3u);
    EXPECT_NE(stoppedIn[0], stoppedIn[1]);
    EXPECT_EQ(stoppedIn[0], stoppedIn[2]);
    for (TsxScript* unit : stoppedIn) {
        EXPECT_NE(unit, counter);
        EXPECT_NE(unit, main);
    }
}

// Rows (1-based) of a unit with a routine that has an argument and a
// local variable.
const char* const kWork = "var g;\r\n"                  // 1
                          "procedure Work(n);\r\n"      // 2
                          "var a;\r\n"                  // 3
                          "begin\r\n"                   // 4
                          "  a := n * 2;\r\n"           // 5
                          "  a := a + 1;\r\n"           // 6
                          "  g := a;\r\n"               // 7
                          "end;\r\n"                    // 8
                          "begin\r\n"                   // 9
                          "  Result := 5;\r\n"          // 10
                          "  Work(20);\r\n"             // 11
                          "  Result := Result + g;\r\n" // 12
                          "end.";                       // 13

TEST(Debugger, WatchesAndEvaluationInThePausedRoutine) {
    TSession s(kWork);
    TsxVirtualMachine& m = s.Machine();
    TsxDebugWatches& watches = *m.DebugWatches();
    TsxDebugWatch* a = watches.Add();
    a->SetExpression(QStringLiteral("a"));
    TsxDebugWatch* n = watches.Add();
    n->SetExpression(QStringLiteral("n + 1"));
    TsxDebugWatch* unknown = watches.Add();
    unknown->SetExpression(QStringLiteral("nosuch + 1"));
    TsxDebugWatch* failing = watches.Add();
    failing->SetExpression(QStringLiteral("StrToInt('q')"));
    TsxScripterWatch* sum = s.Scripter().Watches()->Add();
    sum->SetExpression(QStringLiteral("n * 3"));
    EXPECT_EQ(a->WatchStatus(), wsNotEvaluated);

    m.DebugToggleBreakLine(5);
    s.Then([&](TsxVirtualMachine& x) { // at 5, before a is assigned
        watches.EvaluateAll();
        EXPECT_EQ(a->WatchStatus(), wsEvaluated);
        EXPECT_TRUE(a->LastResult().IsNull() || a->LastResult().IsEmpty());
        EXPECT_EQ(n->WatchStatus(), wsEvaluated);
        EXPECT_EQ(n->LastResult().AsInteger(), 21);
        EXPECT_EQ(unknown->WatchStatus(), wsCompileError);
        EXPECT_EQ(failing->WatchStatus(), wsRuntimeError);
        s.Scripter().Watches()->EvaluateAll();
        EXPECT_EQ(sum->WatchStatus(), wsEvaluated);
        EXPECT_EQ(sum->LastResult().AsInteger(), 60);
        x.DebugStepOverLine();
    });
    s.Then([&](TsxVirtualMachine& x) { // at 6, a is 40
        EXPECT_EQ(x.DebugExecutionLine(), 6);
        watches.Evaluate(a);
        EXPECT_EQ(a->LastResult().AsInteger(), 40);
        EXPECT_TRUE(a->ResultChanged());
        // Compiled once, evaluated again: the same value is no change.
        a->SetAlwaysCompile(false);
        watches.Evaluate(a);
        EXPECT_EQ(a->WatchStatus(), wsEvaluated);
        EXPECT_FALSE(a->ResultChanged());
        // A text run in the routine changes its variables.
        EXPECT_TRUE(s.Scripter().InProcessExecute(QStringLiteral("a := a + 100;")));
        a->FullEvaluate();
        EXPECT_EQ(a->LastResult().AsInteger(), 140);
        x.SetPaused(false);
    });
    // The evaluations left the routine's frame and the main part's Result
    // as they were, but for the variable the text assigned.
    EXPECT_EQ(s.Run().AsInteger(), 146);
    EXPECT_EQ(s.Rows, (std::vector<int>{5, 6}));

    // Nothing runs any more.
    a->CompileAndEvaluate();
    EXPECT_EQ(a->WatchStatus(), wsCompileError);
    sum->Evaluate();
    EXPECT_EQ(sum->WatchStatus(), wsProcessNotAvailable);
    try {
        m.InProcessExecute(QStringLiteral("g := 1;"));
        ADD_FAILURE() << "ran outside a run";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Script is not running for debug")));
    }
    // Watches and their debug units go with their owners.
    const int units = s.Scripter().ScriptCount();
    watches.Delete(failing);
    EXPECT_EQ(s.Scripter().ScriptCount(), units - 1);
}

TEST(Debugger, TheScripterPausesEveryUnitAndTellsTheHostOnlyWhileRunning) {
    TBaseScripter s;
    TsxScript* second = s.AddScript();
    int hooks = 0;
    s.OnSingleDebugHook = [&hooks](TObject*) { ++hooks; };
    s.SetPaused(true);
    EXPECT_TRUE(s.CurrentScript()->VirtualMachine()->Paused());
    EXPECT_TRUE(second->VirtualMachine()->Paused());
    EXPECT_EQ(hooks, 0);
    s.SetPaused(false);
    EXPECT_FALSE(second->VirtualMachine()->Paused());
    s.DefineMethod(QStringLiteral("Unpause"), 0, tkNone, nullptr,
                   TMachineProc{[](TsxVirtualMachine&, void* data) {
                                    static_cast<TsxCustomScripter*>(data)->SetPaused(false);
                                },
                                &s});
    s.CurrentScript()->SetSourceText(QStringLiteral("begin\r\n  Unpause;\r\nend."));
    s.Execute();
    EXPECT_EQ(hooks, 1);
}

} // namespace

namespace {

// Rows (1-based) of a unit whose watches call a routine holding a breakpoint.
const char* const kTwice = "var g;\r\n"                 // 1
                           "function Twice(x);\r\n"     // 2
                           "begin\r\n"                  // 3
                           "  Result := x * 2;\r\n"     // 4
                           "end;\r\n"                   // 5
                           "begin\r\n"                  // 6
                           "  g := 50;\r\n"             // 7
                           "  g := g + Twice(3);\r\n"   // 8
                           "  Result := g;\r\n"         // 9
                           "end.";                      // 10

} // namespace

TEST(Debugger, AWatchWindowRefreshingAtEveryPauseNeitherStopsNorRecompilesItsOwnEvaluation) {
    TSession s(kTwice);
    TsxVirtualMachine& m = s.Machine();
    TsxDebugWatch* twice = m.DebugWatches()->Add();
    twice->SetExpression(QStringLiteral("Twice(2) + g"));
    TsxScripterWatch* other = s.Scripter().Watches()->Add();
    other->SetExpression(QStringLiteral("Twice(g)"));
    m.DebugToggleBreakLine(4);
    m.DebugToggleBreakLine(8);
    std::vector<int> values;
    // As a watch window does: every pause refreshes every watch, compiling
    // each again.
    const auto refresh = [&](TsxVirtualMachine& x) {
        m.DebugWatches()->EvaluateAll();
        s.Scripter().Watches()->EvaluateAll();
        EXPECT_EQ(twice->WatchStatus(), wsEvaluated);
        EXPECT_EQ(other->WatchStatus(), wsEvaluated);
        values.push_back(twice->LastResult().AsInteger());
        x.SetPaused(false);
    };
    s.Then(refresh);
    s.Then(refresh);
    s.Then(refresh);
    EXPECT_EQ(s.Run().AsInteger(), 56);
    // Only the script's own call stops at the routine's breakpoint.
    EXPECT_EQ(s.Rows, (std::vector<int>{8, 4}));
    EXPECT_EQ(values, (std::vector<int>{54, 54}));
    EXPECT_EQ(s.BreakpointStops, 2);
}

TEST(Debugger, ABreakpointIsTakenOnlyOnARecordOfTheMachinesOwnUnit) {
    TSession s(kTwice);
    TsxScript* other = s.Scripter().AddScript();
    other->SetSourceText(QStringLiteral("Result := 1"));
    other->Compile();
    TSimplifiedCode* record = other->InstructionAt(1);
    ASSERT_NE(record, nullptr);
    const TInstruction opcode = record->OpCode;
    EXPECT_FALSE(s.Machine().DebugToggleBreakPoint(record));
    EXPECT_EQ(record->OpCode, opcode);
    EXPECT_EQ(s.Machine().BreakPoints()->Count(), 0);
    // The other unit compiles again under no breakpoint; this one still runs.
    other->SetSourceText(QStringLiteral("Result := 2"));
    other->Compile();
    EXPECT_EQ(s.Run().AsInteger(), 56);
}
