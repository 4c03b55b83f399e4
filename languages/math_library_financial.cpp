// Financial functions of the "Math" library. For a rate r over n periods the
// compound factor C is (1 + r) to the power n and the annuity factor A the
// sum of the compound factors of the payments; invalid arguments raise
// EInvalidArgument with the routine's name.

#include "languages/math_library_args.h"
#include "languages/math_library_routines.h"
#include "platform/rtl/exceptions.h"

#include <cmath>

namespace kv::math {

namespace {

// Below this size, (C - 1) / rate would subtract two nearly equal numbers and lose digits, so the
// code switches to series or limit forms.
constexpr double kSmallRate = 6.1e-5;

[[noreturn]] void ArgError(const char* routine) {
    throw EInvalidArgument(QString::fromLatin1(routine));
}

struct TAnnuity {
    double C; // compound factor
    double A; // annuity factor
};

TAnnuity Annuity(double rate, std::int32_t periods, std::int32_t paymentTime) {
    TAnnuity r;
    if (rate == 0) {
        r.C = 1;
        r.A = periods;
    } else if (std::fabs(rate) < kSmallRate) {
        r.C = std::exp(periods * std::log1p(rate));
        // The first two terms of the series of (C - 1) / rate, with no division by the tiny rate.
        r.A = periods * ((periods - 1) * rate / 2 + 1);
    } else {
        r.C = IntPower(1 + rate, periods);
        r.A = (r.C - 1) / rate;
    }
    if (paymentTime == 1) r.A *= 1 + rate;
    return r;
}

// The arguments of a rate-based routine: the rate first.
struct TRated {
    double Rate;
    TRated(TsxVirtualMachine& m, const char* routine) : Rate(FloatArg(m, 0)) {
        // At -1 or below, 1 + Rate is no longer positive, and the logarithms and quotients built
        // on it would fail.
        if (Rate <= -1) ArgError(routine);
    }
};

template <class F> void Financial(TsxVirtualMachine& m, F computation) {
    ResultFloat(m, Checked(computation));
}

// The arguments of the routines about one period: Rate, Period, NPeriods,
// PresentValue, FutureValue and PaymentTime; the period must lie in 1..N.
struct TPeriodArgs {
    double Rate;
    std::int32_t Period, Periods;
    double PresentValue, FutureValue;
    std::int32_t PaymentTime;
};

// A routine of one period, given the annuity and the compound factor Cp of
// the periods before it.
template <class F> void PeriodRoutine(TsxVirtualMachine& m, const char* routine, F formula) {
    const TRated rate(m, routine);
    const TPeriodArgs p{rate.Rate, IntArg(m, 1), IntArg(m, 2), FloatArg(m, 3), FloatArg(m, 4), IntArg(m, 5)};
    // Also ensures at least one period, so the formulas do not divide by an empty annuity, and
    // keeps the exponent Period - 1 from going negative.
    if (p.Period < 1 || p.Period > p.Periods) ArgError(routine);
    Financial(m, [&] {
        return formula(p, Annuity(p.Rate, p.Periods, p.PaymentTime), IntPower(1 + p.Rate, p.Period - 1));
    });
}

// InterestRate: the rate r for which PV C + Payment A + FV is 0, by
// Newton's method on x = ln(1 + r) (which keeps r above -1), starting from
// one Newton step at r = 0.
double SolveRate(std::int32_t n, double payment, double pv, double fv, std::int32_t paymentTime) {
    if (n < 1) ArgError("InterestRate");
    // The factors of PV and Payment are positive, so amounts of one sign can't cancel out. All
    // zeros satisfy both tests and are refused too.
    const bool allUp = pv >= 0 && payment >= 0 && fv >= 0;
    const bool allDown = pv <= 0 && payment <= 0 && fv <= 0;
    if (allUp || allDown) ArgError("InterestRate");
    const double pt = paymentTime == 1 ? 1 : 0;
    // The value of the equation and its derivative by r.
    const auto equation = [&](double r, double& derivative) {
        const double c = std::exp(n * std::log1p(r));
        const double dc = n * c / (1 + r);
        double b, db;
        if (std::fabs(r) < kSmallRate) {
            b = n * ((n - 1) * r / 2 + 1);
            db = n * (n - 1) / 2.0;
        } else {
            b = (c - 1) / r;
            db = (dc * r - (c - 1)) / (r * r);
        }
        const double a = b * (1 + r * pt);
        const double da = db * (1 + r * pt) + b * pt;
        derivative = pv * dc + payment * da;
        return pv * c + payment * a + fv;
    };
    double slope = 0;
    const double atZero = equation(0, slope);
    if (atZero == 0) return 0;
    if (slope == 0) ArgError("InterestRate");
    // The lower bound keeps log1p's argument above -1. With n = 1, PV 100, no payment and FV -110,
    // atZero is -10 and the slope 100, so the start is r = 0.1, already the solution.
    double x = std::log1p(std::max(-atZero / slope, -0.9));
    for (int step = 0; step < 15; ++step) {
        const double r = std::expm1(x);
        const double value = equation(r, slope);
        // Chain rule: r = exp(x) - 1, so dr/dx is 1 + r.
        const double byX = slope * (1 + r);
        if (!std::isfinite(value) || !std::isfinite(byX) || byX == 0) ArgError("InterestRate");
        const double dx = value / byX;
        x -= dx;
        // The relative part scales with x; the absolute part lets the loop end when x is near 0.
        // Fifteen steps without success raise the error.
        if (std::fabs(dx) <= 1e-12 * std::fabs(x) + 1e-15) return std::expm1(x);
    }
    ArgError("InterestRate");
}

} // namespace

void DoubleDecliningBalance(TsxVirtualMachine& m, void*) {
    const double cost = FloatArg(m, 0), salvage = FloatArg(m, 1);
    const std::int32_t life = IntArg(m, 2), period = IntArg(m, 3);
    Financial(m, [&] {
        if (period <= 0 || life < period || life <= 0 || cost <= salvage) return 0.0;
        // With a life of 1 or 2 the declining rate 2 / life is at least 1, so the first period
        // takes the whole amount.
        if (life <= 2) return period == 1 ? cost - salvage : 0.0;
        const double value = cost * IntPower(1 - 2.0 / life, period - 1);
        double depreciation = 2.0 / life * value;
        // Stops the book value from falling below salvage. Cost 1000, salvage 100, life 5: period
        // 2 gives 0.4 * 600 = 240, while period 5 would give 51.84 of 129.6 and is cut to 29.6.
        if (depreciation > value - salvage) depreciation = value - salvage;
        return depreciation < 0 ? 0.0 : depreciation;
    });
}

void FutureValue(TsxVirtualMachine& m, void*) {
    const TRated rate(m, "FutureValue");
    const std::int32_t n = IntArg(m, 1);
    const double payment = FloatArg(m, 2), pv = FloatArg(m, 3);
    const std::int32_t pt = IntArg(m, 4);
    Financial(m, [&] {
        const TAnnuity a = Annuity(rate.Rate, n, pt);
        if (a.C > 1e16) ArgError("FutureValue");
        return -payment * a.A - pv * a.C;
    });
}

void InterestPayment(TsxVirtualMachine& m, void*) {
    // Interest part of one payment; added to PeriodPayment's result for the same arguments it
    // gives Payment's. For rate 0.1, 2 periods and PV 1000, period 1 has -210 / 2.1 = -100.
    PeriodRoutine(m, "InterestPayment", [](const TPeriodArgs& p, const TAnnuity& a, double cp) {
        return (p.FutureValue * (cp - 1) - p.PresentValue * (a.C - cp)) / a.A;
    });
}

void InterestRate(TsxVirtualMachine& m, void*) {
    const std::int32_t n = IntArg(m, 0);
    const double payment = FloatArg(m, 1), pv = FloatArg(m, 2), fv = FloatArg(m, 3);
    const std::int32_t pt = IntArg(m, 4);
    Financial(m, [&] { return SolveRate(n, payment, pv, fv, pt); });
}

void NumberOfPeriods(TsxVirtualMachine& m, void*) {
    const TRated rate(m, "NumberOfPeriods");
    const double payment = FloatArg(m, 1), pv = FloatArg(m, 2), fv = FloatArg(m, 3);
    const std::int32_t pt = IntArg(m, 4);
    Financial(m, [&] {
        const double r = rate.Rate;
        const double t = pv * r + (pt == 1 ? payment * (1 + r) : payment);
        if (t == 0) ArgError("NumberOfPeriods");
        const double q = -(pv + fv);
        if (std::fabs(r) < kSmallRate) return q / t;
        if (q * r / t <= -1) ArgError("NumberOfPeriods");
        // The quotient is C - 1, so the logarithms yield n. Rate 0.1, payment -100, PV 0 and FV
        // 210 give 0.21, and ln 1.21 / ln 1.1 = 2.
        return std::log1p(q * r / t) / std::log1p(r);
    });
}

void Payment(TsxVirtualMachine& m, void*) {
    const TRated rate(m, "Payment");
    const std::int32_t n = IntArg(m, 1);
    const double pv = FloatArg(m, 2), fv = FloatArg(m, 3);
    const std::int32_t pt = IntArg(m, 4);
    Financial(m, [&] {
        const TAnnuity a = Annuity(rate.Rate, n, pt);
        // For so large a C, A is close to C * (1 + pt * rate) / rate, so C cancels and the future
        // value no longer counts.
        if (a.C > 1e16) return -pv * rate.Rate / (1 + pt * rate.Rate);
        return (-pv * a.C - fv) / a.A;
    });
}

void PeriodPayment(TsxVirtualMachine& m, void*) {
    PeriodRoutine(m, "PeriodPayment", [](const TPeriodArgs& p, const TAnnuity& a, double cp) {
        return (-p.FutureValue - p.PresentValue) * cp / a.A;
    });
}

void PresentValue(TsxVirtualMachine& m, void*) {
    const TRated rate(m, "PresentValue");
    const std::int32_t n = IntArg(m, 1);
    const double payment = FloatArg(m, 2), fv = FloatArg(m, 3);
    const std::int32_t pt = IntArg(m, 4);
    Financial(m, [&] {
        const TAnnuity a = Annuity(rate.Rate, n, pt);
        return (-payment * a.A - fv) / a.C;
    });
}

void SLNDepreciation(TsxVirtualMachine& m, void*) {
    const double cost = FloatArg(m, 0), salvage = FloatArg(m, 1);
    const std::int32_t life = IntArg(m, 2);
    if (life < 1) ArgError("SLNDepreciation");
    Financial(m, [&] { return (cost - salvage) / life; });
}

void SYDDepreciation(TsxVirtualMachine& m, void*) {
    const double cost = FloatArg(m, 0), salvage = FloatArg(m, 1);
    const std::int32_t life = IntArg(m, 2), period = IntArg(m, 3);
    Financial(m, [&] {
        if (period <= 0 || life < period || cost <= salvage) return 0.0;
        // Numerator and denominator are both doubled. Cost 1000, salvage 100, life 5: period 1
        // gives 900 * 10 / 30 = 300, period 5 gives 60.
        return (cost - salvage) * (2.0 * life - 2.0 * period + 2) / (double(life) * (life + 1));
    });
}

} // namespace kv::math
