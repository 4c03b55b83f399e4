#pragma once
// The floating-point unit's control as the platform's run-time library
// offers it: rounding mode, precision mode, exception masks and exception
// flags, for the SSE unit (which does all arithmetic) and the x87 unit.
//
// The processor's own traps stay masked: a trap is a signal, and no C++
// exception may leave a signal handler. The masks and the rounding mode are
// kept here, per thread, instead. Code that wants the platform's behaviour
// runs its computation inside a TFloatCheck, which reads the processor's
// sticky flags afterwards and raises the exception of the first flag whose
// mask is clear: EInvalidOp "Invalid floating point operation", EZeroDivide
// "Floating point division by zero", EOverflow "Floating point overflow",
// EUnderflow "Floating point underflow" (a denormal operand and a precision
// loss raise EInvalidOp, as on the platform). By default invalid operations,
// division by zero and overflow raise; denormals, underflow and precision
// loss are masked. The rounding mode is honoured by Round; arithmetic itself
// rounds to nearest. The x87 settings are kept and reported without effect.

#include <cstdint>

namespace kv {

enum TRoundingMode : std::uint8_t { rmNearest, rmDown, rmUp, rmTruncate };
using TFPURoundingMode = TRoundingMode;
using TSSERoundingMode = TRoundingMode;

enum TFPUPrecisionMode : std::uint8_t { pmSingle, pmReserved, pmDouble, pmExtended };

enum TArithmeticException : std::uint8_t {
    exInvalidOp,
    exDenormalized,
    exZeroDivide,
    exOverflow,
    exUnderflow,
    exPrecision
};
// Bit n stands for the exception of value n.
using TArithmeticExceptions = std::uint8_t;
using TArithmeticExceptionMask = TArithmeticExceptions;
using TFPUExceptionMask = TArithmeticExceptions;
using TSSEExceptionMask = TArithmeticExceptions;
constexpr TArithmeticExceptions exAllArithmeticExceptions = 63;
constexpr TArithmeticExceptions DefaultExceptionFlags = 0;
constexpr TArithmeticExceptions DefaultExceptionMask =
    (1 << exDenormalized) | (1 << exUnderflow) | (1 << exPrecision);

constexpr TArithmeticExceptions ExceptionBit(TArithmeticException e) {
    return static_cast<TArithmeticExceptions>(1u << e);
}

// The setters keep only the defined values (modes 0..3, mask and flag bits
// 0..5) and return the previous setting.
TRoundingMode GetRoundMode();
TRoundingMode SetRoundMode(TRoundingMode mode);
TSSERoundingMode GetSSERoundMode();
TSSERoundingMode SetSSERoundMode(TSSERoundingMode mode);
TFPURoundingMode GetFPURoundMode();
TFPURoundingMode SetFPURoundMode(TFPURoundingMode mode);
TFPUPrecisionMode GetPrecisionMode();
TFPUPrecisionMode SetPrecisionMode(TFPUPrecisionMode mode);

TArithmeticExceptionMask GetExceptionMask();
TArithmeticExceptionMask SetExceptionMask(TArithmeticExceptionMask mask);
TSSEExceptionMask GetSSEExceptionMask();
TSSEExceptionMask SetSSEExceptionMask(TSSEExceptionMask mask);
TFPUExceptionMask GetFPUExceptionMask();
TFPUExceptionMask SetFPUExceptionMask(TFPUExceptionMask mask);

// The SSE unit's sticky exception flags.
TArithmeticExceptions GetExceptions();
TArithmeticExceptions SetExceptions(TArithmeticExceptions flags);
void ClearExceptions();
// The x87 unit's flags: raises the first pending unmasked one first when
// raisePending is set, then clears them.
void ClearFPUExceptions(bool raisePending = true);

// Marks the given exceptions as flagged and raises the first unmasked one.
// For conditions found by testing values rather than by the processor.
void SignalFloatExceptions(TArithmeticExceptions raised);

// Watches the floating-point operations between its construction and
// Check: the flags they raise count as signalled. Flags raised earlier are
// kept, and count again when the watched code raises them anew.
class TFloatCheck {
public:
    TFloatCheck();
    ~TFloatCheck();
    TFloatCheck(const TFloatCheck&) = delete;
    TFloatCheck& operator=(const TFloatCheck&) = delete;
    void Check();
    // Check, taking the watched computation's result so that it is surely
    // computed before the flags are read.
    double Check(double result);

private:
    std::uint32_t FSaved;
    bool FDone = false;
};

// The platform's Round and Trunc to a 64-bit integer. Round follows the
// thread's SSE rounding mode (to nearest, halves to even, by default). NaN,
// the infinities and values beyond the 64-bit range signal an invalid
// operation; when it is masked the result is the lowest 64-bit value.
std::int64_t Round(double value);
std::int64_t Trunc(double value);

} // namespace kv
