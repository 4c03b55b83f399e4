#pragma once
// TParam and TParams: the values a query binds to the placeholders of its
// statement. A query makes one parameter per distinct ":name" of its text
// (the names ignore ASCII case); the values travel to the database engine
// separately from the text, so nothing a value holds can change what the
// statement does.

#include "platform/data/field_type.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"

#include <QStringList>

namespace kv {

class TParam : public TCollectionItem {
    KV_OBJECT(TParam, TCollectionItem)
public:
    explicit TParam(TCollection* collection) : TCollectionItem(collection) {}

    const QString& Name() const { return FName; }
    void SetName(const QString& value) { FName = value; }
    // ftUnknown until a typed setter (or the script) gives one; the value's
    // own kind decides how it is bound.
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType value) { FDataType = value; }
    QString DisplayName() const override { return FName; }

    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& value) { FValue = value.Deref(); }
    bool IsNull() const { return FValue.IsNull() || FValue.IsEmpty(); }
    void Clear() { FValue = Variant::Null(); }

    QString AsString() const { return IsNull() ? QString() : FValue.AsString(); }
    void SetAsString(const QString& value) { Set(Variant(value), ftWideString); }
    std::int32_t AsInteger() const { return IsNull() ? 0 : FValue.AsInteger(); }
    void SetAsInteger(std::int32_t value) { Set(Variant(value), ftInteger); }
    std::int64_t AsLargeInt() const { return IsNull() ? 0 : FValue.AsInt64(); }
    void SetAsLargeInt(std::int64_t value) { Set(Variant::FromInt64(value), ftLargeint); }
    double AsFloat() const { return IsNull() ? 0 : FValue.AsDouble(); }
    void SetAsFloat(double value) { Set(Variant(value), ftFloat); }
    bool AsBoolean() const { return !IsNull() && FValue.AsBoolean(); }
    void SetAsBoolean(bool value) { Set(Variant(value), ftBoolean); }
    TDateTime AsDateTime() const { return IsNull() ? 0 : FValue.AsDateTime(); }
    void SetAsDateTime(TDateTime value) { Set(Variant::FromDateTime(value), ftDateTime); }

private:
    void Set(const Variant& value, TFieldType type) {
        FValue = value;
        FDataType = type;
    }

    QString FName;
    TFieldType FDataType = ftUnknown;
    Variant FValue = Variant::Null();
};

class TParams : public TOwnedCollection {
    KV_OBJECT(TParams, TOwnedCollection)
public:
    explicit TParams(TPersistent* owner) : TOwnedCollection(owner, TParam::StaticClass()) {}

    TParam* Items(int index) const { return static_cast<TParam*>(TCollection::Items(index)); }
    TParam* AddParameter() { return static_cast<TParam*>(TCollection::Add()); }
    // Nil when absent.
    TParam* FindParam(const QString& name) const;
    // EDatabaseError "Parameter '%s' not found" when absent.
    TParam* ParamByName(const QString& name) const;
    // One parameter per name, in the given order: the ones already there
    // keep their values, the others go.
    void Rebuild(const QStringList& names);
};

// The distinct names of the ":name" placeholders of a statement text, in
// order of first use; quoted texts, quoted names and comments hold none, and
// "::" is not a placeholder.
QStringList ParamNamesOf(const QString& sql);
// The text with each placeholder replaced by "?", for drivers that bind by
// position; order gets the name of each "?" in turn (a repeated name
// appears each time).
QString WithPositionalPlaceholders(const QString& sql, QStringList& order);

} // namespace kv
