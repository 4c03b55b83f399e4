/*
 * Adds object tests, display text and by-name reflection to the typed value, all by delegating to
 * the variant it holds.
 */
#include "platform/rtl/typed_value.h"

#include "platform/rtl/reflection_builder.h"
#include "platform/rtl/reflection_values.h"

namespace kv {

bool TValue::IsObject() const {
    if (IsEmpty()) return false;
    try {
        // A null object pointer counts as no object, and a cast failure becomes false; other
        // exceptions still reach the caller.
        return VariantToObject(FValue) != nullptr;
    } catch (const EInvalidCast&) {
        return false;
    }
}

TObject* TValue::AsObject() const {
    return VariantToObject(FValue);
}

// An empty or null value never reaches the variant's own conversion here.
QString TValue::ToString() const {
    return IsEmpty() ? QStringLiteral("(empty)") : FValue.AsString();
}

KV_REFLECT_RECORD(TValue) {
    r.ClassMethod("FromVariant", &TValue::FromVariant, {"Value"});
    r.Method("IsEmpty", &TValue::IsEmpty);
    r.Method("IsObject", &TValue::IsObject);
    r.Method("AsObject", &TValue::AsObject);
    r.Method("AsInteger", &TValue::AsInteger);
    r.Method("AsInt64", &TValue::AsInt64);
    r.Method("AsBoolean", &TValue::AsBoolean);
    r.Method("AsExtended", &TValue::AsExtended);
    r.Method("AsString", &TValue::AsString);
    r.Method("AsVariant", &TValue::AsVariant);
    r.Method("ToString", &TValue::ToString);
}

} // namespace kv
