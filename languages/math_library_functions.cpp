// Trigonometry, angles, logarithms, powers, rounding, comparisons, integer
// helpers and random numbers of the "Math" library.

#include "languages/math_library_args.h"
#include "languages/math_library_routines.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/random.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace kv::math {

namespace {
// Radians in one full turn; the cycle conversions multiply or divide by it.
constexpr double kTwoPi = 6.283185307179586;

// A 64-bit integer result that keeps all its digits: as a 32-bit value when
// it fits, as a 64-bit one otherwise.
TScriptValue WholeNumber(std::int64_t value) {
    // 2147483647 still comes back as a 32-bit value, while 2147483648 takes the 64-bit path below.
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<std::int32_t>(value);
    return Variant::FromInt64(value);
}

// The tolerance SameValue and CompareValue take when none is given.
bool Same(double a, double b, double epsilon) {
    // A zero tolerance means a relative one: 1e-12 of the smaller magnitude, but no less than
    // 1e-12 itself. For 1000 and 1000.0000000005 it becomes about 1e-9, so a difference of 5e-10
    // counts as equal. The lower bound keeps values near zero comparable.
    if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    // Subtracting the smaller from the larger gives the distance without a sign. With a NaN on
    // either side the comparison is false, so NaN is not the same as anything, itself included.
    return (a > b ? a - b : b - a) <= epsilon;
}

// An omitted tolerance becomes 0, which Same and IsZero replace by their default. A script that
// passes 0 therefore gets the default too, not an exact comparison.
double Epsilon(TsxVirtualMachine& m, int index) {
    return Passed(m, index) ? FloatArg(m, index) : 0;
}
} // namespace

// Squares the base while the exponent is even and multiplies it into the result when it is odd, so
// the work grows with the number of bits in the exponent. For exponent 5 the result takes b, the
// base becomes b^2 and then b^4, and the result ends as b^5.
double IntPower(double base, std::int32_t exponent) {
    // Widened before negation, because -2147483648 has no positive 32-bit counterpart.
    std::int64_t n = exponent < 0 ? -std::int64_t(exponent) : exponent;
    double result = 1.0;
    while (n > 0) {
        if (n & 1) {
            result *= base;
            --n;
        } else {
            base *= base;
            n /= 2;
        }
    }
    // A negative exponent inverts the finished positive power: 10 and -2 give 1 / 100. Exponent 0
    // skips the loop and gives 1 for any base.
    return exponent < 0 ? 1.0 / result : result;
}

// ---------------------------------------------------------------- trigonometry

void ArcCos(TsxVirtualMachine& m, void*) {
    // Outside -1 to 1 std::acos gives NaN and signals an invalid operation; std::asin below does
    // the same.
    UnaryFloat(m, [](double x) { return std::acos(x); });
}
void ArcSin(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::asin(x); });
}

// Y comes before X, and the signs of both choose the quadrant: 1 and -1 give three quarters of pi,
// which a plain arctangent of the quotient could not tell from minus one quarter.
void ArcTan2(TsxVirtualMachine& m, void*) {
    const double y = FloatArg(m, 0), x = FloatArg(m, 1);
    ResultFloat(m, Checked([&] { return std::atan2(y, x); }));
}

void SinCos(TsxVirtualMachine& m, void*) {
    // The angle is narrowed first, so the float overloads of sin and cos run and the results carry
    // single precision only.
    const auto theta = static_cast<float>(FloatArg(m, 0));
    // The variables must hold floats, although their values are not used.
    FloatArg(m, 1);
    FloatArg(m, 2);
    float s = 0, c = 0;
    Checked([&] {
        s = std::sin(theta);
        c = std::cos(theta);
        return double(s);
    });
    // Both results are stored only after the checked computation has ended, so an exception thrown
    // from it leaves the script's variables as they were.
    m.SetInputArg(1, double(s));
    m.SetInputArg(2, double(c));
}

void Tan(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::tan(x); });
}
void Cotan(TsxVirtualMachine& m, void*) {
    // The reciprocal routines have no special case for a zero divisor: at x = 0 this divides 1 by
    // 0, and Cosecant does likewise.
    UnaryFloat(m, [](double x) { return 1.0 / std::tan(x); });
}
void Secant(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return 1.0 / std::cos(x); });
}
void Cosecant(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return 1.0 / std::sin(x); });
}

void Hypot(TsxVirtualMachine& m, void*) {
    const double x = FloatArg(m, 0), y = FloatArg(m, 1);
    ResultFloat(m, Checked([&] { return std::hypot(x, y); }));
}

void RadToDeg(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 57.29577951308232; });
}
void RadToGrad(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 63.66197723675813; });
}
void RadToCycle(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x / kTwoPi; });
}
void DegToRad(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 0.017453292519943295; });
}
void DegToGrad(TsxVirtualMachine& m, void*) {
    // 400 / 360, the grads in one degree.
    UnaryFloat(m, [](double x) { return x * 1.1111111111111112; });
}
void DegToCycle(TsxVirtualMachine& m, void*) {
    // Goes through radians: 90 degrees become about 1.5708 radians and then a quarter of a turn.
    UnaryFloat(m, [](double x) { return x * 0.017453292519943295 / kTwoPi; });
}

void DegNormalize(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) {
        // 1/360 as the nearest single-precision value, as the platform has it.
        const double c = static_cast<float>(1.0 / 360.0);
        // Removes the whole turns, rounded toward zero: 725 loses two and leaves 5, while -30
        // loses none and stays negative. The single-precision factor is slightly above 1/360, so
        // an x just below 360 can lose one turn too many and turn negative here.
        double r = x - std::trunc(x * c) * 360;
        // Brings a negative remainder into the positive turn: -30 becomes 330. It also undoes the
        // extra turn that the rounded factor may have taken off.
        if (r < 0) r += 360;
        return r;
    });
}

void GradToRad(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 0.015707963267948967; });
}
void GradToDeg(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 0.9; });
}
void GradToCycle(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 0.015707963267948967 / kTwoPi; });
}
void CycleToRad(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * kTwoPi; });
}
void CycleToDeg(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 360; });
}
void CycleToGrad(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return x * 400; });
}
// Cot, Sec and Csc are second names for the three routines above and pass their arguments on
// unchanged.
void Cot(TsxVirtualMachine& m, void* library) {
    Cotan(m, library);
}
void Sec(TsxVirtualMachine& m, void* library) {
    Secant(m, library);
}
void Csc(TsxVirtualMachine& m, void* library) {
    Cosecant(m, library);
}
void Cosh(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::cosh(x); });
}
void Sinh(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::sinh(x); });
}
void Tanh(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::tanh(x); });
}
void CotH(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return 1.0 / std::tanh(x); });
}
void SecH(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return 1.0 / std::cosh(x); });
}
void CscH(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return 1.0 / std::sinh(x); });
}

void ArcCot(TsxVirtualMachine& m, void*) {
    // Zero is handled apart because 1 / x has no finite value there. Negative x gives a negative
    // angle, so results lie above -pi/2 and up to pi/2, with a jump at zero.
    UnaryFloat(m, [](double x) { return x == 0 ? std::numbers::pi / 2 : std::atan(1.0 / x); });
}

void ArcSec(TsxVirtualMachine& m, void*) {
    // Taking the inverse function of 1 / x moves the domain: ArcSec and ArcCsc need a magnitude of
    // at least 1, ArcCotH one above 1, and ArcSecH a value above 0 and up to 1.
    UnaryFloat(m, [](double x) { return std::acos(1.0 / x); });
}
void ArcCsc(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::asin(1.0 / x); });
}
void ArcCosh(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::acosh(x); });
}
void ArcSinh(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::asinh(x); });
}
void ArcTanh(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::atanh(x); });
}
void ArcCotH(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::atanh(1.0 / x); });
}
void ArcSecH(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::acosh(1.0 / x); });
}
void ArcCscH(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::asinh(1.0 / x); });
}

// ---------------------------------------------------------------- logarithms and powers

void LnXP1(TsxVirtualMachine& m, void*) {
    // log1p keeps the digits of a tiny x. For 1e-17 the sum 1 + x would round to 1 and its
    // logarithm to 0.
    UnaryFloat(m, [](double x) { return std::log1p(x); });
}
void Log10(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::log10(x); });
}
void Log2(TsxVirtualMachine& m, void*) {
    UnaryFloat(m, [](double x) { return std::log2(x); });
}

// The base comes first: 2 and 8 give 3, up to the rounding of the quotient.
void LogN(TsxVirtualMachine& m, void*) {
    const double base = FloatArg(m, 0), x = FloatArg(m, 1);
    ResultFloat(m, Checked([&] { return std::log(x) / std::log(base); }));
}

void IntPower(TsxVirtualMachine& m, void*) {
    const double base = FloatArg(m, 0);
    const std::int32_t exponent = IntArg(m, 1);
    // The argument types select the arithmetic overload above, not this routine itself.
    ResultFloat(m, Checked([&] { return IntPower(base, exponent); }));
}

void Power(TsxVirtualMachine& m, void*) {
    const double base = FloatArg(m, 0), exponent = FloatArg(m, 1);
    ResultFloat(m, Checked([&] {
                    // Tested before the zero base, so 0 to the power 0 is 1.
                    if (exponent == 0) return 1.0;
                    if (base == 0 && exponent > 0) return 0.0;
                    // Whole exponents go through repeated multiplication, which also serves
                    // negative bases: -2 to the power 3 is -8. The magnitude test keeps the cast
                    // within 32 bits; larger whole exponents fall through.
                    if (exponent == std::trunc(exponent) && std::fabs(exponent) <= INT32_MAX)
                        return IntPower(base, static_cast<std::int32_t>(exponent));
                    // A negative base reaching this point has no result here: the invalid
                    // operation is signalled explicitly and NaN returned, without calling pow.
                    if (base < 0) {
                        SignalFloatExceptions(ExceptionBit(exInvalidOp));
                        return std::nan("");
                    }
                    // Exp(Exponent * Ln(Base)), which the platform computes in extended
        // precision; pow gives that value to the last bit of a double.
        return std::pow(base, exponent);
                }));
}

void Frexp(TsxVirtualMachine& m, void*) {
    // Works in single precision. The mantissa's magnitude lies from 0.5 up to but not including 1,
    // and 8 splits into 0.5 and 4; zero gives zero for both.
    const auto x = static_cast<float>(FloatArg(m, 0));
    // Read for the check of their types alone, as in SinCos; the values are dropped.
    FloatArg(m, 1);
    IntArg(m, 2);
    int exponent = 0;
    const float mantissa = std::frexp(x, &exponent);
    m.SetInputArg(1, double(mantissa));
    m.SetInputArg(2, exponent);
}

void Ldexp(TsxVirtualMachine& m, void*) {
    const double x = FloatArg(m, 0);
    const std::int32_t p = IntArg(m, 1);
    ResultFloat(m, Checked([&] { return std::ldexp(x, p); }));
}

// ---------------------------------------------------------------- rounding and integers

// Beyond the 32-bit range the whole value is kept instead of its low half.
void Ceil(TsxVirtualMachine& m, void*) {
    const double x = FloatArg(m, 0);
    std::int64_t r = kv::Trunc(x);
    // Trunc goes toward zero, so only a positive fraction needs a step up: 2.1 gives 2 and then 3,
    // while -2.1 is already right at -2.
    if (x - double(r) > 0) ++r;
    m.ReturnOutputArg(WholeNumber(r));
}

void Floor(TsxVirtualMachine& m, void*) {
    const double x = FloatArg(m, 0);
    std::int64_t r = kv::Trunc(x);
    // The mirror case of Ceil: -2.1 is cut to -2 and stepped down to -3, and 2.1 stays at 2.
    if (x - double(r) < 0) --r;
    m.ReturnOutputArg(WholeNumber(r));
}

void Min(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(std::min(IntArg(m, 0), IntArg(m, 1)));
}
void Max(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(std::max(IntArg(m, 0), IntArg(m, 1)));
}

void RandG(TsxVirtualMachine& m, void*) {
    const double mean = FloatArg(m, 0), stdDev = FloatArg(m, 1);
    ResultFloat(m, Checked([&] {
                    // The polar method: a random point in the square from -1 to 1 is kept only
                    // when it lies inside the unit circle, then scaled to a normal deviate. s == 0
                    // is refused because its logarithm and the division by it are undefined. The
                    // number of Random calls therefore varies from one result to the next.
                    double u, v, s;
                    do {
                        u = 2 * kv::Random() - 1;
                        v = 2 * kv::Random() - 1;
                        s = u * u + v * v;
                    } while (s >= 1 || s == 0);
                    return mean + stdDev * u * std::sqrt(-2 * std::log(s) / s);
                }));
}

void IsNan(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(std::isnan(FloatArg(m, 0)));
}
void IsInfinite(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(std::isinf(FloatArg(m, 0)));
}

void Sign(TsxVirtualMachine& m, void*) {
    const std::int32_t v = IntArg(m, 0);
    m.ReturnOutputArg(v < 0 ? -1 : v > 0 ? 1 : 0);
}

void CompareValue(TsxVirtualMachine& m, void*) {
    const double a = FloatArg(m, 0), b = FloatArg(m, 1);
    // Equality within the tolerance is decided first, so the order counts only for values further
    // apart. A NaN is neither the same nor smaller and ends as 1.
    const std::int8_t r = Same(a, b, Epsilon(m, 2)) ? 0 : b > a ? -1 : 1;
    m.ReturnOutputArg(Variant::FromShortInt(r));
}

void SameValue(TsxVirtualMachine& m, void*) {
    m.ReturnOutputArg(Same(FloatArg(m, 0), FloatArg(m, 1), Epsilon(m, 2)));
}

void IsZero(TsxVirtualMachine& m, void*) {
    double epsilon = Epsilon(m, 1);
    // Zero has no magnitude to scale by, so the default here is the fixed 1e-12.
    if (epsilon == 0) epsilon = 1e-12;
    m.ReturnOutputArg(std::fabs(FloatArg(m, 0)) <= epsilon);
}

void IfThen(TsxVirtualMachine& m, void*) {
    const bool value = BoolArg(m, 0);
    // Only the chosen value is read, and an omitted third argument counts as 0.
    m.ReturnOutputArg(value ? IntArg(m, 1) : Passed(m, 2) ? IntArg(m, 2) : 0);
}

void FMod(TsxVirtualMachine& m, void*) {
    const double n = FloatArg(m, 0), d = FloatArg(m, 1);
    // The quotient is cut toward zero, so the remainder takes the sign of the dividend: -7 and 3
    // give -7 - 3 * -2 = -1.
    ResultFloat(m, Checked([&] { return n - d * double(kv::Trunc(n / d)); }));
}

void RandomRange(TsxVirtualMachine& m, void*) {
    const std::int32_t from = IntArg(m, 0), to = IntArg(m, 1);
    // The span of two 32-bit bounds needs 32 unsigned bits.
    const std::int32_t low = std::min(from, to);
    // Bounds of -2000000000 and 2000000000 span 4000000000, too much for a signed 32-bit value.
    // Taking the lower bound first lets a script give the two in either order.
    const auto span = static_cast<std::uint32_t>(std::int64_t(std::max(from, to)) - low);
    m.ReturnOutputArg(static_cast<std::int32_t>(std::int64_t(low) + kv::RandomBelow(span)));
}

void InRange(TsxVirtualMachine& m, void*) {
    const std::int32_t v = IntArg(m, 0);
    // Both bounds belong to the range; with the bounds reversed nothing is in it.
    m.ReturnOutputArg(IntArg(m, 1) <= v && v <= IntArg(m, 2));
}

void EnsureRange(TsxVirtualMachine& m, void*) {
    const std::int32_t v = IntArg(m, 0), low = IntArg(m, 1), high = IntArg(m, 2);
    // The lower bound is tested first and the bounds are not put in order.
    m.ReturnOutputArg(v < low ? low : v > high ? high : v);
}

void DivMod(TsxVirtualMachine& m, void*) {
    // Reinterpreted without sign: -1 divides as 4294967295. The divisor keeps its low 16 bits, so
    // 65536 counts as zero.
    const auto dividend = static_cast<std::uint32_t>(IntArg(m, 0));
    const auto divisor = static_cast<std::uint16_t>(IntArg(m, 1));
    IntArg(m, 2);
    IntArg(m, 3);
    // The processor's 32-by-16 division fails alike for a zero divisor and
    // a quotient beyond 16 bits.
    if (divisor == 0 || dividend / divisor > 0xFFFF) throw EDivByZero();
    // Reached only after the checks, so a failing division leaves both variables untouched. 100000
    // by 7 stores 14285 and 5.
    m.SetInputArg(2, static_cast<std::int32_t>(dividend / divisor));
    m.SetInputArg(3, static_cast<std::int32_t>(dividend % divisor));
}

void RoundTo(TsxVirtualMachine& m, void*) {
    // Entry 20 + n holds ten to the power n, so a digit and its negation find a power and its
    // inverse.
    static const double kPowers[41] = {
        1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7,
        1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,  1e6,  1e7,
        1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19, 1e20};
    const double value = FloatArg(m, 0);
    // The low byte is taken as signed, so 254 means -2.
    const auto digit = static_cast<std::int8_t>(IntArg(m, 1) & 0xFF);
    // Also keeps both table indexes, 20 - digit and 20 + digit, within 0 to 40.
    if (digit < -20 || digit > 20) throw EArgumentException(QStringLiteral("Invalid argument"));
    // Ties go to the even neighbour whatever mode a script set.
    const TRoundingMode saved = SetRoundMode(rmNearest);
    // Puts the script's rounding mode back on every way out, an exception from the computation
    // included.
    struct TRestore {
        TRoundingMode Mode;
        ~TRestore() { SetRoundMode(Mode); }
    } restore{saved};
    ResultFloat(m, Checked([&] {
                    // Scales the wanted digit to the units place, rounds, and scales back: 1234
                    // with digit 2 becomes 12.34, 12 and 1200. With digit 0, 2.5 becomes 2.
                    double r = value * kPowers[20 - digit];
                    // From 2^52 upward a double has no fraction left to round.
                    if (std::fabs(r) < 4503599627370496.0) r = std::nearbyint(r);
                    return r * kPowers[20 + digit];
                }));
}

void SimpleRoundTo(TsxVirtualMachine& m, void*) {
    const double value = FloatArg(m, 0);
    // An omitted digit means two decimal places.
    const auto digit = static_cast<std::int8_t>((Passed(m, 1) ? IntArg(m, 1) : -2) & 0xFF);
    ResultFloat(m, Checked([&] {
                    const double f = IntPower(10, digit);
                    // Adding half away from zero and cutting sends ties outward: with digit 0, 2.5
                    // gives 3 and -2.5 gives -3, where RoundTo gives 2 and -2.
                    return value < 0 ? std::trunc(value / f - 0.5) * f : std::trunc(value / f + 0.5) * f;
                }));
}

} // namespace kv::math
