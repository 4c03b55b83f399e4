// The "Math" library from Base Language scripts: numeric and financial
// tables, the floating-point masks and rounding mode, the constants, and
// how a script reaches the library.

#include "languages/math_library.h"
#include "library_support.h"
#include "tests/support/case_names.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kv::test {
namespace {

// Evaluates short expressions and statements in scripts that use the Math library and compares the
// result, as text, or the class and message of the error. Two table-driven suites run one script
// per row with pinned format settings, so decimal separators do not depend on the machine. The
// separate tests cover what a single expression cannot show: values written back into variables,
// floating-point settings, access through uses or imports, and the registered class. Exception
// masks and rounding modes belong to the thread and outlive the script that sets them, so the
// tests have to restore them.
struct TCase {
    const char* Expression;
    const char* Expected;
};

class MathLibrary : public ::testing::TestWithParam<TCase> {
protected:
    // gtest builds a new fixture for each row, so settings changed by one row are put back before
    // the next begins.
    TPinnedSettings FSettings;
};

TEST_P(MathLibrary, GivesThePlatformsResult) {
    EXPECT_EQ(EvalText(QString::fromUtf8(GetParam().Expression), QStringLiteral("Math")),
              QString::fromUtf8(GetParam().Expected))
        << GetParam().Expression;
}

// Some rows fix rules that are easy to break. RoundTo sends ties to the even digit (2.5 gives 2,
// 3.5 gives 4), while SimpleRoundTo goes away from zero (-2.5 gives -3). The digit argument is a
// power of ten: 2 rounds 1234.5 to 1200, and -2 keeps two decimals. IsZero still accepts 1E-12 but
// not 2E-12. EnsureRange(5, 10, 1) has its bounds reversed and gives 10, so the lower bound is
// tested first. RandomRange takes its bounds in either order and leaves out the higher one.
INSTANTIATE_TEST_SUITE_P(
    Functions, MathLibrary,
    ::testing::Values(
        TCase{"SameValue(1, 1 + 1E-13)", "True"}, TCase{"SameValue(1, 1.1, 0.2)", "True"},
        TCase{"SameValue(1, 1.1)", "False"}, TCase{"IsZero(1E-12)", "True"}, TCase{"IsZero(2E-12)", "False"},
        TCase{"IsZero(0.5, 1)", "True"}, TCase{"CompareValue(1, 2)", "-1"},
        TCase{"CompareValue(NaN, 1)", "1"}, TCase{"CompareValue(2, 2 + 1E-14)", "0"},
        TCase{"Power(0, 0)", "1"}, TCase{"Power(NaN, 0)", "1"}, TCase{"Power(-2, 3)", "-8"},
        TCase{"Power(2, 0.5)", "1.4142135623731"}, TCase{"Power(0, 2)", "0"}, TCase{"IntPower(2, -2)", "0.25"},
        TCase{"IntPower(3, 5)", "243"}, TCase{"RoundTo(2.5, 0)", "2"}, TCase{"RoundTo(3.5, 0)", "4"},
        TCase{"RoundTo(1234.5, 2)", "1200"}, TCase{"RoundTo(1.2345, -2)", "1.23"},
        TCase{"SimpleRoundTo(2.5, 0)", "3"}, TCase{"SimpleRoundTo(-2.5, 0)", "-3"},
        TCase{"SimpleRoundTo(1.234)", "1.23"}, TCase{"DegNormalize(-90)", "270"},
        TCase{"DegNormalize(720)", "0"}, TCase{"RadToDeg(ArcTan(1) * 4)", "180"},
        TCase{"DegToRad(180)", "3.14159265358979"}, TCase{"CycleToDeg(0.5)", "180"},
        TCase{"GradToDeg(100)", "90"}, TCase{"Ceil(-0.5)", "0"}, TCase{"Floor(-0.5)", "-1"},
        TCase{"Ceil(2.0)", "2"}, TCase{"Floor(-2.0)", "-2"},
        // Beyond 32 bits the whole value is kept.
        TCase{"Ceil(3E9 + 0.5)", "3000000001"}, TCase{"Min(3, -7)", "-7"}, TCase{"Max(3, -7)", "3"},
        TCase{"Sign(-5)", "-1"}, TCase{"Sign(0)", "0"}, TCase{"IfThen(True, 4)", "4"},
        TCase{"IfThen(False, 4)", "0"}, TCase{"IfThen(False, 4, 9)", "9"}, TCase{"InRange(5, 1, 5)", "True"},
        TCase{"InRange(6, 1, 5)", "False"}, TCase{"EnsureRange(5, 10, 1)", "10"},
        TCase{"EnsureRange(0, 1, 3)", "1"}, TCase{"RandomRange(3, 3)", "3"},
        TCase{"(RandomRange(5, 1) >= 1) = (RandomRange(5, 1) < 5)", "True"}, TCase{"FMod(7.5, 2)", "1.5"},
        TCase{"FMod(-7.5, 2)", "-1.5"}, TCase{"Hypot(3, 4)", "5"}, TCase{"LogN(2, 1024)", "10"},
        TCase{"Log10(1000)", "3"}, TCase{"Log2(8)", "3"}, TCase{"LnXP1(0)", "0"}, TCase{"Ldexp(3, 4)", "48"},
        TCase{"Tan(0) + Sinh(0) + Tanh(0) + ArcSinh(0) + ArcTanh(0)", "0"}, TCase{"Cosh(0) + SecH(0)", "2"},
        TCase{"ArcCot(0)", "1.5707963267949"}, TCase{"IsNan(NaN)", "True"},
        TCase{"IsInfinite(NegInfinity)", "True"}, TCase{"IsInfinite(MaxDouble)", "False"},
        TCase{"MinComp", "-9223372036854775807"}, TCase{"IsInfinite(MaxExtended80)", "True"},
        TCase{"sePCLMULQDQ", "256"}, TCase{"exAllArithmeticExceptions", "63"}),
    NameCasesBy(&TCase::Expression));

// Money paid out is negative. Two payments of 100 at 10 percent grow to 110 + 100 = 210, or to 210
// * 1.1 = 231 when paid at the start of each period. Declining balance over five years takes 400
// of 1000 first, then 40 percent of the remaining 600, which is 240; a period past the life gives
// 0. With a life of 2 the first year would take all 1000, but the salvage value of 100 limits it
// to 900. Results that are not exact are rounded before comparing.
INSTANTIATE_TEST_SUITE_P(
    Financial, MathLibrary,
    ::testing::Values(TCase{"Payment(0, 10, 1000, 0, 0)", "-100"},
                      TCase{"FutureValue(0.1, 2, -100, 0, ptEndOfPeriod)", "210"},
                      TCase{"FutureValue(0.1, 2, -100, 0, ptStartOfPeriod)", "231"},
                      TCase{"RoundTo(PresentValue(0.1, 2, -100, 0, 0), -6)", "173.553719"},
                      TCase{"RoundTo(Payment(0.01, 12, 1000, 0, 0), -6)", "-88.848789"},
                      TCase{"RoundTo(InterestRate(12, -88.848789, 1000, 0, 0), -8)", "0.01"},
                      TCase{"RoundTo(InterestRate(10, 0, -100, 200, 0), -8)", "0.07177346"},
                      TCase{"RoundTo(NumberOfPeriods(0.01, -88.848789, 1000, 0, 0), -6)", "12"},
                      TCase{"NumberOfPeriods(0, -100, 1000, 0, 0)", "10"},
                      TCase{"RoundTo(InterestPayment(0.01, 1, 12, 1000, 0, 0), -6)", "-10"},
                      TCase{"RoundTo(PeriodPayment(0.01, 1, 12, 1000, 0, 0), -6)", "-78.848789"},
                      TCase{"SLNDepreciation(1000, 100, 9)", "100"},
                      TCase{"SYDDepreciation(1000, 100, 5, 1)", "300"},
                      TCase{"DoubleDecliningBalance(1000, 100, 5, 6)", "0"},
                      TCase{"DoubleDecliningBalance(1000, 100, 5, 2)", "240"},
                      TCase{"DoubleDecliningBalance(1000, 100, 2, 1)", "900"}),
    NameCasesBy(&TCase::Expression));

// Statement may use x, the variable that ErrorOf declares in the script around it.
struct TErrorCase {
    const char* Statement;
    const char* Error;
};

class MathLibraryErrors : public ::testing::TestWithParam<TErrorCase> {
protected:
    // On destruction this also clears pending floating-point exceptions, so flags left by a
    // failing row do not reach the next one.
    TPinnedSettings FSettings;
};

// ErrorOf returns an empty text when nothing is raised, so a statement that unexpectedly succeeds
// fails its row.
TEST_P(MathLibraryErrors, RaiseThePlatformsErrors) {
    EXPECT_EQ(ErrorOf(QString::fromUtf8(GetParam().Statement), QStringLiteral("Math")),
              QString::fromUtf8(GetParam().Error))
        << GetParam().Statement;
}

// The financial routines report bad input as EInvalidArgument with their own name as the message,
// while the numeric ones raise floating-point errors. Power(-8, 1 / 3) is invalid although -8 has
// a real cube root, because a negative base is refused for a fractional exponent. Periods 0 and 11
// of 10 lie just outside the two ends of the accepted range. Power(10, 400) is beyond what a
// double can hold.
INSTANTIATE_TEST_SUITE_P(
    All, MathLibraryErrors,
    ::testing::Values(
        TErrorCase{"x := RoundTo(1, 21)", "EArgumentException: Invalid argument"},
        TErrorCase{"x := Power(-8, 1 / 3)", "EInvalidOp: Invalid floating point operation"},
        TErrorCase{"x := ArcCos(2)", "EInvalidOp: Invalid floating point operation"},
        TErrorCase{"x := IntPower(0, -1)", "EZeroDivide: Floating point division by zero"},
        TErrorCase{"x := CotH(0)", "EZeroDivide: Floating point division by zero"},
        TErrorCase{"x := Log10(0)", "EZeroDivide: Floating point division by zero"},
        TErrorCase{"x := Power(10, 400)", "EOverflow: Floating point overflow"},
        TErrorCase{"x := Ceil(NaN)", "EInvalidOp: Invalid floating point operation"},
        TErrorCase{"x := SLNDepreciation(1000, 100, 0)", "EInvalidArgument: SLNDepreciation"},
        TErrorCase{"x := Payment(-1, 10, 1000, 0, 0)", "EInvalidArgument: Payment"},
        TErrorCase{"x := FutureValue(-2, 10, 1, 0, 0)", "EInvalidArgument: FutureValue"},
        TErrorCase{"x := FutureValue(10, 20, 1, 0, 0)", "EInvalidArgument: FutureValue"},
        TErrorCase{"x := InterestPayment(0.1, 0, 10, 1, 0, 0)", "EInvalidArgument: InterestPayment"},
        TErrorCase{"x := PeriodPayment(0.1, 11, 10, 1, 0, 0)", "EInvalidArgument: PeriodPayment"},
        TErrorCase{"x := PresentValue(-1.5, 1, 1, 0, 0)", "EInvalidArgument: PresentValue"},
        TErrorCase{"x := NumberOfPeriods(0.1, 0, 0, 5, 0)", "EInvalidArgument: NumberOfPeriods"},
        TErrorCase{"x := InterestRate(0, -1, 10, 0, 0)", "EInvalidArgument: InterestRate"},
        TErrorCase{"x := InterestRate(5, 10, 10, 10, 0)", "EInvalidArgument: InterestRate"}),
    NameCasesBy(&TErrorCase::Statement));

TEST(MathLibraryVariables, RoutinesWriteBackIntoVariables) {
    // 14285 * 7 is 99995, which leaves 5.
    EXPECT_EQ(ScriptValueToString(RunBase("uses Math; var q, r; begin DivMod(100000, 7, q, r); "
                                          "Result := IntToStr(q) + ' ' + IntToStr(r); end.")),
              QStringLiteral("14285 5"));
    // The divisor is not zero here. The quotient would be 150000, more than 16 bits can hold, and
    // that raises the same error as dividing by zero.
    EXPECT_EQ(ErrorOf("DivMod(300000, 2, x, x)", QStringLiteral("Math")),
              QStringLiteral("EDivByZero: Division by zero"));
    EXPECT_EQ(ErrorOf("DivMod(1, 0, x, x)", QStringLiteral("Math")),
              QStringLiteral("EDivByZero: Division by zero"));
    // Frexp splits -8 into -0.5 * 2^4: the sign stays with the mantissa, whose size lies between
    // 0.5 and 1. SinCos then stores the sine 0 and the cosine 1 through its last two arguments.
    EXPECT_EQ(
        ScriptValueToString(RunBase("uses Math; var m, e, s, c; begin m := 0; e := 0; s := 0; c := 0; "
                                    "Frexp(-8, m, e); SinCos(0, s, c); "
                                    "Result := FloatToStr(m) + ' ' + IntToStr(e) + ' ' + FloatToStr(s) + ' ' "
                                    "+ FloatToStr(c); end.")),
        QStringLiteral("-0.5 4 0 1"));
    // The variables must hold numbers before the call.
    EXPECT_EQ(ErrorOf("x := 'a'; Frexp(1, x, x)", QStringLiteral("Math")).section(u':', 0, 0),
              QStringLiteral("EVariantTypeCastError"));
}

TEST(MathLibraryFloatControl, MasksAndRoundingModeAreTheThreads) {
    // Saves the mask and the rounding mode but sets neither, so the old values 50 and 0 expected
    // below depend on what earlier tests left on this thread.
    TPinnedSettings settings;
    // Masked, an invalid operation gives NaN instead of an error.
    EXPECT_EQ(ScriptValueToString(
                  RunBase("uses Math; var old; begin old := SetExceptionMask(exAllArithmeticExceptions);"
                          " Result := IntToStr(old) + ' ' + VarToStr(IsNan(ArcCos(2))) + ' ' + "
                          "IntToStr(GetExceptionMask); end.")),
              QStringLiteral("50 True 63"));
    // Read from C++ after the script has finished: the mask it set is still in force on the
    // thread.
    EXPECT_EQ(GetExceptionMask(), 63);
    // Restored here because the pinned settings act only at the end of the test, and the scripts
    // below should not run with everything masked.
    SetExceptionMask(DefaultExceptionMask);
    // The rounding mode decides how General's Round breaks ties, and not
    // RoundTo's.
    EXPECT_EQ(ScriptValueToString(
                  RunBase("uses Math; var old; begin old := SetRoundMode(rmUp); Result := "
                          "IntToStr(old) + ' ' + IntToStr(Round(2.1)) + ' ' + FloatToStr(RoundTo(2.5, "
                          "0)) + ' ' + IntToStr(GetRoundMode); SetRoundMode(old); Result := Result + "
                          "' ' + IntToStr(Round(2.1)); end.")),
              QStringLiteral("0 3 2 2 2"));
    // Truncation drops the fraction toward zero, so -2.9 becomes -2, where rounding to nearest
    // would give -3.
    EXPECT_EQ(ScriptValueToString(
                  RunBase("uses Math; begin SetRoundMode(rmTruncate); Result := Round(-2.9); end.")),
              QStringLiteral("-2"));
    // This script does not put the mode back, which shows that the change lasts beyond its
    // scripter.
    EXPECT_EQ(GetRoundMode(), rmTruncate);
    // Undone by hand so that the remaining scripts run with the usual rounding.
    SetRoundMode(rmNearest);
    // The "and 5" leaves out other flags that ordinary arithmetic may have set.
    // ClearExceptions(False, 63) then empties all the flags without raising them. The script has
    // no try block, so the last RaiseExceptions must pass without an error and leave no flag
    // behind.
    EXPECT_EQ(ScriptValueToString(
                  RunBase("uses Math; begin SetExceptions(5); Result := IntToStr(GetExceptions and 5); "
                          "ClearExceptions(False, 63); Result := Result + ' ' + IntToStr(GetExceptions)"
                          "; SetExceptions(4); RaiseExceptions; Result := Result + ' ' + "
                          "IntToStr(GetExceptions); end.")),
              QStringLiteral("5 0 0"));
    // The x87 settings are kept and reported; values keep their defined bits.
    EXPECT_EQ(
        ScriptValueToString(RunBase("uses Math; begin SetFPURoundMode(6); SetPrecisionMode(pmDouble); "
                                    "SetFPUExceptionMask(255); Result := IntToStr(GetFPURoundMode) + ' ' + "
                                    "IntToStr(GetPrecisionMode) + ' ' + IntToStr(GetFPUExceptionMask); "
                                    "SetFPURoundMode(0); SetPrecisionMode(pmExtended); "
                                    "SetFPUExceptionMask(50); end.")),
        QStringLiteral("2 2 63"));
}

TEST(MathLibraryLoading, AScriptReachesItByUsesOrImports) {
    // Not without asking for it.
    EXPECT_TRUE(CompileErrorOf("begin Result := Max(1, 2) end").startsWith(QStringLiteral("Unknown method")));
    // Imported, its members need the library's name.
    EXPECT_EQ(
        ScriptValueToString(RunBase("imports Math; begin Result := Math.Max(1, 2) + Math.Sign(-1) end.")),
        QStringLiteral("1"));
    // The import makes only the library's name known. A unit of the scripter differs, since its
    // routines can be called without a prefix after imports.
    EXPECT_TRUE(
        CompileErrorOf("imports Math; begin Result := Max(1, 2) end").startsWith(QStringLiteral("Unknown")));
    // The library is found whatever the case of its name, and uses opens its members without a
    // prefix.
    EXPECT_EQ(ScriptValueToString(RunBase("uses math; begin Result := Max(1, 2) end.")), QStringLiteral("2"));
}

TEST(MathLibraryRegistration, RoutinesConstantsAndTheErrorClass) {
    TBaseScripter s;
    s.LoadLibrary(QStringLiteral("Math"), true, false);
    TsxClass* cls = s.ClassByName(QStringLiteral("TsxMathLibrary"));
    ASSERT_NE(cls, nullptr);
    // Adding or removing a routine changes this count and the last index below. The names at index
    // 0 and 96 fix both ends of the registration order.
    EXPECT_EQ(cls->Methods().Count(), 97);
    EXPECT_EQ(cls->Methods().Items(0)->Name(), QStringLiteral("ArcCos"));
    EXPECT_EQ(cls->Methods().Items(96)->Name(), QStringLiteral("RaiseExceptions"));
    // Both arguments of ClearExceptions may be left out in a call.
    EXPECT_EQ(cls->MethodByName(QStringLiteral("ClearExceptions"))->DefArgCount(), 2);
    // Bit n stands for argument n, counted from 0, so bits 2 and 3 mark the last two arguments of
    // DivMod, the ones that receive the quotient and the remainder.
    EXPECT_EQ(cls->MethodByName(QStringLiteral("DivMod"))->ByRefArgMask(), 0b1100u);
    // The third argument is the tolerance. Its default of 0 does not ask for an exact comparison:
    // CompareValue(2, 2 + 1E-14) in the table above gives 0, meaning equal.
    EXPECT_EQ(cls->MethodByName(QStringLiteral("CompareValue"))->ArgDefs().Items(2)->DefaultValueText(),
              QStringLiteral("0"));
    EXPECT_EQ(cls->Properties().Count(), 47);
    // Constants keep the narrow type they were registered with, from byte to 64-bit integer,
    // instead of one common integer type.
    EXPECT_EQ(cls->PropertyByName(QStringLiteral("ptEndOfPeriod"))->Value().VType(), varByte);
    EXPECT_EQ(cls->PropertyByName(QStringLiteral("NegativeValue"))->Value().VType(), varShortInt);
    EXPECT_EQ(cls->PropertyByName(QStringLiteral("sePCLMULQDQ"))->Value().VType(), varWord);
    EXPECT_EQ(cls->PropertyByName(QStringLiteral("MinComp"))->Value().VType(), varInt64);
    // Compared as a number, because a value this small could lose its exact identity when turned
    // into text.
    EXPECT_EQ(cls->PropertyByName(QStringLiteral("MinDoubleDenormal"))->Value().AsDouble(),
              std::numeric_limits<double>::denorm_min());
    // A NaN is unequal even to itself, so comparing the doubles would fail whatever the value.
    // Comparing the bits also fixes the sign bit, which is set here.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(cls->PropertyByName(QStringLiteral("NaN"))->Value().AsDouble()),
              0xFFF8000000000000ULL);
    // Loading the library also brings its error class into the scripter; the financial rows above
    // report this class.
    EXPECT_NE(s.ClassByName(QStringLiteral("EInvalidArgument")), nullptr);
}

} // namespace
} // namespace kv::test
