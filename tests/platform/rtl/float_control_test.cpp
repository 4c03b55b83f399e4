/*
 * Exercises the per-thread floating-point settings, the checks that turn processor flags into C++
 * exceptions, and the shared random generator. The fixture saves the thread's mask, rounding mode
 * and flags before a test and puts them back afterwards, so a test body may change them freely.
 * Arithmetic goes through Checked, which guards one operation, and RaisedBy turns whatever was
 * thrown into text to compare. Flags are sticky, so tests that look at them clear them first. The
 * random test has no fixture and restores the seed itself.
 */
#include "platform/rtl/float_control.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace kv;

namespace {

// Inputs the compiler cannot fold, so that the operations run at run time.
volatile double gTwo = 2, gZero = 0, gHuge = 1e308, gTiny = 1e-308;

// Leaves the thread's settings as it found them.
class FloatControl : public ::testing::Test {
protected:
    void SetUp() override {
        FMask = GetExceptionMask();
        FRound = GetRoundMode();
        FFlags = GetExceptions();
    }
    // Runs after a fatal assertion too, so a test that unmasked everything does not pass its mask
    // on to the next one on this thread.
    void TearDown() override {
        SetExceptionMask(FMask);
        SetRoundMode(FRound);
        SetExceptions(FFlags);
    }

private:
    TArithmeticExceptionMask FMask = 0;
    TRoundingMode FRound = rmNearest;
    TArithmeticExceptions FFlags = 0;
};

// Answers "Class: message" for a library Exception and "nothing" when f returns normally. An
// exception of another type passes through and fails the test.
template <class F> QString RaisedBy(F f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral(": ") + e.Message();
    }
    return QStringLiteral("nothing");
}

// The guard is built before op runs, and the result then passes through Check, which may throw
// instead of returning it. Only a plain function pointer fits, so the lambdas given here capture
// nothing and take their operands from the volatile globals.
double Checked(double (*op)()) {
    TFloatCheck check;
    return check.Check(op());
}

} // namespace

TEST_F(FloatControl, DefaultsMaskOnlyDenormalsUnderflowAndPrecision) {
    const TArithmeticExceptionMask expected =
        ExceptionBit(exDenormalized) | ExceptionBit(exUnderflow) | ExceptionBit(exPrecision);
    EXPECT_EQ(GetExceptionMask(), expected);
    EXPECT_EQ(GetRoundMode(), rmNearest);
    std::thread([&] {
        // Settings belong to the thread: a new one starts from the defaults.
        EXPECT_EQ(GetSSEExceptionMask(), expected);
        EXPECT_EQ(GetFPUExceptionMask(), expected);
        EXPECT_EQ(GetFPURoundMode(), rmNearest);
        EXPECT_EQ(GetPrecisionMode(), pmExtended);
    }).join();
    // The creator now masks everything, yet the second thread must still start from the defaults
    // rather than copy that mask.
    SetExceptionMask(exAllArithmeticExceptions);
    std::thread([&] { EXPECT_EQ(GetExceptionMask(), expected); }).join();
}

TEST_F(FloatControl, SettersKeepDefinedBitsAndAnswerThePrevious) {
    EXPECT_EQ(SetRoundMode(rmUp), rmNearest);
    // 7 is no defined mode. Only its low two bits count, 7 & 3 = 3, which reads back as
    // rmTruncate.
    EXPECT_EQ(SetSSERoundMode(TRoundingMode(7)), rmUp);
    EXPECT_EQ(GetRoundMode(), rmTruncate);
    // There are six exception bits, so 0xFF is cut to 63.
    EXPECT_EQ(SetExceptionMask(0xFF), DefaultExceptionMask);
    EXPECT_EQ(GetExceptionMask(), 63);
    // The x87 unit keeps its own settings: it still answers rmNearest and the mask 50, although
    // the general calls above changed both. Each pair of calls puts the old value back, because
    // the fixture does not save these.
    EXPECT_EQ(SetFPURoundMode(rmDown), rmNearest);
    EXPECT_EQ(SetFPURoundMode(rmNearest), rmDown);
    EXPECT_EQ(SetPrecisionMode(pmDouble), pmExtended);
    EXPECT_EQ(SetPrecisionMode(pmExtended), pmDouble);
    EXPECT_EQ(SetFPUExceptionMask(0), 50);
    EXPECT_EQ(SetFPUExceptionMask(50), 0);
    ClearFPUExceptions(); // nothing pending on the x87 unit
}

TEST_F(FloatControl, RoundFollowsTheRoundingMode) {
    struct Case {
        TRoundingMode Mode;
        double Value;
        std::int64_t Expected;
    } cases[] = {
        {rmNearest, 2.5, 2},
        {rmNearest, 3.5, 4},
        {rmNearest, -2.5, -2},
        {rmNearest, 2.1, 2},
        {rmNearest, -2.7, -3},
        {rmUp, 2.1, 3},
        {rmUp, -2.1, -2},
        {rmUp, 2.0, 2},
        {rmDown, 2.9, 2},
        {rmDown, -2.1, -3},
        {rmTruncate, -2.7, -2},
        {rmTruncate, 2.7, 2},
        {rmNearest, 9007199254740993.0, 9007199254740992LL},
    };
    for (const Case& c : cases) {
        SetRoundMode(c.Mode);
        EXPECT_EQ(Round(c.Value), c.Expected) << int(c.Mode) << " " << c.Value;
        // Trunc must ignore the rounding mode: under rmUp, 2.1 rounds to 3 but still truncates to
        // 2.
        EXPECT_EQ(Trunc(c.Value), static_cast<std::int64_t>(std::trunc(c.Value)));
    }
}

TEST_F(FloatControl, RoundOutsideTheRangeIsAnInvalidOperation) {
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 9223372036854775808.0, -1e19}) {
        EXPECT_EQ(RaisedBy([&] { Round(v); }), "EInvalidOp: Invalid floating point operation") << v;
        EXPECT_EQ(RaisedBy([&] { Trunc(v); }), "EInvalidOp: Invalid floating point operation") << v;
    }
    // -2^63 is exactly the lowest 64-bit integer and so is valid, while 2^63 in the loop above is
    // one past the highest.
    EXPECT_EQ(Round(-9223372036854775808.0), INT64_MIN);
    SetExceptionMask(GetExceptionMask() | ExceptionBit(exInvalidOp));
    ClearExceptions();
    // Masked, a NaN answers INT64_MIN, which is also the valid result for -2^63. Only the flag
    // tells the two apart, so it is cleared just before.
    EXPECT_EQ(Round(std::nan("")), INT64_MIN);
    EXPECT_EQ(GetExceptions() & ExceptionBit(exInvalidOp), ExceptionBit(exInvalidOp));
}

TEST_F(FloatControl, ChecksRaiseTheUnmaskedExceptionsOfTheProcessor) {
    struct Case {
        const char* What;
        double (*Op)();
        const char* Raised;
        TArithmeticException Flag;
    } cases[] = {
        {"arc cosine of 2", [] { return std::acos(gTwo); }, "EInvalidOp: Invalid floating point operation",
         exInvalidOp},
        {"logarithm of 0", [] { return std::log(gZero); }, "EZeroDivide: Floating point division by zero",
         exZeroDivide},
        {"1 / 0", [] { return 1 / gZero; }, "EZeroDivide: Floating point division by zero", exZeroDivide},
        {"overflow", [] { return gHuge * 10; }, "EOverflow: Floating point overflow", exOverflow},
    };
    // Each case runs twice, first with the default mask, where it must throw, then with everything
    // masked, where it must return and only leave its flag.
    for (const Case& c : cases) {
        ClearExceptions();
        EXPECT_EQ(RaisedBy([&] { Checked(c.Op); }), c.Raised) << c.What;
        // Masked, the operation answers NaN or an infinity and only flags.
        SetExceptionMask(exAllArithmeticExceptions);
        ClearExceptions();
        const double r = Checked(c.Op);
        EXPECT_TRUE(std::isnan(r) || std::isinf(r)) << c.What;
        EXPECT_NE(GetExceptions() & ExceptionBit(c.Flag), 0) << c.What;
        // The next case expects a throw in its first half, so the default mask has to be back by
        // then.
        SetExceptionMask(DefaultExceptionMask);
    }
    // Underflow is masked by default; unmasked it raises.
    EXPECT_EQ(RaisedBy([] { Checked([] { return gTiny * gTiny; }); }), "nothing");
    // The product, about 1e-616, is far below the smallest double. Mask 0 unmasks lost precision
    // as well, but underflow is the one reported.
    SetExceptionMask(0);
    EXPECT_EQ(RaisedBy([] { Checked([] { return gTiny * gTiny; }); }),
              "EUnderflow: Floating point underflow");
}

TEST_F(FloatControl, FlagsStayUntilClearedAndCountAgain) {
    SetExceptionMask(exAllArithmeticExceptions);
    ClearExceptions();
    EXPECT_EQ(GetExceptions(), 0);
    Checked([] { return std::acos(gTwo); });
    Checked([] { return gTwo + 1; }); // a clean operation keeps the earlier flag
    EXPECT_NE(GetExceptions() & ExceptionBit(exInvalidOp), 0);
    // Already flagged, the same exception raises again once unmasked.
    SetExceptionMask(DefaultExceptionMask);
    EXPECT_EQ(RaisedBy([] { Checked([] { return std::acos(gTwo); }); }),
              "EInvalidOp: Invalid floating point operation");
    // SetExceptions replaces the whole set and answers the old one: the invalid-operation flag is
    // gone and only overflow remains, without a throw.
    EXPECT_EQ(SetExceptions(ExceptionBit(exOverflow)) & ExceptionBit(exInvalidOp), ExceptionBit(exInvalidOp));
    EXPECT_EQ(GetExceptions(), ExceptionBit(exOverflow));
    ClearExceptions();
    EXPECT_EQ(GetExceptions(), 0);
}

TEST_F(FloatControl, SignalledConditionsFollowTheMask) {
    ClearExceptions();
    EXPECT_EQ(RaisedBy([] { SignalFloatExceptions(ExceptionBit(exZeroDivide)); }),
              "EZeroDivide: Floating point division by zero");
    EXPECT_EQ(RaisedBy([] { SignalFloatExceptions(ExceptionBit(exPrecision)); }), "nothing");
    // Both flags are recorded, the one that threw and the one that was masked.
    EXPECT_EQ(GetExceptions(), ExceptionBit(exZeroDivide) | ExceptionBit(exPrecision));
    SetExceptionMask(0);
    // Lost precision and denormal operands raise the invalid-operation error.
    EXPECT_EQ(RaisedBy([] { SignalFloatExceptions(ExceptionBit(exPrecision)); }),
              "EInvalidOp: Invalid floating point operation");
}

TEST(Random, SharedGeneratorRepeatsFromItsSeed) {
    const std::uint32_t saved = RandSeed();
    SetRandSeed(0);
    EXPECT_EQ(Random(100), 0); // the first step gives the seed 1
    // The second seed, scaled to the range, gives 134775814 * 100 / 2^32 = 3.13, hence 3.
    EXPECT_EQ(Random(100), 3);
    EXPECT_EQ(RandSeed(), 134775814u);
    int draws[20];
    SetRandSeed(42);
    for (int& d : draws) d = Random(1000);
    SetRandSeed(42);
    for (int d : draws) EXPECT_EQ(Random(1000), d);
    for (int k = 0; k < 1000; ++k) {
        const double r = Random();
        EXPECT_TRUE(r >= 0 && r < 1) << r;
        EXPECT_EQ(Random(1), 0);
        const std::int32_t n = Random(7);
        EXPECT_TRUE(n >= 0 && n < 7) << n;
        EXPECT_LT(RandomBelow(0xFFFFFFFFu), 0xFFFFFFFFu);
    }
    const std::uint32_t before = RandSeed();
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    EXPECT_NE(RandSeed(), before); // an empty range still takes its steps
    SetRandSeed(saved);
}
