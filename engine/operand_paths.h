#pragma once
// The fast paths of the operators on integer, double and text operands,
// shared by the opcode handlers and the fused handlers of the execution
// form, so that both give the same results and kinds.

#include "engine/script_value.h"
#include "platform/rtl/exceptions.h"

#include <cstdint>
#include <limits>

namespace kv::operand_paths {

using V = TScriptValue;

inline bool IsInt(const V& v) {
    return v.VType() == varInt64 || v.VType() == varInteger;
}
inline std::int64_t IntOf(const V& v) {
    return v.VType() == varInt64 ? v.RawInt64() : v.RawInt();
}

// An integer result: kind 3 when both operands were kind 3 and it fits,
// kind 20 otherwise.
[[gnu::always_inline]] inline void SetIntResult(V& slot, std::int64_t r, bool bothNarrow) {
    if (bothNarrow && r >= std::numeric_limits<std::int32_t>::min() &&
        r <= std::numeric_limits<std::int32_t>::max())
        slot.SetInteger(static_cast<std::int32_t>(r));
    else
        slot.SetInt64(r);
}

inline bool BothNarrow(const V& a, const V& b) {
    return a.VType() == varInteger && b.VType() == varInteger;
}

// The longest text a script may make: a longer one is a run-time error
// ("Out of memory") instead of gigabytes taken from the client.
constexpr qsizetype kMaxTextLength = qsizetype(1) << 28;
inline void CheckTextLength(qsizetype length) {
    if (length > kMaxTextLength) throw EOutOfMemory();
}

// The equality of "=", case and the variable tests.
bool Equal(const V& a, const V& b);

// The conditions of the jumps: the variant Boolean.
inline bool VariantTrue(const V& value) {
    const V& v = value.Deref();
    if (v.VType() == varBoolean) return v.RawBool();
    return v.AsBoolean();
}

// Integer arithmetic where it neither overflows nor divides by zero; false
// leaves r unset. Div and Mod are the integer operators (their results are
// kind 3 when they fit, whatever the operands' kinds).
enum class TArith : std::uint8_t { Add, Sub, Mul, Div, Mod };
[[gnu::always_inline]] inline bool IntArith(TArith op, std::int64_t x, std::int64_t y, std::int64_t* r) {
    switch (op) {
    case TArith::Add: return !__builtin_add_overflow(x, y, r);
    case TArith::Sub: return !__builtin_sub_overflow(x, y, r);
    case TArith::Mul: return !__builtin_mul_overflow(x, y, r);
    case TArith::Div:
        if (y == 0 || (y == -1 && x == std::numeric_limits<std::int64_t>::min())) return false;
        *r = x / y;
        return true;
    case TArith::Mod:
        if (y == 0) return false;
        *r = y == -1 ? 0 : x % y;
        return true;
    }
    return false;
}
[[gnu::always_inline]] inline double DoubleArith(TArith op, double x, double y) {
    switch (op) {
    case TArith::Add: return x + y;
    case TArith::Sub: return x - y;
    case TArith::Mul: return x * y;
    default: return 0;
    }
}

// The comparisons of integers, doubles and texts.
enum class TCompare : std::uint8_t { NE, GE, LE, EQ, GT, LT };
template <class T> [[gnu::always_inline]] inline bool Compare(TCompare op, T x, T y) {
    switch (op) {
    case TCompare::NE: return !(x == y);
    case TCompare::GE: return x >= y;
    case TCompare::LE: return x <= y;
    case TCompare::EQ: return x == y;
    case TCompare::GT: return x > y;
    case TCompare::LT: return x < y;
    }
    return false;
}

} // namespace kv::operand_paths
