#pragma once
// The field kinds and the storage form of each (the Variant kept in a
// record; Null when null):
//
//   TStringField (ftString, ftFixedChar; TWideStringField ftWideString,
//       ftFixedWideChar; TGuidField ftGuid)          a string
//   TIntegerField (ftInteger; TSmallintField, TShortintField, TByteField,
//       TWordField, TAutoIncField)                   a 32-bit integer, range-checked
//   TLargeintField (ftLargeint; TLongWordField)       a 64-bit integer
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

class TIntegerField : public TNumericField {
    KV_OBJECT(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    std::int32_t AsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetAsLargeInt(value); }
    std::int64_t AsLargeInt() const override { return AsInteger(); }
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override { return AsInteger(); }
    void SetAsFloat(double value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

    std::int64_t MinValue() const { return FMin; }
    std::int64_t MaxValue() const { return FMax; }

protected:
    TIntegerField(TComponent* owner, TFieldType type, std::int64_t min, std::int64_t max);

private:
    std::int64_t FMin, FMax;
};

#define KV_INTEGER_FIELD(Name, Type, Min, Max)                                                               \
    class Name : public TIntegerField {                                                                      \
        KV_OBJECT(Name, TIntegerField)                                                                       \
    public:                                                                                                  \
        explicit Name(TComponent* owner) : TIntegerField(owner, Type, Min, Max) {}                           \
    };
KV_INTEGER_FIELD(TSmallintField, ftSmallint, -32768, 32767)
KV_INTEGER_FIELD(TShortintField, ftShortint, -128, 127)
KV_INTEGER_FIELD(TByteField, ftByte, 0, 255)
KV_INTEGER_FIELD(TWordField, ftWord, 0, 65535)
KV_INTEGER_FIELD(TAutoIncField, ftAutoInc, INT32_MIN, INT32_MAX)
#undef KV_INTEGER_FIELD

class TLargeintField : public TNumericField {
    KV_OBJECT(TLargeintField, TNumericField)
public:
    explicit TLargeintField(TComponent* owner);
    QString AsString() const override;
    void SetAsString(const QString& value) override;
    std::int32_t AsInteger() const override;
    void SetAsInteger(std::int32_t value) override { SetAsLargeInt(value); }
    std::int64_t AsLargeInt() const override;
    void SetAsLargeInt(std::int64_t value) override;
    double AsFloat() const override { return static_cast<double>(AsLargeInt()); }
    void SetAsFloat(double value) override;
    Variant AsVariant() const override;
    void SetAsVariant(const Variant& value) override;

protected:
    TLargeintField(TComponent* owner, TFieldType type, std::int64_t min, std::int64_t max);

private:
    std::int64_t FMin, FMax;
};

class TLongWordField : public TLargeintField {
    KV_OBJECT(TLongWordField, TLargeintField)
public:
    explicit TLongWordField(TComponent* owner) : TLargeintField(owner, ftLongWord, 0, 4294967295LL) {}
};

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

class TCurrencyField : public TFloatField {
    KV_OBJECT(TCurrencyField, TFloatField)
public:
    explicit TCurrencyField(TComponent* owner) : TFloatField(owner, ftCurrency) {}
};

class TExtendedField : public TFloatField {
    KV_OBJECT(TExtendedField, TFloatField)
public:
    explicit TExtendedField(TComponent* owner) : TFloatField(owner, ftExtended) {}
};

class TFMTBCDField : public TFloatField {
    KV_OBJECT(TFMTBCDField, TFloatField)
public:
    explicit TFMTBCDField(TComponent* owner) : TFloatField(owner, ftFMTBcd) {}
};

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

// Keeps the date part only.
class TDateField : public TDateTimeField {
    KV_OBJECT(TDateField, TDateTimeField)
public:
    explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
};

// Keeps the time of day only.
class TTimeField : public TDateTimeField {
    KV_OBJECT(TTimeField, TDateTimeField)
public:
    explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
};

class TSQLTimeStampField : public TDateTimeField {
    KV_OBJECT(TSQLTimeStampField, TDateTimeField)
public:
    explicit TSQLTimeStampField(TComponent* owner) : TDateTimeField(owner, ftTimeStamp) {}
};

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

class TGraphicField : public TBlobField {
    KV_OBJECT(TGraphicField, TBlobField)
public:
    explicit TGraphicField(TComponent* owner) : TBlobField(owner, ftGraphic) {}
};

// Fixed-size binary values: bytes, like a blob, but not one.
class TBytesField : public TBlobField {
    KV_OBJECT(TBytesField, TBlobField)
public:
    explicit TBytesField(TComponent* owner) : TBlobField(owner, ftBytes) {}
    bool IsBlob() const override { return false; }

protected:
    TBytesField(TComponent* owner, TFieldType type) : TBlobField(owner, type) {}
};

class TVarBytesField : public TBytesField {
    KV_OBJECT(TVarBytesField, TBytesField)
public:
    explicit TVarBytesField(TComponent* owner) : TBytesField(owner, ftVarBytes) {}
};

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

class TWideMemoField : public TMemoField {
    KV_OBJECT(TWideMemoField, TMemoField)
public:
    explicit TWideMemoField(TComponent* owner) : TMemoField(owner, ftWideMemo) {}
};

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

} // namespace kv
