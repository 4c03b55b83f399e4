/*
 * Keeps a thread's floating-point settings in software and turns the processor's sticky flags into
 * C++ exceptions. Masks and modes live in a thread-local record, while the SSE exception flags are
 * read from and written to the hardware. TFloatCheck puts the current flags aside, lets the
 * watched computation start from cleared ones, then merges both sets and throws for a new flag
 * whose mask bit is clear. SignalFloatExceptions does the same for conditions found by testing
 * values, such as a Round or Trunc result outside the 64-bit range.
 */
#include "platform/rtl/float_control.h"

#include "platform/rtl/exceptions.h"

#include <cmath>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define KV_HAVE_MXCSR 1
#else
#include <cfenv>
#endif

namespace kv {

namespace {

struct TFloatState {
    TRoundingMode SSERound = rmNearest;
    TArithmeticExceptions SSEMask = DefaultExceptionMask;
    TRoundingMode FPURound = rmNearest;
    TFPUPrecisionMode Precision = pmExtended;
    TArithmeticExceptions FPUMask = DefaultExceptionMask;
    TArithmeticExceptions FPUFlags = 0;
};

thread_local TFloatState tState;

// The processor's sticky flags, in the bit order of TArithmeticException
// (which is the SSE status register's own).
std::uint32_t HardwareFlags() {
#ifdef KV_HAVE_MXCSR
    return _mm_getcsr() & exAllArithmeticExceptions;
#else
    // The FE_ constants differ between platforms, so each flag is moved to its own
    // TArithmeticException bit. Standard C++ has no denormal flag, so bit 1 stays 0 here.
    const int f = std::fetestexcept(FE_ALL_EXCEPT);
    return ((f & FE_INVALID) ? 1u : 0u) | ((f & FE_DIVBYZERO) ? 4u : 0u) | ((f & FE_OVERFLOW) ? 8u : 0u) |
           ((f & FE_UNDERFLOW) ? 16u : 0u) | ((f & FE_INEXACT) ? 32u : 0u);
#endif
}

void SetHardwareFlags(std::uint32_t flags) {
#ifdef KV_HAVE_MXCSR
    // Replaces the six flag bits alone: the trap masks and rounding control share this register
    // and must survive.
    _mm_setcsr((_mm_getcsr() & ~std::uint32_t(exAllArithmeticExceptions)) |
               (flags & exAllArithmeticExceptions));
#else
    std::feclearexcept(FE_ALL_EXCEPT);
    // With the traps masked, raising only sets the flags.
    std::feraiseexcept(((flags & 1u) ? FE_INVALID : 0) | ((flags & 4u) ? FE_DIVBYZERO : 0) |
                       ((flags & 8u) ? FE_OVERFLOW : 0) | ((flags & 16u) ? FE_UNDERFLOW : 0) |
                       ((flags & 32u) ? FE_INEXACT : 0));
#endif
}

// The tests run in a fixed order, so with several bits set the first match wins: 40 (overflow 8
// plus precision 32) throws EOverflow. The set must not be empty, since 0 would still throw
// EInvalidOp.
[[noreturn]] void RaiseFor(TArithmeticExceptions unmasked) {
    if (unmasked & ExceptionBit(exInvalidOp)) throw EInvalidOp();
    if (unmasked & ExceptionBit(exZeroDivide)) throw EZeroDivide();
    if (unmasked & ExceptionBit(exOverflow)) throw EOverflow();
    if (unmasked & ExceptionBit(exUnderflow)) throw EUnderflow();
    throw EInvalidOp(); // a denormal operand or a lost precision
}

TArithmeticExceptions Defined(TArithmeticExceptions bits) {
    return static_cast<TArithmeticExceptions>(bits & exAllArithmeticExceptions);
}

template <class T> T Exchange(T& slot, T value) {
    const T previous = slot;
    slot = value;
    return previous;
}

// 2^63: every double below it in magnitude converts to a 64-bit integer.
constexpr double kTwo63 = 9223372036854775808.0;

std::int64_t ToInt64(double integral) {
    // The negated test also catches NaN, for which both comparisons are false. The upper bound is
    // exclusive because 2^63 does not fit, while -2^63 does.
    if (!(integral >= -kTwo63 && integral < kTwo63)) {
        SignalFloatExceptions(ExceptionBit(exInvalidOp));
        return INT64_MIN; // the processor's answer when the exception is masked
    }
    return static_cast<std::int64_t>(integral);
}

} // namespace

TRoundingMode GetRoundMode() {
    return tState.SSERound;
}
TRoundingMode SetRoundMode(TRoundingMode mode) {
    return Exchange(tState.SSERound, TRoundingMode(mode & 3));
}
TSSERoundingMode GetSSERoundMode() {
    return GetRoundMode();
}
TSSERoundingMode SetSSERoundMode(TSSERoundingMode mode) {
    return SetRoundMode(mode);
}
TFPURoundingMode GetFPURoundMode() {
    return tState.FPURound;
}
TFPURoundingMode SetFPURoundMode(TFPURoundingMode mode) {
    return Exchange(tState.FPURound, TRoundingMode(mode & 3));
}
TFPUPrecisionMode GetPrecisionMode() {
    return tState.Precision;
}
TFPUPrecisionMode SetPrecisionMode(TFPUPrecisionMode mode) {
    return Exchange(tState.Precision, TFPUPrecisionMode(mode & 3));
}

TArithmeticExceptionMask GetExceptionMask() {
    return tState.SSEMask;
}
TArithmeticExceptionMask SetExceptionMask(TArithmeticExceptionMask mask) {
    return Exchange(tState.SSEMask, Defined(mask));
}
TSSEExceptionMask GetSSEExceptionMask() {
    return GetExceptionMask();
}
TSSEExceptionMask SetSSEExceptionMask(TSSEExceptionMask mask) {
    return SetExceptionMask(mask);
}
TFPUExceptionMask GetFPUExceptionMask() {
    return tState.FPUMask;
}
TFPUExceptionMask SetFPUExceptionMask(TFPUExceptionMask mask) {
    return Exchange(tState.FPUMask, Defined(mask));
}

TArithmeticExceptions GetExceptions() {
    return static_cast<TArithmeticExceptions>(HardwareFlags());
}

TArithmeticExceptions SetExceptions(TArithmeticExceptions flags) {
    const TArithmeticExceptions previous = GetExceptions();
    SetHardwareFlags(Defined(flags));
    return previous;
}

void ClearExceptions() {
    SetHardwareFlags(0);
}

void ClearFPUExceptions(bool raisePending) {
    const TArithmeticExceptions pending = Defined(tState.FPUFlags & ~tState.FPUMask);
    // Cleared before the throw, so the flags are gone even when an exception leaves this function.
    tState.FPUFlags = 0;
    if (raisePending && pending) RaiseFor(pending);
}

void SignalFloatExceptions(TArithmeticExceptions raised) {
    raised = Defined(raised);
    if (!raised) return;
    // Recorded before any throw, so the flags stay set whether the exception is masked or not.
    SetHardwareFlags(HardwareFlags() | raised);
    const TArithmeticExceptions unmasked = Defined(raised & ~tState.SSEMask);
    if (unmasked) RaiseFor(unmasked);
}

TFloatCheck::TFloatCheck() : FSaved(HardwareFlags()) {
    SetHardwareFlags(0);
}

TFloatCheck::~TFloatCheck() {
    // Runs when Check was not reached, for instance because the watched code threw. It merges the
    // flags and throws nothing.
    if (!FDone) SetHardwareFlags(FSaved | HardwareFlags());
}

void TFloatCheck::Check() {
    const std::uint32_t raised = HardwareFlags();
    // Must come before the throw, or the flags saved by the constructor would be lost. Check is
    // meant to run once per object, as a second call would take the restored flags for new ones.
    SetHardwareFlags(FSaved | raised);
    FDone = true;
    const TArithmeticExceptions unmasked = Defined(raised & ~tState.SSEMask);
    if (unmasked) RaiseFor(unmasked);
}

double TFloatCheck::Check(double result) {
    Check();
    return result;
}

// For -2.5 the result is -2 to nearest, -3 down, -2 up and -2 truncating.
std::int64_t Round(double value) {
    switch (tState.SSERound) {
    case rmDown: return ToInt64(std::floor(value));
    case rmUp: return ToInt64(std::ceil(value));
    case rmTruncate: return ToInt64(std::trunc(value));
    default: return ToInt64(std::nearbyint(value)); // the arithmetic's own mode: to nearest, halves to even
    }
}

std::int64_t Trunc(double value) {
    return ToInt64(std::trunc(value));
}

} // namespace kv
