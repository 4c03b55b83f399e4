#pragma once
// TField: one column of a dataset, seen through the dataset's active record
// (the current record, or the record being edited or inserted).
//
// A field reads and writes its value in the form its kind stores (see
// field_kinds.h) and converts on the way: AsString, AsInteger, AsFloat...
// A conversion a kind does not offer raises EDatabaseError "Cannot access
// field '%s' as type %s". A null field reads as '', 0, False or 0.0 through
// the typed accessors and as Null through Value.
//
// Writing needs the dataset in edit or insert state ("Dataset not in edit
// or insert mode") and a field that is not read-only ("Field '%s' cannot be
// modified").

#include "platform/data/field_type.h"
#include "platform/rtl/component.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/method.h"
#include "platform/rtl/variant.h"

#include <QByteArray>

namespace kv {

class TDataSet;
class TField;

using TFieldNotifyEvent = Event<void(TField* Sender)>;
const TTypeInfo* KvTypeInfo(const TFieldNotifyEvent*);

class TField : public TComponent {
    KV_OBJECT(TField, TComponent)
public:
    explicit TField(TComponent* owner);

    TDataSet* DataSet() const { return FDataSet; }
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value) { FFieldName = value; }
    // The label when one is set, else the field name.
    QString DisplayName() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    const QString& DisplayLabel() const { return FDisplayLabel; }
    void SetDisplayLabel(const QString& value) { FDisplayLabel = value; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    // The column of the field's values in a record, from 1.
    int FieldNo() const { return FFieldNo; }
    // The position among the dataset's fields, from 0; -1 without a dataset.
    int Index() const;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool Required() const { return FRequired; }
    void SetRequired(bool value) { FRequired = value; }
    virtual bool IsBlob() const { return false; }
    bool CanModify() const;

    bool IsNull() const;
    void Clear() { SetData(Variant::Null()); }

    virtual QString AsString() const;
    virtual void SetAsString(const QString& value);
    virtual std::int32_t AsInteger() const;
    virtual void SetAsInteger(std::int32_t value);
    virtual std::int64_t AsLargeInt() const;
    virtual void SetAsLargeInt(std::int64_t value);
    virtual double AsFloat() const;
    virtual void SetAsFloat(double value);
    // Currency values travel as doubles.
    virtual double AsCurrency() const { return AsFloat(); }
    virtual void SetAsCurrency(double value) { SetAsFloat(value); }
    virtual bool AsBoolean() const;
    virtual void SetAsBoolean(bool value);
    virtual TDateTime AsDateTime() const;
    virtual void SetAsDateTime(TDateTime value);
    virtual QByteArray AsBytes() const;
    virtual void SetAsBytes(const QByteArray& value);
    // The value as a Variant (Null when null); setting it converts from the
    // value's kind.
    virtual Variant AsVariant() const;
    virtual void SetAsVariant(const Variant& value);
    Variant Value() const { return AsVariant(); }
    void SetValue(const Variant& value) { SetAsVariant(value); }
    // The text shown and edited: the field's text.
    QString Text() const { return AsString(); }
    void SetText(const QString& value) { SetAsString(value); }
    QString DisplayText() const { return AsString(); }

    // Copies the value of another field.
    void Assign(TPersistent* source) override;

    // The value as stored in the active record (Null when there is none).
    const Variant& Data() const;
    // Stores a value already in the kind's storage form.
    void SetData(Variant value);

    const TFieldNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TFieldNotifyEvent& value) { FOnChange = value; }

protected:
    void SetDataType(TFieldType value) { FDataType = value; }
    [[noreturn]] void AccessError(const char* typeName) const;
    // The platform's range and value errors for this field.
    [[noreturn]] void RangeError(double value, double min, double max) const;
    [[noreturn]] void InvalidValueError(const char* kind, const QString& text) const;

private:
    friend class TDataSet;
    friend TField* CreateFieldOfType(TFieldType type, TComponent* owner);

    TDataSet* FDataSet = nullptr;
    QString FFieldName;
    QString FDisplayLabel;
    TFieldType FDataType = ftUnknown;
    int FSize = 0;
    int FFieldNo = 0;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    TFieldNotifyEvent FOnChange;
};

// A new field of the class that holds values of the type, with that type
// (EDatabaseError for types a dataset cannot hold).
TField* CreateFieldOfType(TFieldType type, TComponent* owner);

} // namespace kv
