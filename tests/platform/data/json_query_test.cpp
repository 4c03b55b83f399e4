// The JSON-backed dataset: its own reader, the date rewrite of Post, the
// writer, and a cloud reply through JsonToQuery and back.

#include "platform/data/json_query.h"

#include "platform/data/database_error.h"
#include "platform/rtl/json.h"
#include "platform/rtl/reflection.h"

#include "tests/platform/data/data_test_support.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// Goes through SetJSON and so through the dataset's own reader, where Query below goes through
// JsonToQuery. The two type values differently: 12.50 becomes a text field here and a float field
// there. The local list may go out of scope because SetJSON copies its lines.
std::unique_ptr<TKvJSONQuery> Reader(const QString& json) {
    auto q = std::make_unique<TKvJSONQuery>(nullptr);
    TStringList lines;
    lines.SetText(json);
    q->SetJSON(&lines);
    return q;
}

// Gives "name:type" pairs in field order, so one comparison checks names, types and order
// together.
QString FieldsOf(TDataSet& ds) {
    QStringList out;
    for (TField* f : ds.Fields()->List()) out << f->FieldName() + ":" + FieldTypeName(f->DataType());
    return out.join(' ');
}

// Moves the cursor and leaves it at the end, so a test that needs a position must set it again
// afterwards. A null is written as "<null>" to keep it apart from an empty text and from the text
// "null", which the dataset's own reader stores for a JSON null.
QString Records(TDataSet& ds) {
    QStringList rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList row;
        for (TField* f : ds.Fields()->List()) row << (f->IsNull() ? "<null>" : f->AsString());
        rows << row.join(',');
    }
    return rows.join(" | ");
}

// JsonToQuery returns a raw pointer that the caller has to free; the unique_ptr takes it over at
// once.
std::unique_ptr<TKvJSONQuery> Query(const QString& reply) {
    return std::unique_ptr<TKvJSONQuery>(JsonToQuery(reply));
}

} // namespace

TEST(KvJSONQuery, ItsOwnReaderTypesTextAndBooleanFields) {
    struct {
        const char* json;
        const char* fields;
        const char* records;
        const char* why;
    } cases[] = {
        {R"([{"a":"x","b":1},{"a":"y","c":true}])", "a:ftString b:ftString c:ftBoolean",
         "x,1,<null> | y,<null>,True", "numbers stay texts"},
        {R"([{"n":12.50,"z":null}])", "n:ftString z:ftString", "12.50,null",
         "as written; null becomes the text null"},
        {R"([{"a":"x"},1,{"b":"y"}])", "a:ftString", "x | <null>", "the definition pass ends at the number"},
        {R"([{},{"a":"x"}])", "", "", "no fields: an empty first object ends the pass"},
        {R"([{"q\"k\/ey":"v"}])", "q\"k/ey:ftString", "v", "an escaped key names its field as it reads"},
        {"[{\"a\":\"1\"},\n{\"a\":\"2\"},\n{\"a\":\"3\"}]", "a:ftString", "1 | 2 | 3",
         "records in array order"},
    };
    // In the first case the fields are gathered over both objects: a and b from the first, c from
    // the second, and a record is null where its object lacks the name. In the third case the pass
    // stops at the 1, so b never becomes a field and its value is lost.
    for (const auto& c : cases) {
        auto q = Reader(QString::fromUtf8(c.json));
        EXPECT_EQ(FieldsOf(*q), QString::fromUtf8(c.fields)) << c.why;
        EXPECT_EQ(Records(*q), QString::fromUtf8(c.records)) << c.why;
    }
    // Texts that are not a non-empty array leave it closed and empty.
    for (const char* json : {R"({"a":1})", "12", "[]", "[{", "", "\"x\""}) {
        // Even the broken "[{" raises nothing here; the dataset just stays closed. JsonToQuery is
        // stricter and raises on a reply that is cut off.
        auto q = Reader(json);
        EXPECT_FALSE(q->Active()) << json;
        EXPECT_EQ(q->FieldDefs()->Count(), 0) << json;
        EXPECT_FALSE(q->Found()) << json;
        // The writer works on a closed dataset too and gives an empty array.
        EXPECT_EQ(q->GetJSONString(), QString("[]")) << json;
    }
}

TEST(KvJSONQuery, ItsOwnReaderRefusesMixedAndNestedValues) {
    // The first object makes the field a text field, and a boolean under the same name then
    // conflicts with it.
    EXPECT_THROW(Reader(R"([{"a":"x"},{"a":true}])"), EDataTypeCoersion);
    EXPECT_THROW(Reader(R"([{"a":true},{"a":null},{"a":false}])"), EDataTypeCoersion); // null made it text
    EXPECT_THROW(Reader(R"([{"a":{"b":1}}])"), EDataTypeUnsupported);
    EXPECT_THROW(Reader(R"([{"a":[1]}])"), EDataTypeUnsupported);
    try {
        // The same clash in reverse order ends differently: the field stays boolean through the
        // definition pass, and the text fails only when its record is filled. The error therefore
        // names the value and the field.
        Reader(R"([{"a":true},{"a":"x"}])");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString("'x' is not a valid boolean value for field 'a'"));
    }
    // The record whose value did not fit stays in insert state.
    auto q = std::make_unique<TKvJSONQuery>(nullptr);
    // Changing the list does not rebuild the records; UpdateDataset does. Reader cannot be used
    // here, because its query would be gone after the exception and the state could not be
    // checked.
    q->JSON()->SetText(R"([{"a":true},{"a":"x"}])");
    EXPECT_THROW(q->UpdateDataset(), EDatabaseError);
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(EDataTypeCoersion().Message(), QString());
}

TEST(KvJSONQuery, JSONPropertyCopiesLinesAndANilListOnlyEmptiesIt) {
    auto q = std::make_unique<TKvJSONQuery>(nullptr);
    // A new query holds an empty array as its text, not an empty list.
    EXPECT_EQ(q->JSON()->Text(), QString("[]\r\n"));
    EXPECT_FALSE(q->Active());
    TStringList lines;
    // The array is split over two lines, neither of them valid JSON alone, so the reader has to
    // take the list's text as a whole.
    lines.Add(R"([{"a":"x"},)");
    lines.Add(R"({"a":"y"}])");
    q->SetJSON(&lines);
    lines.Clear(); // a copy was taken
    EXPECT_EQ(q->RecordCount(), 2);
    q->SetJSON(nullptr);
    EXPECT_EQ(q->JSON()->Count(), 0);
    EXPECT_EQ(q->RecordCount(), 2); // no rebuild
    // The list is empty by now, so the rebuild finds no array and closes the dataset. This is the
    // difference from nil, which empties the list and leaves the two records standing.
    q->SetJSON(q->JSON());          // its own list: rebuilt from itself
    EXPECT_FALSE(q->Active());
}

TEST(KvJSONQuery, PostWithDateSQLRewritesDates) {
    struct {
        QChar decimal, dateSeparator;
        const char* shortDate;
    } locales[] = {{u'.', u'/', "m/d/yyyy"}, {u',', u'.', "dd.mm.yyyy"}};
    // Every text runs under a month-first locale with slashes and a day-first one with dots, and
    // the posted result must be the same in both. An offset is cut, not applied: 10:20:30+03:00 is
    // posted as 10:20:30.
    for (const auto& locale : locales) {
        TPinnedSettings fs(locale.decimal, locale.dateSeparator, locale.shortDate);
        // Both texts mean 5 January 2024, each in its locale's own order. Read day first, 1/5
        // would be 1 May.
        const QString localText = locale.dateSeparator == u'/' ? "1/5/2024 10:20:30" : "05.01.2024 10:20:30";
        // The all-zero date in the locale's own form is posted as null, not as an error.
        const QString zeroDate = locale.dateSeparator == u'/' ? "00/00/0000" : "00.00.0000";
        struct {
            const char* field;
            QString text;
            const char* posted; // or the error class
        } cases[] = {
            {"REC_DATE", "2024-01-05T10:20:30.000Z", "2024-01-05 10:20:30"},
            {"REC_DATE", "2024-01-05T10:20:30+03:00", "2024-01-05 10:20:30"},
            {"Rec_Date", "2024-01-05", "2024-01-05 00:00:00"},
            {"REC_DATE", "2024-01-05T10:20:30-03:00", "EConvertError"}, // only "+" or "Z" is cut
            {"UPDATED_BY", "john-doe", "EConvertError"},                // DATE in the name
            {"DATEEXPLANATION", "not-a-date", "not-a-date"},
            {"REC_DATE", localText, "2024-01-05 10:20:30"},
            {"REC_DATE", zeroDate, "<null>"},
            {"NAME", "2024-01-05T10:20:30Z", "2024-01-05T10:20:30Z"},
        };
        for (const auto& c : cases) {
            // Each case needs a new query, because a failed Post leaves the dataset in insert
            // state.
            auto q = std::make_unique<TKvJSONQuery>(nullptr);
            // The tested field is a text field, and its name decides whether its text is treated
            // as a date: REC_DATE is rewritten while NAME keeps the same kind of text. D and Empty
            // are real date fields and show what Post does to those.
            q->FieldDefs()->Add(c.field, ftString, 40);
            q->FieldDefs()->Add("D", ftDateTime);
            q->FieldDefs()->Add("Empty", ftDate);
            q->CreateDataSet();
            q->Append();
            q->FieldByName(c.field)->SetAsString(c.text);
            // The 999 milliseconds are there to be lost: after Post the time is 10:20:30 exactly,
            // so they are cut and not rounded up to 31 seconds.
            q->FieldByName("D")->SetAsDateTime(EncodeDate(2024, 1, 5) + EncodeTime(10, 20, 30, 999));
            QString result;
            try {
                q->Post(true);
                result = q->FieldByName(c.field)->IsNull() ? "<null>" : q->FieldByName(c.field)->AsString();
                EXPECT_DOUBLE_EQ(q->FieldByName("D")->AsDateTime(),
                                 EncodeDate(2024, 1, 5) + EncodeTime(10, 20, 30, 0));
                EXPECT_TRUE(q->FieldByName("Empty")->IsNull());
            } catch (const Exception& e) {
                // The class name takes the place of the posted text, so failing and passing cases
                // share the one comparison below.
                result = e.ClassName();
                EXPECT_EQ(q->State(), dsInsert); // nothing posted
            }
            EXPECT_EQ(result, QString(c.posted))
                << c.field << " " << c.text.toStdString() << " " << locale.shortDate;
        }
    }
}

TEST(KvJSONQuery, FoundKeyLocateAndIfFieldExists) {
    auto q = Query(R"({"Name":"Ayşe","Code":"A1"},{"Name":"Mehmet","Code":"B2"})");
    // The cursor starts on the last record, so that the move made by Found can be seen.
    q->Last();
    EXPECT_TRUE(q->Found());
    EXPECT_EQ(q->RecNo(), 1); // Found moves to the first record
    // KeyLocate takes the beginning of a value and ignores case: "meh" finds Mehmet.
    EXPECT_TRUE(q->KeyLocate("Name", "meh"));
    EXPECT_EQ(q->FieldByName("Code")->AsString(), QString("B2"));
    EXPECT_FALSE(q->KeyLocate("Name", "zz"));
    EXPECT_TRUE(q->IfFieldExists("code"));
    EXPECT_FALSE(q->IfFieldExists("Price"));
}

TEST(KvJSONQuery, ACloudReplyGoesThroughJsonToQueryAndBackWithoutLoss) {
    // As the transport hands it over: objects without the list's brackets.
    const QString reply = QString::fromUtf8(
        R"({"Item_GUID":"{0F3A6C2E-1B2D-4E5F-8A9B-0C1D2E3F4A5B}","Item_Name":"Çay \"special\"\n2\/3 \\ tab\t",)"
        R"("Price":12.5,"Stock":3,"Big":9007199254740993,"Active":true,"Note":null,"Rec_Date":"2024-01-05T10:20:30.000Z",)"
        R"("Extra":{"k":[1,"x"]},"Emoji":"\ud83d\ude00"},)"
        R"({"Item_GUID":"{B}","Item_Name":"","Price":0.1,"Stock":-0,"Big":1,"Active":false,"Note":"n","Rec_Date":null,)"
        R"("Extra":null,"Emoji":"\ufeffx"})");
    auto q = Query(reply);
    ASSERT_EQ(q->RecordCount(), 2);
    // Strings are stored as they read.
    EXPECT_EQ(q->FieldByName("Item_Name")->AsString(), QString::fromUtf8("Çay \"special\"\n2/3 \\ tab\t"));
    EXPECT_EQ(q->FieldByName("Emoji")->AsString(), QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(q->FieldByName("Price")->DataType(), ftFloat);
    EXPECT_EQ(q->FieldByName("Stock")->AsInteger(), 3);
    EXPECT_TRUE(q->FieldByName("Note")->IsNull());
    // A nested object becomes a text field that holds its JSON. The dataset's own reader refuses
    // such a value with EDataTypeUnsupported.
    EXPECT_EQ(q->FieldByName("Extra")->AsString(), QString(R"({"k":[1,"x"]})"));

    const QString written = q->GetJSONString();
    // The writer escapes the slash again as \/ and leaves the letter Ç as it is, so the text
    // matches the reply's own spelling.
    EXPECT_TRUE(written.contains(QString::fromUtf8(R"("Item_Name": "Çay \"special\"\n2\/3 \\ tab\t")")))
        << written.toStdString();
    EXPECT_TRUE(written.contains(R"("Price": 0.1)")) << written.toStdString();

    // Read again, written again: the same text, the same values.
    auto again = Query(written);
    // The written text has its brackets and the reply had none; JsonToQuery reads both forms.
    EXPECT_EQ(again->GetJSONString(), written);
    EXPECT_EQ(Records(*again), Records(*q));
    // And the values are the reply's: parse both and compare member by member.
    std::unique_ptr<TJSONValue> original(TJSONValue::ParseJSONValue("[" + reply + "]"));
    std::unique_ptr<TJSONValue> back(TJSONValue::ParseJSONValue(written));
    auto* a = static_cast<TJSONArray*>(original.get());
    auto* b = static_cast<TJSONArray*>(back.get());
    ASSERT_EQ(a->Count(), b->Count());
    for (int i = 0; i < a->Count(); ++i) {
        auto* ra = static_cast<TJSONObject*>(a->Items(i));
        auto* rb = static_cast<TJSONObject*>(b->Items(i));
        for (int m = 0; m < ra->Count(); ++m) {
            const QString& key = ra->KeyAt(m);
            // Members are matched by name, so their order in the written text does not matter
            // here.
            const TJSONValue* vb = rb->GetValue(key);
            ASSERT_TRUE(vb) << key.toStdString();
            const TJSONValue* va = ra->ValueAt(m);
            // Only the first record's Extra is an object. In the second it is null and is compared
            // like any other member below.
            if (key == "Extra" && va->Kind() == jkObject) {
                EXPECT_EQ(vb->Value(), va->ToString()); // a nested object comes back as its text
            } else if (va->Kind() == jkNumber) {
                // Numbers are compared by value, because the writer may spell them differently: -0
                // and 0 are equal as doubles but not as texts.
                EXPECT_EQ(static_cast<const TJSONNumber*>(vb)->AsDouble(),
                          static_cast<const TJSONNumber*>(va)->AsDouble())
                    << key.toStdString();
            } else {
                EXPECT_EQ(vb->ToString(), va->ToString()) << key.toStdString();
            }
        }
    }
}

TEST(KvJSONQuery, JsonToQueryOfRepliesWithoutRecords) {
    for (const char* reply : {"", "[]"}) {
        auto q = Query(reply);
        EXPECT_EQ(q->RecordCount(), 0) << reply;
        EXPECT_FALSE(q->Found()) << reply;
    }
    EXPECT_THROW(Query(R"({"a":1},{"b")"), EDatabaseError);
    auto one = Query(R"({"a":"x"})");
    EXPECT_EQ(one->FieldByName("a")->AsString(), QString("x"));
    // A one-field dataset writes bare values.
    EXPECT_EQ(Query(R"({"a":"x"},{"a":"y"})")->GetJSONString(), QString("[\n    \"x\",\n    \"y\"\n]"));
    // The unit's text routines.
    auto q = std::make_unique<TKvJSONQuery>(nullptr);
    LoadDataSetFromJSONText(q.get(), "[]");
    // Unlike JsonToQuery with a broken reply, this routine raises nothing for a text that is not
    // JSON and leaves the dataset closed.
    LoadDataSetFromJSONText(q.get(), "not json");
    EXPECT_FALSE(q->Active());
    // With these flags the one-field dataset is written as objects, where GetJSONString above
    // writes bare values.
    EXPECT_EQ(DataSetToJSONText(one.get(), false, true, false, true), QString(R"([{"a":"x"}])"));
    // A single object, without an array round it, loads as one record.
    LoadDataSetFromJSONObject(
        q.get(), static_cast<TJSONObject*>(TJSONValue::ParseJSONValue(QString(R"({"k":1})"))), true);
    EXPECT_EQ(q->RecordCount(), 1);
}

TEST(KvJSONQuery, ScriptsSeeItsMembers) {
    TComponent owner(nullptr);
    const TMethodInfo* create = GetMethods(TKvJSONQuery::StaticClass(), u"Create")[0];
    // Object references travel in a Variant as an Int64 that holds the address. LiveObject and
    // ObjectAs turn the number that comes back into a typed pointer again.
    std::vector<Variant> args{Variant::FromInt64(reinterpret_cast<std::intptr_t>(&owner))};
    auto* q = ObjectAs<TKvJSONQuery>(
        LiveObject(create->InvokeOnClass(TKvJSONQuery::StaticClass(), args).AsInt64()));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Owner(), &owner);
    auto* json =
        ObjectAs<TStringList>(LiveObject(GetProperty(q->ClassType(), u"JSON")->GetValue(q).AsInt64()));
    // The property hands out the query's own list and not a copy, so the text set through it below
    // reaches the query.
    ASSERT_EQ(json, q->JSON());
    json->SetText(R"([{"a":"x"}])");
    std::vector<Variant> none;
    // Setting the text alone leaves the dataset as it was, so the rebuild is called by name before
    // Found is asked.
    GetMethods(q->ClassType(), u"UpdateDataset")[0]->Invoke(q, none);
    EXPECT_TRUE(GetProperty(q->ClassType(), u"Found")->GetValue(q).AsBoolean());
    // Post with and without DoDateSQL: both are there.
    const auto posts = GetMethods(q->ClassType(), u"Post");
    // The order counts as well: the form with the parameter comes first, the one without it
    // second.
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0]->ParameterCount(), 1);
    EXPECT_EQ(posts[1]->ParameterCount(), 0);
    // Inherited from the dataset and the memory table.
    EXPECT_TRUE(GetProperty(q->ClassType(), u"IndexFieldNames"));
    EXPECT_FALSE(GetMethods(q->ClassType(), u"FieldByName").empty());
}
