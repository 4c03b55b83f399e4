// The scripter: several units, execution across them, error reports and
// their events, halting every unit, and changes refused while running.

#include "code_builder.h"
#include "toy_language.h"

#include "engine/engine_errors.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TToyScripter;

namespace {

// A new scripter already has one unit, and that unit is current. The lookups below use lower-case
// names, so properties and classes are found without regard to letter case.
TEST(Scripter, NewScripterState) {
    TsxCustomScripter s;
    EXPECT_EQ(s.ScriptCount(), 1);
    EXPECT_EQ(s.CurrentScript(), s.Scripts(0));
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(TsxCustomScripter::ProductVersion(), QStringLiteral("7.36"));
    // The constants True and False and the class TComponent are registered.
    EXPECT_NE(s.InternalClass()->PropertyByName(QStringLiteral("true")), nullptr);
    EXPECT_NE(s.ClassByName(QStringLiteral("tcomponent")), nullptr);
    try {
        s.AddFunction(QStringLiteral("F"), {});
    } catch (const EsxDefinitionError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Definition ERROR\r\nUse SetProc instead"));
    }
    // The setter accepts null; the lack of a unit shows when Execute looks for one to run.
    s.SetCurrentScript(nullptr);
    try {
        s.Execute();
        FAIL();
    } catch (const EsxInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("INTERNAL ERROR\r\nDefault script is not available"));
    }
}

// The handler name is the component's name followed by the event's, less a leading On in either
// letter case: OnClick gives Button1Click, ONCHANGE gives Edit1CHANGE, and AfterScroll is kept
// whole.
TEST(Scripter, EventHandlerNames) {
    TComponent button(nullptr);
    button.SetName(QStringLiteral("Button1"));
    EXPECT_EQ(TsxCustomScripter::BuildEventHandlerName(&button, QStringLiteral("OnClick")), QStringLiteral("Button1Click"));
    EXPECT_EQ(TsxCustomScripter::BuildEventHandlerName(&button, QStringLiteral("AfterScroll")),
              QStringLiteral("Button1AfterScroll"));
    button.SetName(QStringLiteral("Edit1"));
    EXPECT_EQ(TsxCustomScripter::BuildEventHandlerName(&button, QStringLiteral("ONCHANGE")), QStringLiteral("Edit1CHANGE"));
}

// Calls a routine of another unit by the unit's identity, as event
// bindings do.
void CallOtherUnit(TsxVirtualMachine& m, void*) {
    TsxCustomScripter* s = m.Scripter();
    // Argument 0 names the routine and argument 1 is handed to it; what the routine returns
    // becomes this method's own result.
    m.ReturnOutputArg(s->ExecuteSubroutine(m.GetInputArgAsString(0), m.GetInputArg(1)));
}

// Control runs from the main unit to the host method CallOther, from there through
// ExecuteSubroutine into Inc in the library unit, and back the same way with 41 + 1 = 42.
TEST(Scripter, RoutineOfOneUnitCalledFromAnother) {
    TToyScripter s;
    TsxScript* lib = s.AddScript();
    lib->SetUnitName(QStringLiteral("Lib"));
    lib->SetSourceText(QStringLiteral("1"));
    lib->Compile();
    // A routine written by hand into the library unit: Inc(x) = x + 1.
    TSimplifiedCode* prep = lib->EmitInstruction(inPrepare);
    prep->vString = QStringLiteral("Inc");
    // The parameter x is declared at -1, the number that inPushVar uses below to load it.
    lib->ScriptInfo()->DeclareRoutine(QStringLiteral("Inc"), prep, true)->DeclareVariable(QStringLiteral("x"), -1, 0, moNone);
    lib->EmitInstruction(inPushVar)->vInteger = -1;
    lib->EmitInstruction(inPushInteger)->valueInt64 = 1;
    lib->EmitInstruction(inOperAdd);
    TsxMethod* call = s.DefineMethod(QStringLiteral("CallOther"), 2, tkVariant, nullptr, {&CallOtherUnit, nullptr});

    TsxScript* main = s.CurrentScript();
    main->SetSourceText(QStringLiteral("0"));
    main->Compile();
    // Replace the main block's body: CallOther('[id]Inc', 41).
    main->Clear();
    main->EmitInstruction(inPrepare);
    // The bracketed id selects the unit and the rest names the routine. The two pushes follow
    // argument order, as CallOtherUnit reads the name at 0 and the value at 1.
    main->EmitInstruction(inPushString)->vString = QStringLiteral("[%1]Inc").arg(lib->UnitId());
    main->EmitInstruction(inPushInteger)->valueInt64 = 41;
    TSimplifiedCode* c = main->EmitInstruction(inCallProc);
    c->vByte = 2;
    c->vSmallInt = 1;
    c->vString = call->Name();
    c->vString2 = call->sxClass()->Name();
    c->vSave2 = EncodeMemberTarget(call->sxClass()->Index(), call->Index(), mkCallMethod);
    main->EmitInstruction(inPushOutput);
    // Execute compiles a unit that is not marked as compiled, which would put the source text 0 in
    // place of this hand-built code.
    main->MarkAsCompiled();
    EXPECT_EQ(s.Execute().AsInt64(), 42);
    EXPECT_EQ(s.CurrentScript(), main);
    EXPECT_FALSE(s.Running());
}

TEST(Scripter, RuntimeErrorReachesTheCallerOrIsSuppressed) {
    TToyScripter s;
    s.CurrentScript()->SetUnitName(QStringLiteral("Main"));
    // The text x cannot be converted for the addition. The expression is seven characters long and
    // its right operand ends at the last, hence column 7.
    s.CurrentScript()->SetSourceText(QStringLiteral("1 + 'x'"));
    try {
        s.Execute();
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        // The toy front end stamps an operator with the end of its right operand.
        EXPECT_EQ(e.Row(), 1);
        EXPECT_EQ(e.Col(), 7);
        EXPECT_TRUE(e.OriginalMessage().startsWith(
            QStringLiteral("File library Main: Could not convert variant of type (UnicodeString) into type (")))
            << e.OriginalMessage().toStdString();
    }
    int reported = 0;
    // The handler gets the message and position before the caller hears of the error. Clearing
    // show turns the runtime error into an EAbort, so the caller still learns that the run did not
    // finish.
    s.OnRuntimeError = [&](TsxCustomScripter*, QString& message, int row, int col, bool& show) {
        ++reported;
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 7);
        EXPECT_TRUE(message.startsWith(QStringLiteral("File library Main: ")));
        show = false;
    };
    EXPECT_THROW(s.Execute(), EAbort);
    EXPECT_EQ(reported, 1);
    // The running state is cleared even though the run left through an exception.
    EXPECT_FALSE(s.Running());
}

void HaltAll(TsxVirtualMachine& m, void*) { m.Scripter()->Halt(); }

TEST(Scripter, HaltStopsEveryUnit) {
    // Main calls into Other through the host; Other's routine halts the
    // scripter, which ends both runs.
    kv::test::CodeBuilder b;
    TsxCustomScripter& s = b.Scripter();
    TsxMethod* halt = s.DefineMethod(QStringLiteral("HaltAll"), 0, tkNone, nullptr, {&HaltAll, nullptr});
    TsxMethod* call = s.DefineMethod(QStringLiteral("CallOther"), 2, tkVariant, nullptr, {&CallOtherUnit, nullptr});
    TsxScript* other = s.AddScript();
    TSimplifiedCode* prep = other->EmitInstruction(inPrepare);
    prep->vString = QStringLiteral("Stop");
    other->ScriptInfo()->DeclareRoutine(prep->vString, prep, false)->DeclareVariable(QStringLiteral("x"), -1, 0, moNone);
    TSimplifiedCode* h = other->EmitInstruction(inCallProc);
    h->vSmallInt = 1;
    h->vString = halt->Name();
    h->vString2 = halt->sxClass()->Name();
    h->vSave2 = EncodeMemberTarget(halt->sxClass()->Index(), halt->Index(), mkCallMethod);
    other->EmitInstruction(inExecFun); // never reached
    other->MarkAsCompiled();

    b.Op(inPrepare, 0);
    b.PushString(QStringLiteral("[%1]Stop").arg(other->UnitId()));
    // Stop does not use its argument, but CallOtherUnit reads argument 1, so a value has to be
    // pushed.
    b.PushInt(0);
    b.CallMethod(call, 2);
    b.Op(inExecFun); // never reached either
    EXPECT_NO_THROW(b.Run());
    EXPECT_FALSE(s.Running());
    // The halt mark does not outlast the run on either machine.
    EXPECT_FALSE(other->VirtualMachine()->Halted());
    EXPECT_FALSE(b.Machine().Halted());
}

// Host code that tries to change the current unit while it runs.
void TryChanges(TsxVirtualMachine& m, void*) {
    TsxCustomScripter* s = m.Scripter();
    QStringList messages;
    // Catches the refusal of one change so that the next is still tried. A change that went
    // through would add no message, and the joined text would come out one short.
    auto attempt = [&](auto&& change) {
        try {
            change();
        } catch (const EsxScripterFatal& e) {
            messages << e.Message();
        }
    };
    attempt([&] { s->SetCompiled(false); });
    attempt([&] { s->SetSilentCompiled(false); });
    attempt([&] { s->Compile(); });
    attempt([&] { s->SetSourceCode({QStringLiteral("2")}); });
    m.ReturnOutputArg(messages.join(u'|'));
}

TEST(Scripter, ChangesToARunningUnitAreRefused) {
    // The host routine runs from a hand-built unit.
    kv::test::CodeBuilder b;
    TsxMethod* m = b.Scripter().DefineMethod(QStringLiteral("TryChanges"), 0, tkString, nullptr, {&TryChanges, nullptr});
    b.Op(inPrepare, 0);
    b.CallMethod(m, 0);
    b.Op(inPushOutput, 0);
    EXPECT_EQ(b.Run().AsString(), QStringLiteral("Cannot change compiled property while script is running.|"
                                                 "Cannot change compiled property while script is running.|"
                                                 "Cannot compile script while script is running.|"
                                                 "Cannot change script source code while script is running."));
    // The refused SetCompiled(false) left the unit compiled.
    EXPECT_TRUE(b.Script().Compiled());
}

TEST(Scripter, CompiledPropertyCompilesAndClears) {
    TToyScripter s;
    s.SetSourceCode({QStringLiteral("2 + 2")});
    s.SetCompiled(true);
    EXPECT_TRUE(s.Compiled());
    EXPECT_GT(s.CurrentScript()->InstructionCount(), 0);
    s.SetCompiled(false);
    EXPECT_FALSE(s.Compiled());
    EXPECT_EQ(s.CurrentScript()->InstructionCount(), 0);
    // Clearing the compiled state drops the instructions but keeps the source, so Execute compiles
    // it again and gives 2 + 2 = 4.
    EXPECT_EQ(s.Execute().AsInt64(), 4);
}

} // namespace
