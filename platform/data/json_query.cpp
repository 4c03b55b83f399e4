/*
 * Loads JSON arrays of objects into a memory table, writes datasets back as JSON, and brings dates
 * into one form before a record is stored. SetJSON leads to UpdateDataset, which parses the text,
 * lets DefineFields derive the field types, opens the table and only then has FillRecords append
 * the rows. Post with its switch on runs RewriteDates over the record being edited. The free
 * routines hand any dataset to the shared serialiser, and JsonToQuery fills its new table through
 * that loader rather than through UpdateDataset.
 */
#include "platform/data/json_query.h"

#include "platform/data/dataset_json.h"
#include "platform/data/field_kinds.h"
#include "platform/rtl/iso8601.h"
#include "platform/rtl/json.h"
#include "platform/rtl/strings.h"

#include <memory>

namespace kv {

namespace {

// "YYYY-MM-DD hh:nn:ss", with "-" and ":" whatever the locale: the text is
// for statements, not for people.
QString DateSQLText(TDateTime value) {
    // Characters 0 to 9 are the date and 11 to 18 the time, so "2024-03-05T14:07:09.000Z" gives
    // "2024-03-05 14:07:09".
    const QString iso = DateToISO8601(value);
    return iso.left(10) + u' ' + iso.mid(11, 8);
}

// Rebuilds the value from its parts with zero milliseconds, so a fraction is cut and not rounded:
// 10:15:30.900 becomes 10:15:30.
TDateTime WholeSeconds(TDateTime value) {
    const TDateParts p = DecodeDateTime(value);
    TDateTime date = 0, time = 0;
    TryEncodeDate(p.Year, p.Month, p.Day, date);
    TryEncodeTime(p.Hour, p.Minute, p.Second, 0, time);
    return ComposeDateTime(date, time);
}

// A date-time as the cloud writes it: what follows a "+" or else a "Z" is
// cut off, the "T" becomes a blank, and the rest reads as
// "yyyy-mm-dd hh:nn:ss.zzz" (the platform's conversion error otherwise).
TDateTime ReadCloudDateTime(const QString& text) {
    QString t = text;
    // The offset is dropped, not applied: "2024-03-05T14:07:09+02:00" still reads as 14:07:09.
    const qsizetype plus = t.indexOf(u'+');
    if (plus >= 0) {
        t.truncate(plus);
    } else {
        const qsizetype z = t.indexOf(u'Z');
        if (z >= 0) t.truncate(z);
    }
    const qsizetype tee = t.indexOf(u'T');
    if (tee >= 0) t[tee] = u' ';
    // A local copy, so the process-wide settings stay as they are.
    TFormatSettings fs = FormatSettings();
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss.zzz");
    TDateTime value = 0;
    if (!TryStrToDateTime(t, value, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(t));
    return value;
}

TDataSetJSONOptions Options(bool onlyUpdated, bool childRecords, bool valueRecords, bool base64Blobs) {
    TDataSetJSONOptions o;
    o.FOnlyUpdated = onlyUpdated;
    o.FChildRecords = childRecords;
    o.FValueRecords = valueRecords;
    o.FBase64Blobs = base64Blobs;
    return o;
}

} // namespace

TKvJSONQuery::TKvJSONQuery(TComponent* aOwner) : TFDMemTable(aOwner), fJSON(new TStringList) {
    fJSON->SetText(QStringLiteral("[]"));
}

TKvJSONQuery::~TKvJSONQuery() {
    delete fJSON;
}

void TKvJSONQuery::SetJSON(TStrings* value) {
    if (!value) {
        fJSON->Clear();
        return;
    }
    // JSON() hands out fJSON itself, so a caller may edit that list and pass it back; clearing it
    // first would lose the lines before they were copied.
    if (value != fJSON) {
        fJSON->Clear();
        fJSON->AddStrings(value);
    }
    UpdateDataset();
}

// Closes before touching the definitions and reopens only after they are complete, because Open
// makes the fields from them. Only the parsing is guarded: a text that does not parse leaves the
// table closed, while the type errors of DefineFields reach the caller.
void TKvJSONQuery::UpdateDataset() {
    Close();
    FieldDefs()->Clear();
    std::unique_ptr<TJSONValue, TFreeJSON> root;
    try {
        // The lines become the member "data" of an object, so "[{"A":1}]" is read as { "data":
        // [{"A":1}]}. An empty list leaves no value after the colon and so yields no array.
        const QString text = QStringLiteral("{ \"data\": ") + fJSON->Text() + u'}';
        root.reset(TJSONValue::ParseJSONValue(text.toUtf8()));
    } catch (const Exception&) {
        return;
    }
    auto* object = ObjectAs<TJSONObject>(root.get());
    auto* data = object ? ObjectAs<TJSONArray>(object->GetValue(QStringLiteral("data"))) : nullptr;
    if (!data || data->Count() == 0) return;
    DefineFields(*data);
    Open();
    FillRecords(*data);
}

// Merges the types of each key over the elements. A string or number sets text only while the type
// is unknown, so a Boolean field stays Boolean when a number follows; a Boolean after text raises
// EDataTypeCoersion. A null turns even a Boolean field into text, so true, null, true under one
// key raises at the third element. Nested objects and arrays are refused.
void TKvJSONQuery::DefineFields(const TJSONArray& data) {
    TFieldDefs* defs = FieldDefs();
    for (const TJSONValue* element : data.Elements()) {
        // The pass ends at the first element that is not an object with members.
        const auto* object = ObjectAs<TJSONObject>(const_cast<TJSONValue*>(element));
        if (!object || object->Count() == 0) return;
        for (int i = 0; i < object->Count(); ++i) {
            // Fields are named by the key as it reads, so the records find them.
            const QString& key = object->KeyAt(i);
            TFieldDef* def = defs->FindDef(key);
            if (!def) def = defs->Add(key, ftUnknown);
            switch (object->ValueAt(i)->Kind()) {
            case jkString:
            case jkNumber:
                if (def->DataType() == ftUnknown) def->SetDataType(ftString);
                break;
            case jkBool:
                if (def->DataType() == ftUnknown)
                    def->SetDataType(ftBoolean);
                else if (def->DataType() != ftBoolean)
                    throw EDataTypeCoersion();
                break;
            case jkNull: def->SetDataType(ftString); break;
            default: throw EDataTypeUnsupported();
            }
        }
    }
    for (int i = 0; i < defs->Count(); ++i)
        if (defs->Items(i)->DataType() == ftUnknown)
            throw EUnknownDataType("field: " + defs->Items(i)->Name());
}

void TKvJSONQuery::FillRecords(const TJSONArray& data) {
    // "[{}]" or "[5]" defines no field, so no record is appended.
    if (FieldDefs()->Count() == 0) return;
    for (const TJSONValue* element : data.Elements()) {
        const auto* object = ObjectAs<TJSONObject>(const_cast<TJSONValue*>(element));
        // Objects beyond the element where DefineFields stopped still become records, but only
        // with the known fields: [{"A":1},5,{"A":2,"B":3}] gives two records and no field B.
        if (!object) continue;
        // Appended, so the records keep the order of the array.
        Append();
        for (TField* field : Fields()->List()) {
            const TJSONValue* value = object->GetValue(field->FieldName());
            if (!value) continue;
            // Value() gives strings without quotes and numbers as text; the other kinds go through
            // ToString.
            const bool plain = value->Kind() == jkString || value->Kind() == jkNumber;
            field->SetAsString(plain ? value->Value() : value->ToString());
        }
        // Calls the base Post directly, so loaded dates are stored as they came.
        TFDMemTable::Post();
    }
}

void TKvJSONQuery::Post(bool DoDateSQL) {
    // Fields can be set only while a record is being edited or inserted; in other states the base
    // Post decides alone.
    if (DoDateSQL && (State() == dsEdit || State() == dsInsert)) RewriteDates();
    TFDMemTable::Post();
}

// Works on the current record, field by field. A text that does not read as a date raises before
// the record is posted, and fields handled earlier keep their rewritten values in the edit buffer.
void TKvJSONQuery::RewriteDates() {
    for (TField* field : Fields()->List()) {
        switch (field->DataType()) {
        case ftDate:
        case ftTime:
        case ftDateTime:
            // A null date stays null rather than becoming day 0.
            if (!field->IsNull()) field->SetAsDateTime(WholeSeconds(field->AsDateTime()));
            continue;
        default: break;
        }
        if (!field->Is<TStringField>() || field->IsNull()) continue;
        const QString name = UpperCase(field->FieldName());
        if (!name.contains(QLatin1String("DATE")) || name.contains(QLatin1String("DATEEXPL"))) continue;
        const QString text = field->AsString();
        TDateTime value = 0;
        // A "-" anywhere selects the cloud form; other texts depend on the process's format
        // settings.
        if (text.contains(u'-')) {
            value = ReadCloudDateTime(text);
        } else {
            // A text in the process's date form; "00<sep>00" in its date part
            // is a zero date, which becomes null. The time part is left out of
            // that test: with equal separators it would null valid times.
            const QString datePart = text.section(u' ', 0, 0);
            // With "." as separator, "00.00.0000 10:00:00" has the date part "00.00.0000" and is
            // cleared.
            if (datePart.contains(QStringLiteral("00") + FormatSettings().DateSeparator +
                                  QStringLiteral("00"))) {
                field->Clear();
                continue;
            }
            value = StrToDateTime(text);
        }
        field->SetAsString(DateSQLText(value));
    }
}

bool TKvJSONQuery::KeyLocate(const QString& FieldList, const QString& ValueList) {
    First();
    // The value goes in whole as a single array element; it is not split at ";".
    return Locate(FieldList, Variant::ArrayOf({Variant(ValueList)}),
                  TLocateOptions{loCaseInsensitive, loPartialKey});
}

bool TKvJSONQuery::Found() {
    if (!Active()) return false;
    First();
    return !Eof();
}

QString TKvJSONQuery::GetJSONString() {
    return DataSetToJSONString(*this, TDataSetJSONOptions(), 4);
}

// ------------------------------------------------------------ unit routines

TJSONArray* DataSetToJSONArray(TDataSet* dataSet, bool onlyUpdated, bool childRecords, bool valueRecords,
                               bool base64Blobs) {
    if (!dataSet) return new TJSONArray();
    return DataSetToJSONValue(*dataSet, Options(onlyUpdated, childRecords, valueRecords, base64Blobs));
}

QString DataSetToJSONText(TDataSet* dataSet, bool onlyUpdated, bool childRecords, bool valueRecords,
                          bool base64Blobs) {
    if (!dataSet) return QStringLiteral("[]");
    return DataSetToJSONString(*dataSet, Options(onlyUpdated, childRecords, valueRecords, base64Blobs));
}

namespace {
// Takes ownership before anything else, so an owned json is freed even when dataSet is null or the
// load raises. With owns set, the caller must not use json afterwards.
void LoadOwned(TDataSet* dataSet, TJSONValue* json, bool owns) {
    std::unique_ptr<TJSONValue, TFreeJSON> owned(owns ? json : nullptr);
    if (dataSet && json) LoadDataSetFromJSONValue(*dataSet, *json);
}
} // namespace

void LoadDataSetFromJSONArray(TDataSet* dataSet, TJSONArray* json, bool owns) {
    LoadOwned(dataSet, json, owns);
}

void LoadDataSetFromJSONObject(TDataSet* dataSet, TJSONObject* json, bool owns) {
    LoadOwned(dataSet, json, owns);
}

void LoadDataSetFromJSONText(TDataSet* dataSet, const QString& text) {
    if (dataSet) LoadDataSetFromJSON(*dataSet, text);
}

// A reply such as {"A":1},{"A":2} gets its brackets back before loading, while an empty one is
// passed on unchanged. The smart pointer frees the query if loading raises; release then hands it
// to the caller.
TKvJSONQuery* JsonToQuery(const QString& reply) {
    auto query = std::make_unique<TKvJSONQuery>(nullptr);
    // The transport takes the brackets off a list reply.
    const QString text = !reply.isEmpty() && reply[0] != u'[' ? u'[' + reply + u']' : reply;
    LoadDataSetFromJSON(*query, text);
    return query.release();
}

} // namespace kv

#include "platform/rtl/reflection_builder.h"

namespace kv {

KV_REFLECT(TKvJSONQuery) {
    c.VirtualConstructor<TComponent*>("Create", {"aOwner"});
    c.Published("JSON", &TKvJSONQuery::JSON, &TKvJSONQuery::SetJSON);
    c.Property("Found", &TKvJSONQuery::Found);
    c.Method("UpdateDataset", &TKvJSONQuery::UpdateDataset);
    // Post is overloaded, so the cast picks the form with the switch.
    c.Method("Post", static_cast<void (TKvJSONQuery::*)(bool)>(&TKvJSONQuery::Post), {"DoDateSQL"});
    c.Method("IfFieldExists", &TKvJSONQuery::IfFieldExists, {"xFieldName"});
    c.Method("KeyLocate", &TKvJSONQuery::KeyLocate, {"FieldList", "ValueList"});
    c.Method("GetJSONString", &TKvJSONQuery::GetJSONString);
}

} // namespace kv
