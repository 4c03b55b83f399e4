// The scripts' JSON classes: paths, typed reads, sharing without copies,
// repeated keys, clone and merge, removal, files and parse errors.

#include "wrappers/services/script_json.h"

#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/json.h"
#include "platform/rtl/reflection.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// Checks the JSON wrappers by the text they write and the errors they raise. A wrapper is a small
// object around a JSON value that containers and other wrappers can share: whoever receives a
// wrapper from a read, a creation function or Clone must delete it, and Own does that here. A
// wrapper passed to an adding method stays with the caller, so the tests pass temporary ones with
// get(). Raised turns an exception into a text, which lets one table list results and errors
// alike.
template <class T> using Own = std::unique_ptr<T>;

// The message of what fn raises, or the class name when it is not the
// platform's base class itself.
template <class F> QString Raised(F fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e.ClassName() == QStringLiteral("Exception") ? e.Message() : e.ClassName();
    }
    // Stands for a call that raised nothing, so that a missing error shows up as a difference in
    // the compared text.
    return QStringLiteral("<nothing>");
}

} // namespace

TEST(KVJSON, PathsFollowObjectsAndArrays) {
    // The key "0" at the top is there for the rows on digits: without brackets they name a key,
    // with brackets an index.
    Own<TKVJSONObject> o(TKVJSONObject::CreateFromJSON(R"({"a":{"b":[10,20,{"c":true}]},"0":"zero"})"));
    struct {
        const char* path;
        const char* result; // the value's JSON text, or the error
        const char* why;
    } cases[] = {
        {"a.b[2].c", "true", "the example of the library"},
        {"a.b[1]", "20", ""},
        {"a/b[0]", "10", "anything between steps only separates them"},
        {"", R"({"a":{"b":[10,20,{"c":true}]},"0":"zero"})", "no steps: the value itself"},
        {"0", R"("zero")", "digits without brackets are a key"},
        {"a.b.c", "Expected object in path", "a key on an array"},
        {"a.b.0", "Expected object in path", "digits on an array are still a key"},
        {"a[0]", "Expected array in path", "an index on an object"},
        {"a.x", "Path not found: x", ""},
        {"a.b[5]", "EArgumentOutOfRangeException", "the platform's index error"},
        {"a.b[99999999999]", "EArgumentOutOfRangeException", "beyond any index"},
        {"a.b[-1]", "Expected object in path", "[-1] is no index: its digits make the key 1"},
    };
    for (const auto& c : cases) {
        // The result is thrown as a plain Exception, so Raised returns it by the same way as an
        // error. For "a.b[1]" the text "20" is thrown and comes back as the message; for "a.b[5]"
        // the library raises a derived class first, and its name comes back.
        const QString got = Raised([&] {
            Own<TKVJSONValue> v(o->GetValueByPath(QString::fromUtf8(c.path)));
            throw Exception(v->ToString());
        });
        EXPECT_EQ(got, QString::fromUtf8(c.result)) << c.path << " " << c.why;
    }
    // From a value as from an object.
    Own<TKVJSONValue> a(o->GetValue("a"));
    Own<TKVJSONValue> c(a->GetValueByPath("b[2].c"));
    EXPECT_TRUE(c->AsBoolean());
}

TEST(KVJSON, TypedReadsAndTheirMessages) {
    // The items are read by index below: 0 text, 1 and 2 fractions, 3 a boolean, 4 null, 5 a valid
    // time, 6 a month 13, 7 an object, 8 a number too large for a 32-bit integer.
    Own<TKVJSONArray> a(TKVJSONArray::CreateFromJSON(
        R"(["x",12.5,-2.7,true,null,"2024-01-05T12:00:00+03:00","2024-13-05",{"k":1},3e9])"));
    // Each call makes a new wrapper, which lives to the end of the statement that uses it.
    const auto at = [&](int i) { return Own<TKVJSONValue>(a->GetItem(i)); };
    EXPECT_EQ(at(0)->AsString(), QString("x"));
    EXPECT_EQ(at(1)->AsString(), QString("12.5")); // a number is a string too
    EXPECT_TRUE(at(1)->IsString());
    EXPECT_EQ(at(2)->AsInteger(), -2); // toward zero
    EXPECT_DOUBLE_EQ(at(2)->AsFloat(), -2.7);
    EXPECT_TRUE(at(3)->AsBoolean());
    EXPECT_TRUE(at(4)->IsNull());
    // 12:00 at +03:00 is 09:00 in UTC, and the read returns the UTC time without the offset.
    EXPECT_DOUBLE_EQ(at(5)->AsDateTime(), EncodeDate(2024, 1, 5) + EncodeTime(9, 0, 0, 0)); // UTC
    EXPECT_TRUE(at(5)->IsDateTime());
    EXPECT_FALSE(at(6)->IsDateTime());
    // A number counts as a string for IsString but not as a time.
    EXPECT_FALSE(at(1)->IsDateTime());
    struct {
        int item;
        // A plain function pointer is enough because the lambdas capture nothing. Each turns its
        // value into a QString only to share one signature; the text is never compared, as the
        // read must raise first.
        QString (*read)(const TKVJSONValue&);
        const char* message;
    } errors[] = {
        {0, [](const TKVJSONValue& v) { return QString::number(v.AsInteger()); },
         "JSON value is not a number"},
        {3, [](const TKVJSONValue& v) { return QString::number(v.AsFloat()); }, "JSON value is not a number"},
        {1, [](const TKVJSONValue& v) { return QString::number(v.AsBoolean()); },
         "JSON value is not a boolean"},
        {4, [](const TKVJSONValue& v) { return v.AsString(); }, "JSON value is not a string"},
        {7, [](const TKVJSONValue& v) { return v.AsString(); }, "JSON value is not a string"},
        {3, [](const TKVJSONValue& v) { return QString::number(v.AsDateTime()); },
         "JSON value is not a string"},
        {6, [](const TKVJSONValue& v) { return QString::number(v.AsDateTime()); },
         "Invalid ISO 8601 datetime: \"2024-13-05\""},
        {8, [](const TKVJSONValue& v) { return QString::number(v.AsInteger()); }, "ERangeError"},
    };
    for (const auto& e : errors) {
        // Held in a variable so that the wrapper outlives the lambda that reads it. Item 8 is 3e9,
        // above 2147483647, and raises ERangeError; that is a derived class, so the table has its
        // name and not its message.
        auto v = at(e.item);
        EXPECT_EQ(Raised([&] { e.read(*v); }), QString::fromUtf8(e.message)) << e.item;
    }
    // The class functions make new values.
    Own<TKVJSONValue> dt(TKVJSONValue::DT(EncodeDate(2024, 1, 5) + EncodeTime(9, 0, 0, 0)));
    // Written with three digits of milliseconds and a Z: the given value is taken as UTC and not
    // shifted.
    EXPECT_EQ(dt->ToString(), QString(R"("2024-01-05T09:00:00.000Z")"));
    Own<TKVJSONValue> s(TKVJSONValue::Str("q\"/"));
    // The slash is escaped as well as the quote. JSON allows both forms, but this text is compared
    // exactly.
    EXPECT_EQ(s->ToString(), QString(R"("q\"\/")"));
    EXPECT_EQ(Own<TKVJSONValue>(TKVJSONValue::Num(0.1))->ToString(), QString("0.1"));
    EXPECT_EQ(Own<TKVJSONValue>(TKVJSONValue::Int(-7))->ToString(), QString("-7"));
    EXPECT_EQ(Own<TKVJSONValue>(TKVJSONValue::Bool(false))->ToString(), QString("false"));
    EXPECT_EQ(Own<TKVJSONValue>(TKVJSONValue::Null())->ToString(), QString("null"));
}

TEST(KVJSON, AddingAndReadingShareTheValueAndFreeItOnce) {
    // Taken before the first wrapper exists. The inner block destroys all of them, so the count
    // after it must be the same.
    const std::size_t before = LiveObjectCount();
    {
        Own<TKVJSONArray> list(new TKVJSONArray());
        // A raw pointer, because the test deletes this wrapper by hand while the array still uses
        // the object.
        auto* inner = new TKVJSONObject();
        list->AddObject(inner);
        // The pair is added after the object went into the array, and the array's text shows it:
        // both work on one value. The temporary wrapper of the 1 is gone at the end of this line,
        // while the 1 itself stays.
        inner->AddPair("k", Own<TKVJSONValue>(TKVJSONValue::Int(1)).get());
        EXPECT_EQ(list->ToJSONString(), QString(R"([{"k":1}])")); // no copy on add
        // Reading hands out a view on the value inside.
        Own<TKVJSONValue> read(list->GetItem(0));
        delete inner; // the wrapper goes; the array still holds the object
        EXPECT_EQ(read->ToString(), QString(R"({"k":1})"));
        list.reset(); // the last container goes; the view still holds its value
        EXPECT_EQ(read->ToString(), QString(R"({"k":1})"));
    }
    EXPECT_EQ(LiveObjectCount(), before);

    Own<TKVJSONObject> o(new TKVJSONObject());
    Own<TKVJSONObject> self(new TKVJSONObject());
    o->AddObject("me", self.get());
    // o already holds self, so adding o to self would close a circle that writing the text could
    // never leave. The refused call leaves both objects as they were, as the text below shows.
    EXPECT_THROW(self->AddObject("loop", o.get()), EJSONException) << "a value cannot contain itself";
    EXPECT_EQ(o->ToJSONString(), QString(R"({"me":{}})"));
}

TEST(KVJSON, RepeatedKeysSetValueMergeAndClear) {
    Own<TKVJSONObject> o(new TKVJSONObject());
    o->AddPair("a", Own<TKVJSONValue>(TKVJSONValue::Int(1)).get());
    o->AddPair("b", Own<TKVJSONValue>(TKVJSONValue::Int(2)).get());
    // AddPair does not look for an equal key: this makes a third pair and does not replace the
    // first.
    o->AddPair("a", Own<TKVJSONValue>(TKVJSONValue::Int(3)).get());
    EXPECT_EQ(o->Count(), 3);
    EXPECT_EQ(Own<TKVJSONValue>(o->GetValue("a"))->AsInteger(), 1); // the first
    EXPECT_TRUE(o->HasKey("a"));
    EXPECT_FALSE(o->HasKey("A")); // exact case
    EXPECT_EQ(Raised([&] { o->GetValue("A"); }), QString("Key \"A\" not found."));
    // From a:1, b:2, a:3 the first a is removed and a:"x" is appended, which gives b:2, a:3,
    // a:"x". The other repeated key stays.
    o->SetValue("a", Own<TKVJSONValue>(TKVJSONValue::Str("x")).get());
    EXPECT_EQ(o->ToJSONString(), QString(R"({"b":2,"a":3,"a":"x"})"))
        << "the first goes, the new one is last";
    Own<TKVJSONPair> pair(o->GetValueAsPair(1));
    EXPECT_EQ(pair->Key(), QString("a"));
    EXPECT_EQ(Own<TKVJSONValue>(pair->Value())->AsInteger(), 3);
    // Three pairs are left, so the valid indexes are 0 to 2.
    EXPECT_THROW(o->GetValueAsPair(3), EArgumentOutOfRangeException);

    // Merging an object with itself must stop at the pairs it had at the start: 3 become 6. A loop
    // that also walked over the appended pairs would not end.
    o->Merge(o.get());
    EXPECT_EQ(o->ToJSONString(), QString(R"({"b":2,"a":3,"a":"x","b":2,"a":3,"a":"x"})"));
    Own<TKVJSONObject> copy(o->Clone());
    // Removes one pair, not every pair with that key: 6 become 5.
    o->RemovePair("a");
    // An unknown key is passed over without an error, unlike in GetValue, which raises one.
    o->RemovePair("missing");
    EXPECT_EQ(o->Count(), 5);
    EXPECT_EQ(copy->Count(), 6) << "a clone is deep";
    // The pair, its null and both wrappers are temporary and gone after this statement; the object
    // keeps the value, as the next check shows.
    o->AddJsonPair(
        Own<TKVJSONPair>(new TKVJSONPair("p", Own<TKVJSONValue>(TKVJSONValue::Null()).get())).get());
    EXPECT_TRUE(o->ToJSONString().endsWith(R"("p":null})"));
    o->Clear();
    EXPECT_EQ(o->ToJSONString(), QString("{}"));
}

TEST(KVJSON, ArraysRemoveCloneAndMerge) {
    Own<TKVJSONArray> a(TKVJSONArray::CreateFromJSON(R"(["x","y","x",{"k":[1]}])"));
    Own<TKVJSONValue> x(TKVJSONValue::Str("x"));
    // The wrapper was made apart from the array, so elements are compared by value and not by
    // identity. "x" stands at 0 and 2, and the one at 2 goes.
    a->RemoveValue(x.get());
    EXPECT_EQ(a->ToJSONString(), QString(R"(["x","y",{"k":[1]}])")) << "the last equal element goes";
    EXPECT_EQ(Raised([&] { a->RemoveValue(Own<TKVJSONValue>(TKVJSONValue::Str("z")).get()); }),
              QString("Value not found in array"));
    // Three elements are left, so 3 is the first index outside. Remove raises the base class with
    // a message, while GetItem below raises EArgumentOutOfRangeException for the same index.
    EXPECT_EQ(Raised([&] { a->Remove(3); }), QString("Index 3 is out of bounds"));
    EXPECT_EQ(Raised([&] { a->Remove(-1); }), QString("Index -1 is out of bounds"));
    EXPECT_THROW(a->GetItem(3), EArgumentOutOfRangeException);
    Own<TKVJSONArray> copy(a->Clone());
    // As with objects, only the elements present at the start are appended: 3 become 6. The clone
    // was taken before and stays at 3.
    a->Merge(a.get());
    EXPECT_EQ(a->Count(), 6);
    a->Remove(0);
    EXPECT_EQ(a->ToJSONString(), QString(R"(["y",{"k":[1]},"x","y",{"k":[1]}])"));
    EXPECT_EQ(copy->ToJSONString(), QString(R"(["x","y",{"k":[1]}])"));
    // Values added from elsewhere join without a copy.
    Own<TKVJSONArray> inner(new TKVJSONArray());
    copy->AddArray(inner.get());
    // Added to inner only after copy took it in; copy shows the element because both hold the same
    // array.
    inner->AddValue(Own<TKVJSONValue>(TKVJSONValue::Bool(true)).get());
    EXPECT_EQ(copy->ToJSONString(), QString(R"(["x","y",{"k":[1]},[true]])"));
    copy->Clear();
    EXPECT_EQ(copy->Count(), 0);
    EXPECT_EQ(inner->ToJSONString(), QString("[true]")) << "the added wrapper keeps its array";
}

TEST(KVJSON, ParsingAndFiles) {
    EXPECT_EQ(Raised([] { TKVJSONObject::CreateFromJSON("{"); }), QString("Invalid JSON object"));
    EXPECT_EQ(Raised([] { TKVJSONArray::CreateFromJSON("[1,"); }), QString("Invalid JSON Array"));
    // The text is valid JSON but its outermost value is of the wrong kind, which raises a cast
    // error and not the message for broken text.
    EXPECT_EQ(Raised([] { TKVJSON::ParseToJSONObject("[1]"); }), QString("EInvalidCast"));
    EXPECT_EQ(Raised([] { TKVJSON::ParseToJSONArray("{}"); }), QString("EInvalidCast"));
    // A bare number is a whole JSON text; no object or array is needed around it.
    EXPECT_TRUE(TKVJSON::IsValidJSON("12"));
    EXPECT_FALSE(TKVJSON::IsValidJSON("{'a':1}"));

    QTemporaryDir dir;
    const QString path = dir.filePath("saved.json");
    Own<TKVJSONObject> o(TKVJSON::ParseToJSONObject(QString::fromUtf8(R"({"ad":"Çağrı","n":[1,2.50]})")));
    TKVJSON::SaveObjectToFile(o.get(), path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    // Skips the three bytes of the mark. The rest must equal the object's own text, letters
    // outside ASCII included.
    EXPECT_EQ(bytes.mid(3), o->ToJSONString().toUtf8());
    Own<TKVJSONObject> back(TKVJSON::LoadObjectFromFile(path));
    // Loading has to pass over the mark, or the saved file could not be read back.
    EXPECT_EQ(TKVJSON::ParseObjectToString(back.get()), TKVJSON::ParseObjectToString(o.get()));
    EXPECT_THROW(TKVJSON::LoadObjectFromFile(dir.filePath("missing.json")), EFOpenError);
    // Saving does not create missing directories. It raises EFCreateError, where a missing file on
    // loading raises EFOpenError.
    EXPECT_THROW(TKVJSON::SaveObjectToFile(o.get(), dir.filePath("no/such/dir.json")), EFCreateError);
}

TEST(KVJSON, ScriptsReachTheMembersByName) {
    for (const char* name :
         {"Str", "Num", "Int", "Bool", "DT", "Null", "AsString", "GetValueByPath", "IsDateTime"})
        EXPECT_FALSE(GetMethods(TKVJSONValue::StaticClass(), QString::fromLatin1(name)).empty()) << name;
    for (const char* name :
         {"CreateFromJSON", "AddPair", "AddJsonPair", "SetValue", "GetValueAsPair", "Merge"})
        EXPECT_FALSE(GetMethods(TKVJSONObject::StaticClass(), QString::fromLatin1(name)).empty()) << name;
    for (const char* name : {"LoadObjectFromFile", "SaveObjectToFile", "IsValidJSON", "ParseArrayToString"})
        EXPECT_FALSE(GetMethods(TKVJSON::StaticClass(), QString::fromLatin1(name)).empty()) << name;
    // A class function and a method called as a script calls them.
    std::vector<Variant> args{Variant(QStringLiteral(R"({"a":{"b":[1,2]}})"))};
    // An object comes back from the reflection layer as an integer. LiveObject turns that number
    // into a living object and ObjectAs checks its class; the assertion below stops the test when
    // either gives null.
    auto* o =
        ObjectAs<TKVJSONObject>(LiveObject(GetMethods(TKVJSONObject::StaticClass(), u"CreateFromJSON")[0]
                                               ->InvokeOnClass(TKVJSONObject::StaticClass(), args)
                                               .AsInt64()));
    ASSERT_TRUE(o);
    std::vector<Variant> path{Variant(QStringLiteral("a.b[1]"))};
    auto* v = ObjectAs<TKVJSONValue>(
        LiveObject(GetMethods(o->ClassType(), u"GetValueByPath")[0]->Invoke(o, path).AsInt64()));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->AsInteger(), 2);
    // Results of calls by name also belong to the caller, so both are deleted here.
    delete v;
    delete o;
}

TEST(ScriptJSON, ANulAfterTheValueIsNoJSON) {
    // A script's check and the readers of replies agree on every text.
    EXPECT_FALSE(TKVJSON::IsValidJSON(QString::fromUtf8(QByteArray("{\"a\":1}\0{\"b\":2}", 15))));
    // The brackets match, yet the text is refused: 2000 levels are deeper than the check accepts.
    EXPECT_FALSE(TKVJSON::IsValidJSON(QString(2000, u'[') + QString(2000, u']')));
}
