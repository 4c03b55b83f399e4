#pragma once
// The platform's variant operators: arithmetic and comparison over values of
// any kind, following the variant rules (mixed kinds, Null, Empty, texts).

#include "platform/rtl/variant.h"

namespace kv {

Variant VarAdd(const Variant& a, const Variant& b);
Variant VarSub(const Variant& a, const Variant& b);
Variant VarMul(const Variant& a, const Variant& b);
Variant VarDivide(const Variant& a, const Variant& b); // real division "/"
Variant VarNeg(const Variant& a);
Variant VarNot(const Variant& a);                       // logical for Booleans, bitwise for integers

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
// Compares two values; vrNotEqual when they are not ordered (Null against a
// value, unrelated kinds).
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarEquals(const Variant& a, const Variant& b);
bool VarLess(const Variant& a, const Variant& b);
bool VarLessEqual(const Variant& a, const Variant& b);
bool VarGreater(const Variant& a, const Variant& b);
bool VarGreaterEqual(const Variant& a, const Variant& b);

} // namespace kv
