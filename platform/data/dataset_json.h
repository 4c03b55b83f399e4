#pragma once
// Datasets to JSON and back, as the dataset serialisation pack does it with
// its default settings.
//
// Writing: a closed or empty dataset gives []. Otherwise the records of the
// cursor's view, from the first, each an object of its visible fields
// (keys are the field names as they are; null is null), or, with value
// records and exactly one field, the bare value. Texts, memos and GUIDs are
// strings; integers, floats, currency and BCD numbers (with "."); Booleans
// true/false; dates "YYYY-MM-DD"; times "hh:nn:ss.zzz"; date-times and time
// stamps ISO 8601 with the value taken as UTC ("...Z"); binary fields Base64
// (their raw text without Base64 blobs). The cursor does not move.
//
// Reading (text beginning with "{": one record; "[": one per element,
// nested arrays walked into; anything else: nothing): a dataset without
// fields or definitions first gets them from the first object's members
// (number: ftFloat, true/false: ftBoolean, anything else: a text of 4096,
// or a memo when that first value is longer) and is opened. Each object is
// appended as a record: members fill the fields of their name (the first
// member of a name wins; read-only and invisible fields are skipped);
// strings are stored as they read; null makes a field null; a nested object
// or array fills a text field with its JSON text. Texts for number fields
// read with the process's decimal separator, then with "."; texts for date
// fields as ISO 8601 (taken as UTC); texts for binary fields as Base64. Any
// other element fills the single field of a one-field dataset, otherwise
// "[%s] Invalid field count" (the dataset's name). Text that is not JSON
// raises "JSON not defined"; text that holds a NUL or nests deeper than the
// JSON reader allows raises the reader's reason (json_reader.h). A load that fails leaves the dataset as it was
// before; afterwards the cursor is on the first record.

#include <QByteArray>
#include <QString>

namespace kv {

class TDataSet;
class TJSONArray;
class TJSONValue;
class TJSONWriter;

struct TDataSetJSONOptions {
    // Only changed records, with their state; nothing in this system asks for it.
    bool FOnlyUpdated = false;
    // Nested datasets as nested arrays (datasets here have none).
    bool FChildRecords = true;
    bool FValueRecords = true;
    bool FBase64Blobs = true;
};

void WriteDataSetJSON(TDataSet& dataSet, TJSONWriter& writer, const TDataSetJSONOptions& options = {});
// indentation 0: compact.
QString DataSetToJSONString(TDataSet& dataSet, const TDataSetJSONOptions& options = {}, int indentation = 0);
// A new array that belongs to the caller.
TJSONArray* DataSetToJSONValue(TDataSet& dataSet, const TDataSetJSONOptions& options = {});

void LoadDataSetFromJSON(TDataSet& dataSet, const QString& text);
void LoadDataSetFromJSONUtf8(TDataSet& dataSet, const QByteArray& utf8);
// An object (one record) or an array.
void LoadDataSetFromJSONValue(TDataSet& dataSet, const TJSONValue& value);

} // namespace kv
