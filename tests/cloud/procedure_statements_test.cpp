// The statement of every business-data and catalogue operation, exactly as
// the stand-in decrypts it; and what each operation does when the internet
// probe fails: its message and its result, with nothing sent.

#include "cloud/business_procedures.h"
#include "cloud/catalogue.h"
#include "cloud/request_encoding.h"
#include "cloud_test_support.h"
#include "platform/data/json_query.h"
#include "platform/base/device_info.h"
#include "platform/base/localization.h"

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::test;

namespace {

// Runs an operation and drops what it returns; errors of the reply do not
// matter to the statement.
void RunIgnoringErrors(const std::function<void()>& op) {
    try {
        op();
    } catch (const std::exception&) {
    }
}

// Turns an operation that returns an owned dataset into a callable without a result, so that it
// fits the table's Call column. The delete frees the dataset; a null result is fine too, since
// deleting null does nothing.
template <class F> std::function<void()> Drop(F f) {
    // The operation is captured by value because the wrapper is stored in the table and called
    // only later, when the lambda passed in is already gone.
    return [f] { delete f(); };
}

// The expected texts cannot be written out in full, since session and device identity are known
// only at run time. Expand therefore fills each pattern from the same AuthService and AppIdentity
// values the program holds at that moment.
class ProcedureStatements : public SignedInCloudTest {
protected:
    // {S} the session literal, {F} and {P} the current firm and project,
    // {ID} the device identity.
    QString Expand(const char* pattern) const {
        // Builds the identity on demand, as the test may be the first to need it; otherwise {ID}
        // would be filled from an empty string.
        if (AppIdentity().isEmpty()) BuildAppId();
        // The patterns put their own quotes around {F} and {P} but none around {S} and {ID}: the
        // session text must bring its quotes along, and the identity gets them from QuotedStrW.
        // Reading the pattern as UTF-8 keeps letters such as the ş of the poll answer row.
        return QString::fromUtf8(pattern)
            .replace(QStringLiteral("{S}"), AuthService().GetSessionGUID())
            .replace(QStringLiteral("{F}"), QString::fromLatin1(kDemoFirm))
            .replace(QStringLiteral("{P}"), QString::fromLatin1(kHelloProject))
            .replace(QStringLiteral("{ID}"), QuotedStrW(AppIdentity()));
    }
};

// The texts are kept as bare pointers, so a row must be given string literals and not the data of
// a temporary string.
struct TStatementRow {
    const char* Operation;
    std::function<void()> Call;
    // The pattern before Expand, with SQL quoting already applied: a quote inside an argument
    // appears doubled. The filter x='1' becomes x=''1'' and, with its enclosing quotes, 'x=''1'''.
    const char* Statement;
};

// The rows run from top to bottom in one signed-in world, so what one row changes is there for the
// next. A new row belongs above the two that end the membership and the account.
TEST_F(ProcedureStatements, EveryOperationSendsItsExactStatement) {
    // One text serves both ways of saving. SaveTemplateRecord must shorten 12.0 to 12 but leave
    // 12.05 alone, and also the "12.0," inside the Note string, which a plain text replacement
    // would damage; SaveThread must send 12.0 unchanged. The quote in O'Neil must come out doubled
    // in both.
    const char* const json = R"({"Item_Name":"O'Neil","Item_Price":12.0,"Qty":12.05,"Note":"v12.0,x"})";
    // The comparison is case-sensitive, so each row keeps its own spelling of the database:
    // zbncloud in some, ZBNCLOUD in others, and none at all for DeleteMember.
    const TStatementRow rows[] = {
        // Record lists of the current project: key and filter as literals.
        {"ListTemplateRecords items", Drop([] { return ListTemplateRecords(1, "", "1=1"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectItems] '',{S},'{F}','{P}','','1=1'"},
        {"ListTemplateRecords threads", Drop([] { return ListTemplateRecords(6, "FIRST_REC", "x='1'"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectThreads] "
         "'',{S},'{F}','{P}','FIRST_REC','x=''1'''"},
        {"ListTemplateRecords thread view shares the threads",
         Drop([] { return ListTemplateRecords(14, "", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectThreads] '',{S},'{F}','{P}','',''"},
        {"ListTemplateRecords thread details", Drop([] { return ListTemplateRecords(12, "", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectThreadDetails] '',{S},'{F}','{P}','',''"},
        {"ListTemplateRecords pollquizs", Drop([] { return ListTemplateRecords(15, "", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectPollquizs] '',{S},'{F}','{P}','',''"},
        {"ListProjectProducts", Drop([] { return ListProjectProducts("k", "f"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectProducts] '',{S},'{F}','{P}','k','f'"},
        {"ListProjectMembers", Drop([] { return ListProjectMembers("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectMembers] '',{S},'{F}','{P}','',''"},
        {"ListProjectPollquizs", Drop([] { return ListProjectPollquizs("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectPollquizs] '',{S},'{F}','{P}','',''"},
        {"ListProjectTTypes", Drop([] { return ListProjectTTypes("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectTTypes] '',{S},'{F}','{P}','',''"},
        {"ListProjectGroups", Drop([] { return ListProjectGroups("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectGroups] '',{S},'{F}','{P}','',''"},
        {"ListProjectMasters", Drop([] { return ListProjectMasters("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectMasters] '',{S},'{F}','{P}','',''"},
        {"ListProjectActivities", Drop([] { return ListProjectActivities("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectActivities] '',{S},'{F}','{P}','',''"},
        {"ListProjectItems", Drop([] { return ListProjectItems("", "1=1 ORDER BY Item_Name"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectItems] '',{S},'{F}','{P}','','1=1 ORDER BY "
         "Item_Name'"},
        {"ListProjectCustomers", Drop([] { return ListProjectCustomers("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectCustomers] '',{S},'{F}','{P}','',''"},
        {"ListProjectEmployees", Drop([] { return ListProjectEmployees("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectEmployees] '',{S},'{F}','{P}','',''"},
        {"ListProjectTasks", Drop([] { return ListProjectTasks("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectTasks] '',{S},'{F}','{P}','',''"},
        {"ListProjectThreads", Drop([] { return ListProjectThreads("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectThreads] '',{S},'{F}','{P}','',''"},
        {"ListProjectPollquizAnswers", Drop([] { return ListProjectPollquizAnswers("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectPollquizAnswers] '',{S},'{F}','{P}','',''"},
        {"ListProjectPollquizQuestions", Drop([] { return ListProjectPollquizQuestions("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectPollquizQuestions] '',{S},'{F}','{P}','',''"},
        {"ListProjectPollquizChoices", Drop([] { return ListProjectPollquizChoices("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectPollquizChoices] '',{S},'{F}','{P}','',''"},
        {"ListProjectThreadsView", Drop([] { return ListProjectThreadsView("", ""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectThreadsView] '',{S},'{F}','{P}','',''"},
        {"ListProjectMetaFiles: the owner table comes last",
         Drop([] { return ListProjectMetaFiles("THREADS", "g1", "1=1 ORDER BY Upload_Date DESC"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectMetaFiles] "
         "'',{S},'{F}','{P}','g1','1=1 ORDER BY Upload_Date DESC','THREADS'"},
        // Other reads.
        {"ListProjectSqlSelect: the select is one literal",
         Drop([] { return ListProjectSqlSelect("SELECT 'a' AS x; DROP TABLE Items"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfFirmProjectSQLSelect] "
         "'',{S},'{F}','{P}','SELECT ''a'' AS x; DROP TABLE Items'"},
        {"ListProjectAssets", Drop([] { return ListProjectAssets(""); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ListOfProjectAssets] '',{S},'{F}','{P}',''"},
        {"GetFirmProjectUserData", Drop([] { return GetFirmProjectUserData("AllUsersGUID"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_GetFirmProjectUserData] '',{S},'{F}','{P}','AllUsersGUID'"},
        {"GetGameEngineData", Drop([] { return GetGameEngineData("WORD", "tr"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_ServiceGameEngineGetData] '',{S},'{F}','{P}','WORD','tr'"},
        {"IncludeMemberToProject", Drop([] { return IncludeMemberToProject("m1"); }),
         "EXEC zbncloud..[PrgProc_SG_Cloud_DoMemberIncludeToProjectInApp] '',{S},'{F}','{P}','m1'"},
        {"GetProjectReportHtml: on ZBNCLOUD", [] { GetProjectReportHtml(); },
         "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfFirmProjectReports] '',{S},'{F}','{P}'"},
        {"GetMemberDisplayName: no firm, no project", [] { GetMemberDisplayName(); },
         "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfMemberInfo] '',{S}"},
        // Writes: JSON as a Unicode literal, quotes doubled.
        {"SaveTemplateRecord: whole numbers, strings untouched",
         [json] { SaveTemplateRecord(1, QString::fromUtf8(json)); },
         "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePItem] '',{S},'{F}','{P}',"
         "N'{\"Item_Name\":\"O''Neil\",\"Item_Price\":12,\"Qty\":12.05,\"Note\":\"v12.0,x\"}'"},
        {"SaveThread: JSON as it is", [json] { SaveThread(QString::fromUtf8(json)); },
         "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePThread] '',{S},'{F}','{P}',"
         "N'{\"Item_Name\":\"O''Neil\",\"Item_Price\":12.0,\"Qty\":12.05,\"Note\":\"v12.0,x\"}'"},
        {"SavePollquizAnswer", [] { SavePollquizAnswer(QStringLiteral(R"({"A":"ş"})")); },
         "EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdatePPollquizAnswer] '',{S},'{F}','{P}',N'{\"A\":\"ş\"}'"},
        {"SendMemberMail", [] { SendMemberMail("u1", "Hi", "It's me"); },
         "EXEC zbncloud..[PrgProc_SG_Cloud_DoMemberSendMailNoReplay] '',{S},'{F}','{P}','u1','Hi','It''s "
         "me'"},
        {"SendProjectErrorLog", [] { SendProjectErrorLog(QStringLiteral("Error \"x\"")); },
         "EXEC zbncloud..[PrgProc_SG_Cloud_AddedProjectErrorUpdate] '',{S},'{F}','{P}','Error \"x\"'"},
        // The catalogue: the marker slot, then the session.
        {"GetMemberFirms", [] { GetMemberFirms(); },
         "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfMemberFirms] '',{S}"},
        {"GetMemberProjects", [] { GetMemberProjects(); },
         "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfMemberProjects] '',{S}"},
        {"GetProjectParamsJson", [] { GetProjectParamsJson(); },
         "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_ListOfFirmProjectParams] '',{S},'{F}','{P}','',''"},
        {"RequestProjectMembership: the code trimmed, the device identity",
         [] { RequestProjectMembership(QStringLiteral("  DEMO1-HELLO ")); },
         "EXEC ZBNCLOUD..[PrgProc_SG_Cloud_DoMemberActivationRequest] '',{S},'DEMO1-HELLO',{ID}"},
        // Last: these end the membership and the account.
        {"LeaveProject", [] { LeaveProject(); },
         "EXEC zbncloud..[PrgProc_SG_Cloud_DoMemberActivationRemovedSelf] '',{S},'{F}','{P}'"},
        {"DeleteMember: no head database", [] { DeleteMember(); }, "EXEC PrgProc_SG_DelMember '',{S}"},
    };
    for (const TStatementRow& row : rows) {
        // The checks in this loop do not stop it, so a failure needs the row's label to be found.
        SCOPED_TRACE(row.Operation);
        // Earlier rows have already added to the count, so only the difference made by this row
        // tells anything.
        const std::size_t before = QueryCount();
        RunIgnoringErrors(row.Call);
        // Guards the next check: if the operation sent nothing, LastStatement would still hold the
        // previous row's text. It also catches an operation that sends a second query.
        EXPECT_EQ(QueryCount(), before + 1) << "one statement per operation";
        EXPECT_EQ(LastStatement(), Expand(row.Statement));
    }
}

// Saving differs between the kinds only in the procedure name. Kind 13 is missing here because it
// is refused, and 14 shares the Thread procedure with 6, just as both list the same threads.
TEST_F(ProcedureStatements, EveryTemplateKindSavesThroughItsProcedure) {
    const struct {
        int Kind;
        const char* Procedure;
    } kinds[] = {{1, "Item"},      {2, "Product"},       {3, "Customer"}, {4, "Task"},     {5, "Employee"},
                 {6, "Thread"},    {7, "TType"},         {8, "Member"},   {9, "Group"},    {10, "Master"},
                 {11, "Activity"}, {12, "ThreadDetail"}, {14, "Thread"},  {15, "Pollquiz"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.Kind);
        // An empty object is enough, since the payload is not what varies. Neighbouring rows name
        // different procedures, so a kind that sent nothing would leave the previous statement
        // standing and fail the comparison below.
        RunIgnoringErrors([&] { SaveTemplateRecord(k.Kind, QStringLiteral("{}")); });
        // The name is set between two expanded halves; the P before it belongs to the fixed part,
        // so kind 1 gives InsertUpdatePItem. The bare {} of the payload is no placeholder and
        // passes through Expand untouched.
        EXPECT_EQ(LastStatement(), Expand("EXEC zbncloud..[PrgProc_SG_Cloud_InsertUpdateP") +
                                       QString::fromLatin1(k.Procedure) +
                                       Expand("] '',{S},'{F}','{P}',N'{}'"));
    }
}

TEST_F(ProcedureStatements, KindsWithoutAProcedureAreRefusedBeforeSending) {
    // 0 and -1 lie below the accepted numbers, 16 lies above them, and 13 is the gap between 12
    // and 14.
    for (int kind : {0, 13, 16, -1}) {
        EXPECT_THROW(SaveTemplateRecord(kind, QStringLiteral("{}")), EArgumentException) << kind;
        // The delete frees the dataset should the call return one instead of throwing, so a failed
        // expectation does not leak as well.
        EXPECT_THROW(delete ListTemplateRecords(kind, QString(), QString()), EArgumentException) << kind;
    }
    // This is the total for the whole test and not a difference: none of the eight refused calls
    // may have sent anything, and the set-up must not have counted either.
    EXPECT_EQ(QueryCount(), 0u);
}

// Offline: the message (in English and in Turkish) and the result; nothing
// reaches the service.
TEST_F(ProcedureStatements, OfflineOperationsSayWhyAndSendNothing) {
    GoOffline();
    // The three helpers below turn results of different types into words, so that one table column
    // can hold them all. Here the pointer is compared before the delete, and the word returned is
    // a literal that stays valid after it.
    const auto nil = [](TKvJSONQuery* q) {
        const bool none = q == nullptr;
        delete q;
        return none ? "nil" : "a dataset";
    };
    const auto boolean = [](bool b) { return b ? "true" : "false"; };
    // A null string and an empty one both count as "empty".
    const auto text = [](const QString& s) { return s.isEmpty() ? "empty" : "text"; };
    const struct {
        const char* Operation;
        // The lambdas refer to the helpers above by reference, which holds because table and
        // helpers live in the same function.
        std::function<const char*()> Call;
        const char* Result;
        // A row with 0 still expects a box, only without a number in front of its Turkish text; -1
        // alone expects silence.
        int Message; // the number in the Turkish half; 0 none; -1 no box at all
    } rows[] = {
        {"SaveTemplateRecord", [&] { return boolean(SaveTemplateRecord(1, "{}")); }, "false", 1},
        {"ListTemplateRecords", [&] { return nil(ListTemplateRecords(1, "", "")); }, "nil", 0},
        {"SendProjectErrorLog",
         [] {
             // This operation gives no result to check, so a fixed word fills the column and the
             // row really tests the box and the missing query.
             SendProjectErrorLog("x");
             return "none";
         },
         "none", 0},
        {"GetFirmProjectUserData", [&] { return nil(GetFirmProjectUserData("UserGUID")); }, "nil", 3},
        {"GetGameEngineData", [&] { return nil(GetGameEngineData("a", "b")); }, "nil", 4},
        {"LeaveProject", [&] { return boolean(LeaveProject()); }, "false", 5},
        {"SendMemberMail", [&] { return boolean(SendMemberMail("u", "t", "b")); }, "false", 6},
        {"IncludeMemberToProject", [&] { return nil(IncludeMemberToProject("m")); }, "nil", 7},
        {"SaveThread", [&] { return boolean(SaveThread("{}")); }, "false", 9},
        {"SavePollquizAnswer", [&] { return boolean(SavePollquizAnswer("{}")); }, "false", 10},
        {"ListProjectItems", [&] { return nil(ListProjectItems("", "")); }, "nil", -1},
        {"ListProjectThreadsView", [&] { return nil(ListProjectThreadsView("", "")); }, "nil", -1},
        {"ListProjectMetaFiles", [&] { return nil(ListProjectMetaFiles("THREADS", "", "")); }, "nil", -1},
        {"ListProjectSqlSelect", [&] { return nil(ListProjectSqlSelect("SELECT 1")); }, "nil", -1},
        {"ListProjectAssets", [&] { return nil(ListProjectAssets("")); }, "nil", -1},
        {"GetMemberDisplayName", [&] { return text(GetMemberDisplayName()); }, "empty", -1},
    };
    // All sixteen rows run once per language. Even LeaveProject can be repeated, because offline
    // it returns false without having sent anything.
    for (const char* language : {"en", "tr"}) {
        SetPlatformLanguageOverride(QString::fromLatin1(language));
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.Operation) + " " + language);
            // Cleared for each row, so that a box from the row before can neither hide a missing
            // one nor count as a second.
            Boxes.clear();
            // Compares the characters; EXPECT_EQ on two char pointers would compare only their
            // addresses.
            EXPECT_STREQ(row.Call(), row.Result);
            if (row.Message < 0) {
                EXPECT_TRUE(Boxes.isEmpty());
                continue;
            }
            // The number stands directly before the Turkish text without a space: SaveThread, with
            // 9, expects "9İnternet Bağlantınızı Kontrol Ediniz". In English the number is
            // dropped, so every row that shows a box expects the same sentence.
            const QString expected = QString::fromLatin1(language) == QLatin1String("tr")
                                         ? (row.Message ? QString::number(row.Message) : QString()) +
                                               QStringLiteral("İnternet Bağlantınızı Kontrol Ediniz")
                                         : QStringLiteral("Please check your internet connection");
            // Comparing the whole list also proves that exactly one box was shown.
            EXPECT_EQ(Boxes, QStringList{expected});
        }
    }
    // The override is not part of the fixture object, so it is reset here and does not stay
    // Turkish for whatever runs next.
    SetPlatformLanguageOverride(QString());
    // Covers both passes, 32 calls in all.
    EXPECT_EQ(QueryCount(), 0u);
}

TEST_F(ProcedureStatements, OfflineCatalogueSaysSoInEnglishOnly) {
    GoOffline();
    // Turkish is chosen on purpose: the English sentence expected below then shows that these
    // operations do not follow the language, unlike those of the test above.
    SetPlatformLanguageOverride(QStringLiteral("tr"));
    EXPECT_TRUE(GetMemberFirms().empty());
    EXPECT_TRUE(GetMemberProjects().empty());
    EXPECT_FALSE(RequestProjectMembership(QStringLiteral("DEMO1-HELLO")));
    EXPECT_TRUE(DeleteMember().isEmpty());
    // The fixture is already signed in, yet a new login must fail when offline, and with the same
    // message as the catalogue.
    EXPECT_FALSE(LoginUser(QString::fromLatin1(kDemoMail), QString::fromLatin1(kDemoPassword), 0));
    SetPlatformLanguageOverride(QString());
    // Five calls, one box each. Boxes is not cleared in this test, so a box left by the set-up
    // would also break the count.
    EXPECT_EQ(Boxes, QStringList(5, QStringLiteral("Please check your internet connection")));
    EXPECT_EQ(QueryCount(), 0u);
}

} // namespace
