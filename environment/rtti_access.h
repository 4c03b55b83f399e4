#pragma once
// Methods and properties of host objects reached by a name held in a text,
// through the reflection layer, for the product library's kvRTMethod,
// kvRTGetProperty and kvRTSetProperty; the value wrapper TkvValue; and
// listings of a class's methods, properties and fields as text.
//
// Names are compared ignoring letter case, the class's ancestors included.
// A name the class does not have raises the current-language half of
// "Method Not Found | Metot Bulunamadı " or "Property Not Found | Property
// Bulunamadı ", then "[" name "]" (the Turkish halves keep their leading
// blank).

#include "platform/rtl/object.h"
#include "platform/rtl/typed_value.h"

#include <QString>
#include <span>

namespace kv {

class TStringList;
struct TTypeInfo;

// A value with its type (none for an untyped or empty value).
struct TRttiValue {
    const TTypeInfo* Type = nullptr;
    Variant Value;
    bool IsEmpty() const { return Value.IsEmpty(); }
};

class TkvValue : public TObject {
    KV_OBJECT(TkvValue, TObject)
public:
    TValue SourceValue;

    QString ToString() const;
    std::int32_t ToInteger() const { return AsInteger(); }
    QString AsString() const;
    bool AsBoolean() const { return SourceValue.AsBoolean(); }
    std::int32_t AsInteger() const { return SourceValue.AsInteger(); }
    std::int64_t AsInt64() const { return SourceValue.AsInt64(); }
    TObject* AsObject() const { return SourceValue.AsObject(); }
};

bool HasMethod(TObject* AObject, const QString& AName);
TRttiValue InvokeMethod(TObject* AObject, const QString& AName, std::span<Variant> AArgs);
bool HasProperty(TObject* AObject, const QString& AName);
TRttiValue GetPropertyValue(TObject* AObject, const QString& AName);
void SetPropertyValue(TObject* AObject, const QString& AName, const TRttiValue& AValue);

// The listings: a new list the caller owns. Each member gives an item,
// "Name|declaration" (sorted, letter case ignored) or, in the JSON form,
// {"R":"Name","D":"declaration"} with ',' before every item but the first
// (in member order, written escaped). "fmx" becomes "NX" in any letter
// case; an item equal to an earlier one (case ignored) is left out.
TStringList* ListMethods(TClass AClass, bool AJSON);
TStringList* ListProperties(TClass AClass, bool AJSON);
TStringList* ListFields(TClass AClass, bool AJSON);

} // namespace kv
