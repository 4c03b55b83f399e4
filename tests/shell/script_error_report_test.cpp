// The script error report as exact console lines: headers and styles from
// the labelled text, the sender line, the last unit, the cloud copy with
// double quotes, the local error text, and a run without application
// object.

#include "app/script_classes.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "environment/script_run_services.h"
#include "languages/product_scripter.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/label.h"
#include "shell/console_form.h"
#include "shell/script_console.h"
#include "shell/script_error_report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Two empty classes that matter only for their class names: the report prints "TFrmOrders" as a
// sender line but writes none for TFrmProjectList.
class TFrmProjectList : public TObject {
    KV_OBJECT(TFrmProjectList, TObject)
};
class TFrmOrders : public TObject {
    KV_OBJECT(TFrmOrders, TObject)
};

// The report's own constants are used, so a change to the separator or build line does not break
// the expected lists below.
const QString Sep = QString::fromLatin1(kReportSeparator);
const QString Build = QString::fromLatin1(kReportBuildLine);

// Each test starts with a fresh script environment and so with an empty console. FCloud and FTrace
// catch what the report would send to the project error log and the query trace.
class ScriptErrorReport_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses(); // the console among them
        InstallScriptErrorReport();
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        // Both callbacks capture this fixture, so TearDown has to reset them; otherwise a later
        // report would write into a destroyed object.
        SetProjectErrorLogSender([this](const QString& text) { FCloud << text; });
        SetQueryTraceWriter([this](const QString& text) { FTrace << text; });
        // Off by default here, so a report fills the console without opening its window. A test
        // that wants the window turns it on itself.
        AppObject()->FShowExceptions = false;
    }
    void TearDown() override {
        // The environment goes first, while the callbacks still point at a living fixture.
        FreeScriptEnvironment();
        SetProjectErrorLogSender(nullptr);
        SetQueryTraceWriter(nullptr);
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    TkvConsole* Console() const { return ConsoleObject(); }
    QStringList Lines() const { return Console()->ConsoleForm->SyntaxMemo->Lines()->ToStringList(); }
    QString Header() const { return Console()->ConsoleForm->LblHeader->Text(); }
    TUxMemoLanguage Style() const { return Console()->ConsoleForm->SyntaxMemo->Language(); }

    QTemporaryDir FRoot;
    QStringList FCloud;
    QStringList FTrace;
};

} // namespace

TEST_F(ScriptErrorReport_, AnExceptionWithoutScriptOrSenderWritesTheMessageBetweenSeparators) {
    ASSERT_NE(Console(), nullptr);
    Exception boom("Boom"), again("Again");
    ReportException(&boom, nullptr, QString());
    EXPECT_EQ(Lines(), QStringList({Sep, "Boom", Build, Sep}));
    // Set between the two reports, so only the second one ends with the unit line. That line comes
    // after the closing separator, not inside the block.
    AppObject()->FLastUnitName = "Unit2";
    ReportException(&again, nullptr, QString());
    EXPECT_EQ(Lines(), QStringList({Sep, "Boom", Build, Sep, Sep, "Again", Build, Sep, "LastUnitName:Unit2"}))
        << "a second report follows the first; the console is never cleared";
    // The local log keeps just the messages, each followed by a carriage return, without
    // separators or build line.
    EXPECT_EQ(AppObject()->LocalScripterLog, "Boom\rAgain\r");
    EXPECT_FALSE(Console()->ConsoleForm->Visible()) << "ShowExceptions is off";
}

TEST_F(ScriptErrorReport_, TheLabelledScriptTextSetsHeaderAndStyle) {
    // The rows depend on their order, since they share one console: the last two expect the header
    // and style that the second row left. The label up to "Script:" is cut off and the rest is
    // written as it stands, so the first row keeps its leading blank.
    const struct {
        const char* Text;
        const char* Header;
        TUxMemoLanguage Style;
        const char* FirstLine;
    } rows[] = {
        {"Base Language Main Script: x := 1", "Base Language Main", mlPascal, " x := 1"},
        {"NXObject Language Script:/*F*/\rvar x", "C NXObject Language", mlJavascript, "/*F*/"},
        {"Basic Script:y", "C NXObject Language", mlJavascript, "y"}, // neither caption: left as it was
        {"plain source", "C NXObject Language", mlJavascript, "plain source"},
    };
    for (const auto& row : rows) {
        // The console grows with each report, so the count taken before the call is the index of
        // the first new line.
        const int before = int(Lines().size());
        Exception e("E");
        ReportException(&e, nullptr, row.Text);
        EXPECT_EQ(Header(), row.Header) << row.Text;
        EXPECT_EQ(Style(), row.Style) << row.Text;
        // value() gives an empty text when the index is past the end, so a report that wrote
        // nothing fails the comparison instead of reading out of range.
        EXPECT_EQ(Lines().value(before), row.FirstLine) << row.Text;
    }
}

TEST_F(ScriptErrorReport_, TheProjectListIsNeverNamedAsSenderAndApostrophesReachTheCloudAsQuotes) {
    TFrmProjectList list;
    TFrmOrders orders;
    Exception e("Can't open 'Orders'");
    ReportException(&e, &list, QString());
    ReportException(&e, &orders, QString());
    // The console keeps the message with its apostrophes; only the copy for the cloud is changed.
    // The two blocks differ in one line, the sender name in the second.
    EXPECT_EQ(Lines(),
              QStringList({Sep, e.Message(), Build, Sep, Sep, "TFrmOrders", e.Message(), Build, Sep}));
    EXPECT_EQ(FCloud, QStringList({"Can\"t open \"Orders\"", "Can\"t open \"Orders\""}));
    EXPECT_EQ(AppObject()->LocalScripterLog, e.Message() + '\r' + e.Message() + '\r');
    EXPECT_TRUE(FTrace.isEmpty()) << "EventLog is off";
}

TEST_F(ScriptErrorReport_, AScripterErrorWritesSourceAndMessageAndShowsTheConsole) {
    AppObject()->FShowExceptions = true;
    AppObject()->FEventLog = true;
    // This source carries no label, so the header comes from the language of the text: begin and
    // end give the base language, and the braces of the second source below give NXObject.
    ReportScriptError("Unknown identifier 'x' (Row: 3, Col: 5)", "begin x end.");
    // The message stands between two separators of its own, and the build line and a last
    // separator follow it.
    EXPECT_EQ(Lines(),
              QStringList({"begin x end.", Sep, "Unknown identifier 'x' (Row: 3, Col: 5)", Sep, Build, Sep}));
    EXPECT_EQ(Header(), "Base Language") << "headed in the failing unit's language";
    EXPECT_EQ(Style(), mlPascal);
    EXPECT_TRUE(Console()->ConsoleForm->Visible());
    EXPECT_TRUE(Console()->ConsoleForm->SyntaxMemo->ReadOnly());
    EXPECT_EQ(FTrace, QStringList({"begin x end."})) << "the source goes to the query trace";
    EXPECT_EQ(FCloud, QStringList({"Unknown identifier \"x\" (Row: 3, Col: 5)"}));

    ReportScriptError("Unknown identifier 'y' (Row: 2, Col: 3)", "function f()\n{\n  y;\n}");
    EXPECT_EQ(Header(), "NXObject Language");
    EXPECT_EQ(Style(), mlJavascript);
}

TEST_F(ScriptErrorReport_, WithoutApplicationObjectOnlyTheConsoleLinesAreWritten) {
    TKvaApp* app = AppObject();
    app->FLastUnitName = "Unit2";
    // AppObject() returns a reference, so the test can take the object away. It is put back before
    // the checks because Console() and TearDown work on the environment again.
    AppObject() = nullptr;
    Exception e("Late");
    ReportException(&e, nullptr, QString());
    AppObject() = app;
    // The unit name was set above, yet no LastUnitName line appears, since it is read from the
    // missing application object.
    EXPECT_EQ(Lines(), QStringList({Sep, "Late", Build, Sep}));
    EXPECT_TRUE(FCloud.isEmpty());
    EXPECT_TRUE(app->LocalScripterLog.isEmpty());
}

TEST_F(ScriptErrorReport_, AFailingScriptInANewScripterEndsOnTheConsole) {
    TKvaApp* app = AppObject();
    // Dividing by zero fails while the script runs, so the call returns false. The name passed
    // last turns up as a comment line above the source.
    EXPECT_FALSE(app->ExecScriptInNewScripter("begin Result := 1 div 0 end.", nullptr, "BasisForm"));
    const QStringList lines = Lines();
    // Three lines at the start, at least one of message and two at the end make six. The check is
    // fatal because the lines are indexed right after it.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], "/*BasisForm*/");
    EXPECT_EQ(lines[1], "begin Result := 1 div 0 end.");
    EXPECT_EQ(lines[2], Sep);
    EXPECT_EQ(Header(), "Base Language");
    EXPECT_EQ(Style(), mlPascal);
    // Only the two closing lines are compared; the wording between them and the third line is left
    // open.
    EXPECT_EQ(lines.mid(lines.size() - 2), QStringList({Build, Sep}));
}
