#pragma once
// How the "Math" library reads its arguments and returns its results:
// floats with the platform's variant-to-double conversion, integers, sets
// and modes as script integers, Booleans with the variant's own test;
// float results computed under the thread's exception masks.

#include "engine/script_value.h"
#include "engine/virtual_machine.h"
#include "platform/rtl/float_control.h"

namespace kv::math {

inline double FloatArg(TsxVirtualMachine& m, int index) {
    return m.InputArgRef(index).AsDouble();
}
inline std::int32_t IntArg(TsxVirtualMachine& m, int index) {
    return ScriptValueToInteger(m.InputArgRef(index));
}
inline bool BoolArg(TsxVirtualMachine& m, int index) {
    return m.InputArgRef(index).AsBoolean();
}
inline bool Passed(TsxVirtualMachine& m, int index) {
    return m.InputArgCount() > index;
}

// The value of a computation: its floating-point exceptions raise unless
// they are masked.
template <class F> double Checked(F computation) {
    TFloatCheck check;
    return check.Check(computation());
}

inline void ResultFloat(TsxVirtualMachine& m, double value) {
    m.ReturnOutputArg(value);
}

// Routines of one float argument.
template <class F> void UnaryFloat(TsxVirtualMachine& m, F f) {
    const double x = FloatArg(m, 0);
    ResultFloat(m, Checked([&] { return f(x); }));
}

// Base to the power of an integer by squaring; a negative exponent takes
// the reciprocal (so 0 to a negative power divides by zero).
double IntPower(double base, std::int32_t exponent);

} // namespace kv::math
