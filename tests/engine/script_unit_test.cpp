// Script units: compiling through a front end's handlers, emission (labels,
// fusion, variables, stacks), compile errors, symbol tables and live values.

#include "toy_language.h"

#include "engine/engine_errors.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TToyScripter;

namespace {

// Runs the source in the given scripter, or in a temporary one when none is passed. The result is
// returned by value, so it can be used after the temporary scripter is gone.
TScriptValue RunToy(const QString& source, TsxCustomScripter* scripter = nullptr) {
    TToyScripter own;
    TsxCustomScripter& s = scripter ? *scripter : own;
    s.CurrentScript()->SetSourceText(source);
    return s.Execute();
}

TEST(ScriptUnit, ToyProgramsCompileAndRun) {
    struct Row {
        const char* source;
        TScriptValue expected;
    } rows[] = {
        {"1 + 2", TScriptValue::FromInt64(3)},
        {"a := 5; b := a + 1; b - 10", TScriptValue::FromInt64(-4)},
        {"x := 'ab'; x + 'cd'", TScriptValue(QStringLiteral("abcd"))},
        {"10 - (3 - 1)", TScriptValue::FromInt64(8)},
        {"8 - 3 - 2", TScriptValue::FromInt64(3)},
    };
    // Results are compared as text so that integer and string rows share one check. The row 8 - 3
    // - 2 must group from the left: (8 - 3) - 2 is 3, while 8 - (3 - 2) would be 7.
    for (const Row& r : rows) {
        TScriptValue v = RunToy(QString::fromUtf8(r.source));
        EXPECT_EQ(v.AsString(), r.expected.AsString()) << r.source;
    }
}

TEST(ScriptUnit, SyntaxErrorAtRowAndColumnWithTheExactText) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->SetUnitName(QStringLiteral("Main"));
    unit->SetSourceText(QStringLiteral("a := 1;\r\nb := 2 +;"));
    try {
        unit->Compile();
        // Reached only if the faulty source compiles.
        FAIL() << "compiled";
    } catch (const EsxCompileError& e) {
        // The error points at the character the grammar could not take.
        EXPECT_EQ(e.Message(), QStringLiteral("Unit Main: Syntax error.\r\nSource position: 2,9"));
    }
    // A silent compilation goes on with what it has and reports nothing.
    EXPECT_NO_THROW(unit->SilentCompile());
    // Silent and normal compilation keep separate flags, so a silent pass over faulty source does
    // not make the unit count as compiled.
    EXPECT_TRUE(unit->SilentCompiled());
    EXPECT_FALSE(unit->Compiled());
}

TEST(ScriptUnit, OptionExplicitReportsUndeclaredVariables) {
    TToyScripter s;
    s.OptionExplicit = true;
    s.CurrentScript()->SetSourceText(QStringLiteral("y + 1"));
    try {
        s.Compile();
        FAIL() << "compiled";
    } catch (const EsxCompileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Undeclared variable 'y'.\r\nSource position: 1,1"));
    }
    // Silently, the variable is declared.
    EXPECT_NO_THROW(s.SilentCompile());
    // An undeclared name at the top level becomes a variable of the main routine.
    EXPECT_NE(s.ScriptInfo()->MainRoutine()->VariableByName(QStringLiteral("y")), nullptr);
}

TEST(ScriptUnit, CompileErrorEventMaySuppressOrChangeTheMessage) {
    TToyScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("1 +;"));
    // The handler gets the message by reference and may rewrite it; show decides whether it is
    // reported. Row and column are 1-based, and the semicolon of "1 +;" is the fourth character.
    s.OnCompileError = [](TsxCustomScripter*, QString& message, int row, int col, bool& show) {
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 4);
        message = QStringLiteral("Changed");
        show = true;
    };
    try {
        s.Compile();
        FAIL();
    } catch (const EsxCompileError& e) {
        // The handler replaces only the text. The full stop and the position are appended
        // afterwards.
        EXPECT_EQ(e.Message(), QStringLiteral("Changed.\r\nSource position: 1,4"));
    }
    s.OnCompileError = [](TsxCustomScripter*, QString&, int, int, bool& show) { show = false; };
    // With show set to false the compilation still stops, but by EAbort instead of a compile
    // error.
    EXPECT_THROW(s.Compile(), EAbort);
}

// Emitted shapes, checked on the instruction list.
std::vector<TInstruction> Opcodes(TsxScript* unit) {
    // Follows the linked records from the first to the one without a successor, so the index in
    // the result is the instruction's line.
    std::vector<TInstruction> ops;
    for (TSimplifiedCode* c = unit->FirstInstruction(); c; c = c->Next) ops.push_back(c->OpCode);
    return ops;
}

TEST(ScriptUnit, StoresFuseIntoTheirPushes) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->SetSourceText(QStringLiteral("a := 5; b := 'xyz'; c := a; d := a + 1"));
    unit->Compile();
    // The first three assignments each become one instruction, because a plain push directly
    // before a store can take the store over. The last one ends in inOperAdd, which is not a push,
    // so its inStoreVar remains separate.
    EXPECT_EQ(Opcodes(unit), (std::vector<TInstruction>{inPrepare, inStoreVarInteger, inStoreVarString, inCopyVar,
                                                        inPushVar, inPushInteger, inOperAdd, inStoreVar, inRet}));
    TSimplifiedCode* str = unit->InstructionAt(2);
    // A fused string store holds the value and the variable name in one string; vInteger3 is the
    // length of the value and marks the split. Here 3 divides "xyzb" into "xyz" and "b".
    EXPECT_EQ(str->vString, QStringLiteral("xyzb"));
    EXPECT_EQ(str->vInteger3, 3);
    TSimplifiedCode* copy = unit->InstructionAt(3);
    // A copy joins both names in the same way, the source first with length 1. The variables are
    // numbered in order of appearance, a 0, b 1, c 2, so vInteger holds the source index and
    // vInteger2 the target index.
    EXPECT_EQ(copy->vString, QStringLiteral("ac"));
    EXPECT_EQ(copy->vInteger, 0);
    EXPECT_EQ(copy->vInteger2, 2);
    EXPECT_EQ(copy->vInteger3, 1);
}

// Emits instructions without a front end, so each expected line depends on the number of
// instructions before it; adding one shifts the jump targets.
TEST(ScriptUnit, EmissionByHand) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    TsxRoutineInfo* main = unit->ScriptInfo()->DeclareRoutine(QStringLiteral("M"), nullptr, false);
    // The routine has to be current before the next declaration, since a variable that is not
    // global goes into the current routine.
    unit->SetCurrentRoutine(main);
    TsxVariableInfo* local = unit->DeclareScriptVariable(QStringLiteral("x"), -1, moNone, false);
    TsxVariableInfo* arg = main->DeclareVariable(QStringLiteral("r"), -1, 0, moVar);
    TsxVariableInfo* global = unit->DeclareScriptVariable(QStringLiteral("g"), -1, moNone, true);
    unit->EmitInstruction(inPrepare);

    // A jump referenced before its label gets the label's line + 1 later;
    // one referenced after it at once.
    TSimplifiedCode* forward = unit->EmitInstruction(inJump);
    // Returns 0 while the label is unknown. The reference belongs to the instruction emitted last,
    // so it must directly follow its jump.
    EXPECT_EQ(unit->ReferenceLabel(QStringLiteral("@L1")), 0);
    unit->EmitInstruction(inPushInteger)->valueInt64 = 1;
    unit->DefineLabel(QStringLiteral("@l1"));
    EXPECT_EQ(forward->vInteger, 3);
    unit->EmitInstruction(inJump);
    EXPECT_EQ(unit->ReferenceLabel(QStringLiteral("@L1")), 3);

    // No fusion into a push that precedes a label defined at this line.
    unit->EmitInstruction(inPushInteger)->valueInt64 = 2;
    unit->DefineLabel(QStringLiteral("@L2"));
    unit->EmitStoreVariable(local, false);
    EXPECT_EQ(unit->LastInstruction()->OpCode, inStoreVar);

    // Globals never fuse; by-reference arguments use the Ref forms.
    unit->EmitInstruction(inPushInteger)->valueInt64 = 3;
    unit->EmitStoreVariable(global, false);
    EXPECT_EQ(unit->LastInstruction()->OpCode, inStoreGlobalVar);
    TSimplifiedCode* push = unit->EmitInstruction(inPushString);
    push->vString = QStringLiteral("abc");
    unit->EmitStoreVariable(arg, false);
    // Fusion rewrites the existing push record in place, so a pointer taken before the store now
    // shows the fused instruction.
    EXPECT_EQ(push->OpCode, inStoreVarRefString);
    EXPECT_EQ(push->vString, QStringLiteral("abcr"));
    EXPECT_EQ(push->vInteger3, 3);

    // Unlinking needs two records; the last can be put back after another.
    TSimplifiedCode* last = unit->UnlinkLastInstruction();
    unit->EmitInstruction(inDuplicate);
    unit->AppendInstruction(last);
    EXPECT_EQ(unit->LastInstruction(), last);
    TsxScript* empty = s.AddScript();
    empty->EmitInstruction(inPrepare);
    // With a single record there is no predecessor that could become the last one, so the call
    // throws.
    EXPECT_THROW(empty->UnlinkLastInstruction(), EsxInternalError);
}

TEST(ScriptUnit, CompileTimeStacks) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    // A null entry has index -1, and the values pushed after it are numbered from 0: 7 gets index
    // 0 and 8 gets index 1.
    unit->PushStackNull(stContext);
    EXPECT_EQ(unit->StackTopElement(stContext)->Index, -1);
    unit->PushStack(stContext, 7);
    EXPECT_EQ(unit->StackTopElement(stContext)->Index, 0);
    unit->PushStack(stContext, 8);
    EXPECT_EQ(unit->StackTopElement(stContext)->Index, 1);
    EXPECT_EQ(unit->PopStackAsInteger(stContext), 8);
    try {
        // Each stack is separate. The entries still on stContext do not help here, and the message
        // names the stack that was empty.
        unit->PopStack(stPendingOperators);
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Empty stack when trying to pop element stPendingOperators"));
    }
}

TEST(ScriptUnit, UnresolvedRoutineLabelIsACompileErrorAtTheFirstReference) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->SetSourceText(QStringLiteral("1"));
    // A handler-free check of the resolver: a reference that nobody defines.
    unit->Compile();
    TSimplifiedCode* call = unit->EmitInstruction(inCall);
    call->vDebugInfo = 1;
    unit->ReferenceLabel(QStringLiteral("Missing"));
    try {
        // Called directly, because a new compilation would start over and lose the instruction
        // added by hand.
        unit->ResolveLabels();
        FAIL();
    } catch (const EsxCompileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown method ou subroutine: 'Missing'.\r\nSource position: 1,1"));
    }
}

TEST(ScriptUnit, DebugPositionsExpandToRowsAndColumns) {
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->SetSourceText(QStringLiteral("a := 1;\r\nb := a"));
    unit->Compile();
    EXPECT_TRUE(unit->ExpandedDebugInfo());
    // The last push of a: line 2, column 6.
    TSimplifiedCode* push = nullptr;
    // The push of a has been fused with the store into b, so the search looks for inCopyVar. The
    // first assignment stores a constant and does not match.
    for (TSimplifiedCode* c = unit->FirstInstruction(); c; c = c->Next)
        if (c->OpCode == inCopyVar) push = c;
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(InstructionRow(push), 1);
    EXPECT_EQ(InstructionColumn(push), 5);
}

TEST(ScriptUnit, SymbolTableLookupsAndLiveValues) {
    TToyScripter s;
    s.CurrentScript()->SetSourceText(QStringLiteral("a := 1; b := 2; a + b"));
    EXPECT_EQ(s.Execute().AsInt64(), 3);
    // Routine names are found in any case; the table itself holds the name in capitals, as the
    // message below shows.
    TsxRoutineInfo* main = s.ScriptInfo()->RoutineByName(QStringLiteral("___main___"));
    ASSERT_NE(main, nullptr);
    // Variables of the main program are locals of the main routine, not globals, numbered from 0
    // in order of appearance.
    EXPECT_EQ(main->LocalVarCount(), 2);
    TsxVariableInfo* a = main->VariableByName(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->VarIndex(), 0);
    // A local is readable only while its routine runs.
    try {
        // Execute has already returned, so the routine has no running frame from which the value
        // could be read.
        a->Value();
        FAIL();
    } catch (const EsxScriptInfoError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ScriptInfo ERROR\r\nVariable 'a' is only available while routine "
                                              "'___MAIN___' is running"));
    }
}

TEST(ScriptUnit, ChangesAreRefusedWhileTheUnitRuns) {
    // An exec hook stands in for host code that runs while the script does.
    TToyScripter s;
    TsxScript* unit = s.CurrentScript();
    unit->SetSourceText(QStringLiteral("1 + 1"));
    unit->Compile();
    // The hook's function captures nothing and gets only a data pointer, so it reaches the list as
    // a static. A static survives repeated runs of the test and is therefore cleared first.
    static QStringList s_messages;
    s_messages.clear();
    unit->VirtualMachine()->SetCallExecHookEvent(true);
    unit->VirtualMachine()->OnExecHook = {[](void* data, TsxVirtualMachine&) {
                                              auto* script = static_cast<TsxScript*>(data);
                                              // Each attempt has its own try block, so that one
                                              // refusal does not prevent the next attempt or
                                              // escape into the machine.
                                              for (auto action : {0, 1, 2}) {
                                                  try {
                                                      if (action == 0) script->Compile();
                                                      else if (action == 1) script->Clear();
                                                      else script->SetSourceText(QStringLiteral("2"));
                                                  } catch (const EsxScripterFatal& e) {
                                                      s_messages << e.Message();
                                                  }
                                              }
                                          },
                                          unit};
    // The refused calls must not disturb the run, which still yields 1 + 1 = 2.
    EXPECT_EQ(s.Execute().AsInt64(), 2);
    // The hook may fire more than once in a run and adds three messages each time, so only a
    // minimum is required and the first three are compared.
    ASSERT_GE(s_messages.size(), 3);
    EXPECT_EQ(s_messages[0], QStringLiteral("Cannot compile script while script is running."));
    EXPECT_EQ(s_messages[1], QStringLiteral("Cannot clear script while script is running."));
    EXPECT_EQ(s_messages[2], QStringLiteral("Cannot change script source code while script is running."));
    EXPECT_EQ(unit->SourceCode(), QStringList{QStringLiteral("1 + 1")});
    EXPECT_TRUE(unit->Compiled());
}

TEST(ScriptUnit, FormFilesAreBareNamesInTheProjectFolder) {
    TToyScripter s;
    const QString dir = kv::test::SourcePath(QStringLiteral("tests/fixtures"));
    s.ProjectFolder = dir;
    EXPECT_TRUE(s.FindFormFile(QStringLiteral("unit_form.txt")).endsWith(QStringLiteral("unit_form.txt")));
    // The first name leads back to the very file that was found above, yet is refused: a name is
    // judged by its form, not by where it ends up. Folder parts, absolute paths, backslashes and
    // empty names give an empty result.
    for (const char* bad : {"../fixtures/unit_form.txt", "/etc/passwd", "sub/unit_form.txt", "..", "", "a\\b"})
        EXPECT_TRUE(s.FindFormFile(QString::fromUtf8(bad)).isEmpty()) << bad;
    TsxScript* unit = s.CurrentScript();
    // The file is read; a scripter without a script form class can make no
    // form of it.
    try {
        unit->DeclareAsForm(QStringLiteral("TMain"), QStringLiteral("unit_form.txt"));
        FAIL();
    } catch (const EsxInternalError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("INTERNAL ERROR\r\nDefaultScriptFormClass class not specified. Please "
                                              "add unit \"ScripterInit\" to the uses clause of your application"));
    }
    // The unit was marked as a form and the file's text stored before the creation of the form
    // failed, so both remain after the exception.
    EXPECT_EQ(unit->ScriptInfo()->Behavior, sbForm);
    EXPECT_TRUE(unit->ScriptInfo()->FormResource.startsWith(QStringLiteral("object")));
    try {
        // A name that is refused leads to the same kind of error as a missing file, before any
        // form class is needed.
        unit->DeclareAsForm(QStringLiteral("TMain"), QStringLiteral("../etc/passwd"));
        FAIL();
    } catch (const EsxScripterRuntime& e) {
        EXPECT_EQ(e.OriginalMessage(), QStringLiteral("Cannot find form file \"../etc/passwd\"."));
    }
}

} // namespace

namespace {

// A line break ends a line rather than separating two. Text after the last break forms a further
// line only if there is some, while an empty source still has one empty line.
TEST(ScriptUnit, SourceTextBreaksIntoLinesAtEachLineBreak) {
    struct Row {
        const char* Text;
        QStringList Lines;
    } rows[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\n", {"a"}}, // a break at the very end adds no line
        {"\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}}, // CR LF, CR and LF alike
        {"a\n\r", {"a", ""}},                           // LF then CR are two breaks
        {"\r\n\r\n", {"", ""}},
    };
    // One scripter serves all rows, so each row also shows that new text replaces the earlier
    // lines completely.
    TToyScripter s;
    for (const Row& r : rows) {
        s.CurrentScript()->SetSourceText(QString::fromUtf8(r.Text));
        EXPECT_EQ(s.CurrentScript()->SourceCode(), r.Lines) << r.Text;
    }
}

TEST(ScriptUnit, LongSymbolListsFindNamesAsShortOnes) {
    // Past a few dozen names the lists look names up through an index.
    TsxScriptInfo info;
    TsxVariablesInfo& globals = info.Globals();
    // Fifty variables share forty names: v0 to v9 come again at positions 40 to 49. So v3 exists
    // at 3 and at 43, and v45 does not exist.
    for (int i = 0; i < 50; ++i) globals.Add()->VarName = QStringLiteral("v%1").arg(i % 40);
    // The last of equal names, ignoring case.
    EXPECT_EQ(globals.IndexOf(QStringLiteral("V3")), 43);
    EXPECT_EQ(globals.IndexOf(QStringLiteral("v45")), -1);
    // A variable named after it joined the list, after a lookup.
    TsxVariableInfo* late = globals.Add();
    // This lookup comes before the name is set on purpose: an index built now knows nothing of
    // "Late", and the later search must still find it.
    EXPECT_EQ(globals.IndexOf(QStringLiteral("late")), -1);
    late->VarName = QStringLiteral("Late");
    EXPECT_EQ(globals.FindByName(QStringLiteral("LATE")), late);

    // Routines: the first of equal names; a renamed one by its new name only.
    TsxRoutinesInfo& routines = info.Routines();
    for (int i = 0; i < 30; ++i) info.DeclareRoutine(QStringLiteral("R%1").arg(i), nullptr, false);
    // The thirty routines R0 to R29 occupy positions 0 to 29, so this second r7 gets position 30.
    TsxRoutineInfo* second = info.DeclareRoutine(QStringLiteral("r7"), nullptr, true);
    EXPECT_EQ(info.RoutineByName(QStringLiteral("R7")), routines.Items(7));
    // The rename goes through the list so that the lookup follows it. The old name then leads to
    // the next routine bearing it, the one at 30, and no position changes.
    routines.Rename(routines.Items(7), QStringLiteral("#R7"));
    EXPECT_EQ(info.RoutineByName(QStringLiteral("R7")), second);
    EXPECT_EQ(info.RoutineByName(QStringLiteral("#r7")), routines.Items(7));
    EXPECT_EQ(second->Index(), 30);
}

} // namespace
