// The service clients' small JSON reads keep the rules of the platform's
// one reader: a NUL refuses a text, nesting is bounded, the first of two
// members with one name counts.

#include "platform/net/json_peek.h"

#include "platform/rtl/json_reader.h"

#include <gtest/gtest.h>

using namespace kv;

// Covers two readers of a reply: JsonShapeOf says what kind of value the whole text is, and
// JsonTextAt fetches the value at a path. Neither raises on a text it refuses; the first answers
// Invalid and the second NotJson. Tables give one row per rule, and the texts with a NUL state
// their length, as in 11 bytes, the NUL and 11 more for 23, since a C string would end at the NUL
// and look valid.
TEST(JsonPeek, ShapesOfReplies) {
    const struct {
        QByteArray text;
        TJsonShape shape;
    } cases[] = {
        {"[{\"a\":1},{\"b\":[1]}]", TJsonShape::ArrayOfObjects},
        {"[]", TJsonShape::EmptyArray},
        {"[{\"a\":1},2]", TJsonShape::OtherArray},
        {"[[{\"a\":1}]]", TJsonShape::OtherArray},
        {"{\"value\":[1]}", TJsonShape::Object},
        {"null", TJsonShape::Null},
        {"\"x\"", TJsonShape::Scalar},
        {"[{\"a\":1}", TJsonShape::Invalid},
        {QByteArray("[{\"a\":\"x\"}]\0[{\"a\":\"y\"}]", 23), TJsonShape::Invalid},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonShapeOf(c.text), c.shape) << c.text.constData();
}

TEST(JsonPeek, DeepRepliesAreRefusedWithTheReason) {
    // A login reply nested 100,000 deep once crashed the client.
    QByteArray deep = "{\"value\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    QString error;
    EXPECT_EQ(JsonShapeOf(deep, &error), TJsonShape::Invalid);
    // The reason comes back through an optional pointer; the table above calls without it.
    EXPECT_EQ(error, QString::fromLatin1(kJSONNestingTooDeep));
    QString text;
    // The member asked for sits at the outermost level, yet the depth inside its value still
    // refuses the whole text.
    EXPECT_EQ(JsonTextAt(deep, QStringLiteral("value"), text), TJsonLookup::NotJson);
}

TEST(JsonPeek, ValuesByPath) {
    const QByteArray reply = R"([{"Member_GUID":"g1","n":12.50,"o":{"x":[1,2]},"User":"a","User":"b"}])";
    const struct {
        const char* path;
        TJsonLookup lookup;
        const char* text;
        // The text of a string comes without its quotes, so this flag alone tells the string "2"
        // from the number 2.
        bool isString;
    } cases[] = {
        {"[0].Member_GUID", TJsonLookup::Found, "g1", true},
        {"[0].n", TJsonLookup::Found, "12.50", false}, // as written
        {"[0].o", TJsonLookup::Found, R"({"x":[1,2]})", false},
        {"[0].o.x[1]", TJsonLookup::Found, "2", false},
        {"[0].User", TJsonLookup::Found, "a", true}, // the first of two
        {"[1].n", TJsonLookup::Missing, "", false},
        {"[0].missing", TJsonLookup::Missing, "", false},
    };
    for (const auto& c : cases) {
        QString text;
        bool isString = false;
        ASSERT_EQ(JsonTextAt(reply, QString::fromLatin1(c.path), text, &isString), c.lookup) << c.path;
        // Text and flag are compared only for values that were found; the empty entries of the
        // other rows are fillers.
        if (c.lookup != TJsonLookup::Found) continue;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.path;
        EXPECT_EQ(isString, c.isString) << c.path;
    }
    QString text;
    // Seven bytes, the NUL and seven more make 15. The first object is complete and has the
    // member, but what follows it still refuses the text.
    EXPECT_EQ(JsonTextAt(QByteArray("{\"a\":1}\0{\"a\":2}", 15), QStringLiteral("a"), text),
              TJsonLookup::NotJson);
}
