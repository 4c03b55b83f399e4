// Datasets to JSON and back with the serialisation pack's defaults.

#include "platform/data/database_error.h"
#include "platform/data/dataset_json.h"
#include "platform/data/field_kinds.h"
#include "platform/rtl/json.h"
#include "platform/rtl/json_reader.h"

#include "tests/platform/data/data_test_support.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Checks how a dataset is written as JSON text and how JSON is loaded back into a memory table.
// Most tests build a table, load a text or write one, and then compare field kinds, values, cursor
// and state; the round trip does both and writes a second time. Loads into a table without fields
// show how the fields are derived from the JSON, and loads into a prepared table show how values
// are converted, skipped or refused. Failed loads are checked for what they leave behind as well
// as for their message.
QString Json(TDataSet& ds) {
    return DataSetToJSONString(ds);
}

// Has no field definitions and is not open, so a load must define the fields itself. Tests can
// then read Active() to see whether a load did anything.
std::unique_ptr<TFDMemTable> Fresh() {
    return std::make_unique<TFDMemTable>(nullptr);
}

// One record with a value of every kind, and one of nulls.
std::unique_ptr<TFDMemTable> EveryKind() {
    auto t = std::make_unique<TFDMemTable>(nullptr);
    // The order of this table becomes the order of the members in the written text, which the
    // round trip compares literally. Adding or moving a kind means changing the expected strings
    // too.
    const struct {
        const char* name;
        TFieldType type;
    } kinds[] = {{"S", ftString},    {"WS", ftWideString}, {"G", ftGuid},      {"I", ftInteger},
                 {"SI", ftSmallint}, {"W", ftWord},        {"A", ftAutoInc},   {"L", ftLargeint},
                 {"F", ftFloat},     {"C", ftCurrency},    {"BCD", ftBCD},     {"B", ftBoolean},
                 {"D", ftDate},      {"T", ftTime},        {"DT", ftDateTime}, {"TS", ftTimeStamp},
                 {"BL", ftBlob},     {"GR", ftGraphic},    {"M", ftMemo},      {"WM", ftWideMemo},
                 {"BY", ftBytes},    {"FM", ftFMTBcd}};
    for (const auto& k : kinds) t->FieldDefs()->Add(k.name, k.type);
    t->CreateDataSet();
    t->Append();
    // Some values sit at awkward points on purpose: -9007199254740993 is one past 2^53 in size and
    // would change if it passed through a double, and 0.1 + 0.2 needs 17 significant digits to
    // read back as the same number.
    auto set = [&](const char* name, const Variant& v) { t->FieldByName(name)->SetAsVariant(v); };
    set("S", QString::fromUtf8("q\"uote\\ \n çş / \xF0\x9F\x98\x80"));
    set("WS", QStringLiteral("wide"));
    set("G", QStringLiteral("{0F3A6C2E-1B2D-4E5F-8A9B-0C1D2E3F4A5B}"));
    set("I", -2147483647);
    set("SI", -3);
    set("W", 65535);
    set("A", 7);
    set("L", Variant::FromInt64(-9007199254740993));
    set("F", 0.1 + 0.2);
    set("C", 12.5);
    set("BCD", Variant::FromCurrencyScaled(-123456789)); // -12345.6789
    set("B", true);
    // The same moment goes into all four kinds. The expected text shows what each keeps: D only
    // 2024-01-05, T only 10:20:30.250, DT and TS both parts.
    const TDateTime when = EncodeDate(2024, 1, 5) + EncodeTime(10, 20, 30, 250);
    for (const char* d : {"D", "T", "DT", "TS"}) t->FieldByName(d)->SetAsDateTime(when);
    set("BL", Variant::FromAnsiString(QByteArray("\x00\x01\xFEz", 4)));
    set("GR", Variant::FromAnsiString(QByteArray("GIF89a")));
    set("M", QStringLiteral("line 1\r\nline 2"));
    set("WM", QString(5000, u'ş'));
    set("BY", Variant::FromAnsiString(QByteArray("\x7F")));
    set("FM", 1e-7);
    t->Post();
    t->Append();
    t->Post(); // every field null
    t->First();
    return t;
}

} // namespace

TEST(DataSetJSON, EveryKindWritesInItsFormAndReadsBackEqual) {
    TPinnedSettings fs(u','); // numbers are written with "." whatever the locale
    auto t = EveryKind();
    const QString text = Json(*t);
    // A slash is written as \/ while letters outside ASCII stay as they are. Blobs are Base64: the
    // four bytes 00 01 FE 7A become AAH+eg==, so a zero byte does not end the value.
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(
        R"([{"S":"q\"uote\\ \n çş \/ 😀","WS":"wide","G":"{0F3A6C2E-1B2D-4E5F-8A9B-0C1D2E3F4A5B}",)"
        R"("I":-2147483647,"SI":-3,"W":65535,"A":7,"L":-9007199254740993,"F":0.30000000000000004,"C":12.5,)"
        R"("BCD":-12345.6789,"B":true,"D":"2024-01-05","T":"10:20:30.250","DT":"2024-01-05T10:20:30.250Z",)"
        R"("TS":"2024-01-05T10:20:30.250Z","BL":"AAH+eg==","GR":"R0lGODlh","M":"line 1\r\nline 2","WM":")")))
        << text.left(600).toStdString();
    // Only the two ends are compared here, because the 5000 letters of WM lie between them.
    EXPECT_TRUE(text.endsWith(
        R"(","BY":"fw==","FM":1e-07},{"S":null,"WS":null,"G":null,"I":null,"SI":null,"W":null,"A":null,"L":null,"F":null,"C":null,"BCD":null,"B":null,"D":null,"T":null,"DT":null,"TS":null,"BL":null,"GR":null,"M":null,"WM":null,"BY":null,"FM":null}])"))
        << text.right(400).toStdString();

    // Into a dataset of the same fields: every value as it was.
    auto back = std::make_unique<TFDMemTable>(nullptr);
    // Only names and types are copied and CreateDataSet is not called, so the load has to open the
    // table from these definitions.
    for (int i = 0; i < t->FieldDefs()->Count(); ++i)
        back->FieldDefs()->Add(t->FieldDefs()->Items(i)->Name(), t->FieldDefs()->Items(i)->DataType());
    LoadDataSetFromJSON(*back, text);
    ASSERT_EQ(back->RecordCount(), 2);
    // Both cursors are on their first record: writing left t where it was, and the load leaves the
    // new table at its start. VType is compared along with the text, since a value that came back
    // as a string could still read the same.
    for (TField* f : t->Fields()->List()) {
        TField* g = back->FieldByName(f->FieldName());
        EXPECT_EQ(g->AsVariant().VType(), f->AsVariant().VType()) << f->FieldName().toStdString();
        EXPECT_EQ(g->AsString(), f->AsString()) << f->FieldName().toStdString();
    }
    back->Last();
    for (TField* f : back->Fields()->List()) EXPECT_TRUE(f->IsNull()) << f->FieldName().toStdString();
    // This covers the whole text, including the long memo that the two end checks pass over. The
    // cursor is on the last record when writing starts, yet both records must appear.
    EXPECT_EQ(Json(*back), text);
}

TEST(DataSetJSON, WritingFollowsThePacksDefaults) {
    auto t = MakeTable({{"X", ftString}}, {{QStringLiteral("x")}, {QStringLiteral("y")}});
    EXPECT_EQ(Json(*t), QString(R"(["x","y"])")); // one field: bare values
    TDataSetJSONOptions objects;
    // With value records off, a dataset of one field is written as objects, like a dataset of
    // several fields.
    objects.FValueRecords = false;
    EXPECT_EQ(DataSetToJSONString(*t, objects), QString(R"([{"X":"x"},{"X":"y"}])"));

    auto u = MakeTable({{"Shown", ftString}, {"Hidden", ftInteger}, {"BL", ftBlob}},
                       {{QStringLiteral("a"), 1, Variant::FromAnsiString("raw")}});
    // An invisible field is left out of the output altogether; it is not written as null.
    u->FieldByName("Hidden")->SetVisible(false);
    TDataSetJSONOptions raw;
    raw.FBase64Blobs = false;
    EXPECT_EQ(DataSetToJSONString(*u, raw), QString(R"([{"Shown":"a","BL":"raw"}])"));
    // The last argument is the number of spaces per level. Default options are back in force, so
    // the blob is Base64 again and the bytes of "raw" become cmF3.
    EXPECT_EQ(DataSetToJSONString(*u, {}, 4),
              QString("[\n    {\n        \"Shown\": \"a\",\n        \"BL\": \"cmF3\"\n    }\n]"));

    // The cursor stays; a pending edit is posted first.
    auto v = MakeTable({{"N", ftInteger}}, {{1}, {2}, {3}});
    v->SetRecNo(2);
    v->Edit();
    v->FieldByName("N")->SetAsInteger(20);
    EXPECT_EQ(Json(*v), QString("[1,20,3]"));
    EXPECT_EQ(v->RecNo(), 2);
    EXPECT_EQ(v->State(), dsBrowse);

    // A filtered dataset writes the records that pass.
    v->SetFilter("N > 1");
    v->SetFiltered(true);
    EXPECT_EQ(Json(*v), QString("[20,3]"));
    v->Close();
    // A closed dataset gives an empty array and no error, although moving the cursor of a closed
    // dataset raises one.
    EXPECT_EQ(Json(*v), QString("[]"));
    // The caller owns the returned array and has to free it.
    std::unique_ptr<TJSONArray> a(DataSetToJSONValue(*t));
    EXPECT_EQ(a->Count(), 2);
}

TEST(DataSetJSON, TheFirstObjectDefinesTheFields) {
    TPinnedSettings fs;
    auto t = Fresh();
    // The kinds follow the JSON values of the first object: text, null and a nested object give
    // ftString of size 4096, a number ftFloat and a boolean ftBoolean. A text above 4096
    // characters gives ftWideMemo, so the 4097 characters of "long" cross the limit and the 4096
    // of "edge" just fit.
    LoadDataSetFromJSON(*t, QString(R"([{"a":"x","n":1.5,"b":true,"z":null,"o":{"k":[1]},"long":")") +
                                QString(4097, u'y') + R"(","edge":")" + QString(4096, u'e') +
                                R"("},{"a":"y","later":"dropped","n":"2.5","A":"second a"}])");
    ASSERT_TRUE(t->Active());
    const struct {
        const char* name;
        TFieldType type;
        int size;
    } expected[] = {{"a", ftString, 4096},   {"n", ftFloat, 0},     {"b", ftBoolean, 0},
                    {"z", ftString, 4096},   {"o", ftString, 4096}, {"long", ftWideMemo, 0},
                    {"edge", ftString, 4096}};
    ASSERT_EQ(t->FieldCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t->Fields()->Fields(i)->FieldName(), QString(expected[i].name));
        EXPECT_EQ(t->Fields()->Fields(i)->DataType(), expected[i].type) << expected[i].name;
        // A zero in the table means that the size is not checked, not that it should be zero.
        if (expected[i].size) {
            EXPECT_EQ(t->Fields()->Fields(i)->Size(), expected[i].size);
        }
    }
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_TRUE(t->FieldByName("z")->IsNull());
    // A nested object is stored as its compact JSON text; its members do not become fields.
    EXPECT_EQ(t->FieldByName("o")->AsString(), QString(R"({"k":[1]})"));
    EXPECT_EQ(t->FieldByName("long")->AsString().size(), 4097);
    t->Next();
    EXPECT_EQ(t->FieldByName("a")->AsString(), QString("y")); // the first member of a name fills the field
    EXPECT_DOUBLE_EQ(t->FieldByName("n")->AsFloat(), 2.5);    // a number given as text
    // The second object has no "b", and a missing member leaves the field null.
    EXPECT_TRUE(t->FieldByName("b")->IsNull());
    EXPECT_EQ(t->FindField("later"), nullptr);
}

TEST(DataSetJSON, ReadingWalksArraysAndFillsOneFieldDataSets) {
    auto t = Fresh();
    // Arrays inside arrays are only containers: the load goes down into them and adds a record for
    // each object, in the order of the text. The first object defines the fields even though it
    // lies one level down.
    LoadDataSetFromJSON(*t, R"([[{"a":1}],[[{"a":2}]],{"a":3}])");
    EXPECT_EQ(Column(*t, "a").join(','), QString("1,2,3"));
    // Scalars need exactly one field.
    auto one = MakeTable({{"V", ftString}});
    // ["y"] is walked as an array and gives the record y. The null still adds a record, with its
    // field null, and 7 is converted to text.
    LoadDataSetFromJSON(*one, R"(["x",["y"],null,7])");
    EXPECT_EQ(Column(*one, "V").join(','), QString("x,y,<null>,7"));
    auto fresh = Fresh();
    fresh->SetName("Reply");
    try {
        LoadDataSetFromJSON(*fresh, R"(["x"])");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString("[Reply] Invalid field count"));
    }
    // The refused load leaves the table closed, so the same table can take the next one.
    EXPECT_FALSE(fresh->Active());
    // A single object is one record; other texts load nothing.
    LoadDataSetFromJSON(*fresh, R"(  {"k":"v"} )");
    EXPECT_EQ(fresh->RecordCount(), 1);
    // An empty first object names no fields; its records have none.
    auto empty = Fresh();
    LoadDataSetFromJSON(*empty, R"([{},{"a":1}])");
    EXPECT_EQ(empty->FieldCount(), 0);
    EXPECT_EQ(empty->RecordCount(), 2);
    EXPECT_EQ(Json(*empty), QString("[{},{}]"));
    auto none = Fresh();
    // Blank text, an empty array, bare scalars and text that is not JSON are passed over without
    // an error. The malformed texts that do raise in AFailedLoadChangesNothing all begin with a
    // bracket or a brace.
    for (const char* nothing : {"", "  ", "[]", "null", "12", "\"text\"", "<html>"}) {
        LoadDataSetFromJSON(*none, nothing);
        EXPECT_FALSE(none->Active()) << nothing;
    }
}

TEST(DataSetJSON, AFailedLoadChangesNothing) {
    auto t = Fresh();
    // In order: a text cut short, a member without a value, text after the end, and a lone
    // surrogate. The first and third hold a complete object before the fault, and not even its
    // field definitions may remain.
    for (const char* bad : {"[{\"a\":1},", "{\"a\":}", "[{\"a\":1}] x", "[\"\\ud800\"]"}) {
        try {
            LoadDataSetFromJSON(*t, bad);
            ADD_FAILURE() << bad;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString("JSON not defined")) << bad;
        }
        EXPECT_FALSE(t->Active()) << bad;
        EXPECT_EQ(t->FieldDefs()->Count(), 0) << bad;
    }
    auto full = MakeTable({{"N", ftInteger}, {"B", ftBoolean}}, {{1, true}});
    // A value the field cannot take: the field's error, and no record is added.
    EXPECT_THROW(LoadDataSetFromJSON(*full, R"([{"N":2,"B":true},{"N":3,"B":"maybe"}])"), EDatabaseError);
    // The object with N 2 was valid, but it is not kept either: a load adds all its records or
    // none, so the count stays at 1.
    EXPECT_EQ(full->RecordCount(), 1);
    LoadDataSetFromJSON(*full, R"([{"N":2,"B":"false"},{"N":"3","B":1}])"); // texts and numbers convert
    EXPECT_EQ(Column(*full, "N").join(','), QString("1,2,3"));
    EXPECT_EQ(Column(*full, "B").join(','), QString("True,False,True"));
}

TEST(DataSetJSON, ReadOnlyAndInvisibleFieldsAreSkipped) {
    auto t = MakeTable({{"A", ftString}, {"R", ftString}, {"H", ftString}});
    t->FieldByName("R")->SetReadOnly(true);
    t->FieldByName("H")->SetVisible(false);
    // The values for R and H are dropped without an error, whereas writing to a read-only field
    // directly raises one.
    LoadDataSetFromJSON(*t, R"([{"a":"1","r":"2","h":"3"}])"); // names ignore case
    EXPECT_EQ(t->FieldByName("A")->AsString(), QString("1"));
    EXPECT_TRUE(t->FieldByName("R")->IsNull());
    EXPECT_TRUE(t->FieldByName("H")->IsNull());
}

TEST(DataSetJSON, NumbersGivenAsTextFollowTheLocaleThenThePoint) {
    TPinnedSettings comma(u',');
    auto t = MakeTable({{"F", ftFloat}, {"I", ftInteger}});
    // With a comma as the decimal separator "12,5" is read directly, and "12.5" succeeds on the
    // second attempt, with a point. Writing "12.5" through SetAsString under such settings raises
    // instead. Empty text loads as null.
    LoadDataSetFromJSON(*t, R"([{"F":"12,5","I":"7"},{"F":"12.5","I":12.0},{"F":"","I":null}])");
    EXPECT_EQ(Column(*t, "F").join('|'), QString("12,5|12,5|<null>"));
    EXPECT_EQ(Column(*t, "I").join('|'), QString("7|12|<null>"));
}

TEST(DataSetJSON, ModelValuesLoadLikeText) {
    std::unique_ptr<TJSONValue> v(TJSONValue::ParseJSONValue(QString(R"([{"a":"x","n":2}])")));
    auto t = Fresh();
    // The load takes the value by reference and leaves it with its owner, so v still frees it.
    LoadDataSetFromJSONValue(*t, *v);
    EXPECT_EQ(Json(*t), QString(R"([{"a":"x","n":2}])"));
}

TEST(DataSetJSON, TheReadersRefusalsAreNamed) {
    QByteArray deep(100000, '[');
    deep += "{\"a\":1}" + QByteArray(100000, ']');
    // The lengths 23 and 12 are spelled out because a QByteArray made from the bare literal would
    // stop at the NUL, leaving an ordinary one-record text of 11 bytes.
    const struct {
        QByteArray text;
        const char* error;
    } cases[] = {
        {QByteArray("[{\"a\":\"x\"}]\0[{\"a\":\"y\"}]", 23), kJSONHoldsNul}, // not one record and silence
        {QByteArray("[{\"a\":\"x\"}]\0", 12), kJSONHoldsNul},                // a NUL is no blank
        {deep, kJSONNestingTooDeep},
    };
    for (const auto& c : cases) {
        auto t = Fresh();
        try {
            LoadDataSetFromJSONUtf8(*t, c.text);
            ADD_FAILURE() << c.error;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.error));
        }
        EXPECT_FALSE(t->Active());
    }
    // The text form reads the same way.
    auto t = Fresh();
    // This counts on the NUL surviving the conversion to QString; without it the text would load
    // as one record and nothing would be thrown.
    EXPECT_THROW(LoadDataSetFromJSON(*t, QString::fromUtf8(cases[0].text)), EDatabaseError);
}
