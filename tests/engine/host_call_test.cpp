// Host routines called by scripts: arguments, results, nested executions on
// the same machine, halting, and the object checks of host calls.

#include "code_builder.h"

#include "engine/engine_errors.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::CodeBuilder;

namespace {

// Add(a, b): a host routine that reads two arguments and returns their sum.
void HostAdd(TsxVirtualMachine& m, void*) {
    ASSERT_EQ(m.InputArgCount(), 2);
    m.ReturnOutputArg(TScriptValue::FromInt64(m.GetInputArgAsInt64(0) + m.GetInputArgAsInt64(1)));
}

TEST(HostCalls, ArgumentsAndResult) {
    CodeBuilder b;
    TsxMethod* add = b.Scripter().DefineMethod(QStringLiteral("Add"), 2, tkInteger, nullptr, {&HostAdd, nullptr});
    b.Op(inPrepare, 0);
    b.PushInt(40);
    b.PushInt(2);
    b.CallMethod(add, 2);
    b.Op(inPushOutput, 0);
    EXPECT_EQ(b.Run().AsInt64(), 42);
}

// Twice(x): calls the script routine Double of its own machine, then
// returns; the nested run must leave the host call's frame as it was.
void HostTwice(TsxVirtualMachine& m, void*) {
    const TScriptValue first = m.ExecuteSubroutine(QStringLiteral("Double"), m.GetInputArg(0));
    // After the nested run the host call still sees its own argument.
    EXPECT_EQ(m.InputArgCount(), 1);
    EXPECT_EQ(m.GetInputArgAsInt64(0), 5);
    m.ReturnOutputArg(m.ExecuteSubroutine(QStringLiteral("Double"), first));
}

TEST(HostCalls, HostRoutineCallsBackIntoTheSameMachine) {
    CodeBuilder b;
    TsxMethod* twice = b.Scripter().DefineMethod(QStringLiteral("Twice"), 1, tkInteger, nullptr, {&HostTwice, nullptr});
    b.Op(inPrepare, 1);
    b.PushInt(100);
    b.Op(inStoreVar, 0);
    b.PushInt(5);
    b.CallMethod(twice, 1);
    b.Op(inPushOutput, 0);
    b.Op(inPushVar, 0); // the caller's local survived the nested runs
    b.Op(inOperAdd);
    b.Op(inRet);
    b.Routine(QStringLiteral("Double"), 0, {moNone});
    b.Op(inPushVar, -1);
    b.PushInt(2);
    b.Op(inOperMul);
    EXPECT_EQ(b.Run().AsInt64(), 120);
}

void HostHalt(TsxVirtualMachine& m, void*) { m.Scripter()->Halt(); }
int g_loopCount;
void HostCount(TsxVirtualMachine&, void*) { ++g_loopCount; }

TEST(HostCalls, HaltFromAHostRoutineEndsTheLoopAndTheExecution) {
    CodeBuilder b;
    TsxMethod* halt = b.Scripter().DefineMethod(QStringLiteral("Stop"), 0, tkNone, nullptr, {&HostHalt, nullptr});
    TsxMethod* count = b.Scripter().DefineMethod(QStringLiteral("Count"), 0, tkNone, nullptr, {&HostCount, nullptr});
    g_loopCount = 0;
    // loop: Count; if 3 counted then Stop; jump loop
    b.Op(inPrepare, 0);
    b.Label(QStringLiteral("loop"));
    b.CallMethod(count, 0);
    b.CallRoutine(QStringLiteral("Check"), 0);
    b.JumpTo(inJump, QStringLiteral("loop"));
    b.Routine(QStringLiteral("Check"), 0);
    b.CallRoutine(QStringLiteral("MaybeStop"), 0);
    b.Op(inRet);
    b.Routine(QStringLiteral("MaybeStop"), 0);
    b.CallMethod(halt, 0);
    b.Finish();
    b.Scripter().Execute();
    EXPECT_EQ(g_loopCount, 1);
    EXPECT_FALSE(b.Machine().Halted());
    EXPECT_FALSE(b.Machine().Running());
    // The machine runs again afterwards.
    b.Scripter().Execute();
    EXPECT_EQ(g_loopCount, 2);
}

// Again(): starts the script routine Loop, which calls Again: each round
// nests a run loop on the native stack, until the machine refuses one.
void HostAgain(TsxVirtualMachine& m, void*) {
    m.ExecuteSubroutine(QStringLiteral("Loop"));
}

TEST(HostCalls, NestedExecutionsWithoutEndAreAStackOverflow) {
    CodeBuilder b;
    TsxMethod* again =
        b.Scripter().DefineMethod(QStringLiteral("Again"), 0, tkNone, nullptr, {&HostAgain, nullptr});
    b.Op(inPrepare, 0);
    b.CallMethod(again, 0);
    b.Op(inRet);
    b.Routine(QStringLiteral("Loop"), 0);
    b.Protected(inTryFinally, QStringLiteral("fin"), QStringLiteral("end"));
    b.CallMethod(again, 0);
    b.Label(QStringLiteral("fin"));
    b.Label(QStringLiteral("end"));
    b.Op(inRet);
    b.Finish();
    // The machine is whole after the first: the second ends the same way.
    for (int run = 0; run < 2; ++run) {
        try {
            b.Scripter().Execute();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Stack overflow"))) << e.Message().toStdString();
        }
        EXPECT_FALSE(b.Machine().Running());
    }
}

// A finally block that tries to start an execution while halting is
// refused; the halt still ends the run and is cleared afterwards.
void HostExecuteWhileHalted(TsxVirtualMachine& m, void*) {
    try {
        m.ExecuteSubroutine(QStringLiteral("Noop"));
        ADD_FAILURE() << "started while halted";
    } catch (const EsxScripterFatal& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Script execution is being halted. A new execution can only start "
                                              "after the current execution finishes."));
    }
}

TEST(HostCalls, ExecutionRefusedWhileHalted) {
    CodeBuilder b;
    TsxMethod* halt = b.Scripter().DefineMethod(QStringLiteral("Stop"), 0, tkNone, nullptr, {&HostHalt, nullptr});
    TsxMethod* again = b.Scripter().DefineMethod(QStringLiteral("Again"), 0, tkNone, nullptr,
                                                 {&HostExecuteWhileHalted, nullptr});
    b.Op(inPrepare, 0);
    b.Protected(inTryFinally, QStringLiteral("fin"), QStringLiteral("end"));
    b.CallMethod(halt, 0);
    b.Label(QStringLiteral("fin"));
    b.CallMethod(again, 0);
    b.Label(QStringLiteral("end"));
    b.Op(inRet);
    b.Routine(QStringLiteral("Noop"), 0);
    b.Finish();
    EXPECT_NO_THROW(b.Scripter().Execute());
    EXPECT_FALSE(b.Machine().Halted());
    EXPECT_NO_THROW(b.Scripter().ExecuteSubroutine(QStringLiteral("Noop")));
}

// Reads its argument as a TObject, checking the registry of live objects.
void HostClassName(TsxVirtualMachine& m, void*) {
    TObject* obj = m.GetInputArgAsObject(0);
    m.ReturnOutputArg(obj ? obj->ClassName() : QStringLiteral("nil"));
}

TEST(HostCalls, NumbersThatAreNoLiveObjectsAreRefused) {
    auto run = [](std::int64_t value) {
        CodeBuilder b;
        TsxMethod* name = b.Scripter().DefineMethod(QStringLiteral("NameOf"), 1, tkString, nullptr,
                                                    {&HostClassName, nullptr});
        b.Op(inPrepare, 0);
        b.PushInt(value);
        b.CallMethod(name, 1);
        b.Op(inPushOutput, 0);
        return b.Run();
    };
    TObject live;
    EXPECT_EQ(run(reinterpret_cast<std::intptr_t>(&live)).AsString(), QStringLiteral("TObject"));
    EXPECT_EQ(run(0).AsString(), QStringLiteral("nil"));
    try {
        run(0x12345678);
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        EXPECT_TRUE(e.OriginalMessage().startsWith(QStringLiteral("Invalid object reference when evaluating "
                                                                  "instruction CallProc")))
            << e.OriginalMessage().toStdString();
    }
}

// Argument reads outside the call's arguments are errors, not reads of
// whatever lies on the stack.
void HostReadsTooFar(TsxVirtualMachine& m, void*) { m.ReturnOutputArg(m.GetInputArg(3)); }

TEST(HostCalls, ArgumentReadsAreBoundsChecked) {
    CodeBuilder b;
    TsxMethod* bad = b.Scripter().DefineMethod(QStringLiteral("Bad"), 1, tkVariant, nullptr, {&HostReadsTooFar, nullptr});
    b.Op(inPrepare, 0);
    b.PushInt(1);
    b.CallMethod(bad, 1);
    try {
        b.Run();
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        EXPECT_TRUE(e.OriginalMessage().startsWith(QStringLiteral("Argument index 3 out of range (1 arguments)")))
            << e.OriginalMessage().toStdString();
    }
}

void HostSetFirst(TsxVirtualMachine& m, void*) { m.SetInputArg(0, TScriptValue(QStringLiteral("set"))); }

TEST(HostCalls, SetInputArgWritesThroughReferencesOnly) {
    CodeBuilder b;
    TsxMethod* set = b.Scripter().DefineMethod(QStringLiteral("SetIt"), 1, tkNone, nullptr, {&HostSetFirst, nullptr});
    b.Op(inPrepare, 1);
    b.Op(inPushVarByRef, 0);
    b.CallMethod(set, 1);
    b.Op(inPushVar, 0);
    b.Op(inRet);
    b.Routine(QStringLiteral("WithConstant"), 0);
    b.PushInt(1);
    b.CallMethod(set, 1);
    EXPECT_EQ(b.Run().AsString(), QStringLiteral("set"));
    try {
        b.Scripter().ExecuteSubroutine(QStringLiteral("WithConstant"));
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Method expects argument 0 as variable reference"));
    }
}

TEST(HostCalls, ClassValuesCastsAndIs) {
    CodeBuilder b;
    TsxClass* component = b.Scripter().ClassByName(QStringLiteral("TComponent"));
    ASSERT_NE(component, nullptr);
    TComponent owner(nullptr);
    TObject plain;
    // obj is TComponent, for a component and for a plain object; nil is no component.
    for (auto [object, expected] : {std::pair<TObject*, bool>{&owner, true}, {&plain, false}, {nullptr, false}}) {
        CodeBuilder t;
        t.Op(inPrepare, 0);
        t.PushInt(reinterpret_cast<std::intptr_t>(object));
        TSimplifiedCode& push = t.Op(inPushClass, component->Index());
        push.vString = QStringLiteral("TComponent");
        t.Op(inOperIs);
        EXPECT_EQ(t.Run().AsBoolean(), expected);
    }
    // A cast of an object of another class fails with the class name and position.
    CodeBuilder cast;
    cast.Script().SetSourceText(QStringLiteral("x"));
    cast.SetPosition(1);
    cast.Op(inPrepare, 0);
    cast.PushInt(reinterpret_cast<std::intptr_t>(&plain));
    TSimplifiedCode& c = cast.Op(inCastClass, component->Index());
    c.vString = QStringLiteral("TComponent");
    try {
        cast.Run();
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Object is not of expected class 'TComponent'.\r\nSource position: 1,1"));
    }
}

} // namespace
