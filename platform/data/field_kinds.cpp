/*
 * Holds each kind's value in one storage form and converts other types to and from it: text as
 * strings, whole numbers as 32-bit or 64-bit integers, BCD as currency, date-times as dates, blobs
 * as bytes. Reads take the expected form directly and leave other stored forms to Variant's
 * conversions. Writes run together in one setter per kind, such as SetAsLargeInt or SetAsFloat,
 * which checks or trims the value before SetData. The SetAsVariant overrides treat the forms close
 * to their kind, and several pass the rest to TField. An empty text clears number, Boolean and
 * date-time fields, but string and memo fields store it.
 */
#include "platform/data/field_kinds.h"

#include "platform/rtl/numbers.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

#include <cmath>

namespace kv {

namespace {
// The same test as TField::IsNull, for a value already fetched, which spares a second lookup.
bool IsNullValue(const Variant& v) {
    return v.IsNull() || v.IsEmpty();
}
} // namespace

// ------------------------------------------------------------ strings

TStringField::TStringField(TComponent* owner) : TField(owner) {
    SetDataType(ftString);
    SetSize(20);
}

QString TStringField::AsString() const {
    const Variant& v = Data();
    return v.IsUString() ? v.RawString() : IsNullValue(v) ? QString() : v.AsString();
}
void TStringField::SetAsString(const QString& value) {
    SetData(Variant(value));
}

// Just null gives 0 here. A stored empty text is not null and goes to StrToInt like any other
// text.
std::int32_t TStringField::AsInteger() const {
    return IsNull() ? 0 : StrToInt(AsString());
}
void TStringField::SetAsInteger(std::int32_t value) {
    SetAsString(IntToStr(value));
}
std::int64_t TStringField::AsLargeInt() const {
    return IsNull() ? 0 : StrToInt64(AsString());
}
void TStringField::SetAsLargeInt(std::int64_t value) {
    SetAsString(IntToStr(value));
}
double TStringField::AsFloat() const {
    return IsNull() ? 0.0 : StrToFloat(AsString());
}
void TStringField::SetAsFloat(double value) {
    SetAsString(FloatToStr(value));
}

// The first letter decides, in either case: "yes" and "T" are true, while "no", "1" and an empty
// or null text are false.
bool TStringField::AsBoolean() const {
    const QString s = AsString();
    if (s.isEmpty()) return false;
    const char16_t c = AsciiUpper(s[0].unicode());
    return c == u'T' || c == u'Y';
}
void TStringField::SetAsBoolean(bool value) {
    SetAsString(value ? QStringLiteral("True") : QStringLiteral("False"));
}

TDateTime TStringField::AsDateTime() const {
    return IsNull() ? 0.0 : StrToDateTime(AsString());
}
void TStringField::SetAsDateTime(TDateTime value) {
    SetAsString(DateTimeToStr(value));
}

Variant TStringField::AsVariant() const {
    return IsNull() ? Variant::Null() : Variant(AsString());
}
// Unlike the base version, this does not dispatch to typed setters: a value that is not null
// becomes text by Variant's own conversion.
void TStringField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    if (IsNullValue(v))
        Clear();
    else
        SetAsString(v.AsString());
}

// The base constructor runs first and sets ftString and size 20. The type is replaced here and the
// size stays.
TWideStringField::TWideStringField(TComponent* owner) : TStringField(owner) {
    SetDataType(ftWideString);
}

TGuidField::TGuidField(TComponent* owner) : TStringField(owner) {
    SetDataType(ftGuid);
    SetSize(38);
}

// ------------------------------------------------------------ whole numbers

TWholeNumberField::TWholeNumberField(TComponent* owner, TFieldType type, std::int64_t min, std::int64_t max,
                                     bool large)
    : TNumericField(owner), FMin(min), FMax(max), FLarge(large) {
    SetDataType(type);
}

// Without FLarge the cast keeps 32 bits, so the range given to such a field must fit in them.
// Writing and AsVariant both use this, so a value leaves the field with the same width it is
// stored in.
Variant TWholeNumberField::Stored(std::int64_t value) const {
    return FLarge ? Variant::FromInt64(value) : Variant(static_cast<std::int32_t>(value));
}

QString TWholeNumberField::AsString() const {
    return IsNull() ? QString() : IntToStr(AsLargeInt());
}

// Parsing uses 64 bits and leaves the range to SetAsLargeInt. In a field limited to 255, "abc"
// raises the invalid value error and "300" the range error.
void TWholeNumberField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    std::int64_t v = 0;
    if (!TryStrToInt64(value, v)) InvalidValueError("integer", value);
    SetAsLargeInt(v);
}

std::int64_t TWholeNumberField::AsLargeInt() const {
    const Variant& v = Data();
    if (v.VType() == varInteger) return v.RawInt();
    if (v.VType() == varInt64) return v.RawInt64();
    return IsNullValue(v) ? 0 : v.AsInt64();
}

std::int32_t TWholeNumberField::AsInteger() const {
    const std::int64_t v = AsLargeInt();
    // A 64-bit value may not fit. Without this test 3000000000 would come back as -1294967296.
    if (v < INT32_MIN || v > INT32_MAX) throw ERangeError();
    return static_cast<std::int32_t>(v);
}

// The range check for whole numbers. Texts, floats and ordinal Variants arrive here too, so a new
// way of writing should also end in this method. Both limits are allowed values.
void TWholeNumberField::SetAsLargeInt(std::int64_t value) {
    if (value < FMin || value > FMax)
        RangeError(static_cast<double>(value), static_cast<double>(FMin), static_cast<double>(FMax));
    SetData(Stored(value));
}

void TWholeNumberField::SetAsFloat(double value) {
    // The finite test is needed because NaN compares false with both limits and would slip
    // through. The half unit lets in values that may round back into range: with a maximum of 255,
    // 255.4 is stored as 255, while 255.5 passes here, rounds to the even 256 and is refused by
    // SetAsLargeInt.
    if (!std::isfinite(value) || value < static_cast<double>(FMin) - 0.5 ||
        value > static_cast<double>(FMax) + 0.5)
        RangeError(value, static_cast<double>(FMin), static_cast<double>(FMax));
    SetAsLargeInt(RoundHalfEven(value));
}

Variant TWholeNumberField::AsVariant() const {
    return IsNull() ? Variant::Null() : Stored(AsLargeInt());
}

// Floats are rounded by SetAsFloat, and ordinals go in as 64 bits so that nothing is cut before
// the range check. Dates and Booleans are kept out of both branches; the base class sends them to
// SetAsDateTime and SetAsBoolean.
void TWholeNumberField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.IsFloatKind() && v.VType() != varDate)
        SetAsFloat(v.AsDouble());
    else if (v.IsOrdinalKind() && v.VType() != varBoolean)
        SetAsLargeInt(v.AsInt64());
    else
        TField::SetAsVariant(v);
}

// ------------------------------------------------------------ floats

TFloatField::TFloatField(TComponent* owner) : TFloatField(owner, ftFloat) {}
// Lets a derived kind share the float storage under its own type.
TFloatField::TFloatField(TComponent* owner, TFieldType type) : TNumericField(owner) {
    SetDataType(type);
}

double TFloatField::AsFloat() const {
    const Variant& v = Data();
    if (v.VType() == varDouble) return v.RawDouble();
    return IsNullValue(v) ? 0.0 : v.AsDouble();
}

void TFloatField::SetAsFloat(double value) {
    SetData(Variant(value));
}

QString TFloatField::AsString() const {
    return IsNull() ? QString() : FloatToStr(AsFloat());
}

void TFloatField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!TryStrToFloat(value, v)) InvalidValueError("floating point", value);
    SetAsFloat(v);
}

std::int32_t TFloatField::AsInteger() const {
    const std::int64_t v = AsLargeInt();
    if (v < INT32_MIN || v > INT32_MAX) throw ERangeError();
    return static_cast<std::int32_t>(v);
}

// Halves go to the even neighbour: 2.5 reads as 2 and 3.5 as 4.
std::int64_t TFloatField::AsLargeInt() const {
    return IsNull() ? 0 : RoundHalfEven(AsFloat());
}

Variant TFloatField::AsVariant() const {
    return IsNull() ? Variant::Null() : Variant(AsFloat());
}

void TFloatField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    if ((v.IsFloatKind() && v.VType() != varDate) || (v.IsOrdinalKind() && v.VType() != varBoolean))
        SetAsFloat(v.AsDouble());
    else
        TField::SetAsVariant(v);
}

// The cast drops the value to single precision before it is stored as a double, so 0.1 reads back
// as about 0.100000001. The text and Variant setters of TFloatField call the virtual SetAsFloat
// and so pass through here as well.
void TSingleField::SetAsFloat(double value) {
    TFloatField::SetAsFloat(static_cast<float>(value));
}

TBCDField::TBCDField(TComponent* owner) : TNumericField(owner) {
    SetDataType(ftBCD);
    SetSize(4);
}

double TBCDField::AsFloat() const {
    const Variant& v = Data();
    // Currency is a 64-bit integer holding the value times 10000, so a raw 12345 reads as 1.2345.
    if (v.VType() == varCurrency) return static_cast<double>(v.RawInt64()) / 10000.0;
    return IsNullValue(v) ? 0.0 : v.AsDouble();
}

void TBCDField::SetAsFloat(double value) {
    SetData(Variant::FromCurrency(value));
}

// Formats the scaled integer and does not go through AsFloat, so no binary rounding reaches the
// text.
QString TBCDField::AsString() const {
    const Variant& v = Data();
    return IsNullValue(v) ? QString() : CurrToStr(v.AsCurrencyScaled());
}

void TBCDField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    double v = 0;
    if (!TryStrToFloat(value, v)) InvalidValueError("BCD", value);
    SetAsFloat(v);
}

// Rounds on the scaled integer, halves to even: 25000, which is 2.5, gives 2, and 35000 gives 4.
std::int64_t TBCDField::AsLargeInt() const {
    const Variant& v = Data();
    return IsNullValue(v) ? 0 : RoundCurrencyHalfEven(v.AsCurrencyScaled());
}

std::int32_t TBCDField::AsInteger() const {
    const std::int64_t v = AsLargeInt();
    if (v < INT32_MIN || v > INT32_MAX) throw ERangeError();
    return static_cast<std::int32_t>(v);
}

Variant TBCDField::AsVariant() const {
    const Variant& v = Data();
    return IsNullValue(v) ? Variant::Null() : Variant::FromCurrencyScaled(v.AsCurrencyScaled());
}

// A currency value is stored as it comes. Sending it through SetAsFloat would turn it into a
// double, which cannot hold the last digits of very large amounts.
void TBCDField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.VType() == varCurrency)
        SetData(v);
    else if ((v.IsFloatKind() && v.VType() != varDate) || (v.IsOrdinalKind() && v.VType() != varBoolean))
        SetAsFloat(v.AsDouble());
    else
        TField::SetAsVariant(v);
}

// ------------------------------------------------------------ Booleans

TBooleanField::TBooleanField(TComponent* owner) : TField(owner) {
    SetDataType(ftBoolean);
}

bool TBooleanField::AsBoolean() const {
    const Variant& v = Data();
    if (v.VType() == varBoolean) return v.RawBool();
    return IsNullValue(v) ? false : v.AsBoolean();
}

void TBooleanField::SetAsBoolean(bool value) {
    SetData(Variant(value));
}

// Null gives an empty text and not "False", so the text still tells the two apart, which AsBoolean
// does not.
QString TBooleanField::AsString() const {
    if (IsNull()) return QString();
    return AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
}

void TBooleanField::SetAsString(const QString& value) {
    // This must precede the comparisons: an empty text is a beginning of both words and would be
    // taken for False.
    if (value.isEmpty()) {
        Clear();
        return;
    }
    // A beginning of either word, as the platform reads Boolean texts.
    const QString t = QStringLiteral("True"), f = QStringLiteral("False");
    // "f" and "FAL" give False, "tr" gives True, and "yes" or "1" raises.
    if (value.size() <= f.size() &&
        QStringView(f).left(value.size()).compare(value, Qt::CaseInsensitive) == 0)
        SetAsBoolean(false);
    else if (value.size() <= t.size() &&
             QStringView(t).left(value.size()).compare(value, Qt::CaseInsensitive) == 0)
        SetAsBoolean(true);
    else
        InvalidValueError("boolean", value);
}

Variant TBooleanField::AsVariant() const {
    return IsNull() ? Variant::Null() : Variant(AsBoolean());
}

// A number other than zero is true, so 0.5 stores True. Dates are left to the base class, and
// texts reach SetAsString by that way.
void TBooleanField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.VType() == varBoolean)
        SetAsBoolean(v.RawBool());
    else if (v.IsNumericKind() && v.VType() != varDate)
        SetAsBoolean(v.AsDouble() != 0);
    else
        TField::SetAsVariant(v);
}

// ------------------------------------------------------------ date-times

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner) {
    SetDataType(type);
}

TDateTime TDateTimeField::AsDateTime() const {
    const Variant& v = Data();
    if (v.VType() == varDate) return v.RawDouble();
    return IsNullValue(v) ? 0.0 : v.AsDateTime();
}

// Cuts the value to what the type keeps. ftDate drops the fraction; ftTime drops the day and
// rounds to whole milliseconds, 86400000 to a day. From 45000.75 they store 45000 and 0.75, from
// -1.25 they store -1 and 0.25. Other types store the value unchanged.
void TDateTimeField::SetAsDateTime(TDateTime value) {
    // Before day 0 the time counts away from zero, so truncation splits both ways.
    if (DataType() == ftDate)
        value = std::trunc(value);
    else if (DataType() == ftTime)
        value = std::round(std::fabs(value - std::trunc(value)) * 86400000.0) / 86400000.0;
    SetData(Variant::FromDateTime(value));
}

QString TDateTimeField::AsString() const {
    if (IsNull()) return QString();
    switch (DataType()) {
    case ftDate: return DateToStr(AsDateTime());
    case ftTime: return TimeToStr(AsDateTime());
    default: return DateTimeToStr(AsDateTime());
    }
}

void TDateTimeField::SetAsString(const QString& value) {
    if (value.isEmpty()) {
        Clear();
        return;
    }
    TDateTime v = 0;
    // The declared type picks the parser and the wording of the error. A failure raises
    // EConvertError here, not the EDatabaseError that number and Boolean fields raise, so a
    // handler for one does not cover the other.
    switch (DataType()) {
    case ftDate:
        if (!TryStrToDate(value, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(value));
        break;
    case ftTime:
        if (!TryStrToTime(value, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(value));
        break;
    default:
        if (!TryStrToDateTime(value, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value));
    }
    SetAsDateTime(v);
}

Variant TDateTimeField::AsVariant() const {
    return IsNull() ? Variant::Null() : Variant::FromDateTime(AsDateTime());
}

// Numbers are taken as day counts, so 1.5 is noon of day 1. Booleans are excluded, and texts and
// nulls go to the base class to be parsed or to clear the field.
void TDateTimeField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    if (v.IsNumericKind() && v.VType() != varBoolean)
        SetAsDateTime(v.AsDateTime());
    else
        TField::SetAsVariant(v);
}

// ------------------------------------------------------------ blobs

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, ftBlob) {}
TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner) {
    SetDataType(type);
}

QByteArray TBlobField::AsBytes() const {
    const Variant& v = Data();
    if (v.VType() == varString) return v.RawAnsiString();
    return IsNullValue(v) ? QByteArray() : v.AsAnsiString();
}

void TBlobField::SetAsBytes(const QByteArray& value) {
    SetData(Variant::FromAnsiString(value));
}
// Latin-1 pairs each byte with the character of the same number, so bytes survive the way to text
// and back: 0xE9 becomes U+00E9. In the other direction, characters above U+00FF have no byte to
// go to.
QString TBlobField::AsString() const {
    return QString::fromLatin1(AsBytes());
}
void TBlobField::SetAsString(const QString& value) {
    SetAsBytes(value.toLatin1());
}

Variant TBlobField::AsVariant() const {
    return IsNull() ? Variant::Null() : Variant::FromAnsiString(AsBytes());
}

void TBlobField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    // Taking the bytes as they are matters here, since the base class would turn a varString into
    // text first.
    if (v.VType() == varString)
        SetAsBytes(v.RawAnsiString());
    else
        TField::SetAsVariant(v);
}

// Rewinds first, so content before the stream's current position is loaded as well.
void TBlobField::LoadFromStream(TStream* stream) {
    stream->SetPosition(0);
    SetAsBytes(stream->ReadAll());
}

// Writes at the stream's current position without rewinding, and a null blob writes no bytes. The
// local copy keeps the buffer alive during the write.
void TBlobField::SaveToStream(TStream* stream) const {
    const QByteArray bytes = AsBytes();
    stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TBlobField::LoadFromFile(const QString& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

// A null or empty blob still makes a file, with nothing in it.
void TBlobField::SaveToFile(const QString& fileName) const {
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

// Between blob kinds the bytes are copied without a Variant. AsBytes and SetAsBytes are virtual,
// so a memo copied to a plain blob arrives as UTF-8, and a plain blob copied to a memo is decoded
// from UTF-8.
void TBlobField::Assign(TPersistent* source) {
    if (auto* blob = ObjectAs<TBlobField>(source)) {
        if (blob->IsNull())
            Clear();
        else
            SetAsBytes(blob->AsBytes());
        return;
    }
    TField::Assign(source);
}

TMemoField::TMemoField(TComponent* owner) : TMemoField(owner, ftMemo) {}
TMemoField::TMemoField(TComponent* owner, TFieldType type) : TBlobField(owner, type) {}

// A memo stores text, so the roles of the base class are reversed: here the bytes are derived from
// the text.
QString TMemoField::AsString() const {
    const Variant& v = Data();
    return v.IsUString() ? v.RawString() : IsNullValue(v) ? QString() : v.AsString();
}
void TMemoField::SetAsString(const QString& value) {
    SetData(Variant(value));
}
// The stream and file methods inherited from TBlobField call this pair, so a saved memo is UTF-8:
// "é" is one character in the field and two bytes in the file.
QByteArray TMemoField::AsBytes() const {
    return AsString().toUtf8();
}
void TMemoField::SetAsBytes(const QByteArray& value) {
    SetAsString(QString::fromUtf8(value));
}
Variant TMemoField::AsVariant() const {
    return IsNull() ? Variant::Null() : Variant(AsString());
}

// A byte string is turned into text by Variant here. The inherited version would hand it to
// SetAsBytes, which decodes it as UTF-8.
void TMemoField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    if (IsNullValue(v))
        Clear();
    else
        SetAsString(v.AsString());
}

// ------------------------------------------------------------ variants

TVariantField::TVariantField(TComponent* owner) : TField(owner) {
    SetDataType(ftVariant);
}

// The reading accessors leave conversion to the stored Variant and deal just with null, which
// gives the empty or zero value of the type.
QString TVariantField::AsString() const {
    return IsNull() ? QString() : Data().AsString();
}
std::int32_t TVariantField::AsInteger() const {
    return IsNull() ? 0 : Data().AsInteger();
}
std::int64_t TVariantField::AsLargeInt() const {
    return IsNull() ? 0 : Data().AsInt64();
}
double TVariantField::AsFloat() const {
    return IsNull() ? 0.0 : Data().AsDouble();
}
bool TVariantField::AsBoolean() const {
    return IsNull() ? false : Data().AsBoolean();
}
TDateTime TVariantField::AsDateTime() const {
    return IsNull() ? 0.0 : Data().AsDateTime();
}
Variant TVariantField::AsVariant() const {
    return IsNull() ? Variant::Null() : Data();
}

// Stores the dereferenced value, and turns Empty into Null so that a missing value set here has
// one form.
void TVariantField::SetAsVariant(const Variant& value) {
    const Variant& v = value.Deref();
    SetData(v.IsEmpty() ? Variant::Null() : v);
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TBlobField) {
    // Registered without a setter, as the size follows from the content.
    c.Property("BlobSize", &TBlobField::BlobSize);
    c.Method("LoadFromStream", &TBlobField::LoadFromStream, {"Stream"});
    c.Method("SaveToStream", &TBlobField::SaveToStream, {"Stream"});
    c.Method("LoadFromFile", &TBlobField::LoadFromFile, {"FileName"});
    c.Method("SaveToFile", &TBlobField::SaveToFile, {"FileName"});
}

KV_REFLECT(TWholeNumberField) {
    // The limits come in through the constructor and are offered for reading; SetAsLargeInt
    // enforces them.
    c.Property("MinValue", &TWholeNumberField::MinValue);
    c.Property("MaxValue", &TWholeNumberField::MaxValue);
}

} // namespace kv
