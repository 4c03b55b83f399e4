// The Python bridge on the plugin the build makes: the runtime opened by
// the first engine only, a missing runtime, output split into lines as
// written, Python errors with their type and line, a namespace per engine,
// input() without a console, and output of threads that outlive their run
// or their engine.

#include "platform/python/python_engine.h"
#include "platform/python/python_input_output.h"
#include "platform/rtl/string_list.h"
#include "tests/support/test_paths.h"

#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mutex>

using namespace kv;

namespace {

// Collects the pieces an IO object delivers, from any thread.
struct TPieces {
    // Python threads may print while the test reads, so both sides take the lock.
    void operator()(TObject*, const QString& data) {
        std::lock_guard<std::mutex> lock(Lock);
        Texts << data;
    }
    // Returns a copy made under the lock, which stays unchanged while more output arrives.
    QStringList Taken() {
        std::lock_guard<std::mutex> lock(Lock);
        return Texts;
    }
    std::mutex Lock;
    // The tests clear this directly between runs, without the lock, which relies on no Python
    // thread printing at that moment.
    QStringList Texts;
};

class PythonEngine_ : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before MakeEngine, which loads the runtime and needs the plugin's folder by then.
        qputenv("KV_PYTHON_PLUGIN_DIR", test::BuildPath("KV_PYTHON_PLUGIN_DIR").toLocal8Bit());
        Engine = MakeEngine(Pieces);
    }
    void TearDown() override {
        // The engine is freed before the owner it was created with. A test may have put another
        // engine into this member, as the thread test does, and then that one is freed here.
        TObject::Free(Engine);
        TObject::Free(Owner);
    }
    // The collector is passed by address, so it must outlive all output of the engine. The IO
    // object is attached before loading, so the engine is ready to run code on return.
    TPythonEngine* MakeEngine(TPieces& pieces) {
        auto* engine = new TPythonEngine(Owner);
        auto* io = new TPythonInputOutput(Owner);
        io->OnSendUniData = TIOStringEvent::Callable(&pieces);
        engine->SetIO(io);
        engine->LoadDll();
        return engine;
    }
    // Waits for every thread Python code started.
    void JoinPythonThreads() {
        // A thread that joins itself raises an error, so the current one is left out. The list
        // covers the whole interpreter and not just one engine, so this also waits for threads
        // that another engine started.
        Engine->ExecString("import threading\n"
                           "for t in threading.enumerate():\n"
                           "    if t is not threading.current_thread(): t.join()\n");
    }

    TComponent* Owner = new TComponent(nullptr);
    TPieces Pieces;
    TPythonEngine* Engine = nullptr;
};

TEST(PythonRuntime, OpensWithTheFirstEngineOnDebiansInterpreterIsolated) {
    qputenv("KV_PYTHON_PLUGIN_DIR", test::BuildPath("KV_PYTHON_PLUGIN_DIR").toLocal8Bit());
    // With RTLD_NOLOAD, dlopen loads nothing and gives a handle only when the library is already
    // in the process. In that case the test cannot show that the first engine opens it, so it is
    // skipped.
    if (dlopen("libpython3.11.so.1.0", RTLD_NOW | RTLD_NOLOAD))
        GTEST_SKIP() << "an earlier test of this process opened the runtime";
    // Set before loading, since the interpreter reads its environment when it starts. Isolated
    // mode ignores the variable, and the path must not turn up in sys.path below.
    qputenv("PYTHONPATH", "/nonexistent/should/not/matter");
    TPythonEngine engine(nullptr);
    // Creating an engine opens nothing yet; only LoadDll does.
    EXPECT_FALSE(engine.IsHandleValid());
    engine.LoadDll();
    EXPECT_TRUE(engine.IsHandleValid());
    EXPECT_NE(dlopen("libpython3.11.so.1.0", RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded by the plugin";
    EXPECT_TRUE(engine.Version().startsWith("3.11.")) << engine.Version().toStdString();
    EXPECT_EQ(engine.EvalStringAsStr("__import__('sys').prefix"), "/usr");
    EXPECT_EQ(engine.EvalStringAsStr("__import__('sys').executable"), "/usr/bin/python3.11");
    // Results come back as the text Python's str gives, so the number is compared with "1" and the
    // boolean further down with "False".
    EXPECT_EQ(engine.EvalStringAsStr("__import__('sys').flags.isolated"), "1");
    EXPECT_EQ(engine.EvalStringAsStr("'/nonexistent/should/not/matter' in __import__('sys').path"), "False");
    // Extension modules find libpython's symbols.
    EXPECT_EQ(engine.EvalStringAsStr("__import__('_ctypes').__name__ + str(__import__('json').loads('[1]'))"),
              "_ctypes[1]");
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // made-up path.
    qunsetenv("PYTHONPATH");
}

TEST(PythonRuntime, AMissingRuntimeRaisesFromLoadingAndNamesTheFile) {
    QTemporaryDir empty;
    TPythonEngine engine(nullptr);
    // The error checked below names a file in this folder, so the path set on the engine is the
    // one searched.
    engine.SetDllPath(empty.path());
    try {
        engine.LoadDll();
        FAIL() << "loaded from an empty folder";
    } catch (const EDLLLoadError& e) {
        EXPECT_TRUE(e.Message().contains(empty.path() + "/libkv_python3.11.so")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith("no such file")) << e.Message().toStdString();
    }
    EXPECT_FALSE(engine.IsHandleValid());
    EXPECT_THROW(engine.ExecString("x = 1"), EDLLLoadError) << "a run loads first";
}

TEST_F(PythonEngine_, OutputArrivesALineAtATimeWithoutItsBreak) {
    // Pieces holds one entry for each event raised. In the case with two writes, x is held back, y
    // with its break completes the piece xy, and z arrives only when the run ends.
    struct TCase {
        const char* Code;
        QStringList Pieces;
        const char* Why;
    } cases[] = {
        {"print('a')\nprint('b')", {"a", "b"}, "two prints, two lines"},
        {"print('a', 'b', 3)", {"a b 3"}, "print writes the parts and the break apart"},
        {"print()", {""}, "an empty line is an empty piece"},
        {"import sys\nsys.stdout.write('x')\nsys.stdout.write('y\\nz')", {"xy", "z"},
         "a partial line waits for its break, or the run's end"},
        {"print('one\\ntwo')", {"one", "two"}, "a break inside the text"},
        {"import sys\nprint('e', file=sys.stderr)", {"e"}, "standard error goes the same way"},
        {"print('çğış ÇĞİŞ ö ü')", {"çğış ÇĞİŞ ö ü"}, "Turkish letters"},
        {"print('\\U0001F600')", {QString::fromUtf8("\xF0\x9F\x98\x80")}, "beyond the basic plane"},
    };
    for (const TCase& c : cases) {
        Pieces.Texts.clear();
        Engine->ExecString(QString::fromUtf8(c.Code));
        EXPECT_EQ(Pieces.Taken(), c.Pieces) << c.Why;
    }
    Pieces.Texts.clear();
    // print('a') makes two writes, the text and then the break, which normally come out as a
    // single piece. In raw mode each write is an event of its own. The setting stays with the IO
    // object, so this check comes last.
    Engine->IO()->SetRawOutput(true);
    Engine->ExecString("print('a')");
    EXPECT_EQ(Pieces.Taken(), QStringList({"a", "\n"})) << "raw output: as written";
}

TEST_F(PythonEngine_, APythonErrorRaisesWithTypeAndLineAfterItsTraceback) {
    const char* const traceback = "Traceback (most recent call last):";
    struct TCase {
        const char* Code;
        const char* Message;
        // A syntax error is found before any code runs, so there is no traceback and its output
        // starts with the File line.
        const char* FirstOutput;
    } cases[] = {
        {"x = 1\ny = 2\nz = x / 0", "ZeroDivisionError: division by zero (line 3)", traceback},
        {"x = (", "SyntaxError: '(' was never closed (line 1)", "  File \"<string>\", line 1"},
        {"def f():\n    return {}['k']\nf()", "KeyError: 'k' (line 2)", traceback},
        {"raise RuntimeError", "RuntimeError (line 1)", traceback},
        {"import no_such_module_here", "ModuleNotFoundError: No module named 'no_such_module_here' (line 1)",
         traceback},
    };
    for (const TCase& c : cases) {
        Pieces.Texts.clear();
        try {
            Engine->ExecString(c.Code);
            ADD_FAILURE() << c.Code << " ran";
        } catch (const EPythonError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        const QStringList out = Pieces.Taken();
        ASSERT_FALSE(out.isEmpty()) << c.Code;
        EXPECT_EQ(out.first(), c.FirstOutput) << c.Code;
        // The last piece is the message without its line number: cutting at " (line" leaves
        // "ZeroDivisionError: division by zero" of the first case.
        EXPECT_EQ(out.last(), QString::fromUtf8(c.Message).section(" (line", 0, 0)) << c.Code;
    }

    Pieces.Texts.clear();
    // The second print has no break, so its text is still waiting when the error comes. It has to
    // be delivered before the traceback and must not run into its first line.
    EXPECT_THROW(Engine->ExecString("print('before')\nprint('partial', end='')\n1/0"), EPythonError);
    const QStringList out = Pieces.Taken();
    ASSERT_GE(out.size(), 3);
    EXPECT_EQ(out.mid(0, 3), QStringList({"before", "partial", "Traceback (most recent call last):"}))
        << "earlier output first, the partial line ended";
    EXPECT_THROW(Engine->EvalStringAsStr("undefined_name"), EPythonError);
}

TEST_F(PythonEngine_, EachEngineKeepsItsOwnNamesBetweenRuns) {
    TPieces otherPieces;
    TPythonEngine* other = MakeEngine(otherPieces);
    // bump changes counter through global, so the second run works only if both names are still in
    // the engine's namespace. The count then goes from 1 to 2.
    Engine->ExecString("counter = 1\ndef bump():\n    global counter\n    counter += 1");
    Engine->ExecString("bump()");
    EXPECT_EQ(Engine->EvalStringAsStr("counter"), "2");
    try {
        other->EvalStringAsStr("counter");
        ADD_FAILURE() << "the other engine saw the name";
    } catch (const EPythonError& e) {
        EXPECT_EQ(e.Message(), "NameError: name 'counter' is not defined (line 1)");
    }
    // The same name set in the other engine must leave the first engine's value at 2.
    other->ExecString("counter = 'mine'");
    EXPECT_EQ(Engine->EvalStringAsStr("counter"), "2");
    EXPECT_EQ(Engine->EvalStringAsStr("__name__"), "__main__");
    // Freed here, while the collector it reports to still exists.
    TObject::Free(other);
}

TEST_F(PythonEngine_, InputEndsAtOnceWithoutAConsole) {
    Engine->ExecString("try:\n    input('Name? ')\nexcept EOFError as e:\n    print('eof:', e)");
    // The prompt has no break, so it waits and is joined with the next print into one piece.
    EXPECT_EQ(Pieces.Taken(), QStringList({"Name? eof: EOF when reading a line"}));
}

TEST_F(PythonEngine_, ThreadOutputReachesItsOwnEngineAndStopsWithIt) {
    TPieces otherPieces;
    TPythonEngine* other = MakeEngine(otherPieces);
    // A thread of the first engine prints after its run returned, while
    // the other engine runs; then the first engine goes mid-way, once the
    // thread has printed its first line.
    Engine->ExecString("import threading, time\n"
                       "go = threading.Event()\n"
                       "printed = threading.Event()\n"
                       "def talk():\n"
                       "    go.wait()\n"
                       "    for i in range(400):\n"
                       "        print('line', i)\n"
                       "        printed.set()\n"
                       "        if i % 50 == 0: time.sleep(0.001)\n"
                       "threading.Thread(target=talk).start()");
    // The thread is still waiting for go at this point, so this line comes out before any of its
    // output.
    other->ExecString("print('other before')");
    // The wait ends as soon as the thread has printed its first line, or after 20 seconds. This
    // ensures that the first engine has something to show before it is freed.
    Engine->ExecString("go.set()\nprinted.wait(20)");
    other->ExecString("print('other after')");
    // Freed while the thread may still be in its loop. What it prints from now on has no engine to
    // go to and must not reach the other one.
    TObject::Free(Engine);
    // The old pointer dangles, so the remaining engine takes its place: JoinPythonThreads runs on
    // it, and TearDown frees it.
    Engine = other;
    // Joined before reading, so no late line can arrive during the checks or after otherPieces has
    // gone.
    JoinPythonThreads();

    const QStringList first = Pieces.Taken();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.first(), "line 0");
    // How many of the 400 lines arrive depends on timing, so the number is not checked. Those that
    // did arrive must run from 0 without a gap and in order.
    for (int i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], QStringLiteral("line %1").arg(i));
    EXPECT_EQ(otherPieces.Taken(), QStringList({"other before", "other after"}));
}

} // namespace
