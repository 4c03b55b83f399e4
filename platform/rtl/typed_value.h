#pragma once
// TValue: the platform's run-time typed value, a record that holds one
// variant and reads it through the platform's conversions.

#include "platform/rtl/reflection.h"
#include "platform/rtl/variant.h"

#include <QString>
#include <cstdint>

namespace kv {

class TObject;

struct TValue {
    Variant FValue;

    static TValue FromVariant(const Variant& Value) { return TValue{Value}; }
    bool IsEmpty() const { return FValue.IsEmpty() || FValue.IsNull(); }
    bool IsObject() const;
    // The conversions raise the platform's cast and range errors.
    TObject* AsObject() const;
    std::int32_t AsInteger() const { return FValue.AsInteger(); }
    std::int64_t AsInt64() const { return FValue.AsInt64(); }
    bool AsBoolean() const { return FValue.AsBoolean(); }
    double AsExtended() const { return FValue.AsDouble(); }
    QString AsString() const { return FValue.AsString(); }
    Variant AsVariant() const { return FValue; }
    // "(empty)" for an empty value, else the value as text.
    QString ToString() const;
};

const TTypeInfo* KvTypeInfo(const TValue*);

} // namespace kv
