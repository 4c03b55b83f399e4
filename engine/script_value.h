#pragma once
// Script values: how the engine reads a value as an integer, float,
// character, enumeration ordinal, set, text, object or pointer, and the small
// helpers every part of the engine shares.

#include "platform/rtl/object.h"
#include "platform/rtl/reflection_types.h"
#include "platform/rtl/var_rec.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kv {

using TScriptValue = Variant;

// The enumeration and set type records (TEnumTypeInfo, TSetTypeInfo) the
// conversions take come from the reflection layer.

std::int32_t ScriptValueToInteger(const TScriptValue& value);
std::int64_t ScriptValueToInt64(const TScriptValue& value);
std::uint64_t ScriptValueToUInt64(const TScriptValue& value);
double ScriptValueToFloat(const TScriptValue& value);
bool ScriptValueToBoolean(const TScriptValue& value);
char16_t ScriptValueToChar(const TScriptValue& value);
char16_t ScriptValueToWideChar(const TScriptValue& value);
std::int32_t ScriptValueToEnum(const TScriptValue& value, const TEnumTypeInfo* type);
std::int32_t ScriptValueToSet(const TScriptValue& value, const TSetTypeInfo* type);
// A set as scripts write it: the array of its elements' ordinals, lowest
// first ([] for the empty set), which ScriptValueToSet reads back.
TScriptValue SetToScriptValue(std::int64_t mask, const TSetTypeInfo* type);
QString ScriptValueToString(const TScriptValue& value);
std::int64_t ScriptValueAsInt64(const TScriptValue& value);
bool ScriptValueIsString(const TScriptValue& value);
bool ScriptValueIsOrdinal(const TScriptValue& value);

// Objects travel as their address (kind 20, 0 = nil). Reading one back
// checks the registry of live objects: a number that is not a live object
// raises EsxRuntimeError, and so does an object not of the expected class.
TObject* ScriptValueToObject(const TScriptValue& value, TClass expected = nullptr);
void* ScriptValueToPointer(const TScriptValue& value);
TScriptValue ObjectToScriptValue(const TObject* object);
TScriptValue PointerToScriptValue(const void* pointer);

// A reference to the value (kind 0x400C), never to another reference.
TScriptValue ScriptValueReference(TScriptValue* value);

int ScriptArrayLowBound(const TScriptValue& value);
int ScriptArrayHighBound(const TScriptValue& value);
int ScriptValueLength(const TScriptValue& value);

// Describes a value for the stack listing of run-time errors; never raises.
QString ScriptValueDescription(const TScriptValue& value);

TScriptValue VarRecToScriptValue(const TVarRec& rec);

// The number reading shared by all conversions from text.
double ParseScriptFloat(const QString& text);

void WriteOrdinal(void* address, std::int64_t value, int sizeCode);
std::int64_t ReadOrdinal(const void* address, int sizeCode);
std::int32_t SetToInteger(const void* setValue, int size);

// The constant table indexed by the byte operand of inPushConst and
// inStoreVarConst: True, False, Null, Empty, 0 of kind 17.
constexpr int kScriptConstantCount = 5;
const TScriptValue& ScriptConstant(int index);
const TScriptValue& ScriptNullValue();

} // namespace kv
