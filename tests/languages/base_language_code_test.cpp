// The code the Base Language front end lays out: unit structure, operator
// order, short evaluation, loops, argument passing, and the symbol tables
// of routines, prototypes, external declarations and uses clauses.

#include "base_language_support.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::Listing;
using kv::test::TBaseScripter;

namespace {

// Compiles a source as soon as it is constructed and keeps the scripter beside the unit, because
// Unit only points into it. A compile error leaves the constructor as an exception.
struct Compiled {
    TBaseScripter Scripter;
    TsxScript* Unit;
    explicit Compiled(const char* source, bool shortBooleanEval = true) : Scripter(true, shortBooleanEval) {
        Unit = Scripter.CurrentScript();
        Unit->SetSourceText(QString::fromUtf8(source));
        Unit->Compile();
    }
    // One instruction per line. Jump, call and test operands in the listing are instruction
    // numbers counted from 0, so they equal line numbers.
    QString Code() const { return Listing(Unit); }
};

// Lines first to first + count - 1 of a listing.
QString Part(const QString& code, int first, int count) {
    // Counts from 0 like the instructions, so first is an instruction number. section() drops the
    // last break, and it is added back to match what Lines builds.
    return code.section(u'\n', first, first + count - 1) + u'\n';
}

// Ends each line with a break, the last one too, as Listing does.
QString Lines(std::initializer_list<const char*> lines) {
    QString text;
    for (const char* l : lines) text += QString::fromUtf8(l) + u'\n';
    return text;
}

TEST(BaseLanguageCode, UnitLayout) {
    // Without routines the main routine follows the global preparation;
    // arrays get their bound once and a new array per name.
    EXPECT_EQ(Compiled("var a, b: array[0..9] of Integer;\r\nbegin end.").Code(),
              Lines({"GlobalPrepare 2", "PushInteger 9", "InitArray", "StoreGlobalVar 0 a", "InitArray",
                     "StoreGlobalVar 1 b", "Drop 1", "Prepare 1 ___MAIN___", "PushVar 0 Result", "Ret"}));
    // With routines, the initialization jumps over them to the main routine;
    // a procedure's exit pushes nothing, a function's pushes its Result.
    Compiled withRoutines("const k = 2;\r\nprocedure P; begin end;\r\nfunction F(a): Integer; begin Result "
                          ":= a end;\r\nbegin end.");
    // Jump 10 passes P at 4 and 5 and F at 6 to 9, and lands on the Prepare of the main routine.
    EXPECT_EQ(withRoutines.Code(),
              Lines({"GlobalPrepare 1", "PushInteger 2", "StoreGlobalVar 0 k", "Jump 10", "Prepare 0 P",
                     "Ret", "Prepare 1 F", "CopyVar -1 aResult", "PushVar 0 Result", "Ret",
                     "Prepare 1 ___MAIN___", "PushVar 0 Result", "Ret"}));
    const TsxScriptInfo* info = withRoutines.Unit->ScriptInfo();
    // P, F and the main routine, which comes last and counts as a function because it has a
    // Result.
    ASSERT_EQ(info->Routines().Count(), 3);
    EXPECT_EQ(info->MainRoutine(), info->Routines().Items(2));
    EXPECT_TRUE(info->MainRoutine()->IsFunction);
    const TsxRoutineInfo* f = info->RoutineByName(QStringLiteral("F"));
    EXPECT_TRUE(f->IsFunction);
    EXPECT_EQ(f->ArgCount, 1);
    EXPECT_EQ(f->ResultTypeDecl(), QStringLiteral("Integer"));
    // The listing numbers arguments below zero, a being -1 and Result 0, while Variables() counts
    // from its first item. Adding ArgCount turns the one into the other.
    EXPECT_EQ(f->Variables().Items(f->ResultIndex + f->ArgCount)->VarName, QStringLiteral("Result"));
    EXPECT_EQ(f->Variables().Items(f->ResultIndex + f->ArgCount)->SystemType, 0);
}

TEST(BaseLanguageCode, OperatorsWaitForTheirOperands) {
    // A bare statement is a whole unit: it becomes the main routine, and without globals there is
    // no GlobalPrepare. The addition waits until the product of 2 and 3 is on the stack.
    EXPECT_EQ(Compiled("Result := 1 + 2 * 3").Code(),
              Lines({"Prepare 1 ___MAIN___", "PushInteger 1", "PushInteger 2", "PushInteger 3", "OperMul",
                     "OperAdd", "StoreVar 0 Result", "PushVar 0 Result", "Ret"}));
    EXPECT_EQ(Part(Compiled("var x, y; begin Result := -x + y end").Code(), 2, 5),
              Lines({"PushGlobalVar 0 x", "OperNeg", "PushGlobalVar 1 y", "OperAdd", "StoreVar 0 Result"}));
    // Short evaluation: the left operand decides past the right one.
    EXPECT_EQ(Part(Compiled("var a, b, c; begin Result := a or b and c end").Code(), 2, 8),
              Lines({"PushGlobalVar 0 a", "TestIfTrue 9", "PushGlobalVar 1 b", "TestIfFalse 8",
                     "PushGlobalVar 2 c", "OperAnd", "OperOr", "StoreVar 0 Result"}));
    // With short evaluation off, both operands are pushed and no test comes between them.
    EXPECT_EQ(Part(Compiled("var a, b; begin Result := a or b end", false).Code(), 2, 4),
              Lines({"PushGlobalVar 0 a", "PushGlobalVar 1 b", "OperOr", "StoreVar 0 Result"}));
}

TEST(BaseLanguageCode, LoopsCompareByTheirDirection) {
    // The limit goes into the hidden variable #ForStop1 once, before the loop. Jump 4 returns to
    // the store of i, which the start value and the stepped value share; the failed test at 8
    // leaves to 15, just behind the loop.
    EXPECT_EQ(
        Compiled("var i; begin for i := 0 to 1 step 0.5 do i := i end").Code(),
        Lines({"GlobalPrepare 1", "Prepare 2 ___MAIN___", "PushInteger 0", "StoreVarInteger 1 1 #ForStop1",
               "StoreGlobalVar 0 i", "PushGlobalVar 0 i", "PushVar 1 #ForStop1", "OperLE", "JumpIfFalse 15",
               "PushGlobalVar 0 i", "StoreGlobalVar 0 i", "PushDouble 0.5", "PushGlobalVar 0 i", "OperAdd",
               "Jump 4", "PushVar 0 Result", "Ret"}));
    EXPECT_TRUE(
        Compiled("var i; begin for i := 10 downto 1 do i := i end").Code().contains(QLatin1String("OperGE")));
    // A negative step turns the comparison round even with the word to. With OperLE, 10 against 1
    // would fail at once and the body would never run.
    EXPECT_TRUE(Compiled("var i; begin for i := 10 to 1 step -1 do i := i end")
                    .Code()
                    .contains(QLatin1String("OperGE")));
    EXPECT_TRUE(
        Compiled("var i; begin for i := 1 to 10 do i := i end").Code().contains(QLatin1String("OperLE")));
}

TEST(BaseLanguageCode, CaseTestsEachValue) {
    // 1 jumps to its match when equal, 2 to the next branch when not, then 3.
    // Each branch but the last ends with a jump to the end.
    const QString code =
        Compiled("var x, a; begin case x of 1, 2: a := 1; 3: a := 2; else a := 3 end end").Code();
    // The selector is evaluated once, into #Case1. The second operand of VarTest tells which
    // outcome jumps. With x = 2, the test at 5 finds no match and goes on, the test at 7 matches
    // and does not jump, so the branch at 8 runs and Jump 18 leaves the case.
    EXPECT_EQ(Part(code, 2, 16),
              Lines({"PushGlobalVar 0 x", "StoreVar 1 #Case1", "PushInteger 1", "VarTest 8 1 #Case1",
                     "PushInteger 2", "VarTest 11 0 #Case1", "PushInteger 1", "StoreGlobalVar 1 a", "Jump 18",
                     "PushInteger 3", "VarTest 16 0 #Case1", "PushInteger 2", "StoreGlobalVar 1 a", "Jump 18",
                     "PushInteger 3", "StoreGlobalVar 1 a"}));
}

TEST(BaseLanguageCode, PlainVariableArgumentsGoByReferenceOnlyWhereTheRoutineTakesThem) {
    // Variables declared after the routines are the main routine's.
    const QString code =
        Compiled("procedure P(var a; b); begin end;\r\nvar x, y; begin P(x, y); P(y, x + 1) end").Code();
    // P takes its first argument by reference and its second by value, so y goes by PushVar in the
    // first call and by PushVarByRef in the second. Result is variable 0 of the main routine,
    // which makes x and y 1 and 2. In Call 1 2 P the numbers are the entry of P and the argument
    // count.
    EXPECT_EQ(Part(code, 4, 8), Lines({"PushVarByRef 1 x", "PushVar 2 y", "Call 1 2 P", "PushVarByRef 2 y",
                                       "PushVar 1 x", "PushInteger 1", "OperAdd", "Call 1 2 P"}));
}

TEST(BaseLanguageCode, TryRecordsTheHandlerAndTheEnd) {
    const QString code =
        Compiled("var r; begin try r := 1 except r := 2 end; try r := 3 finally r := 4 end end").Code();
    // The two operands are the start of the handler and the instruction after the whole statement:
    // 5 and 7 for the except, 10 and 12 for the finally. The second try starts right where the
    // first one ends.
    EXPECT_EQ(Part(code, 2, 10),
              Lines({"TryExcept 5 7", "PushInteger 1", "StoreGlobalVar 0 r", "PushInteger 2",
                     "StoreGlobalVar 0 r", "TryFinally 10 12", "PushInteger 3", "StoreGlobalVar 0 r",
                     "PushInteger 4", "StoreGlobalVar 0 r"}));
}

TEST(BaseLanguageCode, ForwardPrototypeStaysUnderAHiddenName) {
    Compiled c(
        "procedure A; forward;\r\nprocedure B; begin A end;\r\nprocedure A; begin end;\r\nbegin B end");
    const TsxRoutinesInfo& routines = c.Unit->ScriptInfo()->Routines();
    // The hidden prototype, B, the implemented A and the main routine, in the order of the source.
    // The prototype has no code, so it has no declaration instruction either.
    ASSERT_EQ(routines.Count(), 4);
    EXPECT_EQ(routines.Items(0)->Name, QStringLiteral("#A"));
    EXPECT_EQ(routines.Items(0)->DeclarationInstruction, nullptr);
    EXPECT_EQ(routines.Items(2)->Name, QStringLiteral("A"));
    EXPECT_EQ(routines.Items(2)->Prototype, routines.Items(0));
    // The call compiled before the implementation reaches it by its label.
    const TSimplifiedCode* call = c.Unit->InstructionAt(2);
    ASSERT_EQ(call->OpCode, inCall);
    // The operand leads to the entry of the implementation, though only the prototype was known
    // when B was compiled.
    EXPECT_EQ(c.Unit->InstructionAt(call->vInteger), routines.Items(2)->DeclarationInstruction);
}

TEST(BaseLanguageCode, ExternalDeclarationsAreRecordedAndCallsCompile) {
    Compiled c("procedure Beep; stdcall; external 'libc.so.6';\r\n"
               "function Len(s): Integer; external 'libc.so.6' name 'strlen';\r\nbegin end");
    const TsxRoutinesInfo& routines = c.Unit->ScriptInfo()->Routines();
    ASSERT_EQ(routines.Count(), 3);
    const TsxRoutineInfo* beep = routines.Items(0);
    // An external routine is listed with @ before its name, while ExternalName has none: it is the
    // routine's own name unless a name clause gives another, as strlen for Len. Without a stated
    // convention it is ccRegister.
    EXPECT_EQ(beep->Name, QStringLiteral("@Beep"));
    EXPECT_EQ(beep->CallingConvention, ccStdCall);
    EXPECT_EQ(beep->ExternalDll, QStringLiteral("libc.so.6"));
    EXPECT_EQ(beep->ExternalName, QStringLiteral("Beep"));
    const TsxRoutineInfo* len = routines.Items(1);
    EXPECT_EQ(len->CallingConvention, ccRegister);
    EXPECT_EQ(len->ExternalName, QStringLiteral("strlen"));
    EXPECT_EQ(len->ArgCount, 1);
    // A call of the routine is a call of its method of "_DLL_".
    EXPECT_EQ(kv::test::CompileErrorOf(QStringLiteral("procedure Ping; external 'x.so';\r\nbegin Ping() end")),
              QString());
}

TEST(BaseLanguageCode, UsesClausesRecordTheUnitsTheyName) {
    TBaseScripter s;
    TsxScript* lib = s.CurrentScript();
    lib->SetUnitName(QStringLiteral("Shapes"));
    lib->SetSourceText(QStringLiteral("procedure Draw; begin end;"));
    TsxScript* unit = s.AddScript();
    unit->SetSourceText(QStringLiteral("uses Shapes;\r\nimports shapes;\r\nbegin end"));
    unit->Compile();
    // Both clauses are recorded, although they name the same unit; only the entry from uses is a
    // default one.
    ASSERT_EQ(unit->UsedUnits().Count(), 2);
    EXPECT_EQ(unit->UsedUnits().Items(0)->UnitName, QStringLiteral("Shapes"));
    EXPECT_TRUE(unit->UsedUnits().Items(0)->IsDefault);
    EXPECT_TRUE(unit->UsedUnits().Items(0)->IsScript);
    // Source positions count from 1: after the five characters of "uses " the name starts at 6.
    EXPECT_EQ(unit->UsedUnits().Items(0)->DeclSourcePos, 6);
    EXPECT_FALSE(unit->UsedUnits().Items(1)->IsDefault);
    // Silently, a name nothing provides is recorded and reported nowhere.
    unit->SetSourceText(QStringLiteral("uses Foo, Shapes; begin end"));
    EXPECT_NO_THROW(unit->SilentCompile());
    // Still two entries: compiling again builds the list anew and does not add to that of the
    // first compile.
    ASSERT_EQ(unit->UsedUnits().Count(), 2);
    EXPECT_EQ(unit->UsedUnits().Items(0)->UnitName, QStringLiteral("Foo"));
    EXPECT_FALSE(unit->UsedUnits().Items(0)->IsScript);
    EXPECT_EQ(unit->UsedUnits().Items(1)->UnitName, QStringLiteral("Shapes"));
    // A unit that names itself names a unit being compiled.
    unit->SetUnitName(QStringLiteral("Main"));
    unit->SetSourceText(QStringLiteral("uses Main; begin end"));
    try {
        unit->Compile();
        FAIL() << "compiled";
    } catch (const EsxCompileError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Unit Main: INTERNAL ERROR\r\nCircular reference for unit Main..\r\n"
                                 "Source position: 1,10"));
    }
}

// The expression is wrapped in a small unit that assigns it to the watch variable. The empty
// routine stands in front of the declaration, and variables declared after a routine belong to the
// main routine, so w becomes a local one and not a global.
TEST(BaseLanguageCode, WatchText) {
    TsxNXOPascalScript unit;
    EXPECT_EQ(unit.WatchScriptText(QStringLiteral("w"), QStringLiteral("a + 1")),
              QStringLiteral("procedure ____Dummy; begin end;\r\nvar w;\r\nbegin\r\n  w := a + 1;\r\nend;"));
}

} // namespace
