#pragma once
// The scripts' own JSON classes over the platform's JSON object model:
// path access (a.b[2].c), typed reads with fixed messages, date-times as
// ISO 8601 in UTC, deep clone and merge, and files in UTF-8 with a BOM.
//
// Adding never copies: the very value of the added wrapper goes into the
// container, so later changes through that wrapper show in it. Reading
// never copies either: every read hands out a new wrapper on the value that
// stays inside. Clone and Merge copy deeply.
//
// Every wrapper holds its value (the model counts holders), so a value that
// sits in a container and is still wrapped is freed once, by whichever of
// the two lets go last, and a value read out of an object stays valid after
// the object is freed. TKVJSONValue frees only itself; TKVJSONObject,
// TKVJSONArray and TKVJSONPair give up their value with them.
//
// Misuse raises the platform's base exception with the library's texts;
// valid JSON of the wrong kind raises the invalid-cast error.

#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"

#include <QString>

namespace kv {

class TJSONAncestor;
class TJSONArray;
class TJSONObject;
class TJSONPair;
class TJSONValue;

class TKVJSONValue : public TObject {
    KV_OBJECT(TKVJSONValue, TObject)
public:
    explicit TKVJSONValue(TJSONValue* AValue);
    ~TKVJSONValue() override;

    QString AsString() const;
    // Truncated toward zero.
    int AsInteger() const;
    double AsFloat() const;
    bool AsBoolean() const;
    // ISO 8601, returned in UTC.
    TDateTime AsDateTime() const;
    bool IsNull() const;
    // A string or a number.
    bool IsString() const;
    bool IsNumber() const;
    bool IsBoolean() const;
    bool IsDateTime() const;
    QString ToString() const;
    TKVJSONValue* GetValueByPath(const QString& APath) const;

    static TKVJSONValue* Str(const QString& AValue);
    static TKVJSONValue* Num(double AValue);
    static TKVJSONValue* Int(int AValue);
    static TKVJSONValue* Bool(bool AValue);
    // "YYYY-MM-DDThh:nn:ss.zzzZ", the value taken as UTC.
    static TKVJSONValue* DT(TDateTime AValue);
    static TKVJSONValue* Null();

    TJSONValue* FValue;
};

class TKVJSONArray : public TObject {
    KV_OBJECT(TKVJSONArray, TObject)
public:
    TKVJSONArray();
    // Takes hold of an array made elsewhere.
    explicit TKVJSONArray(TJSONArray* AArray);
    ~TKVJSONArray() override;
    // "Invalid JSON Array" when the text does not parse.
    static TKVJSONArray* CreateFromJSON(const QString& AJSON);

    void AddValue(TKVJSONValue* AValue);
    // The platform's index error outside the array.
    TKVJSONValue* GetItem(int Index) const;
    int Count() const;
    void AddObject(class TKVJSONObject* AObject);
    void AddArray(TKVJSONArray* AArray);
    // "Index %d is out of bounds" outside the array.
    void Remove(int Index);
    // Removes the last element whose JSON text equals the value's;
    // "Value not found in array" when none does.
    void RemoveValue(TKVJSONValue* AValue);
    TKVJSONArray* Clone() const;
    void Merge(TKVJSONArray* AOther);
    QString ToJSONString() const;
    void Clear();

    TJSONArray* FArray;
};

class TKVJSONPair : public TObject {
    KV_OBJECT(TKVJSONPair, TObject)
public:
    TKVJSONPair(const QString& AKey, TKVJSONValue* AValue);
    // Takes hold of a pair made elsewhere.
    explicit TKVJSONPair(TJSONPair* APair);
    ~TKVJSONPair() override;

    QString Key() const;
    TKVJSONValue* Value() const;

    TJSONPair* FPair;
};

class TKVJSONObject : public TObject {
    KV_OBJECT(TKVJSONObject, TObject)
public:
    TKVJSONObject();
    explicit TKVJSONObject(TJSONObject* AObject);
    ~TKVJSONObject() override;
    // "Invalid JSON object" when the text does not parse.
    static TKVJSONObject* CreateFromJSON(const QString& AJSON);

    // Appends; a member of the same key stays.
    void AddPair(const QString& AKey, TKVJSONValue* AValue);
    void AddJsonPair(TKVJSONPair* APair);
    // The first member of that key, if any.
    void RemovePair(const QString& AKey);
    TKVJSONValue* GetValueByPath(const QString& APath) const;
    // The first member's value; 'Key "k" not found.' when there is none.
    TKVJSONValue* GetValue(const QString& AKey) const;
    // Replaces the first member of that key by one at the end.
    void SetValue(const QString& AKey, TKVJSONValue* AValue);
    TKVJSONPair* GetValueAsPair(int APairIndex) const;
    int Count() const;
    void AddObject(const QString& AKey, TKVJSONObject* AObject);
    void AddArray(const QString& AKey, TKVJSONArray* AArray);
    QString ToJSONString() const;
    bool HasKey(const QString& AKey) const;
    TKVJSONObject* Clone() const;
    // Appends deep copies of the other object's members (itself: doubles).
    void Merge(TKVJSONObject* AOther);
    void Clear();

    TJSONObject* FObject;
};

class TKVJSON : public TObject {
    KV_OBJECT(TKVJSON, TObject)
public:
    static TKVJSONObject* LoadObjectFromFile(const QString& AFilePath);
    // Compact JSON in UTF-8 with a byte-order mark; the file is replaced.
    static void SaveObjectToFile(TKVJSONObject* AObject, const QString& AFilePath);
    static bool IsValidJSON(const QString& AJSON);
    static TKVJSONObject* ParseToJSONObject(const QString& AJSON);
    static QString ParseObjectToString(TKVJSONObject* AObject);
    static TKVJSONArray* ParseToJSONArray(const QString& AJSON);
    static QString ParseArrayToString(TKVJSONArray* AArray);
};

} // namespace kv
