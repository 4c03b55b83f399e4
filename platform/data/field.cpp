/*
 * Connects a column to its dataset's active record and supplies the behaviour shared by the field
 * kinds. Reads pass through Data and writes end in SetData, which both hand over to the dataset.
 * The typed accessors here raise the access error, so a kind overrides just the conversions it
 * offers. SetAsVariant picks a typed setter by the kind of the incoming value, and Assign builds
 * on it, so a copied value still meets the target kind's own checks. CreateFieldOfType maps a type
 * to its class, and the reflection block registers the members by name.
 */
#include "platform/data/field.h"

#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/field_kinds.h"

namespace kv {

namespace {
// Data returns a reference, so the case without a dataset needs a Null that outlives the call.
const Variant kNullValue = Variant::Null();
}

TField::TField(TComponent* owner) : TComponent(owner) {}

int TField::Index() const {
    return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1;
}

bool TField::CanModify() const {
    return !FReadOnly && FDataSet && FDataSet->CanModify();
}

// The lookup goes by FFieldNo, the column in the record counted from 1, and not by Index, the
// position in the field list counted from 0. The two must not be interchanged.
const Variant& TField::Data() const {
    return FDataSet ? FDataSet->FieldData(FFieldNo) : kNullValue;
}

// The check has to come first because the next statement dereferences FDataSet. The dataset
// receives the field itself, not just its column number.
void TField::SetData(Variant value) {
    if (!FDataSet) DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    FDataSet->SetFieldData(this, std::move(value));
}

// Both Null and Empty count as null. The kinds test this before converting, which is how a null
// reads as an empty text or zero.
bool TField::IsNull() const {
    const Variant& v = Data();
    return v.IsNull() || v.IsEmpty();
}

void TField::AccessError(const char* typeName) const {
    DatabaseError(
        QStringLiteral("Cannot access field '%1' as type %2").arg(DisplayName(), QLatin1String(typeName)));
}

// Seventeen significant digits show limits in full: 2147483647 appears as such, where the default
// six digits would give 2.14748e+09.
void TField::RangeError(double value, double min, double max) const {
    DatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                      .arg(value, 0, 'g', 17)
                      .arg(DisplayName())
                      .arg(min, 0, 'g', 17)
                      .arg(max, 0, 'g', 17));
}

// The three texts are filled in by one call, which replaces the markers in a single pass. A typed
// text such as "%3" therefore appears as it is and does not take in the field name.
void TField::InvalidValueError(const char* kind, const QString& text) const {
    DatabaseError(QStringLiteral("'%1' is not a valid %2 value for field '%3'")
                      .arg(text, QLatin1String(kind), DisplayName()));
}

// AccessError is declared noreturn, so this default and the ones below it need no return value.
QString TField::AsString() const {
    AccessError("String");
}
void TField::SetAsString(const QString&) {
    AccessError("String");
}
std::int32_t TField::AsInteger() const {
    AccessError("Integer");
}
void TField::SetAsInteger(std::int32_t) {
    AccessError("Integer");
}
std::int64_t TField::AsLargeInt() const {
    AccessError("LargeInt");
}
void TField::SetAsLargeInt(std::int64_t) {
    AccessError("LargeInt");
}
double TField::AsFloat() const {
    AccessError("Float");
}
void TField::SetAsFloat(double) {
    AccessError("Float");
}
bool TField::AsBoolean() const {
    AccessError("Boolean");
}
void TField::SetAsBoolean(bool) {
    AccessError("Boolean");
}
TDateTime TField::AsDateTime() const {
    AccessError("DateTime");
}
void TField::SetAsDateTime(TDateTime) {
    AccessError("DateTime");
}
QByteArray TField::AsBytes() const {
    AccessError("Bytes");
}
void TField::SetAsBytes(const QByteArray&) {
    AccessError("Bytes");
}
Variant TField::AsVariant() const {
    AccessError("Variant");
}

// Dispatches through the virtual setters, so the text "12" given to a whole-number field is parsed
// by that field's SetAsString and then checked against its range. Kinds that override this method
// call it for the values they do not treat themselves.
void TField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    switch (v.VType()) {
    case varEmpty:
    case varNull: Clear(); return;
    case varOleStr:
    case varString:
    case varUString: SetAsString(v.AsString()); return;
    case varBoolean: SetAsBoolean(v.RawBool()); return;
    case varDate: SetAsDateTime(v.AsDateTime()); return;
    case varSingle:
    case varDouble: SetAsFloat(v.AsDouble()); return;
    case varCurrency: SetAsCurrency(v.AsDouble()); return;
    // These go through the 64-bit setter because their values can exceed 32 bits: a varLongWord of
    // 4000000000 does not fit an Integer.
    case varInt64:
    case varUInt64:
    case varLongWord: SetAsLargeInt(v.AsInt64()); return;
    default: break;
    }
    // Ordinal kinds not named in the switch use the 32-bit setter. What is still left has no
    // matching setter and raises.
    if (v.IsOrdinalKind()) {
        SetAsInteger(v.AsInteger());
        return;
    }
    AccessError("Variant");
}

// The value travels as a Variant, so the two fields may be of different kinds and the target
// converts. Null is settled first, without asking the source for a value. Sources that are not
// fields go to the base class.
void TField::Assign(TPersistent* source) {
    if (auto* field = ObjectAs<TField>(source)) {
        if (field->IsNull())
            Clear();
        else
            SetAsVariant(field->AsVariant());
        return;
    }
    TComponent::Assign(source);
}

TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
    TField* f = nullptr;
    switch (type) {
    case ftString:
    case ftFixedChar: f = new TStringField(owner); break;
    case ftWideString:
    case ftFixedWideChar: f = new TWideStringField(owner); break;
    case ftGuid: f = new TGuidField(owner); break;
    case ftSmallint: f = new TSmallintField(owner); break;
    case ftShortint: f = new TShortintField(owner); break;
    case ftByte: f = new TByteField(owner); break;
    case ftWord: f = new TWordField(owner); break;
    case ftInteger: f = new TIntegerField(owner); break;
    case ftAutoInc: f = new TAutoIncField(owner); break;
    case ftLargeint: f = new TLargeintField(owner); break;
    case ftLongWord: f = new TLongWordField(owner); break;
    case ftFloat: f = new TFloatField(owner); break;
    case ftCurrency: f = new TCurrencyField(owner); break;
    case ftExtended: f = new TExtendedField(owner); break;
    case ftSingle: f = new TSingleField(owner); break;
    case ftFMTBcd: f = new TFMTBCDField(owner); break;
    case ftBCD: f = new TBCDField(owner); break;
    case ftBoolean: f = new TBooleanField(owner); break;
    case ftDate: f = new TDateField(owner); break;
    case ftTime: f = new TTimeField(owner); break;
    case ftDateTime: f = new TDateTimeField(owner); break;
    case ftTimeStamp:
    case ftOraTimeStamp: f = new TSQLTimeStampField(owner); break;
    case ftBytes: f = new TBytesField(owner); break;
    case ftVarBytes: f = new TVarBytesField(owner); break;
    case ftBlob:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream: f = new TBlobField(owner); break;
    case ftGraphic: f = new TGraphicField(owner); break;
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: f = new TMemoField(owner); break;
    case ftWideMemo: f = new TWideMemoField(owner); break;
    case ftVariant: f = new TVariantField(owner); break;
    // This raises before anything has been created, so there is no field to release.
    default: DatabaseError(QStringLiteral("Field type %1 is not supported").arg(FieldTypeName(type)));
    }
    // Several types share a class whose constructor sets one fixed type. ftFixedChar makes a
    // TStringField, which starts as ftString, so the requested type must be set afterwards.
    f->SetDataType(type);
    return f;
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT_EVENT(TFieldNotifyEvent, "Sender")

KV_REFLECT(TField) {
    c.Property("DataSet", &TField::DataSet);
    c.Published("FieldName", &TField::FieldName, &TField::SetFieldName);
    c.Published("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
    c.Property("DisplayName", &TField::DisplayName);
    c.Property("DataType", &TField::DataType);
    c.Published("Size", &TField::Size, &TField::SetSize);
    c.Property("FieldNo", &TField::FieldNo);
    c.Published("Index", &TField::Index);
    c.Published("Visible", &TField::Visible, &TField::SetVisible);
    c.Published("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly);
    c.Published("Required", &TField::Required, &TField::SetRequired);
    c.Property("IsBlob", &TField::IsBlob);
    c.Property("CanModify", &TField::CanModify);
    c.Property("IsNull", &TField::IsNull);
    // A pointer to a virtual member still dispatches on the object's class. These base entries
    // therefore reach the overrides of the actual field kind.
    c.Property("AsString", &TField::AsString, &TField::SetAsString);
    c.Property("AsInteger", &TField::AsInteger, &TField::SetAsInteger);
    c.Property("AsLargeInt", &TField::AsLargeInt, &TField::SetAsLargeInt);
    c.Property("AsFloat", &TField::AsFloat, &TField::SetAsFloat);
    c.Property("AsCurrency", &TField::AsCurrency, &TField::SetAsCurrency);
    c.Property("AsBoolean", &TField::AsBoolean, &TField::SetAsBoolean);
    c.Property("AsDateTime", &TField::AsDateTime, &TField::SetAsDateTime);
    c.Property("AsVariant", &TField::AsVariant, &TField::SetAsVariant);
    c.Property("AsBytes", &TField::AsBytes, &TField::SetAsBytes);
    // Value, Text and DisplayText are not virtual themselves but call the virtual accessors, so
    // they too follow the field's kind.
    c.Property("Value", &TField::Value, &TField::SetValue);
    c.Property("Text", &TField::Text, &TField::SetText);
    c.Property("DisplayText", &TField::DisplayText);
    c.Method("Clear", &TField::Clear);
    c.Property("OnChange", &TField::OnChange, &TField::SetOnChange, mvPublished);
}

} // namespace kv
