// Watches evaluated at a pause that end badly: a watch deleted by the
// routine its own expression calls goes once its evaluation is over, and
// a watch whose routine never returns is stopped by the run watch like
// any script that runs too long.

#include "base_language_support.h"

#include "engine/run_watch.h"
#include "engine/script_watches.h"
#include "engine/virtual_machine.h"
#include "languages/fmx/scripter_machine.h"
#include "platform/rtl/threads.h"
#include "platform/ui/application.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

// Rows (1-based) of the unit.
const char* const kSource = "var g;\r\n"               // 1
                            "function Forever;\r\n"   // 2
                            "begin\r\n"               // 3
                            "  while True do g := g + 1;\r\n" // 4
                            "end;\r\n"                // 5
                            "begin\r\n"               // 6
                            "  g := 1;\r\n"           // 7
                            "  Result := g + 1;\r\n"  // 8
                            "end.";                   // 9

// A run paused at row 8 that calls `atPause` in the event loop the paused
// machine waits in, then goes on.
struct TPausedRun {
    TBaseScripter Scripter;
    TsxScript* Unit = nullptr;
    std::function<void()> AtPause;

    TPausedRun() {
        Application();
        Scripter.SetMachineFactory(&TScripterMachine::Create);
        Unit = Scripter.AddScript();
        Scripter.SetCurrentScript(Unit);
        Unit->SetSourceText(QString::fromUtf8(kSource));
        Unit->ExpandDebugInfo(true);
        Machine().DebugToggleBreakLine(8);
        Scripter.OnSingleDebugHook = [this](TObject*) {
            // A pause announces itself more than once: one command answers it.
            if (!Machine().Paused() || !AtPause) return;
            std::function<void()> command = std::move(AtPause);
            AtPause = nullptr;
            QTimer::singleShot(0, [this, command] {
                command();
                Machine().SetPaused(false);
            });
        };
    }
    TsxVirtualMachine& Machine() { return *Unit->VirtualMachine(); }
};

TEST(WatchEvaluation, AWatchDeletedByItsOwnExpressionGoesWhenItsEvaluationIsOver) {
    TPausedRun run;
    TsxDebugWatches& watches = *run.Machine().DebugWatches();
    TsxScripterWatches& scripterWatches = *run.Scripter.Watches();
    // Deletes every watch of both kinds, the one being evaluated among them.
    run.Scripter.DefineMethod(QStringLiteral("DropWatches"), 0, tkVariant, nullptr,
                              TMachineProc{[](TsxVirtualMachine& m, void* data) {
                                               auto* r = static_cast<TPausedRun*>(data);
                                               r->Machine().DebugWatches()->Clear();
                                               while (r->Scripter.Watches()->Count() > 0)
                                                   r->Scripter.Watches()->Delete(
                                                       r->Scripter.Watches()->GetItem(0));
                                               m.ReturnOutputArg(TScriptValue(7));
                                           },
                                           &run});
    const int units = run.Scripter.ScriptCount();
    int evaluated = 0;
    run.AtPause = [&] {
        TsxDebugWatch* machineWatch = watches.Add();
        machineWatch->SetExpression(QStringLiteral("DropWatches + g"));
        watches.Add()->SetExpression(QStringLiteral("g"));
        machineWatch->FullEvaluate();
        EXPECT_EQ(watches.Count(), 0);
        // Evaluating every watch while one deletes the rest.
        scripterWatches.Add()->SetExpression(QStringLiteral("g"));
        scripterWatches.Add()->SetExpression(QStringLiteral("DropWatches"));
        scripterWatches.Add()->SetExpression(QStringLiteral("g"));
        scripterWatches.EvaluateAll();
        EXPECT_EQ(scripterWatches.Count(), 0);
        ++evaluated;
    };
    EXPECT_EQ(run.Scripter.Execute().AsInteger(), 2);
    EXPECT_EQ(evaluated, 1);
    // The deleted watches' units went with them once their evaluations ended.
    CheckSynchronize();
    EXPECT_EQ(run.Scripter.ScriptCount(), units);
}

// Stops every long run it is asked about.
class TStoppingWatcher : public TsxRunWatcher {
public:
    int BudgetMs() const override { return 200; }
    bool StopLongRun(TsxVirtualMachine&) override {
        ++Asked;
        return true;
    }
    int Asked = 0;
};

TEST(WatchEvaluation, AWatchWhoseRoutineNeverReturnsIsStoppedByTheRunWatch) {
    TStoppingWatcher watcher;
    TsxRunWatcher* previous = SetRunWatcher(&watcher);
    TPausedRun run;
    TsxDebugWatch* watch = run.Machine().DebugWatches()->Add();
    watch->SetExpression(QStringLiteral("Forever"));
    run.AtPause = [&] { watch->FullEvaluate(); };
    QString error;
    try {
        run.Scripter.Execute();
    } catch (const Exception& e) {
        error = e.Message();
    }
    SetRunWatcher(previous);
    EXPECT_EQ(watcher.Asked, 1);
    EXPECT_EQ(watch->WatchStatus(), wsRuntimeError);
    // Stop ends the script that ran too long: the paused run as well.
    EXPECT_TRUE(error.contains(QLatin1String(kLongRunStoppedMessage))) << error.toStdString();
}

} // namespace
