// Local filters, index field names and Locate/Lookup, with the forms the
// screens use.

#include "platform/data/database_error.h"

#include "tests/platform/data/data_test_support.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::test;

namespace {

// Questions as the cloud sends them: numbers as floats, GUIDs as texts,
// some of them null.
std::unique_ptr<TFDMemTable> Questions() {
    // The tests below rely on the order and number of these five records: Beta is record 2, gamma
    // 3 and beta 5. A new or moved row changes the expected positions, counts and name lists.
    const Variant null = Variant::Null();
    return MakeTable(
        {{"Name", ftString}, {"Matrix_GUID", ftString}, {"Question_Type", ftFloat}, {"Code", ftString}},
        {{QStringLiteral("alpha"), null, 3.0, QStringLiteral("3")},
         {QStringLiteral("Beta"), QStringLiteral("{G1}"), 4.0, QStringLiteral("4")},
         {QStringLiteral("gamma"), null, 4.0, QStringLiteral("x")},
         {QStringLiteral("it's"), null, 1.0, null},
         {QStringLiteral("beta"), QStringLiteral("{G2}"), 2.5, QStringLiteral("2,5")}});
}

} // namespace

TEST(LocalFilter, ExpressionsOfTheScreens) {
    auto t = Questions();
    struct {
        const char* filter;
        const char* names; // the records that pass, by Name
    } cases[] = {
        {"Matrix_GUID IS NULL AND (Question_Type = 3 OR Question_Type = 4)", "alpha,gamma"},
        {" NOT Matrix_GUID IS NULL ", "Beta,beta"},
        {"Matrix_GUID IS NOT NULL", "Beta,beta"},
        {"Matrix_GUID ='{G1}'", "Beta"},
        {"Name='beta'", "beta"},  // case-sensitive
        {"Name='it''s'", "it's"}, // doubled quote
        {"Code=4", "Beta"},       // a text read as a number
        {"Code<>4", "alpha"},     // only texts that read as numbers
        {"Question_Type >= 3 AND Question_Type < 4", "alpha"},
        {"Question_Type = '4'", "Beta,gamma"}, // a number from a text
        {"[Name] = 'gamma' OR Name = 'alpha'", "alpha,gamma"},
        {"not (Name = 'alpha') and Matrix_GUID is null", "gamma,it's"},
        {"Question_Type = 2.5", "beta"},
        {"1=1", "alpha,Beta,gamma,it's,beta"},
        {"Matrix_GUID = NULL", ""}, // nothing equals null
        {"", "alpha,Beta,gamma,it's,beta"},
    };
    for (const auto& c : cases) {
        // Filtering is off while the text changes, so each case starts from all five records. In
        // the Code<>4 case the null, "x" and "2,5" drop out because they do not read as numbers,
        // which leaves only alpha's "3".
        t->SetFiltered(false);
        t->SetFilter(c.filter);
        t->SetFiltered(true);
        EXPECT_EQ(Column(*t, "Name").join(','), QString(c.names)) << c.filter;
        // The count comes from the commas: "alpha,gamma" has one, so two records. An empty list
        // also has no comma and would count as one, hence the separate zero.
        EXPECT_EQ(t->RecordCount(), c.names[0] ? QString(c.names).count(',') + 1 : 0) << c.filter;
    }
    // Filtering is still on here, so the option and the new text act on a live filter. The same
    // text gave only beta in the table above.
    t->SetFilterOptions(TFilterOptions{foCaseInsensitive});
    t->SetFilter("Name='beta'");
    EXPECT_EQ(Column(*t, "Name").join(','), QString("Beta,beta"));
}

TEST(LocalFilter, NewAndChangedRecordsAreFilteredToo) {
    auto t = Questions();
    t->SetFilter("Question_Type = 4");
    t->SetFiltered(true);
    t->Append();
    t->FieldByName("Name")->SetAsString("delta");
    t->FieldByName("Question_Type")->SetAsFloat(1);
    t->Post(); // does not pass: not shown
    EXPECT_EQ(Column(*t, "Name").join(','), QString("Beta,gamma"));
    // The first visible record is Beta. Its type goes from 4 to 9, so posting the edit takes it
    // out of the view and leaves gamma.
    t->First();
    t->Edit();
    t->FieldByName("Question_Type")->SetAsFloat(9);
    t->Post();
    EXPECT_EQ(Column(*t, "Name").join(','), QString("gamma"));
    t->SetFiltered(false);
    // The five records plus delta: the filter only hid records, it removed none.
    EXPECT_EQ(t->RecordCount(), 6);
}

TEST(LocalFilter, BadFiltersAreRefused) {
    auto t = Questions();
    t->SetName("Q");
    // Filtering is on with an empty filter, so all five records show. A text that replaced the
    // filter before being refused would change the count checked in the loop.
    t->SetFiltered(true);
    for (const char* bad :
         {"Name = ", "Name = 'open", "(Name = 'a'", "Name == 'a'", "Name 'a'", "Name IS 1", "#"}) {
        try {
            t->SetFilter(bad);
            ADD_FAILURE() << bad;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Q: Invalid filter expression: " + QString(bad)) << bad;
        }
        EXPECT_EQ(t->RecordCount(), 5) << bad; // the previous filter stays
    }
    EXPECT_THROW(t->SetFilter("Nope = 1"), EDatabaseError);
    // The parentheses balance and 1=1 is valid by itself, so only the nesting depth of 300 can be
    // the reason for the refusal.
    EXPECT_THROW(t->SetFilter(QString(300, u'(') + "1=1" + QString(300, u')')), EDatabaseError);
}

TEST(IndexFieldNames, SortsAndKeepsTheCurrentRecord) {
    auto t = Questions();
    // The sort moves gamma from third to second place, and the cursor must follow the record, not
    // the number.
    t->SetRecNo(3); // gamma
    t->SetIndexFieldNames("Name:D");
    EXPECT_EQ(t->FieldByName("Name")->AsString(), QString("gamma"));
    EXPECT_EQ(Column(*t, "Name").join(','), QString("it's,gamma,beta,alpha,Beta")); // by code units
    t->SetIndexFieldNames("Name:AN");
    EXPECT_EQ(Column(*t, "Name").join(','), QString("alpha,Beta,beta,gamma,it's")); // ties keep storage order
    // The second field only decides ties: Beta and gamma share type 4 and go by name, then come 3,
    // 2.5 and 1.
    t->SetIndexFieldNames("Question_Type:D;Name");
    EXPECT_EQ(Column(*t, "Name").join(','), QString("Beta,gamma,alpha,beta,it's"));
    t->SetIndexFieldNames("Matrix_GUID");
    EXPECT_EQ(Column(*t, "Name").join(','), QString("alpha,gamma,it's,Beta,beta")); // nulls first
    t->SetName("Q");
    try {
        t->SetIndexFieldNames("Missing:D");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString("Q: Field 'Missing' not found"));
    }
    // The refused text is not stored: the property keeps the last good value.
    EXPECT_EQ(t->IndexFieldNames(), QString("Matrix_GUID"));
    EXPECT_THROW(t->SetIndexFieldNames("Name:X"), EDatabaseError);
    t->SetIndexFieldNames("");
    EXPECT_EQ(Column(*t, "Name").join(','), QString("alpha,Beta,gamma,it's,beta"));
}

TEST(Locate, PartialAndCaseInsensitiveKeys) {
    auto t = Questions();
    const TLocateOptions both{loCaseInsensitive, loPartialKey};
    // Both Beta and beta match, and the first in record order wins.
    EXPECT_TRUE(t->Locate("Name", QStringLiteral("BE"), both));
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_FALSE(t->Locate("Name", QStringLiteral("BE"), TLocateOptions{loPartialKey}));
    EXPECT_EQ(t->RecNo(), 2); // not found: the cursor stays
    EXPECT_TRUE(t->Locate("name", QStringLiteral("beta"), TLocateOptions{}));
    EXPECT_EQ(t->RecNo(), 5);
    // The cursor is on record 5, yet record 2 is found: the search starts at the top, not at the
    // cursor.
    EXPECT_TRUE(t->Locate("Question_Type", QStringLiteral("4"), TLocateOptions{})); // a text key for a number
    EXPECT_EQ(t->RecNo(), 2);
    // A key that does not read as a number is a plain miss, not an error.
    EXPECT_FALSE(t->Locate("Question_Type", QStringLiteral("four"), TLocateOptions{}));
    // A null key matches a null field, unlike the filter "Matrix_GUID = NULL". Beta also has type
    // 4 but has a GUID, so gamma is the match.
    EXPECT_TRUE(
        t->Locate("Matrix_GUID;Question_Type", Variant::ArrayOf({Variant::Null(), 4}), TLocateOptions{}));
    EXPECT_EQ(t->RecNo(), 3);
    // Two key fields need an array with a value for each; a single text raises.
    EXPECT_THROW(t->Locate("Name;Code", QStringLiteral("x"), TLocateOptions{}), EDatabaseError);
    EXPECT_THROW(t->Locate("Nope", QStringLiteral("x"), TLocateOptions{}), EDatabaseError);

    t->First();
    EXPECT_EQ(t->Lookup("Name", QStringLiteral("gamma"), "Question_Type").AsDouble(), 4.0);
    EXPECT_EQ(t->RecNo(), 1); // Lookup does not move
    EXPECT_TRUE(t->Lookup("Name", QStringLiteral("zeta"), "Code").IsNull());
    // Several result fields come back as an array in the order they were asked for: 0 is Code, 1
    // is Matrix_GUID.
    const Variant both2 = t->Lookup("Name", QStringLiteral("Beta"), "Code;Matrix_GUID");
    ASSERT_TRUE(both2.IsArray());
    EXPECT_EQ(both2.ArrayGet(1).AsString(), QString("{G1}"));
}
