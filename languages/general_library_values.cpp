// Values, variant arrays and the simple mathematics of the "General"
// library. Floating-point results pass the thread's exception masks: an
// unmasked invalid operation, division by zero or overflow raises.

#include "engine/engine_errors.h"
#include "engine/script_value.h"
#include "languages/general_library_routines.h"
#include "platform/rtl/float_control.h"
#include "platform/rtl/random.h"

#include <climits>
#include <cmath>

namespace kv::general {

namespace {
void Result(TsxVirtualMachine& m, const TScriptValue& value) {
    m.ReturnOutputArg(value);
}

// The function of the first argument as a double, under the masks.
template <class F> void FloatResult(TsxVirtualMachine& m, F f) {
    const double x = m.GetInputArgAsFloat(0);
    TFloatCheck check;
    Result(m, check.Check(f(x)));
}

// X plus delta, wrapping at the 32-bit limits as the platform does for
// values in that range; larger values, which only a 64-bit variable holds,
// are counted in 64 bits rather than cut to their low half.
TScriptValue Step(std::int64_t x, int delta) {
    if (x >= INT32_MIN && x <= INT32_MAX)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(delta));
    return Variant::FromInt64(
        static_cast<std::int64_t>(static_cast<std::uint64_t>(x) + std::uint64_t(std::int64_t(delta))));
}

// The element types a variant array can be made of.
bool IsArrayElementType(int type) {
    return (type >= varSmallint && type <= varOleStr) || type == varError || type == varBoolean ||
           type == varVariant || (type >= varShortInt && type <= varUInt64);
}
} // namespace

void VarIsNull(TsxVirtualMachine& m, void*) {
    Result(m, m.InputArgRef(0).IsNull());
}
void Round(TsxVirtualMachine& m, void*) {
    Result(m, Variant::FromInt64(kv::Round(m.GetInputArgAsFloat(0))));
}
void Trunc(TsxVirtualMachine& m, void*) {
    Result(m, Variant::FromInt64(kv::Trunc(m.GetInputArgAsFloat(0))));
}
void Dec(TsxVirtualMachine& m, void*) {
    m.SetInputArg(0, Step(m.GetInputArgAsInt64(0), -1));
}
void Inc(TsxVirtualMachine& m, void*) {
    m.SetInputArg(0, Step(m.GetInputArgAsInt64(0), 1));
}
void High(TsxVirtualMachine& m, void*) {
    Result(m, ScriptArrayHighBound(m.InputArgRef(0)));
}
void Low(TsxVirtualMachine& m, void*) {
    Result(m, ScriptArrayLowBound(m.InputArgRef(0)));
}

void VarArrayHighBound(TsxVirtualMachine& m, void*) {
    Result(m, m.InputArgRef(0).ArrayHighBound(m.GetInputArgAsInteger(1)));
}

void VarArrayLowBound(TsxVirtualMachine& m, void*) {
    Result(m, m.InputArgRef(0).ArrayLowBound(m.GetInputArgAsInteger(1)));
}

void VarArrayCreate(TsxVirtualMachine& m, void*) {
    const TScriptValue bounds = m.GetInputArg(0);
    if (!bounds.IsArray() || bounds.ArrayDimCount() != 1)
        throw EsxRuntimeError(QStringLiteral("Invalid array dimension"));
    std::vector<int> values;
    for (const TScriptValue& item : bounds.ArrayItems()) values.push_back(ScriptValueToInteger(item));
    const int type = m.GetInputArgAsInteger(1);
    // Low and high bound pairs, one per dimension.
    if (values.empty() || values.size() % 2 != 0 || !IsArrayElementType(type))
        throw EVariantArrayCreateError();
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < values.size(); i += 2) pairs.emplace_back(values[i], values[i + 1]);
    Result(m, Variant::CreateArray(pairs, static_cast<TVarType>(type)));
}

void Random(TsxVirtualMachine& m, void*) {
    if (m.InputArgCount() == 0)
        Result(m, kv::Random());
    else
        Result(m, kv::Random(m.GetInputArgAsInteger(0)));
}

void Assigned(TsxVirtualMachine& m, void*) {
    const TScriptValue& p = m.InputArgRef(0);
    bool assigned;
    if (p.IsNull() || p.IsEmpty())
        assigned = false;
    else if (p.VType() == varDispatch || p.VType() == varUnknown)
        assigned = p.RawInterface() != nullptr;
    else if (p.IsOrdinalKind())
        assigned = p.AsInt64() != 0;
    else
        assigned = m.GetInputArgAsObject(0) != nullptr;
    Result(m, assigned);
}

void Sin(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::sin(x); });
}
void Cos(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::cos(x); });
}
void Abs(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::fabs(x); });
}
void ArcTan(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::atan(x); });
}
void Exp(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::exp(x); });
}
void Frac(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return x - std::trunc(x); });
}
void Int(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::trunc(x); });
}
void Ln(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::log(x); });
}
void Odd(TsxVirtualMachine& m, void*) {
    Result(m, (m.GetInputArgAsInteger(0) & 1) != 0);
}
void Sqr(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return x * x; });
}
void Sqrt(TsxVirtualMachine& m, void*) {
    FloatResult(m, [](double x) { return std::sqrt(x); });
}

} // namespace kv::general
