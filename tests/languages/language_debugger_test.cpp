// The same debug session in NXObject and in Basic: a breakpoint in a routine
// of the unit, a step over its next row, a watch on a local before and after
// the step and a text evaluated in the paused routine. The machine waits in a
// nested event loop and each command arrives as an event.

#include "engine/script_breakpoints.h"
#include "engine/script_watches.h"
#include "languages/fmx/scripter_machine.h"
#include "languages/product_scripter.h"
#include "platform/ui/application.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kv;

namespace {

struct TLanguageSession {
    TScriptLanguage Language;
    const char* Source;    // routine Work(n) with a local a on rows 5 and 6
    const char* Increment; // a text that adds 100 to a
};

const TLanguageSession kSessions[] = {
    {slNXObject,
     "var g;\r\n"        // 1
     "void Work(n)\r\n"  // 2
     "var a;\r\n"        // 3
     "{\r\n"             // 4
     "  a = n * 2;\r\n"  // 5
     "  a = a + 1;\r\n"  // 6
     "  g = a;\r\n"      // 7
     "}\r\n"             // 8
     "{\r\n"             // 9
     "  Work(20);\r\n"   // 10
     "  Result = g;\r\n" // 11
     "}",                // 12
     "a = a + 100;"},
    {slBasic,
     "dim g\r\n"       // 1
     "sub Work(n)\r\n" // 2
     "  dim a\r\n"     // 3
     "  a = 0\r\n"     // 4
     "  a = n * 2\r\n" // 5
     "  a = a + 1\r\n" // 6
     "  g = a\r\n"     // 7
     "end sub\r\n"     // 8
     "Work(20)\r\n"    // 9
     "Main = g",       // 10
     "a = a + 100"},
};

TEST(LanguageDebugger, BreakpointStepWatchAndEvaluationInEachLanguage) {
    Application(); // the paused wait handles the application's messages
    for (const TLanguageSession& session : kSessions) {
        NXOScripter scripter(nullptr, session.Language);
        scripter.SetMachineFactory(&TScripterMachine::Create);
        TsxScript* unit = scripter.AddScript(session.Language);
        scripter.SetCurrentScript(unit);
        unit->SetSourceText(QString::fromLatin1(session.Source));
        unit->ExpandDebugInfo(true);
        TsxVirtualMachine& m = *unit->VirtualMachine();
        TsxDebugWatch* a = m.DebugWatches()->Add();
        a->SetExpression(QStringLiteral("a"));
        ASSERT_NE(m.DebugToggleBreakLine(5), nullptr) << session.Source;

        // One command per pause, posted to the loop the machine waits in.
        std::vector<int> rows;
        std::vector<std::function<void()>> commands{
            [&] {
                a->FullEvaluate();
                EXPECT_EQ(a->WatchStatus(), wsEvaluated) << session.Source;
                m.DebugStepOverLine();
            },
            [&] {
                a->FullEvaluate();
                EXPECT_EQ(a->LastResult().AsInteger(), 40) << session.Source;
                EXPECT_TRUE(scripter.InProcessExecute(QString::fromLatin1(session.Increment)));
                a->FullEvaluate();
                EXPECT_EQ(a->LastResult().AsInteger(), 140) << session.Source;
                m.SetPaused(false);
            }};
        std::size_t next = 0;
        bool pending = false;
        scripter.OnSingleDebugHook = [&](TObject*) {
            if (!m.Paused() || pending) return;
            rows.push_back(m.DebugExecutionLine());
            std::function<void()> command = next < commands.size()
                                                ? commands[next++]
                                                : std::function<void()>([&] { m.SetPaused(false); });
            pending = true;
            QTimer::singleShot(0, [&pending, command] {
                pending = false;
                command();
            });
        };
        EXPECT_EQ(scripter.Execute().AsInteger(), 141) << session.Source;
        EXPECT_EQ(rows, (std::vector<int>{5, 6})) << session.Source;
    }
}

} // namespace
