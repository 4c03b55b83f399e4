#pragma once
// TKvJSONQuery: the memory table that carries cloud replies and record data
// as JSON, and the routines that turn any dataset into JSON and back.
//
// Two readers fill it:
//  - its own (writing JSON, UpdateDataset): the text must be a non-empty
//    array of objects; keys name text or Boolean fields (a number is kept as
//    the text it was written with, null as the text "null"); any other text
//    leaves the dataset closed and empty;
//  - LoadDataSetFromJSONText, the serialisation pack's loader (see
//    platform/data/dataset_json.h), which every cloud reply takes through
//    JsonToQuery.
// Strings are stored as they read (decoded), so a reply written back with
// GetJSONString says what it said.

#include "platform/data/memory_table.h"
#include "platform/rtl/string_list.h"

namespace kv {

class TJSONArray;
class TJSONObject;

KV_EXCEPTION_CLASS(EDataTypeCoersion, Exception, "")
KV_EXCEPTION_CLASS(EDataTypeUnsupported, Exception, "")
KV_EXCEPTION_CLASS(EUnknownDataType, Exception, "")

class TKvJSONQuery : public TFDMemTable {
    KV_OBJECT(TKvJSONQuery, TFDMemTable)
public:
    explicit TKvJSONQuery(TComponent* aOwner);
    ~TKvJSONQuery() override;

    // The list itself; it holds "[]" at first.
    TStringList* JSON() const { return fJSON; }
    // Copies the lines and rebuilds the dataset; a nil list only empties it.
    void SetJSON(TStrings* value);

    // Rebuilds field definitions and records from the text of JSON.
    void UpdateDataset();
    using TFDMemTable::Post;
    // With DoDateSQL, date values are brought into the form
    // "YYYY-MM-DD hh:nn:ss" first: date, time and date-time fields, and text
    // fields whose name holds DATE (but not DATEEXPL).
    void Post(bool DoDateSQL);
    bool IfFieldExists(const QString& xFieldName) const { return FindField(xFieldName) != nullptr; }
    // From the first record, the first whose fields (";"-separated) begin
    // with the value, ignoring case.
    bool KeyLocate(const QString& FieldList, const QString& ValueList);
    // Open with at least one record; moves to the first record.
    bool Found();
    bool GetFound() { return Found(); }
    // All records as a JSON array indented by 4.
    QString GetJSONString();

private:
    void DefineFields(const TJSONArray& data);
    void FillRecords(const TJSONArray& data);
    void RewriteDates();

    TStringList* fJSON;
};

// The unit's routines over any dataset, with the pack's four switches.
TJSONArray* DataSetToJSONArray(TDataSet* dataSet, bool onlyUpdated, bool childRecords, bool valueRecords,
                               bool base64Blobs);
QString DataSetToJSONText(TDataSet* dataSet, bool onlyUpdated, bool childRecords, bool valueRecords,
                          bool base64Blobs);
void LoadDataSetFromJSONArray(TDataSet* dataSet, TJSONArray* json, bool owns);
void LoadDataSetFromJSONObject(TDataSet* dataSet, TJSONObject* json, bool owns);
void LoadDataSetFromJSONText(TDataSet* dataSet, const QString& text);

// A cloud reply (an array of objects, maybe without its brackets, or empty)
// as a new dataset owned by the caller.
TKvJSONQuery* JsonToQuery(const QString& reply);

} // namespace kv
