#pragma once
// Typed reads and writes of properties, as the published-property tier
// offers them: ordinals (integers, characters, enumerations, sets, objects
// as addresses), floats, the three string types, variants, 64-bit integers
// and method references.

#include "platform/rtl/reflection.h"

namespace kv {

// Ordinal properties as a number: a Boolean 0 or 1, an enumeration its
// ordinal, a set its bit mask, a character its code, an object its address.
std::int64_t GetOrdProp(TObject* instance, const TPropertyInfo* prop);
void SetOrdProp(TObject* instance, const TPropertyInfo* prop, std::int64_t value);
double GetFloatProp(TObject* instance, const TPropertyInfo* prop);
void SetFloatProp(TObject* instance, const TPropertyInfo* prop, double value);
QString GetStrProp(TObject* instance, const TPropertyInfo* prop);
void SetStrProp(TObject* instance, const TPropertyInfo* prop, const QString& value);
QString GetWideStrProp(TObject* instance, const TPropertyInfo* prop);
void SetWideStrProp(TObject* instance, const TPropertyInfo* prop, const QString& value);
Variant GetVariantProp(TObject* instance, const TPropertyInfo* prop);
void SetVariantProp(TObject* instance, const TPropertyInfo* prop, const Variant& value);
std::int64_t GetInt64Prop(TObject* instance, const TPropertyInfo* prop);
void SetInt64Prop(TObject* instance, const TPropertyInfo* prop, std::int64_t value);
TMethod GetMethodProp(TObject* instance, const TPropertyInfo* prop);
void SetMethodProp(TObject* instance, const TPropertyInfo* prop, const TMethod& value);

// The name of a property's enumeration value, or "" when out of range.
QString GetEnumName(const TTypeInfo* enumType, int ordinal);
// The ordinal of an element name (ignoring ASCII case), -1 when none.
int GetEnumValue(const TTypeInfo* enumType, const QString& name);

} // namespace kv
