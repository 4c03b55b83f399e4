/*
 * Exercises the JSON value tree from text to objects and back: parsing, compact, ASCII and
 * indented writing, path lookup, typed reads, and the event reader underneath. Containers hold
 * their members by count, so several tests take LiveObjectCount before a block and compare it
 * afterwards to catch leaks and double frees. Parsed roots live in a TJSONPtr, while objects made
 * with new belong to the test until a container takes them. Further tests cover ISO 8601 dates and
 * the calls scripts make through method descriptions.
 */
#include "platform/rtl/json.h"

#include "platform/rtl/iso8601.h"
#include "platform/rtl/json_reader.h"
#include "platform/rtl/json_writer.h"
#include "platform/rtl/reflection.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kv;

namespace {

// Deletes through FreeUnheld instead of plain delete, so a value that a container still holds is
// left to that container.
struct TFreeJSON {
    void operator()(TJSONValue* v) const { TJSONAncestor::FreeUnheld(v); }
};
using TJSONPtr = std::unique_ptr<TJSONValue, TFreeJSON>;

// Gives an empty pointer when the text is refused, so callers that are not sure of their input
// check it before use.
TJSONPtr Parse(const QString& text) {
    return TJSONPtr(TJSONValue::ParseJSONValue(text));
}

// The result is a borrowed pointer to the same object; whoever owned v still frees it.
template <class T> T* As(TJSONValue* v) {
    return ObjectAs<T>(v);
}

} // namespace

// Comparing text rather than values is what shows that 12.50 keeps its trailing zero, -0 its sign
// and 1E5 its capital letter. Parsing and writing must therefore carry the number's source text
// along.
TEST(JSON, ParsedTextWritesBackAsRead) {
    struct {
        const char* input;
        const char* compact; // ToString
        const char* why;
    } cases[] = {
        {R"( { "b" : 1 , "a" : [ true , false , null ] } )", R"({"b":1,"a":[true,false,null]})",
         "order kept, blanks gone"},
        {R"({"a":1,"a":2,"A":3})", R"({"a":1,"a":2,"A":3})", "duplicate keys kept in order"},
        {R"([12.50,-0,0,1E5,-1.5e-3,18446744073709551615,-9223372036854775808])",
         R"([12.50,-0,0,1E5,-1.5e-3,18446744073709551615,-9223372036854775808])", "numbers keep their text"},
        {R"([123456789012345678901234567890])", R"([123456789012345678901234567890])", "beyond 64 bits"},
        {R"(["\u00e7\u015f","a\/b","q\"b\\"])", R"(["çş","a\/b","q\"b\\"])",
         "escapes decoded, solidus escaped"},
        {R"(["\ud83d\ude00"])", "[\"\xF0\x9F\x98\x80\"]", "surrogate pair"},
        {R"(["\b\f\n\r\t\u0001"])", R"(["\b\f\n\r\t\u0001"])", "control characters"},
        {R"("text")", R"("text")", "a scalar at the top"},
        {"\xEF\xBB\xBF[1]", "[1]", "a byte-order mark is skipped"},
        {"{\"\xEF\xBB\xBFk\":\"\xEF\xBB\xBF\xEF\xBB\xBFv\"}",
         "{\"\xEF\xBB\xBFk\":\"\xEF\xBB\xBF\xEF\xBB\xBFv\"}",
         "U+FEFF inside a key or a string is a character"},
        {R"({"":{}, "e":[]})", R"({"":{},"e":[]})", "empty key and containers"},
    };
    for (const auto& c : cases) {
        TJSONPtr v = Parse(QString::fromUtf8(c.input));
        // Stops the test here, as the next line would dereference an empty pointer.
        ASSERT_TRUE(v) << c.why;
        EXPECT_EQ(v->ToString(), QString::fromUtf8(c.compact)) << c.why;
    }
}

TEST(JSON, TextThatIsNotJSONGivesNil) {
    const char* cases[] = {
        "",
        "  ",
        "{",
        "[1,]",
        "{'a':1}",
        "01",
        "1 2",
        "NaN",
        "[1e999]",
        "\"\\ud800\"",
        "\"a\nb\"",
        "{\"a\"}",
        "[\"\\x\"]",
        "tru",
        "// c\n1",
        "[1]]",
        "\"\xC3\x28\"", // not UTF-8
    };
    for (const char* text : cases) {
        QString error;
        // This overload takes a byte length and reports the reason. The length can come from
        // strlen because none of these texts holds a NUL.
        TJSONValue* v = TJSONValue::ParseJSONValue(text, std::strlen(text), &error);
        EXPECT_EQ(v, nullptr) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        // On a passing row v is null, which FreeUnheld accepts; if a bad text was parsed after
        // all, this keeps the failed row from leaking.
        TJSONAncestor::FreeUnheld(v);
    }
}

TEST(JSON, AsciiFormEscapesEverythingOutsidePrintableAscii) {
    TJSONObject o;
    o.AddPair("Name", QString::fromUtf8("Şükrü\n/\x7F"));
    o.AddPair("Emoji", QString::fromUtf8("\xF0\x9F\x98\x80"));
    EXPECT_EQ(o.ToJSON(), QString(R"({"Name":"\u015E\u00FCkr\u00FC\u000A\/)") + QChar(0x7F) +
                              R"(","Emoji":"\uD83D\uDE00"})");
    // Read back unchanged.
    TJSONPtr back = Parse(o.ToJSON());
    EXPECT_EQ(back->ToString(), o.ToString());
}

// The argument is the number of spaces per nesting level. Empty containers stay on one line, at
// the top as well as inside.
TEST(JSON, FormatIndents) {
    TJSONPtr v = Parse(R"({"a":[1,{"b":null}],"c":{},"d":[]})");
    EXPECT_EQ(v->Format(4), QString("{\n"
                                    "    \"a\": [\n"
                                    "        1,\n"
                                    "        {\n"
                                    "            \"b\": null\n"
                                    "        }\n"
                                    "    ],\n"
                                    "    \"c\": {},\n"
                                    "    \"d\": []\n"
                                    "}"));
    EXPECT_EQ(Parse("[]")->Format(2), QString("[]"));
}

// Value() gives a string without its quotes and a number as it was written; objects and arrays
// have no text of their own and give an empty string.
TEST(JSON, ValueTexts) {
    TJSONPtr v = Parse(R"(["x",12.50,true,null,{},[]])");
    auto* a = As<TJSONArray>(v.get());
    ASSERT_TRUE(a);
    const char* expected[] = {"x", "12.50", "true", "null", "", ""};
    for (int i = 0; i < a->Count(); ++i) EXPECT_EQ(a->Items(i)->Value(), QString(expected[i])) << i;
    // A number is a string as well.
    EXPECT_TRUE(a->Items(1)->Is<TJSONString>());
    EXPECT_FALSE(a->Items(0)->Is<TJSONNumber>());
    // There are six elements, so 5 is the last valid index; an index outside the range raises
    // instead of giving null.
    EXPECT_THROW(a->Items(6), EArgumentOutOfRangeException);
    EXPECT_THROW(a->Items(-1), EArgumentOutOfRangeException);
}

// A lookup walks one step at a time: "a.b[2].c" takes the first "a", its member "b", the element
// {"c":true} and then true. A step that doesn't fit the value, such as an index into an object,
// gives null, and so does a malformed path. Keys that contain a dot need the quoted bracket form.
TEST(JSON, PathsAndTypedReads) {
    TJSONPtr v =
        Parse(R"({"a":{"b":[10,20,{"c":true}]},"x.y":"dot","n":-2.7,"big":1e300,"s":"12","a":"second"})");
    struct {
        const char* path;
        const char* found; // ToString of the value, nullptr for none
    } paths[] = {
        {"", nullptr}, // the value itself, checked below
        {"a.b[2].c", "true"},   {"a.b[1]", "20"},         {"a.b", "[10,20,{\"c\":true}]"},
        {"['x.y']", "\"dot\""}, {"[\"x.y\"]", "\"dot\""}, {"a.b[5]", nullptr},
        {"a.b.c", nullptr},     {"a[0]", nullptr},        {"a.x", nullptr},
        {"a..b", nullptr},      {"a.b[", nullptr},        {"a.b[x]", nullptr},
        {".a", nullptr},
    };
    // Compared by address: the empty path must return the value itself, not a copy.
    EXPECT_EQ(v->FindValue(""), v.get());
    for (const auto& p : paths) {
        // The empty row has no expected text, so without this skip it would be taken for a path
        // that finds nothing.
        if (!*p.path) continue;
        TJSONValue* found = v->FindValue(p.path);
        if (p.found) {
            ASSERT_TRUE(found) << p.path;
            EXPECT_EQ(found->ToString(), QString(p.found)) << p.path;
        } else {
            EXPECT_EQ(found, nullptr) << p.path;
        }
    }

    // The first of a repeated key.
    auto* o = As<TJSONObject>(v.get());
    EXPECT_EQ(o->GetValue("a")->Kind(), jkObject);
    EXPECT_EQ(o->GetValue("A"), nullptr); // keys compare exactly

    // Typed reads convert towards text freely, so 20 and true both read as QString, but not the
    // other way round: the string "12" is refused as an int further down.
    EXPECT_EQ(v->GetValue<int>("a.b[1]"), 20);
    EXPECT_EQ(v->GetValue<QString>("a.b[1]"), QString("20")); // a number reads as text
    EXPECT_EQ(v->GetValue<QString>("a.b[2].c"), QString("true"));
    EXPECT_EQ(v->GetValue<bool>("a.b[2].c"), true);
    EXPECT_DOUBLE_EQ(v->GetValue<double>("n"), -2.7);
    EXPECT_EQ(v->GetValue<TJSONArray*>("a.b")->Count(), 3);
    int i = 0;
    // TryGetValue reports these three by returning false, while GetValue raises.
    EXPECT_FALSE(v->TryGetValue("n", i));   // not whole
    EXPECT_FALSE(v->TryGetValue("big", i)); // out of range
    EXPECT_FALSE(v->TryGetValue("s", i));   // a string is not a number
    // The two messages separate a path that leads nowhere from a value of the wrong type.
    try {
        v->GetValue<QString>("missing");
        FAIL();
    } catch (const EJSONException& e) {
        EXPECT_EQ(e.Message(), QString("Value 'missing' not found"));
    }
    try {
        v->GetValue<int>("a");
        FAIL();
    } catch (const EJSONException& e) {
        EXPECT_EQ(e.Message(), QString("Value 'a' is not an integer"));
    }

    auto* n = As<TJSONNumber>(v->FindValue("n"));
    // AsInt is laxer than the typed read above: it drops the fraction towards zero, where
    // TryGetValue<int> refused the same -2.7.
    EXPECT_EQ(n->AsInt(), -2); // truncated
    EXPECT_THROW(As<TJSONNumber>(v->FindValue("big"))->AsInt64(), ERangeError);
}

// AddPair and Add return their container, which is what allows the chains. The inner block
// destroys o before the counts are compared.
TEST(JSON, BuiltValuesWrite) {
    const std::size_t before = LiveObjectCount();
    {
        TJSONObject o;
        // The cast on the last pair selects the overload for a JSON value; a null pointer there is
        // written as null.
        o.AddPair("s", "x")
            ->AddPair("i", 5)
            ->AddPair("f", 0.1)
            ->AddPair("b", false)
            ->AddPair("n", static_cast<TJSONValue*>(nullptr));
        auto* a = new TJSONArray();
        a->Add("y")->Add(std::int64_t(-7))->Add(1e21)->Add(true);
        // From here o holds the array and frees it, so the test must not delete it.
        o.AddPair("a", a);
        EXPECT_EQ(o.ToString(),
                  QString(R"({"s":"x","i":5,"f":0.1,"b":false,"n":null,"a":["y",-7,1e+21,true]})"));
        // JSON has no notation for NaN, so the constructor refuses it. The count at the end also
        // shows that the failed construction left no object registered.
        EXPECT_THROW(TJSONNumber(std::nan("")), EJSONException);
    }
    EXPECT_EQ(LiveObjectCount(), before);
}

// Each block below ends with its own objects freed, so the single count at the end covers all of
// them.
TEST(JSON, OwnershipAndSharing) {
    const std::size_t before = LiveObjectCount();
    {
        // A value in two containers is freed once, by the last one.
        auto* shared = new TJSONObject();
        auto* a = new TJSONArray();
        auto* b = new TJSONArray();
        // Adding an element makes the container one of its holders, so two containers bring the
        // count to 2.
        a->AddElement(shared);
        b->AddElement(shared);
        EXPECT_EQ(shared->HolderCount(), 2);
        shared->AddPair("k", 1); // shows in both
        EXPECT_EQ(a->ToString(), QString(R"([{"k":1}])"));
        EXPECT_EQ(b->ToString(), a->ToString());
        // Drops the count from 2 to 1; the object has to stay readable through b.
        delete a;
        EXPECT_EQ(b->ToString(), QString(R"([{"k":1}])"));
        // A held value is not freed by FreeUnheld.
        TJSONAncestor::FreeUnheld(shared);
        EXPECT_TRUE(IsLiveObject(shared));
        delete b;
        EXPECT_FALSE(IsLiveObject(shared));
    }
    {
        // A wrapper keeps its own hold next to the container's.
        auto* kept = new TJSONString("x");
        // Takes the count to 1 before any container is involved. The object adds a second hold and
        // gives it back when deleted, so the string survives until Release drops the last one.
        kept->AddRef();
        auto* o = new TJSONObject();
        o->AddPair("k", kept);
        delete o;
        EXPECT_EQ(kept->Value(), QString("x"));
        kept->Release();
    }
    {
        // Taken out, a member goes back to the caller.
        TJSONPtr v = Parse(R"({"a":1,"b":2,"a":3})");
        auto* o = As<TJSONObject>(v.get());
        // Takes the first of the two "a" members and leaves the later one in place. The pair comes
        // back with no holders, so the caller has to delete it; an unknown key gives null.
        TJSONPair* p = o->RemovePair("a");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->HolderCount(), 0);
        EXPECT_EQ(o->ToString(), QString(R"({"b":2,"a":3})"));
        EXPECT_EQ(o->RemovePair("zz"), nullptr);
        delete p;
        auto* a = new TJSONArray();
        a->Add(1)->Add(2);
        // Arrays follow the same rule: the removed element no longer belongs to a and needs its
        // own delete.
        TJSONValue* removed = a->Remove(0);
        EXPECT_EQ(removed->Value(), QString("1"));
        delete removed;
        delete a;
    }
    {
        // No value may contain itself.
        auto* o = new TJSONObject();
        auto* a = new TJSONArray();
        o->AddPair("a", a);
        EXPECT_THROW(a->AddElement(o), EJSONException);
        EXPECT_THROW(o->AddPair("self", o), EJSONException);
        // Replacing the value of an existing pair is a second way to build a cycle, so it is
        // checked too.
        EXPECT_THROW(o->Pairs(0)->SetJsonValue(o), EJSONException);
        // The refused calls must leave the tree as it was, with no half-added member.
        EXPECT_EQ(o->ToString(), QString(R"({"a":[]})"));
        delete o;
    }
    EXPECT_EQ(LiveObjectCount(), before);
}

// A version that called itself once per level could overflow the stack at this depth, so writing,
// cloning and freeing each need a loop with their own list of pending values.
TEST(JSON, DeepNestingIsWrittenCopiedAndFreedWithoutRecursion) {
    // Deeper than any text may be read (a script can build it).
    const int depth = 100000;
    auto* root = new TJSONArray();
    TJSONArray* innermost = root;
    // Starts at 1 because root is already the first level.
    for (int i = 1; i < depth; ++i) {
        auto* next = new TJSONArray();
        innermost->AddElement(next);
        innermost = next;
    }
    // Owning the root is enough: every inner array is held by the one around it.
    TJSONPtr v(root);
    // Each level writes one opening and one closing bracket and nothing else, hence two characters
    // per level.
    EXPECT_EQ(v->ToString().size(), 2 * depth);
    TJSONPtr copy(v->Clone());
    EXPECT_EQ(copy->ToString(), v->ToString());
}

// The clone also keeps repeated keys, their order and the written form 2.50.
TEST(JSON, CloneIsDeep) {
    TJSONPtr v = Parse(R"({"a":[1,{"b":"x"}],"a":2.50})");
    TJSONPtr copy(v->Clone());
    EXPECT_EQ(copy->ToString(), v->ToString());
    // Changes the copy alone; the original's text must not show the new pair.
    As<TJSONObject>(copy.get())->AddPair("c", true);
    EXPECT_EQ(v->ToString(), QString(R"({"a":[1,{"b":"x"}],"a":2.50})"));
}

TEST(JSON, EventsCarryNumberTexts) {
    // Each handler appends to the log and then, through the comma operator, returns true so that
    // reading goes on. The string views are turned into QStrings at once, so the log doesn't
    // depend on the reader's buffer.
    struct TRecorder : TJSONEvents {
        QStringList FSeen;
        bool Null() override { return FSeen << "null", true; }
        bool Bool(bool v) override { return FSeen << (v ? "T" : "F"), true; }
        bool Number(const TJSONNumberToken& n) override { return FSeen << "#" + n.Text(), true; }
        bool String(std::string_view s) override {
            return FSeen << "s" + QString::fromUtf8(s.data(), s.size()), true;
        }
        bool Key(std::string_view s) override {
            return FSeen << "k" + QString::fromUtf8(s.data(), s.size()), true;
        }
        bool BeginObject() override { return FSeen << "{", true; }
        bool EndObject() override { return FSeen << "}", true; }
        bool BeginArray() override { return FSeen << "[", true; }
        bool EndArray() override { return FSeen << "]", true; }
    } r;
    const char text[] = R"({"a":[-0,7,1.0e1,"\u00e7"],"b":null})";
    // The length leaves out the literal's closing NUL, because a NUL anywhere makes the reader
    // refuse the text.
    ASSERT_TRUE(ReadJSONEvents(text, sizeof text - 1, r));
    // Keys and strings arrive with escapes already decoded, while numbers arrive as written: 1.0e1
    // does not become 10.
    EXPECT_EQ(r.FSeen.join(' '), QString::fromUtf8("{ ka [ #-0 #7 #1.0e1 sç ] kb null }"));
}

// Results are in UTC, so the offset is subtracted: 12:00 at +03:00 becomes 09:00, and 23:30 at
// -02:00 becomes 01:30 on the next day. A text without an offset is taken as UTC already. Fraction
// digits beyond milliseconds are cut, so .1234 gives 123.
TEST(ISO8601, ReadsAndWritesUTC) {
    struct {
        const char* text;
        int y, mo, d, h, mi, s, ms;
    } cases[] = {
        {"2024-01-05T12:00:00+03:00", 2024, 1, 5, 9, 0, 0, 0},
        {"2024-01-05T12:00:00.250Z", 2024, 1, 5, 12, 0, 0, 250},
        {"2024-01-05 10:20:30", 2024, 1, 5, 10, 20, 30, 0},
        {"2024-01-05T23:30:00-02:00", 2024, 1, 6, 1, 30, 0, 0},
        {"2024-01-05", 2024, 1, 5, 0, 0, 0, 0},
        {"2024-01-05T10:20", 2024, 1, 5, 10, 20, 0, 0},
        {"2024-01-05T10:20:30.1234+0100", 2024, 1, 5, 9, 20, 30, 123},
        {"1899-12-29T06:00:00Z", 1899, 12, 29, 6, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TDateTime v = 0;
        ASSERT_TRUE(TryISO8601ToDate(c.text, v)) << c.text;
        const TDateParts p = DecodeDateTime(v);
        EXPECT_EQ((std::vector<int>{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond}),
                  (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}))
            << c.text;
    }
    // Ranges are checked against the calendar, so 30 February fails. Month and day need two
    // digits, and a dot or a sign must be followed by digits.
    for (const char* bad : {"", "2024-13-01", "2024-02-30", "2024-01-05T25:00", "2024-01-05X", "2024-1-5",
                            "2024-01-05T10:20:30+", "24:00", "2024-01-05T10:20:30.Z"}) {
        TDateTime v = 0;
        EXPECT_FALSE(TryISO8601ToDate(bad, v)) << bad;
    }
    // The writer always gives three fraction digits and a Z, even for a whole second.
    EXPECT_EQ(DateToISO8601(EncodeDate(2024, 1, 5) + EncodeTime(9, 0, 0, 0)),
              QString("2024-01-05T09:00:00.000Z"));
    // A time alone lies on day 0; before day 0 the time counts away from zero.
    TDateTime v = 1;
    ASSERT_TRUE(TryISO8601ToDate("10:20:30.500", v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(10, 20, 30, 500));
    ASSERT_TRUE(TryISO8601ToDate("1899-12-29T06:00:00Z", v));
    // 29 December 1899 is day -1 and 06:00 is a quarter of a day, so the value is -1.25, not
    // -0.75. Adding the two parts plainly would give the wrong time.
    EXPECT_DOUBLE_EQ(v, ComposeDateTime(EncodeDate(1899, 12, 29), 0.25));
    EXPECT_LT(v, 0);
    EXPECT_EQ(DateToISO8601(v), QString("1899-12-29T06:00:00.000Z"));
}

namespace {
// Calls a method by name, the way a script would. Overloads are told apart by parameter count
// alone and the first match is taken. If none fits, the test is marked as failed and an empty
// Variant is returned, so the caller keeps running.
Variant CallJSON(TObject* obj, const char16_t* name, std::vector<Variant> args = {}) {
    for (const TMethodInfo* m : GetMethods(obj->ClassType(), QStringView(name)))
        if (m->ParameterCount() == static_cast<int>(args.size())) return m->Invoke(obj, args);
    ADD_FAILURE() << "no method " << QString::fromUtf16(name).toStdString();
    return Variant();
}
// Objects cross the script boundary as their address in an Int64; LiveObject turns such a number
// back into a pointer.
Variant ObjectValue(TObject* obj) {
    return Variant::FromInt64(reinterpret_cast<std::intptr_t>(obj));
}
} // namespace

// Follows a script's whole use of the tree: create, fill, read, parse and free, all through method
// descriptions.
TEST(JSON, ScriptsBuildAndFreeThroughTheDescriptions) {
    const std::size_t before = LiveObjectCount();
    std::vector<Variant> none;
    // Create is run on the class, as there is no instance yet, and returns the new object's
    // address. Nothing holds that object, so the Free near the end is what destroys it.
    auto* o = static_cast<TJSONObject*>(LiveObject(GetMethods(TJSONObject::StaticClass(), u"Create")[0]
                                                       ->InvokeOnClass(TJSONObject::StaticClass(), none)
                                                       .AsInt64()));
    ASSERT_TRUE(o);
    auto* inner = new TJSONArray();
    // Scalars become JSON scalars; a live JSON value is added itself.
    CallJSON(o, u"AddPair", {QStringLiteral("s"), QStringLiteral("x")});
    CallJSON(o, u"AddPair", {QStringLiteral("i"), 3});
    CallJSON(o, u"AddPair", {QStringLiteral("b"), true});
    CallJSON(o, u"AddPair", {QStringLiteral("n"), Variant::Null()});
    CallJSON(o, u"AddPair", {QStringLiteral("a"), ObjectValue(inner)});
    // inner is now held by o but can still be changed through its own pointer, and the addition
    // shows in o's text.
    CallJSON(inner, u"Add", {2.5});
    EXPECT_EQ(CallJSON(o, u"ToString").AsString(), QString(R"({"s":"x","i":3,"b":true,"n":null,"a":[2.5]})"));
    // Freeing a member from a script leaves it to its container.
    CallJSON(inner, u"Free");
    EXPECT_TRUE(IsLiveObject(inner));
    std::vector<Variant> text{QStringLiteral(R"({"k":[1]})")};
    // ParseJSONValue is also called on the class and hands back an unheld root that the script
    // must free.
    Variant parsed = GetMethods(TJSONValue::StaticClass(), u"ParseJSONValue")[0]->InvokeOnClass(
        TJSONValue::StaticClass(), text);
    auto* p = ObjectAs<TJSONObject>(LiveObject(parsed.AsInt64()));
    ASSERT_TRUE(p);
    // Equal addresses show that a script gets the very member in the tree, not a copy.
    EXPECT_EQ(CallJSON(p, u"FindValue", {QStringLiteral("k[0]")}).AsInt64(),
              reinterpret_cast<std::intptr_t>(p->FindValue("k[0]")));
    CallJSON(p, u"Free");
    // Frees inner along with o, which the earlier Free on inner had left alone.
    CallJSON(o, u"Free");
    EXPECT_EQ(LiveObjectCount(), before);
}

// The rules every reader of JSON inherits from the one reader underneath.
TEST(JSONReader, ANulAnywhereRefusesTheText) {
    // The lengths are given explicitly because QByteArray would otherwise stop at the first NUL
    // and hide what is being tested. The first one is 7 bytes, the NUL and 7 more, so 15.
    const QByteArray cases[] = {
        QByteArray("{\"a\":1}\0{\"b\":2}", 15), // what follows would be dropped silently
        QByteArray("[1]\0", 4),
        QByteArray("\0[1]", 4),
        QByteArray("[\"a\0b\"]", 7),
    };
    for (const QByteArray& text : cases) {
        QString error;
        TJSONValue* v = TJSONValue::ParseJSONValue(text.constData(), std::size_t(text.size()), &error);
        EXPECT_EQ(v, nullptr) << text.toHex().constData();
        EXPECT_EQ(error, QString::fromLatin1(kJSONHoldsNul)) << text.toHex().constData();
        TJSONAncestor::FreeUnheld(v);
    }
    // The escaped form is a character like any other.
    EXPECT_EQ(Parse(R"(["a\u0000b"])")->ToString(), QString(R"(["a\u0000b"])"));
}

TEST(JSONReader, NestingIsBoundedWithAClearError) {
    // Builds text without blanks around a single 1, so it can be compared directly with ToString:
    // depth 2 gives [[1]] or {"a":{"a":1}}.
    const auto nested = [](int depth, char open, char close) {
        QByteArray text;
        for (int i = 0; i < depth; ++i) text += open == '{' ? QByteArray("{\"a\":") : QByteArray(1, open);
        text += "1";
        text += QByteArray(depth, close);
        return text;
    };
    // Arrays and objects count towards the same limit, so both are tried on either side of it.
    for (const auto& [open, close] : {std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        const QByteArray deepest = nested(kJSONMaxNesting, open, close);
        // Exactly at the limit the text must still be accepted. No reason is asked for here, so
        // the error pointer is null.
        TJSONPtr v(TJSONValue::ParseJSONValue(deepest.constData(), std::size_t(deepest.size()), nullptr));
        ASSERT_TRUE(v) << open;
        EXPECT_EQ(v->ToString().toUtf8(), deepest) << open;
        // One level more, and a reply far past any limit (it used to crash a
        // reader that recursed per level): refused, nothing built.
        for (int depth : {kJSONMaxNesting + 1, 500000}) {
            const QByteArray text = nested(depth, open, close);
            QString error;
            TJSONValue* refused = TJSONValue::ParseJSONValue(text.constData(), std::size_t(text.size()), &error);
            EXPECT_EQ(refused, nullptr) << open << depth;
            EXPECT_EQ(error, QString::fromLatin1(kJSONNestingTooDeep)) << open << depth;
        }
    }
}

// Both members stay in the tree, but a lookup by name stops at the first, at the top as well as
// further down a path. Code that reads a reply by name therefore can't see the later one.
TEST(JSONReader, OfTwoMembersWithOneNameTheFirstIsFound) {
    TJSONPtr v = Parse(R"({"User":"first","User":"second","n":{"x":1,"x":2}})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->FindValue("User")->Value(), QString("first"));
    EXPECT_EQ(v->FindValue("n.x")->Value(), QString("1"));
}
