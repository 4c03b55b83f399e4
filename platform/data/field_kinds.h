#pragma once
// The field kinds and the storage form of each (the Variant kept in a
// record; Null when null):
//
//   TStringField (ftString, ftFixedChar; TWideStringField ftWideString,
//       ftFixedWideChar; TGuidField ftGuid)          a string
//   TIntegerField (ftInteger; TSmallintField, TShortintField, TByteField,
//       TWordField, TAutoIncField)                   a 32-bit integer, range-checked
//   TLargeintField (ftLargeint; TLongWordField)       a 64-bit integer, range-checked
//   TFloatField (ftFloat; TCurrencyField, TSingleField, TExtendedField,
//       TFMTBCDField)                                a double
//   TBCDField (ftBCD)                                a currency (4 decimals)
//   TBooleanField (ftBoolean)                        a Boolean
//   TDateTimeField (ftDateTime; TDateField, TTimeField,
//       TSQLTimeStampField)                          a date-time (days since 1899-12-30)
//   TBlobField (ftBlob, ftTypedBinary, ftStream; TGraphicField;
//       TBytesField ftBytes, TVarBytesField)         bytes
//   TMemoField (ftMemo, ftFmtMemo; TWideMemoField)    a string (a blob of text)
//   TVariantField (ftVariant)                        any value
//
// Texts convert with the process's format settings, as the platform's do.

#include "platform/data/field.h"

namespace kv {

class TStream;

// A kind that is its parent kind with another type (and range).
#define KV_FIELD_KIND(Name, Parent, ...)                                                                     \
    class Name : public Parent {                                                                             \
        KV_OBJECT(Name, Parent)                                                                              \
    public:                                                                                                  \
        explicit Name(TComponent* owner) : Parent(owner, __VA_ARGS__) {}                                     \
    };

class TStringField : public TField {
    KV_OBJECT(TStringField, TField)
public:
    explicit TStringField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    std::int32_t AsInteger() const override;
    void SetAsInteger(std::int32_t value) override;
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    // True when the text starts with T or Y (either case).
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;
};

class TWideStringField : public TStringField {
    KV_OBJECT(TWideStringField, TStringField)
public:
    explicit TWideStringField(TComponent* owner);
};

class TGuidField : public TStringField {
    KV_OBJECT(TGuidField, TStringField)
public:
    explicit TGuidField(TComponent* owner);
};

class TNumericField : public TField {
    KV_OBJECT(TNumericField, TField)
public:
    explicit TNumericField(TComponent* owner) : TField(owner) {}
};

// Whole numbers within a range (the kind's); kept as a 32-bit integer or,
// for the large kinds, a 64-bit one.
class TWholeNumberField : public TNumericField {
    KV_OBJECT(TWholeNumberField, TNumericField)
public:
    QString AsString() const override;
    // '' clears; other texts that are not whole numbers raise "'%s' is not a
    // valid integer value for field '%s'".
    void SetAsString(const QString& value) override;
    std::int32_t AsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetAsLargeInt(value); }
    std::int64_t AsLargeInt() const override;
    // Out of range: "%d is not a valid value for field '%s'. The allowed range is %d to %d".
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override { return static_cast<double>(AsLargeInt()); }
    // Rounded, halves to even.
    void SetAsFloat(double value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

    std::int64_t MinValue() const { return FMin; }
    std::int64_t MaxValue() const { return FMax; }

protected:
    TWholeNumberField(TComponent* owner, TFieldType type, std::int64_t min, std::int64_t max, bool large);

private:
    Variant Stored(std::int64_t value) const;

    std::int64_t FMin, FMax;
    bool FLarge;
};

class TIntegerField : public TWholeNumberField {
    KV_OBJECT(TIntegerField, TWholeNumberField)
public:
    explicit TIntegerField(TComponent* owner)
        : TWholeNumberField(owner, ftInteger, INT32_MIN, INT32_MAX, false) {}

protected:
    TIntegerField(TComponent* owner, TFieldType type, std::int64_t min, std::int64_t max)
        : TWholeNumberField(owner, type, min, max, false) {}
};

KV_FIELD_KIND(TSmallintField, TIntegerField, ftSmallint, -32768, 32767)
KV_FIELD_KIND(TShortintField, TIntegerField, ftShortint, -128, 127)
KV_FIELD_KIND(TByteField, TIntegerField, ftByte, 0, 255)
KV_FIELD_KIND(TWordField, TIntegerField, ftWord, 0, 65535)
KV_FIELD_KIND(TAutoIncField, TIntegerField, ftAutoInc, INT32_MIN, INT32_MAX)

class TLargeintField : public TWholeNumberField {
    KV_OBJECT(TLargeintField, TWholeNumberField)
public:
    explicit TLargeintField(TComponent* owner)
        : TWholeNumberField(owner, ftLargeint, INT64_MIN, INT64_MAX, true) {}

protected:
    TLargeintField(TComponent* owner, TFieldType type, std::int64_t min, std::int64_t max)
        : TWholeNumberField(owner, type, min, max, true) {}
};

KV_FIELD_KIND(TLongWordField, TLargeintField, ftLongWord, 0, 4294967295LL)

class TFloatField : public TNumericField {
    KV_OBJECT(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    // Rounded, halves to even.
    std::int32_t AsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetAsFloat(value); }
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override { SetAsFloat(static_cast<double>(value)); }
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    TFloatField(TComponent* owner, TFieldType type);
};

KV_FIELD_KIND(TCurrencyField, TFloatField, ftCurrency)

KV_FIELD_KIND(TExtendedField, TFloatField, ftExtended)

KV_FIELD_KIND(TFMTBCDField, TFloatField, ftFMTBcd)

// Values are kept to single precision.
class TSingleField : public TFloatField {
    KV_OBJECT(TSingleField, TFloatField)
public:
    explicit TSingleField(TComponent* owner) : TFloatField(owner, ftSingle) {}
    void SetAsFloat(double value) override;
};

class TBCDField : public TNumericField {
    KV_OBJECT(TBCDField, TNumericField)
public:
    explicit TBCDField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    std::int32_t AsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetAsFloat(value); }
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override { SetAsFloat(static_cast<double>(value)); }
    double AsFloat() const override;
    void SetAsFloat(double value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;
};

class TBooleanField : public TField {
    KV_OBJECT(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* owner);
    // "True" or "False".
    QString AsString() const override;
    // '' clears; otherwise a beginning of "True" or "False", either case;
    // other texts raise "'%s' is not a valid boolean value for field '%s'".
    void SetAsString(const QString& value) override;
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;
};

class TDateTimeField : public TField {
    KV_OBJECT(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    double AsFloat() const override { return AsDateTime(); }
    void SetAsFloat(double value) override { SetAsDateTime(value); }
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    TDateTimeField(TComponent* owner, TFieldType type);
};

// TDateField keeps the date part only, TTimeField the time of day.
KV_FIELD_KIND(TDateField, TDateTimeField, ftDate)

KV_FIELD_KIND(TTimeField, TDateTimeField, ftTime)

KV_FIELD_KIND(TSQLTimeStampField, TDateTimeField, ftTimeStamp)

class TBlobField : public TField {
    KV_OBJECT(TBlobField, TField)
public:
    explicit TBlobField(TComponent* owner);
    bool IsBlob() const override { return true; }
    // One character per byte.
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    QByteArray AsBytes() const override;
    void SetAsBytes(const QByteArray& value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

    int BlobSize() const { return static_cast<int>(AsBytes().size()); }
    // Replaces the content by all of the stream, from its start.
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream) const;
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName) const;
    // Copies a blob field's content; other sources as any field.
    void Assign(TPersistent* source) override;

protected:
    TBlobField(TComponent* owner, TFieldType type);
};

KV_FIELD_KIND(TGraphicField, TBlobField, ftGraphic)

// Fixed-size binary values: bytes, like a blob, but not one.
class TBytesField : public TBlobField {
    KV_OBJECT(TBytesField, TBlobField)
public:
    explicit TBytesField(TComponent* owner) : TBlobField(owner, ftBytes) {}
    bool IsBlob() const override { return false; }

protected:
    TBytesField(TComponent* owner, TFieldType type) : TBlobField(owner, type) {}
};

KV_FIELD_KIND(TVarBytesField, TBytesField, ftVarBytes)

// A blob of text: the value is a string, its bytes are UTF-8.
class TMemoField : public TBlobField {
    KV_OBJECT(TMemoField, TBlobField)
public:
    explicit TMemoField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    QByteArray AsBytes() const override;
    void SetAsBytes(const QByteArray& value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    TMemoField(TComponent* owner, TFieldType type);
};

KV_FIELD_KIND(TWideMemoField, TMemoField, ftWideMemo)

class TVariantField : public TField {
    KV_OBJECT(TVariantField, TField)
public:
    explicit TVariantField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override { SetData(Variant(value)); }
    std::int32_t AsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetData(Variant(value)); }
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override { SetData(Variant::FromInt64(value)); }
    double AsFloat() const override;
    void SetAsFloat(double value) override { SetData(Variant(value)); }
    bool AsBoolean() const override;
    void SetAsBoolean(bool value) override { SetData(Variant(value)); }
    TDateTime AsDateTime() const override;
    void SetAsDateTime(TDateTime value) override { SetData(Variant::FromDateTime(value)); }
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;
};

#undef KV_FIELD_KIND

} // namespace kv
