// Text over HTTP, member values of JSON texts and the book search against
// the stand-in's book service, in its pretty and compact layouts.

#include "platform/net/http_text.h"
#include "platform/rtl/json.h"
#include "tests/support/cloudsim.h"

#include <gtest/gtest.h>

using namespace kv;
using kv::test::TCloudSimWorld;

namespace {

// Points the book search at a simulated service for the length of one test. SearchBooks takes no
// address of its own but uses the shared base address, so SetUp saves the old one before replacing
// it and TearDown puts it back even when a test fails, or later tests would call a service that is
// gone. Tests change the layout or the whole reply through World.Settings and then search.
class BookSearch_ : public ::testing::Test {
protected:
    void SetUp() override {
        FPrevious = BookSearchBaseUrl();
        SetBookSearchBaseUrl(World.Url(QString()));
    }
    void TearDown() override { SetBookSearchBaseUrl(FPrevious); }
    TCloudSimWorld World;
    QString FPrevious;
};

// What a dataset of the seven fields writes for the two Dune books.
const char* const kDuneBooks = R"([
    {
        "id": "dune-1",
        "title": "Dune",
        "authors": null,
        "subtitle": "The \"desert\" planet",
        "pageCount": null,
        "categories": null,
        "language": null
    },
    {
        "id": "dune-2",
        "title": "Dune Messiah",
        "authors": null,
        "subtitle": "",
        "pageCount": null,
        "categories": null,
        "language": null
    }
])";

} // namespace

TEST(HttpText, JsonValueOfReadsOneMemberAsText) {
    EXPECT_EQ(JsonValueOf(R"({"a":"x","n":12.50,"o":{"k":1}})", "a"), "x");
    // Numbers keep the digits they were written with; read as a double this would come back as
    // 12.5.
    EXPECT_EQ(JsonValueOf(R"({"a":"x","n":12.50})", "n"), "12.50");
    EXPECT_EQ(JsonValueOf(R"({"o":{"k":1}})", "o"), R"({"k":1})");
    EXPECT_EQ(JsonValueOf(R"({"a":"x"})", "missing"), "");
    // A missing member is the empty text, but a text that is no object raises, even when it is
    // valid JSON.
    EXPECT_THROW(JsonValueOf("[1]", "a"), EJSONException);
    EXPECT_THROW(JsonValueOf("not json", "a"), EJSONException);
}

TEST_F(BookSearch_, HttpGetTextIsEmptyOnAnyError) {
    EXPECT_TRUE(HttpGetText(World.Url("/ipinfo/json")).contains("Loopback"));
    EXPECT_EQ(HttpGetText(World.Url("/no/such/path")), "") << "a status of 404";
    EXPECT_EQ(HttpGetText("http://127.0.0.1:1/"), "") << "no connection";
}

TEST_F(BookSearch_, FindsTheSameBooksInThePrettyAndTheCompactReply) {
    EXPECT_EQ(SearchBooks("dune"), kDuneBooks);
    World.Settings(R"({"books_layout":"compact"})");
    EXPECT_EQ(SearchBooks("dune"), kDuneBooks) << "a compact reply has no lines to cut";
    EXPECT_EQ(SearchBooks("Messiah").count("\"id\""), 1);

    const auto calls = World.Calls();
    // Calling back() on an empty list is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().value("q", ""), "Messiah");
}

TEST_F(BookSearch_, ANothingReplyGivesTheEmptyText) {
    // The raw string leaves each \n to the JSON reader, which turns it into a line break of the
    // reply.
    World.Settings(R"({"books_reply":"{\n  \"kind\": \"books#volumes\",\n  \"totalItems\": 0,\n  \"items\": []\n}"})");
    EXPECT_EQ(SearchBooks("anything"), "") << "totalItems 0";
    // This reply has 39 characters, so its length alone makes the result empty, although
    // totalItems is 1.
    World.Settings(R"({"books_reply":"{\"kind\":\"books#volumes\",\"totalItems\":1}"})");
    EXPECT_EQ(SearchBooks("anything"), "") << "50 characters or fewer";
    // Long enough to get past the length rule, so the empty result comes from the failed parse.
    World.Settings(R"({"books_reply":"<html>a page of more than fifty characters that is no JSON at all</html>"})");
    EXPECT_EQ(SearchBooks("anything"), "") << "not JSON";
}
