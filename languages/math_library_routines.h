/*
 * Declares the script-callable routines of the library under one common signature, so that a
 * single function pointer type can hold any of them. A routine takes no C++ parameters of its own:
 * the script's arguments are fetched by position from the machine, and results go back through the
 * same machine, either as the return value or into variables the script passed. The second
 * parameter is an opaque pointer that the trigonometric aliases merely hand on. Names repeat those
 * of arithmetic functions in the enclosing namespace, so a definition must qualify calls to the
 * latter.
 */
#pragma once
// The host routines of the "Math" library, by family. Each reads its
// arguments from the running machine and returns its result through it.

#include "engine/virtual_machine.h"

namespace kv::math {

// Trigonometry, angles, logarithms and powers (math_library_functions.cpp).
void ArcCos(TsxVirtualMachine& m, void*);
void ArcSin(TsxVirtualMachine& m, void*);
void ArcTan2(TsxVirtualMachine& m, void*);
// Has no return value: the sine goes to argument 1 and the cosine to argument 2.
void SinCos(TsxVirtualMachine& m, void*);
void Tan(TsxVirtualMachine& m, void*);
void Cotan(TsxVirtualMachine& m, void*);
void Secant(TsxVirtualMachine& m, void*);
void Cosecant(TsxVirtualMachine& m, void*);
void Hypot(TsxVirtualMachine& m, void*);
void RadToDeg(TsxVirtualMachine& m, void*);
void RadToGrad(TsxVirtualMachine& m, void*);
void RadToCycle(TsxVirtualMachine& m, void*);
void DegToRad(TsxVirtualMachine& m, void*);
void DegToGrad(TsxVirtualMachine& m, void*);
void DegToCycle(TsxVirtualMachine& m, void*);
// Brings any moderate angle in degrees into one positive turn, so -30 becomes 330.
void DegNormalize(TsxVirtualMachine& m, void*);
void GradToRad(TsxVirtualMachine& m, void*);
void GradToDeg(TsxVirtualMachine& m, void*);
void GradToCycle(TsxVirtualMachine& m, void*);
void CycleToRad(TsxVirtualMachine& m, void*);
void CycleToDeg(TsxVirtualMachine& m, void*);
void CycleToGrad(TsxVirtualMachine& m, void*);
void Cot(TsxVirtualMachine& m, void*);
void Sec(TsxVirtualMachine& m, void*);
void Csc(TsxVirtualMachine& m, void*);
void Cosh(TsxVirtualMachine& m, void*);
void Sinh(TsxVirtualMachine& m, void*);
void Tanh(TsxVirtualMachine& m, void*);
void CotH(TsxVirtualMachine& m, void*);
void SecH(TsxVirtualMachine& m, void*);
void CscH(TsxVirtualMachine& m, void*);
void ArcCot(TsxVirtualMachine& m, void*);
void ArcSec(TsxVirtualMachine& m, void*);
void ArcCsc(TsxVirtualMachine& m, void*);
void ArcCosh(TsxVirtualMachine& m, void*);
void ArcSinh(TsxVirtualMachine& m, void*);
void ArcTanh(TsxVirtualMachine& m, void*);
void ArcCotH(TsxVirtualMachine& m, void*);
void ArcSecH(TsxVirtualMachine& m, void*);
void ArcCscH(TsxVirtualMachine& m, void*);
void LnXP1(TsxVirtualMachine& m, void*);
void Log10(TsxVirtualMachine& m, void*);
void Log2(TsxVirtualMachine& m, void*);
void LogN(TsxVirtualMachine& m, void*);
// Shares its name with an arithmetic overload on double and int32_t that is defined beside it and
// not declared here.
void IntPower(TsxVirtualMachine& m, void*);
void Power(TsxVirtualMachine& m, void*);
// Returns through arguments 1 and 2, so both must be variables.
void Frexp(TsxVirtualMachine& m, void*);
void Ldexp(TsxVirtualMachine& m, void*);

// Rounding, comparisons, integers and random numbers (math_library_functions.cpp).
void Ceil(TsxVirtualMachine& m, void*);
void Floor(TsxVirtualMachine& m, void*);
void Min(TsxVirtualMachine& m, void*);
void Max(TsxVirtualMachine& m, void*);
void RandG(TsxVirtualMachine& m, void*);
void IsNan(TsxVirtualMachine& m, void*);
void IsInfinite(TsxVirtualMachine& m, void*);
void Sign(TsxVirtualMachine& m, void*);
void CompareValue(TsxVirtualMachine& m, void*);
// Uses the same tolerance rule as CompareValue, so the two agree on which values are equal.
void SameValue(TsxVirtualMachine& m, void*);
void IsZero(TsxVirtualMachine& m, void*);
void IfThen(TsxVirtualMachine& m, void*);
void FMod(TsxVirtualMachine& m, void*);
void RandomRange(TsxVirtualMachine& m, void*);
void InRange(TsxVirtualMachine& m, void*);
void EnsureRange(TsxVirtualMachine& m, void*);
// Quotient and remainder go to arguments 2 and 3; a divisor of zero raises EDivByZero.
void DivMod(TsxVirtualMachine& m, void*);
// Switches the thread's rounding mode for the length of the call, unlike SimpleRoundTo.
void RoundTo(TsxVirtualMachine& m, void*);
void SimpleRoundTo(TsxVirtualMachine& m, void*);

// Financial functions (math_library_financial.cpp).
void DoubleDecliningBalance(TsxVirtualMachine& m, void*);
void FutureValue(TsxVirtualMachine& m, void*);
void InterestPayment(TsxVirtualMachine& m, void*);
void InterestRate(TsxVirtualMachine& m, void*);
void NumberOfPeriods(TsxVirtualMachine& m, void*);
void Payment(TsxVirtualMachine& m, void*);
void PeriodPayment(TsxVirtualMachine& m, void*);
void PresentValue(TsxVirtualMachine& m, void*);
void SLNDepreciation(TsxVirtualMachine& m, void*);
void SYDDepreciation(TsxVirtualMachine& m, void*);

// The floating-point unit (math_library_float_control.cpp).
void GetFPURoundMode(TsxVirtualMachine& m, void*);
void GetSSERoundMode(TsxVirtualMachine& m, void*);
void GetRoundMode(TsxVirtualMachine& m, void*);
// The rounding setters keep the two low bits of their argument, so 5 acts as 1, and hand the
// script whatever the underlying setter returns.
void SetFPURoundMode(TsxVirtualMachine& m, void*);
void SetSSERoundMode(TsxVirtualMachine& m, void*);
void SetRoundMode(TsxVirtualMachine& m, void*);
void GetPrecisionMode(TsxVirtualMachine& m, void*);
void SetPrecisionMode(TsxVirtualMachine& m, void*);
void GetFPUExceptionMask(TsxVirtualMachine& m, void*);
void GetSSEExceptionMask(TsxVirtualMachine& m, void*);
void GetExceptionMask(TsxVirtualMachine& m, void*);
// The mask setters keep the low eight bits of their argument and drop the rest without an error.
void SetFPUExceptionMask(TsxVirtualMachine& m, void*);
void SetSSEExceptionMask(TsxVirtualMachine& m, void*);
void SetExceptionMask(TsxVirtualMachine& m, void*);
// The argument may be omitted and then counts as true.
void ClearFPUExceptions(TsxVirtualMachine& m, void*);
void ClearSSEExceptions(TsxVirtualMachine& m, void*);
void ClearExceptions(TsxVirtualMachine& m, void*);
void GetExceptions(TsxVirtualMachine& m, void*);
void SetExceptions(TsxVirtualMachine& m, void*);
void RaiseExceptions(TsxVirtualMachine& m, void*);

} // namespace kv::math
