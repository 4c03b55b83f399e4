// The machine core on hand-built instruction lists: frames, calls, results,
// errors and their reports.

#include "code_builder.h"

#include "engine/engine_errors.h"
#include "platform/rtl/string_list.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::CodeBuilder;

TEST(VirtualMachine, MainBlockResultIsTheValueLeftAboveTheLocals) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.PushInt(2);
    b.PushInt(3);
    b.Op(inOperAdd);
    b.Op(inRet);
    TScriptValue r = b.Run();
    EXPECT_EQ(r.VType(), varInt64);
    EXPECT_EQ(r.AsInt64(), 5);
    EXPECT_FALSE(b.Machine().Running());
}

TEST(VirtualMachine, SeveralResultsBecomeAnArrayAndNoneGivesNull) {
    CodeBuilder two;
    two.Op(inPrepare, 1);
    two.PushInt(7);
    two.PushString(QStringLiteral("x"));
    TScriptValue r = two.Run();
    ASSERT_TRUE(r.IsArray());
    EXPECT_EQ(r.ArrayLowBound(), 0);
    EXPECT_EQ(r.ArrayHighBound(), 1);
    EXPECT_EQ(r.ArrayGet(0).AsInt64(), 7);
    EXPECT_EQ(r.ArrayGet(1).AsString(), QStringLiteral("x"));

    CodeBuilder none;
    none.Op(inPrepare, 2);
    EXPECT_TRUE(none.Run().IsNull());
}

// main: push 4, push 5, call Add(2 args), push output 0.
// Add(a, b): local result; result := a + b.
TEST(VirtualMachine, NestedScriptCallsPassArgumentsAndResults) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.PushInt(4);
    b.PushInt(5);
    b.CallRoutine(QStringLiteral("Add"), 2);
    b.Op(inPushOutput, 0);
    b.PushInt(10);
    b.Op(inOperMul);
    b.Op(inRet);
    b.Routine(QStringLiteral("Add"), 1, {moNone, moNone});
    b.Op(inPushVar, -2);
    b.Op(inPushVar, -1);
    b.Op(inOperAdd);
    b.Op(inStoreVar, 0);
    b.Op(inPushVar, 0);
    b.Op(inRet);
    EXPECT_EQ(b.Run().AsInt64(), 90);
    // The same routine run by name from the host.
    EXPECT_EQ(b.Scripter().ExecuteSubroutine(QStringLiteral("add"), TScriptValue::ArrayOf({1, 2})).AsInt64(), 3);
}

// Results read in ways the compiler never emits (twice, past the one a
// routine left, after a routine that left none, left by records other than
// a push of a variable): the machine's execution form reads what the
// emitted records read.
TEST(VirtualMachine, ResultsReadAfterACallAreTheSameInBothForms) {
    const auto routines = [](CodeBuilder& b) {
        // Inc(x): Result := x + 1.
        b.Routine(QStringLiteral("Inc"), 1, {moNone});
        b.Op(inPushVar, -1);
        b.PushInt(1);
        b.Op(inOperAdd);
        b.Op(inStoreVar, 0);
        b.Op(inPushVar, 0);
        b.Op(inRet);
        // Twice(x): leaves x * 2 above its locals.
        b.Routine(QStringLiteral("Twice"), 0, {moNone});
        b.Op(inPushVar, -1);
        b.PushInt(2);
        b.Op(inOperMul);
        b.Op(inRet);
        // Nothing: leaves no value.
        b.Routine(QStringLiteral("Nothing"), 2);
        b.Op(inRet);
    };
    const struct {
        const char* Routine;
        std::vector<int> Reads; // the output slots read after the call, added up
        const char* Result;
    } rows[] = {
        {"Inc", {0}, "5"},
        {"Inc", {0, 0}, "10"},
        {"Inc", {0, 1}, ""},
        {"Twice", {0}, "8"},
        {"Twice", {0, 0}, "16"},
        {"Nothing", {0}, ""},
    };
    for (const auto& row : rows) {
        QString outcome[2];
        for (const bool executionForm : {false, true}) {
            CodeBuilder b;
            b.Op(inPrepare, 0);
            b.PushInt(4);
            b.CallRoutine(QString::fromLatin1(row.Routine), 1);
            for (std::size_t i = 0; i < row.Reads.size(); ++i) {
                b.Op(inPushOutput, row.Reads[i]);
                if (i > 0) b.Op(inOperAdd);
            }
            b.Op(inRet);
            routines(b);
            b.Machine().SetUseExecutionForm(executionForm);
            outcome[executionForm] = b.Run().AsString();
        }
        EXPECT_EQ(outcome[1], outcome[0]) << row.Routine << " " << row.Reads.size();
        EXPECT_EQ(outcome[0], QString::fromLatin1(row.Result)) << row.Routine << " " << row.Reads.size();
    }
}

// A routine entered with every slot taken fails at the push of its
// result in both forms: its caller's slot is no room for it.
TEST(VirtualMachine, ARoutineCalledOnAFullStackFailsAtItsResult) {
    QString outcome[2];
    for (const bool executionForm : {false, true}) {
        CodeBuilder b;
        b.Op(inPrepare, 0);
        for (int i = 0; i < TsxVirtualMachine::kStackSize; ++i) b.PushInt(i);
        b.CallRoutine(QStringLiteral("Seven"), 0);
        b.Op(inPushOutput, 0);
        b.Op(inRet);
        b.Routine(QStringLiteral("Seven"), 0);
        b.PushInt(7);
        b.Op(inRet);
        b.Machine().SetUseExecutionForm(executionForm);
        try {
            b.Run();
        } catch (const EsxScripterRuntime& e) {
            outcome[executionForm] = e.OriginalMessage();
        }
    }
    EXPECT_TRUE(outcome[0].startsWith(QStringLiteral("Stack overflow when evaluating instruction PushInteger")))
        << outcome[0].toStdString();
    EXPECT_EQ(outcome[1], outcome[0]);
}

TEST(VirtualMachine, ExecuteSubroutineWritesByReferenceArgumentsBack) {
    // Twice(var x): x := x * 2
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.Op(inRet);
    b.Routine(QStringLiteral("Twice"), 0, {moVar});
    b.Op(inPushVar, -1);
    b.PushInt(2);
    b.Op(inOperMul);
    b.Op(inStoreVarRef, -1);
    b.Op(inRet);
    b.Finish();
    TScriptValue value(21);
    b.Scripter().ExecuteSubroutine(QStringLiteral("Twice"), std::vector<TVarRec>{TVarRec(&value)});
    EXPECT_EQ(value.AsInt64(), 42);
    // A constant argument is passed as a copy: nothing to write back to.
    EXPECT_NO_THROW(b.Scripter().ExecuteSubroutine(QStringLiteral("Twice"), std::vector<TVarRec>{TVarRec(5)}));
}

TEST(VirtualMachine, MissingRoutineIsARuntimeErrorAndLeavesTheMachineIdle) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.Finish();
    try {
        b.Scripter().ExecuteSubroutine(QStringLiteral("Foo"));
        FAIL() << "no error";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Subroutine 'Foo' does not exist in script"));
    }
    EXPECT_FALSE(b.Machine().Running());
    EXPECT_FALSE(b.Scripter().Running());
}

TEST(VirtualMachine, ArrayInputIsReadFromIndexZero) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.Routine(QStringLiteral("One"), 0, {moNone});
    b.Finish();
    TScriptValue input = TScriptValue::CreateArray({{1, 2}});
    EXPECT_THROW(b.Scripter().ExecuteSubroutine(QStringLiteral("One"), input), EVariantBadIndexError);
    EXPECT_FALSE(b.Machine().Running());
}

TEST(VirtualMachine, RuntimeErrorReportNamesInstructionStackAndPosition) {
    // The error happens in a routine called with four arguments; the stack
    // listed is the failing run's, just above its arguments, top first.
    // Objects and class values travel as addresses: the listing names them.
    CodeBuilder b;
    TStringList object;
    const TsxClass* cls = b.Scripter().ClassByName(QStringLiteral("TObject"));
    ASSERT_NE(cls, nullptr);
    b.Script().SetSourceText(QStringLiteral("begin\r\n  x := 1 div 0;\r\nend."));
    b.SetPosition(1);
    b.Op(inPrepare, 0);
    b.PushInt(reinterpret_cast<std::intptr_t>(static_cast<TObject*>(&object)));
    b.PushInt(reinterpret_cast<std::intptr_t>(cls));
    b.PushString(QStringLiteral("secret"));
    b.PushInt(3);
    b.CallRoutine(QStringLiteral("Fail"), 4);
    b.Routine(QStringLiteral("Fail"), 0, {moNone, moNone, moNone, moNone});
    b.PushInt(1);
    b.PushInt(0);
    b.SetPosition(17); // "div" on line 2
    b.Op(inOperDiv);
    b.Finish();
    b.Script().SetUnitName(QStringLiteral("Main"));
    try {
        b.Scripter().Execute();
        FAIL() << "no error";
    } catch (const EsxScripterRuntime& e) {
        // Texts are listed by kind and length only.
        const QString expected = QStringLiteral(
            "File library Main: Division by zero when evaluating instruction OperDiv ($0,$0,$0,$0,'')."
            "\r\nStack content is: [3,UnicodeString:<6 chars>,Class:TObject,Object:TStringList].\r\nSource position: "
            "2,10");
        EXPECT_EQ(e.OriginalMessage(), expected);
        EXPECT_EQ(e.Message(), QStringLiteral("RUNTIME ERROR\r\n") + expected + QStringLiteral("\r\nPosition: 2, 10"));
        EXPECT_EQ(e.Row(), 2);
        EXPECT_EQ(e.Col(), 10);
    }
    EXPECT_EQ(b.Machine().LastExceptionLine(), 2);
    EXPECT_EQ(b.Machine().LastExceptionCol(), 10);
    EXPECT_FALSE(b.Machine().Running());
}

TEST(VirtualMachine, ErrorInsideACalledRoutineIsReportedAtItsInstruction) {
    CodeBuilder b;
    b.Script().SetSourceText(QStringLiteral("a\r\nb\r\nc"));
    b.SetPosition(1);
    b.Op(inPrepare, 0);
    b.PushInt(1);
    b.PushInt(2);
    b.PushInt(3);
    b.PushInt(4);
    b.PushInt(5);
    b.CallRoutine(QStringLiteral("Fail"), 1);
    b.Routine(QStringLiteral("Fail"), 0, {moNone});
    b.SetPosition(7);
    b.Op(inExecFun);
    try {
        b.Run();
        FAIL() << "no error";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Use methods instead of obsolete user functions"));
        EXPECT_EQ(e.Row(), 3);
        EXPECT_EQ(b.Machine().LastExceptionClassName(), QStringLiteral("EsxScripterRuntime"));
        EXPECT_EQ(e.Col(), 1);
    }
    EXPECT_EQ(b.Machine().LastExceptionLine(), 3);
}

TEST(VirtualMachine, RunawayRecursionEndsAsStackOverflow) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.CallRoutine(QStringLiteral("Deep"), 0);
    b.Routine(QStringLiteral("Deep"), 3);
    b.CallRoutine(QStringLiteral("Deep"), 0);
    b.Op(inRet);
    try {
        b.Run();
        FAIL() << "no error";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_TRUE(e.OriginalMessage().startsWith(QStringLiteral("Stack overflow when evaluating instruction Prepare")))
            << e.OriginalMessage().toStdString();
    }
    EXPECT_FALSE(b.Machine().Running());
    // The machine is not left broken: the next run fails the same way.
    EXPECT_THROW(b.Scripter().ExecuteSubroutine(QStringLiteral("Deep")), EsxScripterRuntime);
}

TEST(VirtualMachine, HandBuiltUnderflowIsAnError) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.Op(inOperAdd);
    EXPECT_THROW(b.Run(), EsxScripterRuntime);
}

TEST(VirtualMachine, GlobalsKeepTheirValuesBetweenExecutions) {
    // Initialization reserves one global; main increments it.
    CodeBuilder b;
    b.Op(inGlobalPrepare, 1);
    b.PushInt(0);
    b.Op(inStoreGlobalVar, 0);
    b.Op(inPrepare, 0);
    b.Op(inPushGlobalVar, 0);
    b.PushInt(1);
    b.Op(inOperAdd);
    b.Op(inStoreGlobalVar, 0);
    b.Op(inPushGlobalVar, 0);
    TsxVariableInfo* g = b.Script().ScriptInfo()->Globals().Add();
    g->VarName = QStringLiteral("Counter");
    g->Global = true;
    EXPECT_EQ(b.Run().AsInt64(), 1);
    EXPECT_EQ(b.Scripter().Execute().AsInt64(), 2);
    EXPECT_EQ(g->Value().AsInt64(), 2);
}

TEST(VirtualMachine, EventRoutineNamesAddressUnitsByIdentity) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.Routine(QStringLiteral("Seven"), 0);
    b.PushInt(7);
    b.Finish();
    TsxScript* other = b.Scripter().AddScript();
    b.Scripter().SetCurrentScript(other);
    const QString name = QStringLiteral("[%1]Seven").arg(b.Script().UnitId());
    EXPECT_EQ(b.Scripter().ExecuteSubroutine(name).AsInt64(), 7);
    // The identity 0 runs nothing; unknown or forged identities run nothing
    // and are reported.
    EXPECT_TRUE(b.Scripter().ExecuteSubroutine(QStringLiteral("[0]Seven")).IsEmpty());
    for (const QString& forged :
         {QStringLiteral("[987654321]Seven"), QStringLiteral("[x]Seven"),
          QStringLiteral("[%1]Seven").arg(reinterpret_cast<std::intptr_t>(&b.Script()))}) {
        try {
            b.Scripter().ExecuteSubroutine(forged);
            ADD_FAILURE() << forged.toStdString();
        } catch (const EsxScripterRuntime& e) {
            EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Unit of routine '%1' not found").arg(forged));
        }
    }
}
