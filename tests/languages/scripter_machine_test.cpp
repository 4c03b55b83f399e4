// The user-interface machine: its dialogs and the paused wait in the
// application's message loop, driven by messages the tests post.

#include "base_language_support.h"

#include "languages/fmx/scripter_machine.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_answers.h"
#include "platform/ui/ui_guard.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

void NoteException(void* data, TObject*, Exception*) {
    ++*static_cast<int*>(data);
}

class ScripterMachine : public ::testing::Test {
protected:
    void SetUp() override {
        Application();
        FScripter.SetMachineFactory(&TScripterMachine::Create);
        FUnit = FScripter.AddScript();
        FScripter.SetCurrentScript(FUnit);
        // The program's own handler, which a wait must put back.
        FSavedHandler = Application()->OnException;
        Application()->OnException = TExceptionEvent(&NoteException, &FProgramHandled);
    }
    void TearDown() override { Application()->OnException = FSavedHandler; }

    TScripterMachine& Machine() { return *static_cast<TScripterMachine*>(FUnit->VirtualMachine()); }
    bool ProgramHandlerInPlace() const {
        return Application()->OnException ==
               TExceptionEvent(&NoteException, const_cast<int*>(&FProgramHandled));
    }
    // Pauses at the first record of the row; each pause runs `atPause`.
    void PauseAtRow(const char* source, int row, std::function<void()> atPause) {
        FUnit->SetSourceText(QString::fromUtf8(source));
        FUnit->ExpandDebugInfo(true);
        ASSERT_NE(Machine().DebugToggleBreakLine(row), nullptr);
        // A pause is announced when the machine stops and again when it
        // waits: it is answered once.
        FScripter.OnSingleDebugHook = [this, atPause](TObject*) {
            if (!Machine().Paused() || FAnswerPending) return;
            FAnswerPending = true;
            QTimer::singleShot(0, [this, atPause] {
                FAnswerPending = false;
                atPause();
            });
        };
    }

    TBaseScripter FScripter;
    TsxScript* FUnit = nullptr;
    bool FAnswerPending = false;
    TExceptionEvent FSavedHandler;
    int FProgramHandled = 0;
};

TEST_F(ScripterMachine, MessagesAndInputGoThroughTheDialogService) {
    TAnsweringDialogs dialogs;
    Machine().DoShowMessage(QStringLiteral("Saved"));
    dialogs.AnswerInput(true, {QStringLiteral("Ada")});
    QString name = QStringLiteral("?");
    EXPECT_TRUE(Machine().DoInputQuery(QStringLiteral("Login"), QStringLiteral("Name"), name));
    EXPECT_EQ(name, QStringLiteral("Ada"));
    dialogs.AnswerInput(false);
    EXPECT_FALSE(Machine().DoInputQuery(QStringLiteral("Login"), QStringLiteral("Name"), name));
    EXPECT_EQ(name, QStringLiteral("Ada"));
    ASSERT_EQ(dialogs.Requests().size(), 3u);
    EXPECT_EQ(dialogs.Requests()[0].Text, QStringLiteral("Saved"));
    EXPECT_EQ(dialogs.Requests()[1].Caption, QStringLiteral("Login"));
    EXPECT_EQ(dialogs.Requests()[1].Prompts, QStringList{QStringLiteral("Name")});
}

TEST_F(ScripterMachine, AWaitThatHasNothingToWaitForMakesOnePass) {
    // Not running (no next record), then paused with no next record: each
    // wait announces itself once and makes one pass of its loop.
    int single = 0, passes = 0;
    FScripter.OnSingleDebugHook = [&](TObject*) { ++single; };
    FScripter.OnDebugHook = [&](TObject*) { ++passes; };
    Machine().DoPausedWait();
    EXPECT_EQ(single, 1);
    EXPECT_EQ(passes, 1);
    Machine().SetPaused(true);
    Machine().DoPausedWait();
    EXPECT_EQ(single, 2);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(Machine().Hooking(), 0);
    EXPECT_TRUE(ProgramHandlerInPlace());
}

TEST_F(ScripterMachine, NestedWaitsSwapTheApplicationHandlerOnce) {
    bool innerSawMachineHandler = false, outerStillSwapped = false;
    int depth = 0;
    FScripter.OnDebugHook = [&](TObject*) {
        if (depth++ > 0) {
            innerSawMachineHandler = !ProgramHandlerInPlace() && Machine().Hooking() == 2;
            return;
        }
        // A message handler that runs script code pausing the same machine.
        Machine().DoPausedWait();
        outerStillSwapped = !ProgramHandlerInPlace() && Machine().Hooking() == 1;
    };
    Machine().DoPausedWait();
    EXPECT_TRUE(innerSawMachineHandler);
    EXPECT_TRUE(outerStillSwapped);
    EXPECT_EQ(Machine().Hooking(), 0);
    EXPECT_TRUE(ProgramHandlerInPlace());
}

TEST_F(ScripterMachine, APausedScriptGoesOnWhenAMessageResumesIt) {
    PauseAtRow("var x;\r\nbegin\r\n  x := 1;\r\n  x := x + 1;\r\n  Result := x\r\nend.", 4,
               [this] { Machine().SetPaused(false); });
    EXPECT_EQ(FScripter.Execute().AsInteger(), 2);
    EXPECT_TRUE(ProgramHandlerInPlace());
}

TEST_F(ScripterMachine, AnExceptionRaisedWhilePausedReachesTheScript) {
    PauseAtRow("var x;\r\nbegin\r\n  x := 1;\r\n  x := 2;\r\n  Result := x\r\nend.", 4,
               [] { GuardUi(nullptr, [] { throw EConvertError(QStringLiteral("Not a number"), 42); }); });
    try {
        FScripter.Execute();
        FAIL() << "the script went on";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.Row(), 4);
    }
    EXPECT_EQ(Machine().LastExceptionClassName(), QStringLiteral("EConvertError"));
    EXPECT_EQ(Machine().LastExceptionMessage(), QStringLiteral("Not a number"));
    EXPECT_EQ(Machine().LastExceptionHelpContext(), 42);
    // The program's handler is back and never saw the exception.
    EXPECT_TRUE(ProgramHandlerInPlace());
    EXPECT_EQ(FProgramHandled, 0);
    EXPECT_EQ(Machine().Hooking(), 0);
}

} // namespace
