// The Python form and engine as scripts use them: output shown in one
// deferred flush per batch (also from a Python thread), empty lines
// ignored, errors that keep earlier output and raise with type and line,
// Python state per form, Turkish text, input() without a console, a form
// destroyed while a thread prints, and the engine classes' members.

#include "platform/python/python_errors.h"
#include "platform/rtl/threads.h"
#include "platform/ui/memo.h"
#include "shell/forms/python_form.h"
#include "shell/kavrena_python_engine.h"
#include "tests/shell/script_form_fixture.h"
#include "tests/support/test_paths.h"

#include <QTemporaryDir>

using namespace kv;

namespace {

// Scripts create the forms with a nil owner, so no owner frees them. Each test puts its forms in
// FForms, and TearDown frees those that are still alive.
class PythonForm_ : public test::ScriptFormFixture {
protected:
    void SetUp() override {
        // Set again before every test, because the last test of this file points the variable at
        // an empty folder. It comes before the base SetUp so that it is in place before any script
        // can create a form.
        qputenv("KV_PYTHON_PLUGIN_DIR", FPluginFolder);
        ScriptFormFixture::SetUp();
    }
    void TearDown() override {
        // Threads of earlier runs end before the next test.
        qputenv("KV_PYTHON_PLUGIN_DIR", FPluginFolder);
        // The engine is a local of TearDown, so it is destroyed only when the function returns,
        // after the forms and the script environment are gone.
        TkvPythonEngine joiner(nullptr);
        // The current thread is left out because Python raises an error when a thread joins
        // itself. join() has no timeout here, so a test whose thread never ends would hang at this
        // point.
        joiner.ExecScript("import threading\n"
                          "for t in threading.enumerate():\n"
                          "    if t is not threading.current_thread(): t.join()");
        // A test may have freed its form already, as the one with the chattering thread does, and
        // its old pointer is still in the list. The live check comes first so that no form is
        // freed twice.
        for (TObject* form : FForms)
            if (IsLiveObject(form)) TObject::Free(form);
        // Runs what the threads and forms still have queued for the main thread, after the forms
        // are freed and before the environment goes, so that nothing queued here runs during a
        // later test.
        CheckSynchronize();
        ScriptFormFixture::TearDown();
    }
    // A form made by a script.
    TkvPythonForm* NewForm() {
        // The new form is read back as mark 0, so older marks have to go first. They are cleared
        // again before returning, which means a caller loses the marks it made before this call.
        FMarks.clear();
        RunMain("begin Mark(TkvPythonForm.Create(nil)) end.");
        auto* form = MarkedObject<TkvPythonForm>(0);
        // EXPECT rather than ASSERT, because a fatal assertion works only in a function that
        // returns void. Callers check the pointer themselves before they use it.
        EXPECT_NE(form, nullptr) << FReports.join(u'\n').toStdString();
        FForms.push_back(form);
        FMarks.clear();
        return form;
    }
    // Reads the memo itself, so printed text counts only once its flush has run. Call
    // CheckSynchronize first to see the latest output.
    static QStringList Shown(TkvPythonForm* form) {
        QStringList lines;
        for (int i = 0; i < form->pyOut->Lines()->Count(); ++i) lines << form->pyOut->Lines()->Strings(i);
        return lines;
    }

    std::vector<TObject*> FForms;
    const QByteArray FPluginFolder = test::BuildPath("KV_PYTHON_PLUGIN_DIR").toLocal8Bit();
};

TEST_F(PythonForm_, PrintsOfOneRunShowInOneFlushAfterTheCallReturned) {
    // In the script a doubled apostrophe is one apostrophe and #10 a line feed, so Python receives
    // three lines. The last Mark reads the memo's line count while the same script is still
    // running.
    RunMain("var F;\r\n"
            "begin\r\n"
            "  F := TkvPythonForm.Create(nil);\r\n"
            "  Mark(F);\r\n"
            "  Mark(F.ExecPyScript('print(''one'')' + #10 + 'print(''two'', 2)' + #10 + 'print(''three'')'));\r\n"
            "  Mark(F.pyOut.Lines.Count)\r\n"
            "end.");
    auto* form = MarkedObject<TkvPythonForm>(0);
    ASSERT_NE(form, nullptr) << FReports.join(u'\n').toStdString();
    FForms.push_back(form);
    // Mark 0 is the form and is skipped. The empty text is what ExecPyScript returned, and 0 is
    // the line count.
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"", "0"})) << "nothing shown before the call returned";
    EXPECT_EQ(form->Caption(), "Kavrena Python Form");
    EXPECT_EQ(form->pyOut->Align(), TAlignLayout::Bottom);
    // The count is a running total of flushes queued, not of those still waiting: it stays 1 after
    // CheckSynchronize has run the flush, and the next batch makes it 2.
    EXPECT_EQ(form->QueuedFlushCount(), 1);
    CheckSynchronize();
    EXPECT_EQ(Shown(form), QStringList({"one", "two 2", "three"}));

    form->ExecPyScript("print()\nprint('')");
    EXPECT_EQ(form->QueuedFlushCount(), 1) << "empty lines send nothing";
    // Without a closing line feed the text must still be sent when the run ends, so this call adds
    // the second flush.
    form->ExecPyScript("print('four', end='')");
    EXPECT_EQ(form->QueuedFlushCount(), 2);
    CheckSynchronize();
    EXPECT_EQ(Shown(form), QStringList({"one", "two 2", "three", "four"})) << "a batch starts on a line of its own";
}

TEST_F(PythonForm_, AThreadsOutputQueuesOneFlushThatTakesWhatCameBeforeIt) {
    TkvPythonForm* form = NewForm();
    ASSERT_NE(form, nullptr);
    // The call returns while the worker may still be printing. Nothing reaches the memo meanwhile,
    // since the main thread does not call CheckSynchronize until later.
    form->ExecPyScript("import threading\n"
                       "done = threading.Event()\n"
                       "def work():\n"
                       "    for i in range(100): print('piece', i)\n"
                       "    done.set()\n"
                       "threading.Thread(target=work).start()");
    // Waiting on the event lets go of Python's interpreter lock, so the worker can finish its 100
    // lines while the main thread blocks here.
    form->ExecPyScript("done.wait()");
    EXPECT_EQ(form->QueuedFlushCount(), 1);
    CheckSynchronize();
    const QStringList shown = Shown(form);
    ASSERT_EQ(shown.size(), 100);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(shown[i], QStringLiteral("piece %1").arg(i));
}

TEST_F(PythonForm_, APythonErrorKeepsEarlierOutputAndAScriptCatchesIt) {
    // Each statement has its own try, so the failed division does not stop the input() call.
    // Mark('ran') must be skipped, or an extra mark would show up in the list below.
    RunMain("var F;\r\n"
            "begin\r\n"
            "  F := TkvPythonForm.Create(nil);\r\n"
            "  Mark(F);\r\n"
            "  try F.ExecPyScript('print(''before'')' + #10 + 'x = 1' + #10 + 'x / 0'); Mark('ran')\r\n"
            "  except Mark(LastExceptionMessage) end;\r\n"
            "  try F.ExecPyScript('input()') except Mark(LastExceptionMessage) end\r\n"
            "end.");
    auto* form = MarkedObject<TkvPythonForm>(0);
    ASSERT_NE(form, nullptr) << FReports.join(u'\n').toStdString();
    FForms.push_back(form);
    EXPECT_EQ(MarkTexts().mid(1), QStringList({"ZeroDivisionError: division by zero (line 3)",
                                               "EOFError: EOF when reading a line (line 1)"}));
    CheckSynchronize();
    const QStringList shown = Shown(form);
    ASSERT_GE(shown.size(), 4);
    // Only the first four lines and the last one are compared. The traceback of the input() error
    // lies between them and is not spelled out.
    EXPECT_EQ(shown.mid(0, 4), QStringList({"before", "Traceback (most recent call last):",
                                            "  File \"<string>\", line 3, in <module>",
                                            "ZeroDivisionError: division by zero"}));
    EXPECT_EQ(shown.last(), "EOFError: EOF when reading a line");
}

TEST_F(PythonForm_, AnUncaughtPythonErrorReachesTheScriptErrorReport) {
    // The script frees the form in its finally part, so it is not added to FForms. The report has
    // to arrive although the form is gone by then.
    EXPECT_FALSE(AppObject()->ExecScriptInNewScripter("var F;\r\n"
                                                      "begin\r\n"
                                                      "  F := TkvPythonForm.Create(nil);\r\n"
                                                      "  try F.ExecPyScript('import nowhere_to_be_found')\r\n"
                                                      "  finally F.Free end\r\n"
                                                      "end.",
                                                      nullptr, "PyForm"));
    ASSERT_EQ(FReports.size(), 1);
    EXPECT_TRUE(FReports[0].contains("ModuleNotFoundError: No module named 'nowhere_to_be_found' (line 1)"))
        << FReports[0].toStdString();
}

TEST_F(PythonForm_, EachFormKeepsItsOwnPythonStateAndTurkishTextPassesWhole) {
    TkvPythonForm* first = NewForm();
    TkvPythonForm* second = NewForm();
    ASSERT_TRUE(first && second);
    // Both forms use the name n. The first goes from 1 to 2, while the second holds a text, so
    // adding 1 to it raises an error; with shared state one of the two would fail.
    first->ExecPyScript("n = 1");
    second->ExecPyScript("n = 'ikinci'");
    first->ExecPyScript("n += 1\nprint(n)");
    EXPECT_THROW(second->ExecPyScript("print(n + 1)"), EPythonError) << "the second form's n is a text";
    TkvPythonForm* third = NewForm();
    ASSERT_NE(third, nullptr);
    // The expected 6 shows that Python counts letters: the same word takes 11 bytes in UTF-8, so
    // text passed on as raw bytes would give a different length.
    RunMain(QString::fromUtf8("var F; begin F := TkvPythonForm.Create(nil); Mark(F);\r\n"
                              "  F.ExecPyScript('print(\"Günaydın, şoför çiğ İğdır ĞÜŞÖÇ\", len(\"ğüşiöç\"))')\r\n"
                              "end."));
    auto* turkish = MarkedObject<TkvPythonForm>(0);
    ASSERT_NE(turkish, nullptr) << FReports.join(u'\n').toStdString();
    FForms.push_back(turkish);
    CheckSynchronize();
    EXPECT_EQ(Shown(first), QStringList({"2"}));
    EXPECT_EQ(Shown(turkish), QStringList({QString::fromUtf8("Günaydın, şoför çiğ İğdır ĞÜŞÖÇ 6")}));
    third->ExecPyScript("print('n' in globals())");
    CheckSynchronize();
    EXPECT_EQ(Shown(third), QStringList({"False"})) << "a new form starts afresh";
}

TEST_F(PythonForm_, AFormDestroyedWhileAThreadPrintsIsNeverCalledAgain) {
    TkvPythonForm* form = NewForm();
    ASSERT_NE(form, nullptr);
    // The event is set after the first print, so when the call returns there is output waiting for
    // the form. The 30 short sleeps stretch the thread's run past the point where the form is
    // freed.
    form->ExecPyScript("import threading, time\n"
                       "started = threading.Event()\n"
                       "def chatter():\n"
                       "    for i in range(3000):\n"
                       "        print('chatter', i)\n"
                       "        started.set()\n"
                       "        if i % 100 == 0: time.sleep(0.0005)\n"
                       "threading.Thread(target=chatter).start()\n"
                       "started.wait()");
    // Without a flush waiting, freeing the form would not test the case, so the test stops here if
    // none was queued.
    ASSERT_GE(form->QueuedFlushCount(), 1);
    TObject::Free(form);
    // The flush queued for it, and the thread's later lines, find it gone.
    CheckSynchronize();
}

TEST_F(PythonForm_, ScriptsUseTheEngineClasses) {
    // E runs a script right after Create, whereas the plain engine P gets an explicit LoadDll
    // before its first ExecString. Both have no owner, so the script frees them itself.
    RunMain("var E, P;\r\n"
            "begin\r\n"
            "  E := TkvPythonEngine.Create(nil);\r\n"
            "  Mark(E.ExecScript('answer = 6 * 7'));\r\n"
            "  Mark(E.PyEngine.EvalStringAsStr('answer'));\r\n"
            "  Mark(E.PyEngine.IsHandleValid);\r\n"
            "  Mark(E.PyInputOutput.RawOutput);\r\n"
            "  Mark(E.fPyWrapper = nil);\r\n"
            "  E.Free;\r\n"
            "  P := TPythonEngine.Create(nil);\r\n"
            "  P.LoadDll;\r\n"
            "  P.ExecString('y = 5');\r\n"
            "  Mark(P.EvalStringAsStr('y * 2'));\r\n"
            "  P.Free\r\n"
            "end.");
    EXPECT_EQ(MarkTexts(), QStringList({"", "42", "True", "False", "True", "10"})) << FReports.join(u'\n').toStdString();
}

TEST_F(PythonForm_, WithoutAPythonRuntimeTheFormsCreationFails) {
    QTemporaryDir empty;
    // The base SetUp has already run with the real folder, so only the form created below meets
    // the empty one. TearDown restores the variable before it starts its own engine.
    qputenv("KV_PYTHON_PLUGIN_DIR", empty.path().toLocal8Bit());
    RunMain("begin\r\n"
            "  try Mark(TkvPythonForm.Create(nil)) except Mark(LastExceptionMessage) end\r\n"
            "end.");
    // A creation that succeeded would also leave one mark, so the count alone proves little. The
    // message compared next tells the two cases apart.
    ASSERT_EQ(FMarks.size(), 1u);
    EXPECT_TRUE(MarkTexts()[0].startsWith("The Python runtime could not be loaded from \"" + empty.path()))
        << MarkTexts()[0].toStdString();
}

} // namespace
