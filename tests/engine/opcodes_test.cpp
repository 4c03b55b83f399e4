// Opcode semantics: a table of operator cases run on the machine, the stack
// and variable opcodes, and protected blocks.

#include "code_builder.h"

#include "engine/engine_errors.h"
#include "tests/support/case_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace kv;
using kv::test::CodeBuilder;

namespace {

// Defined ahead of kCases because the table's rows copy it: objects of one source file are
// initialised in the order of their definitions, so a later definition would hand the rows a value
// not yet built.
const TScriptValue kNull = TScriptValue::Null();

// Runs "T(a[, b])": pushes its arguments, applies the opcode, returns the top.
TScriptValue RunOperator(TInstruction op, const std::vector<TScriptValue>& operands) {
    CodeBuilder b;
    // The main block is left empty. ExecuteSubroutine enters T directly, so the operands reach the
    // opcode as arguments of a routine and the main block plays no part in the result.
    b.Op(inPrepare, 0);
    std::vector<TsxArgumentModifier> args(operands.size(), moNone);
    b.Routine(QStringLiteral("T"), 0, args);
    const int n = static_cast<int>(operands.size());
    // Arguments lie at negative offsets, the last one at -1. With two operands the loop pushes -2
    // and then -1, so the left operand ends up deeper on the stack: {7, 2} runs as 7 div 2 and
    // gives 3.
    for (int i = 0; i < n; ++i) b.Op(inPushVar, i - n);
    b.Op(op);
    // Needed here because the code is started through ExecuteSubroutine. Tests that start through
    // the builder's Run make no Finish call of their own.
    b.Finish();
    // One operand is handed over as it is; several travel as one array whose elements become the
    // arguments of T.
    TScriptValue input = n == 1 ? operands[0] : TScriptValue::ArrayOf(operands);
    // A single operand that is itself an array could be mistaken for the argument list, so it is
    // wrapped in an array of one element. Null gets the same wrapping, so that it too arrives as
    // one argument.
    if (n == 1 && (input.IsArray() || input.IsNull())) input = TScriptValue::ArrayOf(operands);
    return b.Scripter().ExecuteSubroutine(QStringLiteral("T"), input);
}

// One row of the operator table. A non-null errorClass selects the error path of the Result test,
// which reads neither kind nor expected; such rows fill them with varEmpty and {}. For the other
// rows kind is checked first and then decides how expected is read.
struct OpCase {
    const char* name;
    TInstruction op;
    std::vector<TScriptValue> operands;
    TVarType kind;          // expected kind of the result
    TScriptValue expected;  // expected value (compared by kind)
    const char* errorClass; // or the class of the expected error
};

// Short builders that keep the rows readable. Integer operands go through FromInt64, while an
// expected value may also be a plain literal such as 3: the comparison reads both sides with
// AsInt64, and the kind column tells varInteger from varInt64.
TScriptValue I(std::int64_t v) { return TScriptValue::FromInt64(v); }
TScriptValue D(double v) { return TScriptValue(v); }
TScriptValue S(const char* v) { return TScriptValue(QString::fromUtf8(v)); }
TScriptValue B(bool v) { return TScriptValue(v); }

// The one 64-bit value whose quotient by -1 does not fit in 64 bits, since its positive
// counterpart is one above the maximum. Dividing must therefore raise an overflow, while the
// remainder is simply 0.
const std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// Rows worth tracing: 7.5 div 2 rounds the operand to 8 and gives 4, where dividing first would
// give 3.75. True beside a number counts as -1, all bits set, so True and 5 is 5. 1 shl 33 moves
// the bit out of the low 32 bits and gives 0, but a shift by 64 acts as a shift by 0 and gives 1.
// Small results of div, mod and the bit operators are varInteger, whereas + - * on integers stay
// varInt64 even when the result is small.
const OpCase kCases[] = {
    // Integer operators: 64-bit from integer kinds, kind 3 when the result fits.
    {"7 div 2", inOperDiv, {I(7), I(2)}, varInteger, 3, nullptr},
    {"-7 div 2", inOperDiv, {I(-7), I(2)}, varInteger, -3, nullptr},
    {"-7 mod 2", inOperMod, {I(-7), I(2)}, varInteger, -1, nullptr},
    {"7.5 div 2 rounds first", inOperDiv, {D(7.5), I(2)}, varInteger, 4, nullptr},
    {"2.5 div 1 rounds to even", inOperDiv, {D(2.5), I(1)}, varInteger, 2, nullptr},
    {"wide div keeps 64 bits", inOperDiv, {I(10000000000LL), I(2)}, varInt64, I(5000000000LL), nullptr},
    {"div by zero", inOperDiv, {I(1), I(0)}, varEmpty, {}, "EDivByZero"},
    {"mod by zero", inOperMod, {I(1), I(0)}, varEmpty, {}, "EDivByZero"},
    {"min div -1 overflows", inOperDiv, {I(kMin64), I(-1)}, varEmpty, {}, "EIntOverflow"},
    {"min mod -1", inOperMod, {I(kMin64), I(-1)}, varInteger, 0, nullptr},
    {"6 and 3", inOperAnd, {I(6), I(3)}, varInteger, 2, nullptr},
    // Two Booleans give a Boolean; a Boolean beside a number is -1 or 0.
    {"True or False", inOperOr, {B(true), B(false)}, varBoolean, true, nullptr},
    {"True and True", inOperAnd, {B(true), B(true)}, varBoolean, true, nullptr},
    {"False or False", inOperOr, {B(false), B(false)}, varBoolean, false, nullptr},
    {"True xor True", inOperXor, {B(true), B(true)}, varBoolean, false, nullptr},
    {"True and 5", inOperAnd, {B(true), I(5)}, varInteger, 5, nullptr},
    {"5 xor 3", inOperXor, {I(5), I(3)}, varInteger, 6, nullptr},
    {"64-bit flags survive or", inOperOr, {I(0x100000000LL), I(1)}, varInt64, I(0x100000001LL), nullptr},
    {"Null in an integer operator", inOperAnd, {kNull, I(1)}, varEmpty, {}, "EVariantTypeCastError"},
    {"NaN in an integer operator", inOperOr, {D(std::nan("")), I(1)}, varEmpty, {}, "ERangeError"},
    // Shifts keep 32-bit results.
    {"1 shl 33", inOperShl, {I(1), I(33)}, varInteger, 0, nullptr},
    {"1 shl 64", inOperShl, {I(1), I(64)}, varInteger, 1, nullptr},
    {"-8 shr 1", inOperShr, {I(-8), I(1)}, varInteger, -4, nullptr},
    // Power.
    {"2 ^ 10", inOperExp, {I(2), I(10)}, varDouble, 1024.0, nullptr},
    {"0 ^ 0", inOperExp, {I(0), I(0)}, varDouble, 1.0, nullptr},
    {"2 ^ -1", inOperExp, {I(2), I(-1)}, varDouble, 0.5, nullptr},
    {"4 ^ 0.5", inOperExp, {I(4), D(0.5)}, varDouble, 2.0, nullptr},
    {"-8 ^ 0.5", inOperExp, {I(-8), D(0.5)}, varEmpty, {}, "EInvalidOp"},
    // Concatenation.
    {"'a' + Null", inOperConcat, {S("a"), kNull}, varUString, S("a"), nullptr},
    {"1 concat 2", inOperConcat, {I(1), I(2)}, varUString, S("12"), nullptr},
    // Arithmetic.
    {"int + int", inOperAdd, {I(2), I(3)}, varInt64, I(5), nullptr},
    {"int + double", inOperAdd, {I(2), D(0.5)}, varDouble, 2.5, nullptr},
    {"text + text", inOperAdd, {S("a"), S("b")}, varUString, S("ab"), nullptr},
    {"numeric text + int", inOperAdd, {S("1"), I(2)}, varInt64, I(3), nullptr},
    {"text + int", inOperAdd, {S("x"), I(1)}, varEmpty, {}, "EVariantTypeCastError"},
    {"Null + int", inOperAdd, {kNull, I(1)}, varNull, kNull, nullptr},
    {"overflow widens to double", inOperAdd, {I(std::numeric_limits<std::int64_t>::max()), I(1)}, varDouble, 9223372036854775808.0, nullptr},
    {"int * int", inOperMul, {I(6), I(7)}, varInt64, I(42), nullptr},
    {"int - int", inOperSub, {I(6), I(7)}, varInt64, I(-1), nullptr},
    {"slash of ints", inOperSlash, {I(7), I(2)}, varDouble, 3.5, nullptr},
    {"slash by zero", inOperSlash, {I(1), I(0)}, varEmpty, {}, "EZeroDivide"},
    {"neg", inOperNeg, {I(5)}, varInt64, I(-5), nullptr},
    {"neg double", inOperNeg, {D(1.5)}, varDouble, -1.5, nullptr},
    // Not is logical.
    {"not 5", inOperNot, {I(5)}, varBoolean, false, nullptr},
    {"not 0", inOperNot, {I(0)}, varBoolean, true, nullptr},
    {"not 0.5", inOperNot, {D(0.5)}, varBoolean, true, nullptr},
    {"not True", inOperNot, {B(true)}, varBoolean, false, nullptr},
    // Comparisons.
    {"1 < 2", inOperLess, {I(1), I(2)}, varBoolean, true, nullptr},
    {"2 <= 2", inOperLE, {I(2), I(2)}, varBoolean, true, nullptr},
    {"1 = 1.0", inOperEqual, {I(1), D(1.0)}, varBoolean, true, nullptr},
    {"'B' < 'a' by code unit", inOperLess, {S("B"), S("a")}, varBoolean, true, nullptr},
    {"'a' = 'A'", inOperEqual, {S("a"), S("A")}, varBoolean, false, nullptr},
    {"Null = Null", inOperEqual, {kNull, kNull}, varBoolean, true, nullptr},
    {"Null = 0", inOperEqual, {kNull, I(0)}, varBoolean, false, nullptr},
    {"Null <> 0", inOperNE, {kNull, I(0)}, varBoolean, true, nullptr},
    {"3 > 2.5", inOperGreater, {I(3), D(2.5)}, varBoolean, true, nullptr},
    {"3 >= 4", inOperGE, {I(3), I(4)}, varBoolean, false, nullptr},
};

// googletest finds this overload through the type's namespace and uses it when it prints a
// parameter. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const OpCase& c, std::ostream* os) { *os << c.name; }

// Holds no state: each row becomes a test of its own and RunOperator builds a new machine for it,
// so an error in one row cannot disturb the next.
class OperatorTable : public ::testing::TestWithParam<OpCase> {};

TEST_P(OperatorTable, Result) {
    const OpCase& c = GetParam();
    // Error rows must end in an EsxScripterRuntime whose text names the failing instruction. The
    // result of the call is dropped, because reaching the next statement already means that
    // nothing was thrown.
    if (c.errorClass) {
        try {
            RunOperator(c.op, c.operands);
            FAIL() << c.name << ": no error";
        } catch (const EsxScripterRuntime& e) {
            // The machine reports the error with the failing instruction;
            // the class of the original error is kept as the last error.
            EXPECT_TRUE(e.OriginalMessage().contains(QStringLiteral("when evaluating instruction ") + InstructionName(c.op)))
                << c.name << ": " << e.OriginalMessage().toStdString();
        } catch (const Exception& e) {
            // An error that arrives without the machine's wrapping lands here and fails with the
            // row's name and the real class, instead of leaving the test as an unexplained
            // exception.
            FAIL() << c.name << ": " << e.ClassName().toStdString() << " " << e.Message().toStdString();
        }
        return;
    }
    TScriptValue r = RunOperator(c.op, c.operands);
    EXPECT_EQ(r.VType(), c.kind) << c.name;
    // Null has no value to compare; the kind check above has said everything.
    if (c.kind == varNull) return;
    // Doubles are compared with googletest's tolerance of a few units in the last place, the other
    // kinds exactly. varInteger and varInt64 share the last branch.
    if (c.kind == varDouble) EXPECT_DOUBLE_EQ(r.AsDouble(), c.expected.AsDouble()) << c.name;
    else if (c.kind == varUString) EXPECT_EQ(r.AsString(), c.expected.AsString()) << c.name;
    else if (c.kind == varBoolean) EXPECT_EQ(r.AsBoolean(), c.expected.AsBoolean()) << c.name;
    else EXPECT_EQ(r.AsInt64(), c.expected.AsInt64()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Opcodes, OperatorTable, ::testing::ValuesIn(kCases), kv::test::NameCasesBy(&OpCase::name));

// The class name of the error an opcode raised, read from the machine.
TEST(Opcodes, ErrorClassIsKeptAsLastError) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.PushInt(1);
    b.PushInt(0);
    b.Op(inOperDiv);
    // The thrown error and the remembered one differ: Run throws the machine's EsxScripterRuntime,
    // while the machine keeps the class and text of the original division error. The run has to
    // come first, as it is what fills in the last error.
    EXPECT_THROW(b.Run(), EsxScripterRuntime);
    // An error of the main block itself is described as it was raised.
    EXPECT_EQ(b.Machine().LastExceptionClassName(), QStringLiteral("EDivByZero"));
    EXPECT_EQ(b.Machine().LastExceptionMessage(), QStringLiteral("Division by zero"));
}

TEST(Opcodes, StackShuffles) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.PushInt(1);
    b.PushInt(2);
    // A drop count of 0 removes nothing, so 1 and 2 are both still there for the swap.
    b.Op(inDrop, 0);
    b.Op(inSwap2);                // 2 1
    b.Op(inDuplicate2);           // 2 1 2 1
    // The operand is a number of values, not a position. The save takes the upper three off the
    // stack, leaving the lowest 2, and the load puts the same three back in their old order.
    b.Op(inSaveStackValue, 3);    // 2
    b.Op(inLoadStackValue, 3);    // 2 1 2 1
    b.Op(inArrayOf, 4);
    TScriptValue r = b.Run();
    ASSERT_TRUE(r.IsArray());
    std::vector<std::int64_t> got;
    // The high bound is the last valid index rather than the element count, hence the <=. Element
    // 0 is the deepest of the four stack values.
    for (int i = 0; i <= r.ArrayHighBound(); ++i) got.push_back(r.ArrayGet(i).AsInt64());
    EXPECT_EQ(got, (std::vector<std::int64_t>{2, 1, 2, 1}));
}

// How many values share the array passed as the argument.
void HostShares(TsxVirtualMachine& m, void*) {
    // The argument is reached by reference, because a copy held in a local would be one more
    // holder of the array and would raise the count being measured.
    m.ReturnOutputArg(m.InputArgRef(0).RawArray()->FRefCount.load());
}

TEST(Opcodes, PoppedSlotsHoldNoSecondReference) {
    // a := [1]; two copies pushed and dropped; one passed to a routine and
    // back; then Shares(a): the variable and the argument share the array,
    // nothing the stack popped still does.
    CodeBuilder b;
    TsxMethod* shares =
        b.Scripter().DefineMethod(QStringLiteral("Shares"), 1, tkInteger, nullptr, {&HostShares, nullptr});
    b.Op(inPrepare, 1);
    b.PushInt(1);
    b.Op(inArrayOf, 1);
    b.Op(inStoreVar, 0);
    b.Op(inPushVar, 0);
    b.Op(inPushVar, 0);
    b.Op(inDrop, 2);
    b.Op(inPushVar, 0);
    b.CallRoutine(QStringLiteral("Keep"), 1);
    b.Op(inPushVar, 0);
    b.CallMethod(shares, 1);
    b.Op(inPushOutput, 0);
    b.Op(inRet);
    b.Routine(QStringLiteral("Keep"), 0, {moNone});
    b.Op(inRet);
    // The two holders are local 0 and the argument of Shares. A slot that kept its value after the
    // store, the drop or the return from Keep would show up as a count above 2.
    EXPECT_EQ(b.Run().AsInt64(), 2);
}

TEST(Opcodes, InitArrayBounds) {
    struct Row {
        TScriptValue size;
        // The size operand is itself the high bound: 3 gives indexes 0 to 3, which is four
        // elements. 2.5 rounds to the even 2, and -1 gives an empty array. As -1 is the lowest
        // bound an array can report, -2 is free to mark the rows that must fail.
        int high; // expected high bound, or -2 for an error
    } rows[] = {{I(3), 3}, {D(2.5), 2}, {I(-1), -1}, {I(-2), -2}, {I(1LL << 40), -2}};
    for (const Row& row : rows) {
        CodeBuilder b;
        b.Op(inPrepare, 0);
        b.Routine(QStringLiteral("T"), 0, {moNone});
        b.Op(inPushVar, -1);
        b.Op(inInitArray);
        // The new array is on top with another value beneath it. The swap brings that value up and
        // the drop removes it, which leaves the array as the result of T.
        b.Op(inSwap2);
        b.Op(inDrop, 1);
        b.Finish();
        if (row.high == -2) {
            EXPECT_THROW(b.Scripter().ExecuteSubroutine(QStringLiteral("T"), row.size), EsxScripterRuntime);
            continue;
        }
        TScriptValue r = b.Scripter().ExecuteSubroutine(QStringLiteral("T"), row.size);
        ASSERT_TRUE(r.IsArray());
        EXPECT_EQ(r.ArrayLowBound(), 0);
        EXPECT_EQ(r.ArrayHighBound(), row.high);
    }
}

// Caller(x): Callee(var x by reference); Callee stores into its argument slot.
TScriptValue RunStoreIntoArgument(TInstruction store) {
    CodeBuilder b;
    b.Op(inPrepare, 1);
    b.PushInt(1);
    b.Op(inStoreVar, 0);
    b.Op(inPushVarByRef, 0);
    b.CallRoutine(QStringLiteral("Callee"), 1);
    // Reads the caller's variable again after the call: still 1 if the store changed just the
    // callee's slot, 99 if it went through the reference.
    b.Op(inPushVar, 0);
    // Ends the main block here, since the code of Callee is laid down next.
    b.Op(inRet);
    b.Routine(QStringLiteral("Callee"), 0, {moVar});
    b.PushInt(99);
    b.Op(store, -1);
    b.Op(inRet);
    return b.Run();
}

TEST(Opcodes, StoreIntoByReferenceArgument) {
    // The plain store replaces the reference; the Ref form writes through it.
    EXPECT_EQ(RunStoreIntoArgument(inStoreVar).AsInt64(), 1);
    EXPECT_EQ(RunStoreIntoArgument(inStoreVarRef).AsInt64(), 99);
}

TEST(Opcodes, FusedStoresAndTests) {
    CodeBuilder b;
    b.Op(inPrepare, 3);
    TSimplifiedCode& si = b.Op(inStoreVarInteger, 0);
    si.valueInt64 = 5;
    TSimplifiedCode& ss = b.Op(inStoreVarString, 1);
    ss.vString = QStringLiteral("abcLongName"); // "abc" then the variable name
    // Length of the text part of vString: the first 3 characters are the value to store, the rest
    // is the variable's name and must not reach local 1.
    ss.vInteger3 = 3;
    TSimplifiedCode& cv = b.Op(inCopyVar, 0);
    cv.vInteger2 = 2;
    // Jump over the failing push when local 2 differs from 4 (vByte 0).
    TSimplifiedCode& t = b.JumpTo(inVarTestInteger, QStringLiteral("skip"), 0);
    // Local 2 received 5 from the copy, and 5 differs from 4, so the jump is taken. The inExecFun
    // that follows fails when it is run, which makes it a trap for a wrong decision.
    t.vInteger2 = 2;
    t.vInteger3 = 4;
    b.Op(inExecFun);
    b.Label(QStringLiteral("skip"));
    b.Op(inPushVar, 1);
    b.Op(inPushVar, 2);
    b.Op(inOperConcat);
    EXPECT_EQ(b.Run().AsString(), QStringLiteral("abc5"));
}

TEST(Opcodes, ConditionalJumpsAndShortCircuitKeepTheOperand) {
    // True or <error>: the test jumps and leaves True itself.
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.Op(inPushConst, 0, 0); // True
    // Because the test leaves True on the stack when it jumps, the operand itself is the result.
    // Falling through would run into the failing inExecFun.
    b.JumpTo(inTestIfTrue, QStringLiteral("done"));
    b.Op(inExecFun);
    b.Op(inOperOr);
    b.Label(QStringLiteral("done"));
    TScriptValue r = b.Run();
    EXPECT_EQ(r.VType(), varBoolean);
    EXPECT_TRUE(r.AsBoolean());

    // Only a Boolean decides: a whole number goes on to the operator.
    const struct {
        // For these rows the test must not jump: left stays on the stack, right is pushed and the
        // operator works on bits. 1 or 2 gives 3, where a test that took 1 for True would stop
        // early with 1; 6 and 3 gives 2.
        TInstruction test, op;
        std::int64_t left, right, expected;
    } rows[] = {{inTestIfTrue, inOperOr, 1, 2, 3},
                {inTestIfTrue, inOperOr, 65280, 4, 65284},
                {inTestIfFalse, inOperAnd, 6, 3, 2},
                {inTestIfFalse, inOperAnd, 0, 3, 0}};
    for (const auto& row : rows) {
        CodeBuilder n;
        n.Op(inPrepare, 0);
        n.PushInt(row.left);
        n.JumpTo(row.test, QStringLiteral("done"));
        n.PushInt(row.right);
        n.Op(row.op);
        n.Label(QStringLiteral("done"));
        EXPECT_EQ(n.Run().AsInt64(), row.expected) << row.left << " " << row.right;
    }
}

TEST(Opcodes, JumpPastTheEndEndsTheRoutine) {
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.PushInt(8);
    // No label of this name is placed, so the jump leads past the last record. The routine ends
    // there as if it had returned, with the 8 still on the stack as its result, and the failing
    // record below is not reached.
    b.JumpTo(inJump, QStringLiteral("nowhere"));
    b.Op(inExecFun);
    EXPECT_EQ(b.Run().AsInt64(), 8);
}

TEST(Opcodes, IndexedElementsOfArraysAndTexts) {
    // a := [[1, 2], [3, 4]]; a[1][0] := 30; s := 'abc'; s[2] := 'yz'
    CodeBuilder b;
    b.Op(inPrepare, 2);
    b.PushInt(1);
    b.PushInt(2);
    b.Op(inArrayOf, 2);
    b.PushInt(3);
    b.PushInt(4);
    b.Op(inArrayOf, 2);
    b.Op(inArrayOf, 2);
    b.Op(inStoreVar, 0);
    // The value to store is pushed first and the indexes after it, outermost first. The last
    // operand of the store, 2, tells how many indexes to take: a[1][0] replaces the 3.
    b.PushInt(30);
    b.PushInt(1);
    b.PushInt(0);
    b.Op(inStoreIdxVar, 0, 2);
    b.PushString(QStringLiteral("abc"));
    b.Op(inStoreVar, 1);
    // Text positions count from 1, and the store replaces one character by the whole new text:
    // "abc" with position 2 set to "yz" becomes "ayzc", one character longer.
    b.PushString(QStringLiteral("yz"));
    b.PushInt(2);
    b.Op(inStoreIdxVar, 1, 1);
    b.PushInt(1);
    b.PushInt(0);
    b.Op(inPushIdxVar, 0, 2); // 30
    // Position 2 of the changed text "ayzc", so the read gives "y" and not the former "b".
    b.PushInt(2);
    b.Op(inPushIdxVar, 1, 1); // "y"
    b.PushInt(9);
    b.Op(inPushIdxVar, 1, 1); // "" past the end
    b.Op(inPushVar, 1);
    b.Op(inArrayOf, 4);
    TScriptValue r = b.Run();
    EXPECT_EQ(r.ArrayGet(0).AsInt64(), 30);
    EXPECT_EQ(r.ArrayGet(1).AsString(), QStringLiteral("y"));
    EXPECT_EQ(r.ArrayGet(2).AsString(), QString());
    EXPECT_EQ(r.ArrayGet(3).AsString(), QStringLiteral("ayzc"));
}

TEST(Opcodes, IndexErrorsCarryTheirTexts) {
    struct Row {
        // Emits the code that leaves the row's value on the stack; the loop then stores it in
        // local 0 and indexes that local.
        std::function<void(CodeBuilder&)> value;
        int indexes;
        const char* message;
    } rows[] = {
        {[](CodeBuilder& b) { b.PushInt(1); b.Op(inArrayOf, 1); }, 1, "Variant or safe array index out of bounds"},
        {[](CodeBuilder& b) { b.PushString(QStringLiteral("abc")); }, 2, "String variable has only one dimension"},
        {[](CodeBuilder& b) { b.PushInt(5); }, 1, "Variable is not an array"},
    };
    for (const Row& row : rows) {
        CodeBuilder b;
        b.Op(inPrepare, 1);
        row.value(b);
        b.Op(inStoreVar, 0);
        // 7 lies outside the one-element array of the first row. In the text row it is past the
        // end of "abc" as well, but a single such index reads without an error, so what fails
        // there is the number of indexes.
        for (int i = 0; i < row.indexes; ++i) b.PushInt(7);
        b.Op(inPushIdxVar, 0, row.indexes);
        try {
            b.Run();
            FAIL() << row.message;
        } catch (const EsxScripterRuntime& e) {
            EXPECT_TRUE(e.OriginalMessage().startsWith(QString::fromUtf8(row.message))) << e.OriginalMessage().toStdString();
        }
    }
}

// ---------------------------------------------------------------- protected blocks

TEST(ProtectedBlocks, FinallyRunsOnExitAndTheRoutineEnds) {
    // try exit finally g := 1 end; g := 2
    CodeBuilder b;
    b.Op(inGlobalPrepare, 1);
    b.Op(inPrepare, 0);
    b.Protected(inTryFinally, QStringLiteral("fin"), QStringLiteral("end"));
    // Leaving from inside the try part goes through the finally block first, which sets g to 1.
    // The routine then ends instead of going on after the block, so g := 2 and the final push do
    // not run and the result is Null.
    b.Op(inRet);
    b.Label(QStringLiteral("fin"));
    b.PushInt(1);
    b.Op(inStoreGlobalVar, 0);
    b.Label(QStringLiteral("end"));
    b.PushInt(2);
    b.Op(inStoreGlobalVar, 0);
    b.Op(inPushGlobalVar, 0);
    // Gives the test a handle on global slot 0, so that the stored value can be read after the run
    // has ended.
    TsxVariableInfo* g = b.Script().ScriptInfo()->Globals().Add();
    g->Global = true;
    EXPECT_TRUE(b.Run().IsNull());
    EXPECT_EQ(g->Value().AsInt64(), 1);
}

TEST(ProtectedBlocks, FinallyRunsOnErrorWithTheStackResetAndTheErrorGoesOn) {
    CodeBuilder b;
    b.Op(inGlobalPrepare, 1);
    b.Op(inPrepare, 0);
    b.Protected(inTryFinally, QStringLiteral("fin"), QStringLiteral("end"));
    b.PushInt(5);
    b.PushInt(0);
    b.Op(inOperDiv);
    b.Label(QStringLiteral("fin"));
    b.Op(inArrayOf, 0); // the stack top was reset: the 5 is gone
    b.Op(inStoreGlobalVar, 0);
    b.Label(QStringLiteral("end"));
    TsxVariableInfo* g = b.Script().ScriptInfo()->Globals().Add();
    g->Global = true;
    // The finally block does not swallow the error: it stores its array and the division error
    // then goes on to the caller. The checks below show that the block had run before the error
    // came out.
    EXPECT_THROW(b.Run(), EsxScripterRuntime);
    EXPECT_TRUE(g->Value().IsArray());
    EXPECT_EQ(g->Value().ArrayElementCount(), 0);
}

TEST(ProtectedBlocks, ExceptCatchesErrorsOfCalledRoutinesAndLaterErrorsAreReported) {
    CodeBuilder b;
    // With a two-character line break, position 1 is the x in row 1 and position 4 is the y in row
    // 2. The two errors of this test are given different rows in this way.
    b.Script().SetSourceText(QStringLiteral("x\r\ny"));
    b.Op(inPrepare, 0);
    b.Protected(inTryExcept, QStringLiteral("exc"), QStringLiteral("end"));
    b.CallRoutine(QStringLiteral("Fail"), 0);
    b.Label(QStringLiteral("exc"));
    b.PushString(QStringLiteral("caught"));
    b.Label(QStringLiteral("end"));
    b.SetPosition(4);
    // This second error lies after the protected block, so nothing catches it. It uses mod where
    // Fail uses div, so the instruction name and row 2 prove that the report describes this error
    // and not the one already handled.
    b.PushInt(1);
    b.PushInt(0);
    b.Op(inOperMod);
    b.Routine(QStringLiteral("Fail"), 0);
    b.SetPosition(1);
    b.PushInt(1);
    b.PushInt(0);
    b.Op(inOperDiv);
    try {
        b.Run();
        FAIL() << "the second error is not reported";
    } catch (const EsxScripterRuntime& e) {
        EXPECT_TRUE(e.OriginalMessage().contains(QStringLiteral("instruction OperMod"))) << e.OriginalMessage().toStdString();
        EXPECT_EQ(e.Row(), 2);
    }
}

TEST(ProtectedBlocks, NestedExceptAndErrorsRaisedInsideAnExceptBlock) {
    // try try 1 div 0 except <error again> end except 'outer' end
    CodeBuilder b;
    b.Op(inPrepare, 0);
    b.Protected(inTryExcept, QStringLiteral("outerExc"), QStringLiteral("outerEnd"));
    b.Protected(inTryExcept, QStringLiteral("innerExc"), QStringLiteral("innerEnd"));
    b.PushInt(1);
    b.PushInt(0);
    b.Op(inOperDiv);
    b.Label(QStringLiteral("innerExc"));
    // The inner block no longer guards its own except part, so this failure is handled by the
    // outer block.
    b.Op(inExecFun); // the except block fails: the error travels outwards
    b.Label(QStringLiteral("innerEnd"));
    b.PushString(QStringLiteral("not reached"));
    b.JumpTo(inJump, QStringLiteral("outerEnd"));
    b.Label(QStringLiteral("outerExc"));
    b.PushString(QStringLiteral("outer"));
    b.Label(QStringLiteral("outerEnd"));
    EXPECT_EQ(b.Run().AsString(), QStringLiteral("outer"));
    // The error raised in the inner except block has replaced the division error as the last one;
    // otherwise EDivByZero would be found here.
    EXPECT_EQ(b.Machine().LastExceptionClassName(), QStringLiteral("EsxScripterRuntime"));
}

TEST(ProtectedBlocks, AbortIsCaughtByExceptAndSilentOutside) {
    CodeBuilder inside;
    inside.Op(inPrepare, 0);
    inside.Protected(inTryExcept, QStringLiteral("exc"), QStringLiteral("end"));
    inside.Op(inAbort);
    inside.Label(QStringLiteral("exc"));
    inside.PushInt(3);
    inside.Label(QStringLiteral("end"));
    EXPECT_EQ(inside.Run().AsInt64(), 3);
    EXPECT_EQ(inside.Machine().LastExceptionClassName(), QStringLiteral("EAbort"));

    CodeBuilder outside;
    bool reported = false;
    // Set to notice a report. An abort outside a protected block still reaches the caller as
    // EAbort, but this handler must not be called for it.
    outside.Scripter().OnRuntimeError = [&](TsxCustomScripter*, QString&, int, int, bool&) { reported = true; };
    outside.Op(inPrepare, 0);
    outside.Op(inAbort);
    EXPECT_THROW(outside.Run(), EAbort);
    EXPECT_FALSE(reported);
}

// Halts the machine when the marked record has run.
void HaltAfter(CodeBuilder& b, TSimplifiedCode* marker) {
    TsxVirtualMachine& m = b.Machine();
    m.SetCallExecHookEvent(true);
    // The hook is a lambda without captures, stored beside a data pointer that is null here, so
    // the marker has to reach it through a static. Each call replaces the marker for every machine
    // set up before, so set up and run one builder at a time.
    static TSimplifiedCode* s_marker;
    s_marker = marker;
    m.OnExecHook = {[](void*, TsxVirtualMachine& vm) {
                        if (vm.CurrentInstruction() == s_marker) vm.Halt();
                    },
                    nullptr};
}

TEST(ProtectedBlocks, HaltRunsFinallyButSkipsExcept) {
    CodeBuilder fin;
    fin.Op(inGlobalPrepare, 1);
    fin.Op(inPrepare, 0);
    fin.Protected(inTryFinally, QStringLiteral("f"), QStringLiteral("e"));
    // The address of this record is kept while more records are added and is compared with the
    // current instruction at run time, so the builder's records must not move once created.
    TSimplifiedCode& marker = fin.PushInt(1);
    // Both inExecFun records of this script are traps. The halt after the marker must skip this
    // one, run the finally block that stores 7, and then end before the one after the block;
    // either of them would make Run throw.
    fin.Op(inExecFun);
    fin.Label(QStringLiteral("f"));
    fin.PushInt(7);
    fin.Op(inStoreGlobalVar, 0);
    fin.Label(QStringLiteral("e"));
    fin.Op(inExecFun);
    TsxVariableInfo* g = fin.Script().ScriptInfo()->Globals().Add();
    g->Global = true;
    HaltAfter(fin, &marker);
    EXPECT_NO_THROW(fin.Run());
    EXPECT_EQ(g->Value().AsInt64(), 7);
    EXPECT_FALSE(fin.Machine().Halted()); // cleared when the execution ended

    CodeBuilder exc;
    exc.Op(inPrepare, 0);
    exc.Protected(inTryExcept, QStringLiteral("x"), QStringLiteral("e"));
    TSimplifiedCode& marker2 = exc.PushInt(1);
    // All three inExecFun records would raise an error: in the try part, in the except part and
    // after the block. A run without an exception therefore shows that the halt entered none of
    // them and was not treated as an error to catch.
    exc.Op(inExecFun);
    exc.Label(QStringLiteral("x"));
    exc.Op(inExecFun);
    exc.Label(QStringLiteral("e"));
    exc.Op(inExecFun);
    HaltAfter(exc, &marker2);
    EXPECT_NO_THROW(exc.Run());
}

} // namespace
