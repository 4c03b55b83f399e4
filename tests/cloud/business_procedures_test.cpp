// What the business-data operations make of the replies: the success rule,
// the whole numbers of a template save, the saved record's GUID, the
// report and display-name replies, and the copy of a record between
// datasets by field type.

#include "cloud/business_procedures.h"
#include "cloud/cloud_errors.h"
#include "cloud/query_result.h"
#include "cloud/query_trace.h"
#include "cloud/record_json.h"
#include "cloud_test_support.h"
#include "platform/data/field_kinds.h"
#include "platform/data/json_query.h"
#include "tests/platform/data/data_test_support.h"

#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// The verdict comes from the parsed reply and not from a search in its text: Result_ID counts as a
// member name of the first record, whatever the letter case, and not when it occurs inside a
// value.
TEST(QueryResult, FailureIsAFirstRecordWithResultIdZeroOrLess) {
    const struct {
        const char* Reply;
        bool Ok;
        const char* Why;
    } rows[] = {
        {"", true, "nothing to judge"},
        {R"([{"Item_Name":"a"}])", true, "no Result_ID"},
        {R"([{"Result_ID":1,"Result_GUID":"g"}])", true, "a save that worked"},
        {R"([{"Result_ID":0,"Result_Message":"no"}])", false, "zero"},
        {R"([{"result_id":"-3"}])", false, "any letter case, a number as text"},
        {R"([{"Result_ID":null}])", false, "null reads as 0"},
        {R"({"Result_ID":0})", false, "a list handed over without its brackets"},
        {R"([[{"Result_ID":0}]])", false, "a list wrapped once more"},
        {R"([{"Result_ID":5},{"Result_ID":0}])", true, "only the first record counts"},
        {R"([[{"Module_Name":"M","Value_Text":"if Result_ID = 0 then"}]])", true,
         "a parameter that mentions Result_ID in its text"},
        {R"([{"Item":"Result_ID"}])", true, "the name as a value"},
    };
    // The Why column is printed with a failing row, as the loop itself gives no other hint which
    // reply it was.
    for (const auto& r : rows) EXPECT_EQ(IsQueryResultOk(QString::fromUtf8(r.Reply)), r.Ok) << r.Why;
}

TEST(QueryResult, FailureIsTracedAndUnreadableIdsRaise) {
    // Called for its side effect: a reply judged a failure leaves a trace entry, which holds the
    // raw text behind "ERROR -> ".
    IsQueryResultOk(QStringLiteral(R"([{"Result_ID":-1,"Msg":"denied"}])"));
    EXPECT_EQ(QueryTraceEntries().last(), QStringLiteral(R"(ERROR -> [{"Result_ID":-1,"Msg":"denied"}])"));
    // An identifier that is there but is no whole number raises instead of being taken as success
    // or failure. "-3" as text is fine, "abc" and 1.5 are not, and neither is text that names
    // Result_ID without being JSON.
    EXPECT_THROW(IsQueryResultOk(QStringLiteral(R"([{"Result_ID":"abc"}])")), ECloudReplyError);
    EXPECT_THROW(IsQueryResultOk(QStringLiteral(R"([{"Result_ID":1.5}])")), ECloudReplyError);
    EXPECT_THROW(IsQueryResultOk(QStringLiteral("Result_ID: none")), ECloudReplyError);
}

// The rewrite works on the text and drops ".0" just where a comma follows directly: in 12.0, it
// goes; in 12.00 another zero follows and in 1.0e3 an exponent, so both stay. Strings have to be
// skipped, escaped quotes included, or a name such as "v12.0,beta" would be altered.
TEST(RecordJson, WholeNumbersGoOutWithoutTheirFraction) {
    const struct {
        const char* In;
        const char* Out;
        const char* Why;
    } rows[] = {
        {R"({"P":12.0,"Q":1})", R"({"P":12,"Q":1})", "a zero fraction before a comma"},
        {R"({"P":12.05,"Q":1})", R"({"P":12.05,"Q":1})", "a real fraction"},
        {R"({"P":-3.0,"Q":0.0,"R":1})", R"({"P":-3,"Q":0,"R":1})", "negative and zero"},
        {R"({"P":12.00,"Q":1.0e3,"R":1})", R"({"P":12.00,"Q":1.0e3,"R":1})", "other spellings stay"},
        {R"({"N":"v12.0,beta","P":1})", R"({"N":"v12.0,beta","P":1})", "text inside a string stays"},
        {R"({"N":"a\"12.0,","P":2.0,"Q":1})", R"({"N":"a\"12.0,","P":2,"Q":1})", "an escaped quote"},
        {R"({"P":[1.0,2.0]})", R"({"P":[1,2.0]})", "only where a comma follows, as before"},
        {R"({"P":12.0})", R"({"P":12.0})", "the last member"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(WithWholeNumbers(QString::fromUtf8(r.In)), QString::fromUtf8(r.Out)) << r.Why;
}

// Adds nothing to the signed-in fixture; it gives these tests a suite name of their own.
class BusinessReplies : public SignedInCloudTest {};

TEST_F(BusinessReplies, SavedRecordGuidIsKeptAndAFailureShown) {
    // Item_Price is followed by another member on purpose: as the last one, 2.0 would go out with
    // its fraction, and the "2" read back below depends on the rewrite.
    ASSERT_TRUE(
        SaveTemplateRecord(1, QStringLiteral(R"({"Item_Name":"Ruler","Item_Price":2.0,"Item_Code":"R"})")));
    const QString guid = LastResultGUID();
    EXPECT_FALSE(guid.isEmpty());
    // The list functions return a new query that the caller owns, hence the unique_ptr here and in
    // the other tests.
    const std::unique_ptr<TKvJSONQuery> saved(ListProjectItems(guid, QString()));
    ASSERT_TRUE(saved && saved->Found());
    EXPECT_EQ(saved->FieldByName(QStringLiteral("Item_Name"))->AsString(), QStringLiteral("Ruler"));
    EXPECT_EQ(saved->FieldByName(QStringLiteral("Item_Price"))->AsString(), QStringLiteral("2"));

    World->Faults(R"([{"match":"InsertUpdatePItem","result_id":0,"times":1}])");
    EXPECT_FALSE(SaveTemplateRecord(1, QStringLiteral("{}")));
    // A GUID left from the previous save could be taken for this record's, so a failed save must
    // not leave one behind.
    EXPECT_TRUE(LastResultGUID().isEmpty()) << "emptied before the save";
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_TRUE(Boxes[0].contains(QStringLiteral("\"Result_ID\":0"))) << "the raw reply";

    World->Faults(R"([{"match":"InsertUpdatePItem","body":"[{\"Saved\":\"yes\"}]","times":1}])");
    EXPECT_TRUE(SaveTemplateRecord(1, QStringLiteral("{}"))) << "no Result_ID counts as success";
    // Success does not promise a GUID. The reply had no Result_GUID, so code that goes on with the
    // saved record has to test for an empty one.
    EXPECT_TRUE(LastResultGUID().isEmpty());
}

// Two saves with the same failure rule but different manners: a thread's failure is told by the
// return value alone, while a poll or quiz answer also shows a box. The -1 and the 0 show that
// both count as failures.
TEST_F(BusinessReplies, PollquizAnswerShowsAFailureAndThreadsDoNot) {
    World->Faults(R"([{"match":"InsertUpdatePThread","result_id":-1,"times":1},
                      {"match":"InsertUpdatePPollquizAnswer","result_id":0,"times":1}])");
    EXPECT_FALSE(SaveThread(QStringLiteral("{}")));
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_FALSE(SavePollquizAnswer(QStringLiteral("{}")));
    EXPECT_EQ(Boxes.size(), 1);
}

TEST_F(BusinessReplies, ReportAndDisplayNameReplies) {
    EXPECT_TRUE(GetProjectReportHtml().startsWith(QStringLiteral("<html><body><h1>Hello Project")));
    // A reply that carries a Description in place of a report: the text goes into a box and the
    // caller gets an empty string.
    World->Faults(
        R"([{"match":"ListOfFirmProjectReports","body":"[{\"Description\":\"No report\"}]","times":1}])");
    EXPECT_EQ(GetProjectReportHtml(), QString());
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("No report")});

    EXPECT_EQ(GetMemberDisplayName(), QStringLiteral("Demo Member"));
    // Used up in order, one per call, so the two GetMemberDisplayName calls that follow see
    // different replies: first the failure, then a record without the column.
    World->Faults(R"([{"match":"ListOfMemberInfo","result_id":0,"times":1},
                      {"match":"ListOfMemberInfo","body":"[{\"Name\":\"x\"}]","times":1}])");
    EXPECT_EQ(GetMemberDisplayName(), QStringLiteral("User")) << "a failure reply";
    EXPECT_EQ(GetMemberDisplayName(), QString()) << "a reply without DisplayName";

    Boxes.clear();
    // Taken before the call, so that the comparison at the end shows that the project check comes
    // ahead of sending.
    const std::size_t sent = QueryCount();
    SetCurrentProjectGuid(QString());
    EXPECT_EQ(GetProjectReportHtml(), QString());
    EXPECT_EQ(Boxes, QStringList{QStringLiteral("Project Not Selected")});
    EXPECT_EQ(QueryCount(), sent) << "nothing sent without a project";
}

// Lists are not judged on the way: a failure record arrives as an ordinary row, and the caller has
// to look at Result_ID before using the other columns. A failed request, by contrast, raises.
TEST_F(BusinessReplies, ListsHandOverFailureRowsAndTransportErrorsRaise) {
    World->Faults(R"([{"match":"ListOfFirmProjectItems","result_id":0,"times":1},
                      {"match":"ListOfFirmProjectItems","status":500,"times":1}])");
    const std::unique_ptr<TKvJSONQuery> failed(ListProjectItems(QString(), QString()));
    ASSERT_TRUE(failed && failed->Found());
    EXPECT_EQ(failed->FieldByName(QStringLiteral("Result_ID"))->AsInteger(), 0) << "the caller tests it";
    // The delete frees the query if the call should return after all, so a failing test does not
    // also leak.
    EXPECT_ANY_THROW(delete ListProjectItems(QString(), QString()));
    // No "times" here, so the fault also meets any further attempt. An error raised while
    // reporting an error would hide the first one, so this call must come back normally.
    World->Faults(R"([{"match":"AddedProjectErrorUpdate","status":500}])");
    EXPECT_NO_THROW(SendProjectErrorLog(QStringLiteral("boom"))) << "the error log swallows its errors";
}

// These calls carry named arguments and not statement text, so the session GUID goes without the
// SQL quotes that GetSessionGUID adds.
TEST_F(BusinessReplies, NotificationsGoWithTheUnquotedSession) {
    EXPECT_FALSE(
        SendNotificationToUser(QStringLiteral("u1"), QStringLiteral("T"), QStringLiteral("B")).isEmpty());
    SendNotificationExcept(QStringLiteral("u1;u2"), QStringLiteral("T"), QStringLiteral("B"));
    const auto one = CallsOf("SendNotificationBySessionGuid");
    const auto except = CallsOf("SendNotificationByWithOutUsers");
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(except.size(), 1u);
    const std::string session = AuthService().GetSessionGUIDWithoutTrnk().toStdString();
    EXPECT_EQ(one[0]["args"]["SessionGuid"], session);
    EXPECT_EQ(one[0]["args"]["FirmGuid"], kDemoFirm);
    EXPECT_EQ(one[0]["args"]["ProjectGuid"], kHelloProject);
    EXPECT_EQ(except[0]["args"]["SessionGuid"], session);
    // The list of users to leave out is one string and travels unchanged, semicolons included.
    EXPECT_EQ(except[0]["args"]["WithOutUsersList"], "u1;u2");
}

TEST(CopyRecord, EachSourceTypeReachesTheTargetAsItsOwn) {
    TPinnedSettings pinned;
    const TDateTime when = EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0);
    // One column for each way a value is copied, with nulls beside real values. Extra has no
    // partner in the target and must be passed over without an error.
    auto source = MakeTable({{"Price", ftFloat},
                             {"NoPrice", ftFloat},
                             {"Name", ftString, 20},
                             {"NoName", ftString, 20},
                             {"Done", ftBoolean},
                             {"At", ftDateTime},
                             {"Stamp", ftTimeStamp},
                             {"Picture", ftBlob},
                             {"Count", ftInteger},
                             {"Id", ftInteger},
                             {"Extra", ftString, 5}},
                            {{Variant(2.5), Variant::Null(), Variant(QStringLiteral("Pen")), Variant::Null(),
                              Variant(true), Variant::FromDateTime(when), Variant::FromDateTime(when),
                              Variant::Null(), Variant(7), Variant(99), Variant(QStringLiteral("x"))}});
    // The picture is filled in through its field after the table is built, which needs the record
    // in edit state and a Post to keep it.
    source->Edit();
    source->FieldByName(QStringLiteral("Picture"))->SetAsBytes(QByteArray("\x89PNG", 4));
    source->Post();
    // The old contents are chosen to differ from the source, so an untouched field shows: 5.0 and
    // "old" where the source is null, and 1 against 99 for the auto-increment Id. Count is a text
    // column here, so the integer 7 has to arrive as "7".
    auto target = MakeTable(
        {{"price", ftFloat},
         {"NoPrice", ftFloat},
         {"NAME", ftString, 20},
         {"NoName", ftString, 20},
         {"Done", ftBoolean},
         {"At", ftDateTime},
         {"Stamp", ftTimeStamp},
         {"Picture", ftBlob},
         {"Count", ftString, 10},
         {"Id", ftAutoInc}},
        {{Variant(0.0), Variant(5.0), Variant(QStringLiteral("old")), Variant(QStringLiteral("old")),
          Variant(false), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant(1)}});
    // Copying neither opens the target record for editing nor posts it. The caller does both, and
    // so can still change or cancel the result.
    target->Edit();
    CopyRecordTo(source.get(), target.get());
    auto f = [&](const char* name) { return target->FieldByName(QString::fromLatin1(name)); };
    EXPECT_EQ(f("price")->AsFloat(), 2.5);
    EXPECT_EQ(f("NoPrice")->AsFloat(), 0.0) << "a null float becomes 0";
    // Null is not carried over alike: a null float is written as a real 0.0, while a null text
    // leaves the target null. After a copy, 0 may therefore mean "no value" in the source.
    EXPECT_FALSE(f("NoPrice")->IsNull());
    EXPECT_EQ(f("NAME")->AsString(), QStringLiteral("Pen")) << "names match in any letter case";
    EXPECT_TRUE(f("NoName")->IsNull()) << "a null text clears";
    EXPECT_TRUE(f("Done")->AsBoolean());
    EXPECT_EQ(f("At")->AsDateTime(), when);
    EXPECT_EQ(f("Stamp")->AsDateTime(), when);
    EXPECT_EQ(f("Picture")->AsBytes(), QByteArray("\x89PNG", 4));
    EXPECT_EQ(f("Count")->AsString(), QStringLiteral("7")) << "other types go as text";
    EXPECT_EQ(f("Id")->AsInteger(), 1) << "an auto-increment target keeps its value";
    EXPECT_EQ(target->State(), dsEdit) << "nothing is posted";

    // Cancel brings the old values back, so "old" in the next check shows that the second copy
    // wrote nothing.
    target->Cancel();
    source->Close();
    CopyRecordTo(source.get(), target.get());
    EXPECT_EQ(f("NAME")->AsString(), QStringLiteral("old")) << "a closed source copies nothing";
}

} // namespace
