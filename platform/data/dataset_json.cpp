/*
 * Writes a dataset's records as a JSON array and fills a dataset from JSON. Writing settles the
 * fields and their key texts once, then reads the stored records by index and passes them to a
 * TJSONWriter. Reading is driven by events: Load hands a TDataSetLoader to a reader, the loader
 * matches each member name to a field and puts the value into the record its appender has started.
 * A dataset without fields or definitions has its first object held back, turned into definitions
 * and then replayed as the first record. Load commits after the last event and rolls back on any
 * exception.
 */
#include "platform/data/dataset_json.h"

#include "platform/data/database_error.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/iso8601.h"
#include "platform/rtl/json.h"
#include "platform/rtl/json_reader.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/strings.h"

#include <memory>
#include <string>

namespace kv {

// ------------------------------------------------------------ writing

namespace {

// What WriteValue needs to know of a field, gathered once before the record loop. FValueIndex is
// the field number less one, the place of the value in a record's value vector.
struct TWrittenField {
    TFieldType FType;
    TValueClass FClass;
    int FValueIndex;
    QString FKey; // written by the writer, quotes and colon included
};

// Null and empty values are settled first, so the conversions below meet real values only. The
// form follows the field's class; a field of class Variant leaves the first switch and is written
// by what the value itself holds.
void WriteValue(TJSONWriter& w, const TWrittenField& f, const Variant& v, bool base64) {
    if (v.IsNull() || v.IsEmpty()) {
        w.Null();
        return;
    }
    switch (f.FClass) {
    case TValueClass::Text: w.String(v.IsUString() ? v.RawString() : v.AsString()); return;
    case TValueClass::Integer:
    case TValueClass::LargeInt: w.Number(static_cast<std::int64_t>(v.AsInt64())); return;
    case TValueClass::Float: w.Number(v.AsDouble()); return;
    case TValueClass::Currency:
        // The scaled amount is formatted as text with invariant settings, so no double is made
        // here and the separator does not follow the process's settings.
        w.Number(QStringView(CurrToStr(v.AsCurrencyScaled(), TFormatSettings::Invariant())));
        return;
    case TValueClass::Boolean: w.Bool(v.AsBoolean()); return;
    case TValueClass::DateTime: {
        // "YYYY-MM-DDThh:nn:ss.zzzZ": the date and the time are its parts.
        const QString iso = DateToISO8601(v.AsDateTime());
        // From "2024-03-05T14:07:09.250Z" a date field takes the first 10 characters,
        // "2024-03-05", and a time field the 12 from position 11, "14:07:09.250", which drops both
        // the T and the Z.
        if (f.FType == ftDate)
            w.String(QStringView(iso).left(10));
        else if (f.FType == ftTime)
            w.String(QStringView(iso).mid(11, 12));
        else
            w.String(iso);
        return;
    }
    case TValueClass::Bytes: {
        const QByteArray bytes = v.AsAnsiString();
        // Latin-1 turns each byte into the character of the same number, so without Base64 the
        // text has one character for each byte.
        w.String(QString::fromLatin1(base64 ? bytes.toBase64() : bytes));
        return;
    }
    case TValueClass::Variant: break;
    }
    switch (v.VType()) {
    case varBoolean: w.Bool(v.RawBool()); return;
    case varDate: w.String(DateToISO8601(v.RawDouble())); return;
    case varSingle:
    case varDouble:
    case varCurrency: w.Number(v.AsDouble()); return;
    default: break;
    }
    // Booleans have returned above, so they cannot come out as numbers here. What is neither
    // ordinal nor one of the cases above is written as text.
    if (v.IsOrdinalKind())
        w.Number(static_cast<std::int64_t>(v.AsInt64()));
    else
        w.String(v.AsString());
}

} // namespace

void WriteDataSetJSON(TDataSet& ds, TJSONWriter& w, const TDataSetJSONOptions& options) {
    w.BeginArray();
    // Called before the emptiness test and the count, so that both see the dataset as this call
    // leaves it. A closed dataset skips it and still gets its empty array.
    if (ds.Active()) ds.CheckBrowseMode();
    if (!ds.Active() || ds.IsEmpty()) {
        w.EndArray();
        return;
    }
    // The key texts are made here once per field and go out through RawKey for each record, which
    // spares quoting the same names again and again.
    std::vector<TWrittenField> fields;
    for (TField* f : ds.Fields()->List()) {
        if (!f->Visible()) continue;
        fields.push_back(
            {f->DataType(), ValueClassOf(f->DataType()), f->FieldNo() - 1, w.KeyText(f->FieldName())});
    }
    // The count takes in invisible fields: a dataset of two fields with one hidden still writes
    // objects, each with a single member.
    const bool bare = options.FValueRecords && ds.FieldCount() == 1;
    // A sole field that is invisible was left out by the loop above. It is added here because bare
    // records read fields.front(), which needs an entry; the key stays blank as bare values have
    // none.
    if (bare && fields.empty()) {
        TField* only = ds.Fields()->Fields(0);
        fields.push_back({only->DataType(), ValueClassOf(only->DataType()), only->FieldNo() - 1, QString()});
    }
    const int count = ds.RecordCount();
    for (int i = 0; i < count; ++i) {
        const std::vector<Variant>& values = ds.RecordValues(i);
        if (bare) {
            WriteValue(w, fields.front(), values[static_cast<std::size_t>(fields.front().FValueIndex)],
                       options.FBase64Blobs);
            continue;
        }
        w.BeginObject();
        for (const TWrittenField& f : fields) {
            w.RawKey(f.FKey);
            WriteValue(w, f, values[static_cast<std::size_t>(f.FValueIndex)], options.FBase64Blobs);
        }
        // The estimate below adds a quarter to the size so far for each further record: with 200
        // written after the first of 11 records it asks for 200 + 200 * 10 * 5 / 4 = 2700. Bare
        // values never get here and grow the writer as they go.
        w.EndObject();
        // Records are alike: room for all of them at the size of the first.
        if (i == 0 && count > 1) w.Reserve(w.Size() + w.Size() * (count - 1) * 5 / 4);
    }
    w.EndArray();
}

QString DataSetToJSONString(TDataSet& ds, const TDataSetJSONOptions& options, int indentation) {
    TJSONWriter w(jfText, indentation);
    WriteDataSetJSON(ds, w, options);
    return w.Take();
}

// Goes by way of the compact text and parses it again. The static_cast checks nothing; it rests on
// WriteDataSetJSON always writing an array as the outermost value.
TJSONArray* DataSetToJSONValue(TDataSet& ds, const TDataSetJSONOptions& options) {
    TJSONValue* v = TJSONValue::ParseJSONValue(DataSetToJSONString(ds, options));
    return static_cast<TJSONArray*>(v);
}

// ------------------------------------------------------------ reading

namespace {

// Longer first values make a memo instead of a text of this size.
constexpr int kTextFieldSize = 4096;

// One JSON scalar (or a nested value as its JSON text).
struct TJSONScalar {
    enum TKind { skNull, skBool, skNumber, skString, skNested } FKind = skNull;
    bool FBool = false;
    double FNumber = 0;
    QString FText; // string, number as written, nested JSON text
};

// Fields that must not be filled are listed too, with FWritable false, so that the first entry is
// the only field of a one-field dataset whether it can be written or not.
struct TLoadedField {
    TField* FField;
    TValueClass FClass;
    int FValueIndex;
    bool FWritable;
    bool FBinary; // bytes that travel as Base64
};

// Receives the JSON events and appends records. An event belongs to one of three places: a nested
// value being captured as text, a record's member, or the list around the records; the tests are
// made in that order. Key chooses FTarget, and the value that follows uses it up.
class TDataSetLoader final : public TJSONEvents {
public:
    explicit TDataSetLoader(TDataSet& ds) : FDataSet(ds) {}

    // There is no appender when no record or element came, as with "[]"; a closed dataset then
    // stays closed.
    void Commit() {
        if (FAppender) FAppender->Commit();
    }

    // Leaves the dataset as it was before the load.
    void Rollback() {
        // The appender goes first, as it was made for the open dataset; definitions are cleared
        // only after closing. The two flags limit this to what the load itself did, so a dataset
        // that was already open stays open.
        FAppender.reset();
        if (FOpenedHere && FDataSet.Active()) FDataSet.Close();
        if (FDefinedHere) FDataSet.FieldDefs()->Clear();
    }

    bool BeginObject() override {
        // Inside a capture an object only deepens it. Inside a record it is the value of a member
        // and starts a capture; elsewhere it is a new record.
        if (Capturing()) return Capture([&] { FCapture->BeginObject(); }, +1);
        if (FInRecord) return StartCapture(true);
        StartRecord();
        return true;
    }
    bool EndObject() override {
        if (Capturing()) return EndCapture([&] { FCapture->EndObject(); });
        FinishRecord();
        return true;
    }
    bool BeginArray() override {
        if (Capturing()) return Capture([&] { FCapture->BeginArray(); }, +1);
        if (FInRecord) return StartCapture(false);
        // Arrays in the list are walked into.
        return true;
    }
    bool EndArray() override {
        if (Capturing()) return EndCapture([&] { FCapture->EndArray(); });
        return true;
    }
    bool Key(std::string_view utf8) override {
        if (Capturing()) return Capture([&] { FCapture->Key(JSONUtf8Text(utf8)); }, 0);
        ResolveMember(utf8);
        // Counted for names without a field as well, so that a position means the same member in
        // each record of the same shape.
        ++FMemberIndex;
        return true;
    }
    bool Null() override {
        return Scalar([&](TJSONScalar& s) { s.FKind = TJSONScalar::skNull; }, [&] { FCapture->Null(); });
    }
    bool Bool(bool value) override {
        return Scalar(
            [&](TJSONScalar& s) {
                s.FKind = TJSONScalar::skBool;
                s.FBool = value;
            },
            [&] { FCapture->Bool(value); });
    }
    bool Number(const TJSONNumberToken& n) override {
        // The fast path refuses while a capture runs, so a number within a nested value always
        // reaches the writer through Scalar.
        if (FastNumber(n)) return true;
        return Scalar(
            [&](TJSONScalar& s) {
                s.FKind = TJSONScalar::skNumber;
                s.FNumber = n.AsDouble();
                s.FText = n.Text();
            },
            [&] { FCapture->Number(QStringView(n.Text())); });
    }
    bool String(std::string_view utf8) override {
        if (FastString(utf8)) return true;
        return Scalar(
            [&](TJSONScalar& s) {
                s.FKind = TJSONScalar::skString;
                s.FText = JSONUtf8Text(utf8);
            },
            [&] { FCapture->String(JSONUtf8Text(utf8)); });
    }

private:
    // ---- where values go

    bool Capturing() const { return FCaptureDepth > 0; }

    template <class F> bool Capture(F write, int depthChange) {
        write();
        FCaptureDepth += depthChange;
        return true;
    }

    bool StartCapture(bool object) {
        FCapture = std::make_unique<TJSONWriter>(jfText);
        if (object)
            FCapture->BeginObject();
        else
            FCapture->BeginArray();
        // One level stands for the bracket just written, so the depth returns to zero exactly at
        // its partner.
        FCaptureDepth = 1;
        return true;
    }

    // For the member value {"a":[1]} the depth runs 1, 2, 1, 0, and at 0 the whole text becomes
    // one nested scalar. FTarget still names the member's own field then, because keys met during
    // a capture never reach ResolveMember.
    template <class F> bool EndCapture(F write) {
        write();
        if (--FCaptureDepth > 0) return true;
        TJSONScalar s;
        s.FKind = TJSONScalar::skNested;
        s.FText = FCapture->Take();
        FCapture.reset();
        Member(s);
        return true;
    }

    // Exactly one of the two actions runs: write copies the value into the capture, fill builds a
    // scalar. The scalar goes to the current member, or to Element when no record is open.
    template <class Fill, class Write> bool Scalar(Fill fill, Write write) {
        if (Capturing()) {
            write();
            return true;
        }
        TJSONScalar s;
        fill(s);
        if (FInRecord)
            Member(s);
        else
            Element(s);
        return true;
    }

    // ---- records

    // definitionsDone: the first object has named the fields (perhaps none).
    void Prepare(bool definitionsDone = false) {
        // Called for each record and element but carried through once. For a closed dataset with
        // neither fields nor definitions it only sets FNeedsDefinitions and leaves the rest to a
        // second call from DefineFromFirstObject.
        if (FPrepared) return;
        if (!FDataSet.Active()) {
            if (!definitionsDone && FDataSet.FieldDefs()->Count() == 0 && FDataSet.FieldCount() == 0) {
                FNeedsDefinitions = true;
                return;
            }
            FDataSet.Open();
            FOpenedHere = true;
        }
        // The appender and the field list wait until the dataset is open, since opening can create
        // the fields from the definitions.
        FAppender = std::make_unique<TDataSet::TAppender>(FDataSet);
        for (TField* f : FDataSet.Fields()->List()) {
            const TValueClass cls = ValueClassOf(f->DataType());
            FFields.push_back(
                {f, cls, f->FieldNo() - 1, f->Visible() && !f->ReadOnly(), cls == TValueClass::Bytes});
        }
        // Zero means never filled: StartRecord raises the stamp before any member is resolved, so
        // the first stamp in use is above zero.
        FSetIn.assign(FFields.size(), 0);
        FPrepared = true;
    }

    void StartRecord() {
        Prepare();
        FInRecord = true;
        FMemberIndex = 0;
        // A new stamp makes all entries of FSetIn out of date at once, with no need to clear them
        // for each record.
        ++FRecordStamp;
        if (FNeedsDefinitions)
            FFirstMembers.clear();
        else
            FAppender->StartRecord();
    }

    // In the definitions case no appender exists yet, and the members collected so far are turned
    // into fields and a record here.
    void FinishRecord() {
        FInRecord = false;
        if (FNeedsDefinitions)
            DefineFromFirstObject();
        else
            FAppender->FinishRecord();
    }

    // The first object names the fields; then it becomes the first record.
    void DefineFromFirstObject() {
        TFieldDefs* defs = FDataSet.FieldDefs();
        for (const auto& [key, value] : FFirstMembers) {
            // A repeated name is defined by its first value: {"a":1,"a":"x"} makes a float field.
            // The replay below keeps the first value too, so type and value agree.
            if (defs->IndexOf(key) >= 0) continue;
            // Null and nested values take the default branch. A null has no text and so gets the
            // text field; a nested value is measured by its JSON text, where 4096 characters still
            // fit and 4097 make a memo.
            switch (value.FKind) {
            case TJSONScalar::skNumber: defs->Add(key, ftFloat); break;
            case TJSONScalar::skBool: defs->Add(key, ftBoolean); break;
            default:
                // A longer first text would not fit a text field of the
                // default size; a memo keeps it, and writes back as a string.
                if (value.FText.size() > kTextFieldSize)
                    defs->Add(key, ftWideMemo);
                else
                    defs->Add(key, ftString, kTextFieldSize);
            }
        }
        FDefinedHere = true;
        // Cleared before the replay, because ResolveMember and Member would otherwise collect the
        // members again instead of filling fields.
        FNeedsDefinitions = false;
        // An empty first object names no fields: the records have none.
        Prepare(true);
        FAppender->StartRecord();
        ++FRecordStamp;
        std::vector<std::pair<QString, TJSONScalar>> members;
        members.swap(FFirstMembers);
        FMemberIndex = 0;
        for (auto& [key, value] : members) {
            const QByteArray utf8 = key.toUtf8();
            ResolveMember(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
            ++FMemberIndex;
            Member(value);
        }
        FAppender->FinishRecord();
    }

    // Finds the field of the member named utf8 (-1: none, or not to be filled).
    void ResolveMember(std::string_view utf8) {
        if (FNeedsDefinitions) {
            FFirstMembers.emplace_back(JSONUtf8Text(utf8), TJSONScalar());
            return;
        }
        // Records of one reply repeat their keys in the same order, so the key
        // at the same position is compared before anything is looked up.
        const auto position = static_cast<std::size_t>(FMemberIndex);
        // In the cache -2 marks a position not looked up yet, -1 a name without a field to fill,
        // and other values index FFields. Since -1 is kept as well, an unknown name that repeats
        // at its place costs one lookup for the whole load.
        if (position >= FKeyCache.size()) FKeyCache.resize(position + 1, {std::string(), -2});
        auto& cached = FKeyCache[position];
        // A different name at this position replaces the entry, so records with changing key order
        // still resolve correctly and only lose the saving.
        if (cached.second == -2 || cached.first != utf8) {
            cached.first.assign(utf8.data(), utf8.size());
            cached.second = -1;
            if (TField* f = FDataSet.FindField(JSONUtf8Text(utf8))) {
                for (std::size_t i = 0; i < FFields.size(); ++i)
                    if (FFields[i].FField == f && FFields[i].FWritable) cached.second = static_cast<int>(i);
            }
        }
        FTarget = cached.second;
        // The first member of a name fills the field.
        if (FTarget >= 0) {
            // In {"a":null,"a":2} the second member finds the current stamp and is dropped, so the
            // field stays null: a null counts as a first value too.
            if (FSetIn[static_cast<std::size_t>(FTarget)] == FRecordStamp)
                FTarget = -1;
            else
                FSetIn[static_cast<std::size_t>(FTarget)] = FRecordStamp;
        }
    }

    void Member(TJSONScalar& value) {
        if (FNeedsDefinitions) {
            // The last entry is the one ResolveMember added for this member's key, so a key must
            // come before each value.
            FFirstMembers.back().second = std::move(value);
            return;
        }
        if (FTarget >= 0) Fill(FFields[static_cast<std::size_t>(FTarget)], value);
        // The target serves one value only; Key must choose it anew.
        FTarget = -1;
    }

    // Takes a bare value in the list as a whole record, so [1,2] appends two. Such a value carries
    // no name and cannot define a field, which is why a dataset still without definitions is
    // refused. A field that is not writable gets its record but no value.
    void Element(TJSONScalar& value) {
        Prepare();
        if (FNeedsDefinitions || FDataSet.FieldCount() != 1)
            throw EDatabaseError(QStringLiteral("[%1] Invalid field count").arg(FDataSet.Name()));
        FAppender->StartRecord();
        if (FFields.front().FWritable) Fill(FFields.front(), value);
        FAppender->FinishRecord();
    }

    // The common cases without building a scalar first.
    bool FastString(std::string_view utf8) {
        // False is no failure: the caller then takes the general way through Scalar, which also
        // drops values that have no target.
        if (!FInRecord || Capturing() || FNeedsDefinitions || FTarget < 0) return false;
        const TLoadedField& f = FFields[static_cast<std::size_t>(FTarget)];
        if (f.FClass != TValueClass::Text) return false;
        // Written straight into the record's value slot, without the field's setter. That is why
        // only fields of class Text qualify.
        FAppender->Values()[static_cast<std::size_t>(f.FValueIndex)] = Variant(JSONUtf8Text(utf8));
        FTarget = -1;
        return true;
    }

    bool FastNumber(const TJSONNumberToken& n) {
        if (!FInRecord || Capturing() || FNeedsDefinitions || FTarget < 0) return false;
        const TLoadedField& f = FFields[static_cast<std::size_t>(FTarget)];
        // Asks for the exact type, not the class: other number fields go through Fill and their
        // own setters.
        if (f.FField->DataType() != ftFloat) return false;
        FAppender->Values()[static_cast<std::size_t>(f.FValueIndex)] = Variant(n.AsDouble());
        FTarget = -1;
        return true;
    }

    // Puts a JSON value into a field of the record being filled.
    static void Fill(const TLoadedField& target, const TJSONScalar& v) {
        // The setters work on the record being filled, so the appender's StartRecord must have run
        // before.
        TField* f = target.FField;
        if (v.FKind == TJSONScalar::skNull) {
            f->Clear();
            return;
        }
        switch (target.FClass) {
        case TValueClass::Text:
            if (v.FKind == TJSONScalar::skBool)
                f->SetAsString(v.FBool ? QStringLiteral("true") : QStringLiteral("false"));
            else
                f->SetAsString(v.FText);
            return;
        case TValueClass::Integer:
        case TValueClass::LargeInt:
        case TValueClass::Float:
        case TValueClass::Currency:
            if (v.FKind == TJSONScalar::skNumber) {
                // Whole numbers are read from their text because a double would round large ones:
                // 9007199254740993 would become 9007199254740992. Texts such as 1.5 or 1e3 are not
                // integers to TryStrToInt64 and go on as floats.
                std::int64_t whole = 0;
                if (target.FClass != TValueClass::Float && target.FClass != TValueClass::Currency &&
                    TryStrToInt64(v.FText, whole))
                    f->SetAsLargeInt(whole);
                else
                    f->SetAsFloat(v.FNumber);
            } else if (v.FKind == TJSONScalar::skString) {
                double d = 0;
                // With a comma as the process's separator "1,5" is read by the first attempt and
                // "1.5" by the second.
                if (TryStrToFloat(v.FText, d) || TryStrToFloat(v.FText, d, TFormatSettings::Invariant()))
                    f->SetAsFloat(d);
                else
                    f->SetAsString(v.FText); // the field's conversion error
            } else if (v.FKind == TJSONScalar::skBool) {
                f->SetAsBoolean(v.FBool);
            } else {
                f->SetAsString(v.FText);
            }
            return;
        case TValueClass::Boolean:
            if (v.FKind == TJSONScalar::skBool)
                f->SetAsBoolean(v.FBool);
            else if (v.FKind == TJSONScalar::skNumber)
                f->SetAsBoolean(v.FNumber != 0);
            else
                f->SetAsString(v.FText);
            return;
        case TValueClass::DateTime: {
            TDateTime d = 0;
            // A bare number is taken as a TDateTime itself, days since 1899-12-30 with the time as
            // the fraction: 45292.5 is noon on 2024-01-01.
            if (v.FKind == TJSONScalar::skNumber)
                f->SetAsDateTime(v.FNumber);
            else if (v.FKind == TJSONScalar::skString && TryISO8601ToDate(v.FText, d))
                f->SetAsDateTime(d);
            else if (v.FKind == TJSONScalar::skBool)
                f->SetAsBoolean(v.FBool);
            else
                f->SetAsString(v.FText);
            return;
        }
        case TValueClass::Bytes: {
            if (v.FKind == TJSONScalar::skString && target.FBinary) {
                // Strict decoding tells Base64 from plain text: "AQID" gives the bytes 1, 2, 3,
                // while "hello world" fails at the blank and is stored as its UTF-8 bytes. Plain
                // text that happens to be valid Base64, such as "abcd", is decoded.
                auto decoded = QByteArray::fromBase64Encoding(v.FText.toLatin1(),
                                                              QByteArray::AbortOnBase64DecodingErrors);
                f->SetAsBytes(decoded ? *decoded : v.FText.toUtf8());
            } else {
                f->SetAsBytes(v.FKind == TJSONScalar::skBool ? QByteArray(v.FBool ? "true" : "false")
                                                             : v.FText.toUtf8());
            }
            return;
        }
        case TValueClass::Variant: break;
        }
        // Only fields of class Variant get here, and nulls have returned above; strings and nested
        // values share the default branch.
        switch (v.FKind) {
        case TJSONScalar::skBool: f->SetAsVariant(Variant(v.FBool)); break;
        case TJSONScalar::skNumber: f->SetAsVariant(Variant(v.FNumber)); break;
        default: f->SetAsVariant(Variant(v.FText)); break;
        }
    }

    TDataSet& FDataSet;
    std::unique_ptr<TDataSet::TAppender> FAppender;
    std::vector<TLoadedField> FFields;
    std::vector<std::pair<std::string, int>> FKeyCache;
    std::vector<unsigned> FSetIn; // the record stamp that last filled each field
    unsigned FRecordStamp = 0;
    std::vector<std::pair<QString, TJSONScalar>> FFirstMembers;
    std::unique_ptr<TJSONWriter> FCapture;
    int FCaptureDepth = 0;
    int FMemberIndex = 0;
    int FTarget = -1;
    bool FInRecord = false;
    bool FPrepared = false;
    bool FNeedsDefinitions = false;
    // These two flags record what Rollback has to undo.
    bool FOpenedHere = false;
    bool FDefinedHere = false;
};

// The reader's refusals of a text that is JSON in form but not to be read
// (a NUL, too deep a nesting) say so; any other failure is "JSON not defined".
template <class Read> void Load(TDataSet& ds, Read read) {
    // Declared outside the try block so that the handler can still reach it.
    TDataSetLoader loader(ds);
    try {
        QString error;
        // A reader's false becomes an exception here, so that refusals and errors thrown by a
        // field share one way out through Rollback.
        if (!read(loader, error)) {
            if (error == QLatin1String(kJSONNestingTooDeep) || error == QLatin1String(kJSONHoldsNul))
                throw EDatabaseError(error);
            throw EDatabaseError(QStringLiteral("JSON not defined"));
        }
        // Inside the try block, so a commit that fails is rolled back as well.
        loader.Commit();
    } catch (...) {
        loader.Rollback();
        throw;
    }
}

// Blanks and control characters around the text do not count; a NUL
// does: it is part of the text, which the reader then refuses.
bool IsSkippedAround(char16_t c) {
    return c != 0 && c <= u' ';
}

// The first character that is not a blank or control character.
QChar FirstSignificant(QStringView text, qsizetype& start, qsizetype& end) {
    // start and end bound the significant text as a half-open range. For a blank text they meet
    // and the null QChar is returned, which matches neither bracket in the caller.
    start = 0;
    end = text.size();
    while (start < end && IsSkippedAround(text[start].unicode())) ++start;
    while (end > start && IsSkippedAround(text[end - 1].unicode())) --end;
    return start < end ? text[start] : QChar();
}

} // namespace

void LoadDataSetFromJSON(TDataSet& ds, const QString& text) {
    qsizetype start, end;
    const QChar first = FirstSignificant(text, start, end);
    // Returns before a loader exists, so text of another kind leaves the dataset untouched and
    // raises nothing.
    if (first != u'{' && first != u'[') return;
    LoadDataSetFromJSONUtf8(ds, QStringView(text).mid(start, end - start).toUtf8());
}

void LoadDataSetFromJSONUtf8(TDataSet& ds, const QByteArray& utf8) {
    // Trimmed here as well, because callers may come with UTF-8 directly and not through the
    // QString version.
    qsizetype start = 0, end = utf8.size();
    while (start < end && IsSkippedAround(static_cast<unsigned char>(utf8[start]))) ++start;
    while (end > start && IsSkippedAround(static_cast<unsigned char>(utf8[end - 1]))) --end;
    if (start >= end || (utf8[start] != '{' && utf8[start] != '[')) return;
    Load(ds, [&](TDataSetLoader& loader, QString& error) {
        return ReadJSONEvents(utf8.constData() + start, static_cast<std::size_t>(end - start), loader,
                              &error);
    });
}

void LoadDataSetFromJSONValue(TDataSet& ds, const TJSONValue& value) {
    if (value.Kind() != jkObject && value.Kind() != jkArray) return;
    // The value tree is replayed as the same events as a text, so all rules of the loader hold. No
    // reason is passed on, so a false result ends as "JSON not defined".
    Load(ds, [&](TDataSetLoader& loader, QString&) { return EmitJSONEvents(value, loader); });
}

} // namespace kv
