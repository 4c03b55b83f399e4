// A project script's cloud records through "Kavrena": each record kind's list
// procedure, the kinds that send nothing, a posted record read back by its
// GUID, the JSON helpers, and the answers with the stand-in gone.

#include "cloud/script_cloud_forwarder.h"
#include "engine/script.h"
#include "environment/application_object.h"
#include "environment/script_cloud.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/data/json_query.h"
#include "tests/cloud/cloud_test_support.h"

#include <QTemporaryDir>

using namespace kv;
using namespace kv::test;

namespace {

// Holds the marks as text, so that results of different types compare in one list: a boolean
// arrives as "True", a count as "2".
QStringList gCloudMarks;
void CloudMark(TsxVirtualMachine& m, void*) {
    gCloudMarks << m.GetInputArg(0).AsString();
}

// Gives each test a signed-in cloud and a fresh script environment whose main scripter knows Mark.
// Marks runs one block and hands back what it marked, so a test is mostly a comparison of string
// lists. TearDown removes the cloud service and the environment before the base class ends its own
// part.
class ScriptCloudRecords_ : public SignedInCloudTest {
protected:
    void SetUp() override {
        SignedInCloudTest::SetUp();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        InstallScriptCloudForwarder();
        TKvaApp* app = AppObject();
        app->PrepareScripter(app->MainScripter, nullptr, QString());
        app->MainScripter->DefineMethod("Mark", 1, tkNone, nullptr, {&CloudMark, nullptr});
        gCloudMarks.clear();
    }
    void TearDown() override {
        SetScriptCloudServices(nullptr);
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
        SignedInCloudTest::TearDown();
    }
    // The marks of a main block, or its error.
    QStringList Marks(const QString& block) {
        // Lets one test run several blocks in turn, each judged by its own marks alone.
        gCloudMarks.clear();
        NXOScripter* s = AppObject()->MainScripter;
        s->CurrentScript()->SetSourceText(block);
        try {
            s->Execute();
        } catch (const Exception& e) {
            // The error takes the place of marks already made, so a block that fails halfway
            // returns one "error: " entry and the failed comparison prints the message.
            return {QStringLiteral("error: ") + e.Message()};
        }
        return gCloudMarks;
    }
    QTemporaryDir FRoot;
};

} // namespace

TEST_F(ScriptCloudRecords_, EachKindAsksItsOwnListProcedure) {
    // The second column is only the end of the procedure's name: kind 1 with "Items" becomes
    // PrgProc_SG_Cloud_ListOfFirmProjectItems. Kinds 12 and 13 are left out here and have their
    // own test below.
    const struct {
        int Kind;
        const char* Procedure;
    } kinds[] = {
        {1, "Items"},      {2, "Products"},    {3, "Customers"},  {4, "Tasks"},    {5, "Employees"},
        {6, "Threads"},    {7, "TTypes"},      {8, "Members"},    {9, "Groups"},   {10, "Masters"},
        {11, "Activities"}, {14, "ThreadsView"}, {15, "Pollquizs"},
    };
    for (const auto& k : kinds) {
        const std::string procedure = std::string("PrgProc_SG_Cloud_ListOfFirmProject") + k.Procedure;
        // The calls add up over the test, so the count is taken just before the script runs and
        // must be exactly one higher after it.
        const std::size_t before = CallsOf(procedure).size();
        EXPECT_EQ(Marks(QStringLiteral("var q: TKvJSONQuery; begin q := Kavrena.DBCloudQueryWith(%1, '', '');"
                                       " Mark(q <> nil); q.Free end.")
                            .arg(k.Kind)),
                  QStringList{"True"})
            << procedure;
        EXPECT_EQ(CallsOf(procedure).size(), before + 1) << procedure;
    }
}

TEST_F(ScriptCloudRecords_, KindsWithoutAListGiveAnEmptyClosedDatasetAndSendNothing) {
    // 12 and 13 are the gaps in the table of the previous test, and 0 lies below its first kind.
    for (int kind : {0, 12, 13}) {
        // Counts calls of every procedure, not of one by name, so a request sent under another
        // name would show too.
        const std::size_t calls = World->Calls().size();
        // The dataset is an object and not nil, only inactive and without records. The script
        // doesn't free it; the last mark checks that Kavrena is its owner.
        EXPECT_EQ(Marks(QStringLiteral("var q: TKvJSONQuery; begin q := Kavrena.DBCloudQueryWith(%1, 'x', 'y');"
                                       " Mark(q.Active); Mark(q.RecordCount); Mark(q.Owner = Kavrena) end.")
                            .arg(kind)),
                  (QStringList{"False", "0", "True"}))
            << kind;
        EXPECT_EQ(World->Calls().size(), calls) << kind;
    }
}

TEST_F(ScriptCloudRecords_, APostedRecordComesBackByTheGuidThePostLeft) {
    // Only the first mark is compared, because the second is a GUID that can't be known
    // beforehand. A failed script would put its error text in that first place.
    EXPECT_EQ(Marks("begin Mark(Kavrena.DBCloudPostJSON(1, '{\"Item_Name\":\"Lamp\"}')); "
                    "Mark(Kavrena.LastResultGUID) end.")
                  .value(0),
              "True");
    const QString guid = AppObject()->FLastResultGUID;
    // The next script has this GUID written into its source, so there is no point in going on
    // without one.
    ASSERT_FALSE(guid.isEmpty());
    // Asking with the GUID must narrow the list to the one record just posted, and its name shows
    // that it is the Lamp.
    EXPECT_EQ(Marks(QStringLiteral("var q: TKvJSONQuery; begin q := Kavrena.DBCloudQueryWith(1, '%1', '');"
                                   " Mark(q.RecordCount); Mark(q.FieldByName('Item_Name').AsString); q.Free end.")
                        .arg(guid)),
              (QStringList{"1", "Lamp"}));

    // A dataset posts as its JSON text (two fields: a one-field dataset
    // writes bare values); the new record gets a GUID of its own.
    EXPECT_EQ(Marks("var d: TKvJSONQuery; begin"
                    " d := Kavrena.KvDataSetFromJSON('{\"Item_Name\":\"Desk\",\"Item_Code\":\"D1\"}');"
                    " Mark(Kavrena.DBCloudPostQuery(1, d)); d.Free end."),
              QStringList{"True"}) << Boxes.join(u'|').toStdString();
    // The field still held the Lamp's GUID before the second post, so a different value shows that
    // this post wrote its own.
    EXPECT_NE(AppObject()->FLastResultGUID, guid);
    EXPECT_FALSE(CallsOf("PrgProc_SG_Cloud_InsertUpdatePItem").empty());
}

TEST_F(ScriptCloudRecords_, SelectStatementsGoToTheirProcedure) {
    // The count shows that rows came back to the script; the check after it shows which procedure
    // carried the statement.
    EXPECT_EQ(Marks("var q: TKvJSONQuery; begin q := Kavrena.DBCloudSQLSelectWith('SELECT * FROM Items');"
                    " Mark(q.RecordCount); q.Free end."),
              QStringList{"2"});
    EXPECT_FALSE(CallsOf("PrgProc_SG_Cloud_ListOfFirmProjectSQLSelect").empty());
}

TEST_F(ScriptCloudRecords_, JsonHelpersWrapTheTextAndWorkOnAnyDataset) {
    // Edit has to come before the copy, because a dataset takes field values only while it is
    // being edited, and Post then ends the edit. Field B of the target starts as "old" and must
    // read "y" from the source afterwards.
    EXPECT_EQ(Marks("var d, e: TKvJSONQuery; begin\n"
                    "  d := Kavrena.KvDataSetFromJSON('{\"A\":\"x\",\"B\":\"y\"}');\n"
                    "  Mark(d.RecordCount);\n"
                    "  e := Kavrena.KvDataSetFromJSON('{\"A\":\"old\",\"B\":\"old\"}');\n"
                    "  e.Edit; Kavrena.DBXCopyRecord(d, e); e.Post(False);\n"
                    "  Mark(e.FieldByName('B').AsString);\n"
                    "  e.Free; d.Free;\n"
                    "  d := Kavrena.KvDataSetFromJSON('');\n"
                    "  Mark(Kavrena.DBDatasetGetAsJSON(d)); d.Free;\n"
                    "end."),
              (QStringList{"1", "y", "[]"}));
}

TEST_F(ScriptCloudRecords_, WithoutTheInternetListsAreNilAndPostsFalse) {
    // SetUp has already signed in, so the connection is lost in the middle of a session and not
    // before it.
    GoOffline();
    // None of the three calls may raise: an exception would turn the whole answer into a single
    // "error: " entry instead of three marks.
    EXPECT_EQ(Marks("begin Mark(Kavrena.DBCloudQueryWith(1, '', '') = nil);"
                    " Mark(Kavrena.DBCloudSQLSelectWith('SELECT 1') = nil);"
                    " Mark(Kavrena.DBCloudPostJSON(1, '{\"Item_Name\":\"Lamp\"}')) end."),
              (QStringList{"True", "True", "False"}));
}
