#pragma once
// Integer types whose values form text writes as identifiers (colours as
// claWhite, cursors as crHandPoint), as the platform's RegisterIntegerConsts:
// one pair of conversions per integer type.

#include "platform/rtl/reflection_types.h"

#include <QString>
#include <cstdint>

namespace kv {

// The value of an identifier; false when the identifier is not one of the type's.
using TIdentToInt = bool (*)(const QString& ident, std::int64_t& value);
// The identifier of a value; false when the value has none.
using TIntToIdent = bool (*)(std::int64_t value, QString& ident);

void RegisterIntegerConsts(const TTypeInfo* integerType, TIdentToInt identToInt, TIntToIdent intToIdent);
// The conversions registered for the type (none: nullptr).
TIdentToInt FindIdentToInt(const TTypeInfo* integerType);
TIntToIdent FindIntToIdent(const TTypeInfo* integerType);

// A new integer type record of that name with its identifiers registered
// (made once per type, kept for the process).
const TTypeInfo* MakeIntegerTypeWithConsts(const char* name, int size, TOrdType ordType,
                                           TIdentToInt identToInt, TIntToIdent intToIdent);

} // namespace kv
