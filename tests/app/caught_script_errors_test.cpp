// A project's main scripter reports the errors its scripts leave unhandled
// on the console, and only those: an error that a try block of the script
// catches, wherever the engine raised it, shows nothing.

#include "app/script_classes.h"
#include "cloud/project_environment.h"
#include "environment/application_object.h"
#include "environment/script_environment.h"
#include "languages/product_scripter.h"
#include "platform/packs/ux_memo.h"
#include "platform/rtl/exceptions.h"
#include "shell/console_form.h"
#include "shell/script_console.h"
#include "shell/script_error_report.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;

namespace {

// Each test gets its own run of SetUp and TearDown, so the environment, the message sink and the
// projects path are set for one test and put back after it.
class CaughtScriptErrors_ : public ::testing::Test {
protected:
    void SetUp() override {
        AddClientScriptClasses();
        InstallScriptErrorReport();
        // The path lies in the fixture's temporary folder, which is deleted along with the
        // fixture.
        SetProjectsPath(FRoot.filePath("Projects"));
        SetEnvironmentMessageSink([](const QString&) {});
        ResetScriptEnvironment();
        AppObject()->FShowExceptions = true;
        FScripter = NewProjectMainScripter(slPascal);
    }
    void TearDown() override {
        FreeScriptEnvironment();
        SetEnvironmentMessageSink(nullptr);
        SetProjectsPath(QString());
    }
    // Runs the source; the result, or "error: " and the message.
    QString Run(const QString& source) {
        try {
            FScripter->CurrentScript()->SetSourceText(source);
            // An error the script leaves unhandled arrives here as an Exception and becomes text,
            // so a test can tell it from a script's own result; an exception of another type
            // passes through to the test framework.
            return FScripter->Execute().AsString();
        } catch (const Exception& e) {
            return QStringLiteral("error: ") + e.Message();
        }
    }
    static QString ConsoleText() { return ConsoleObject()->ConsoleForm->SyntaxMemo->Text(); }
    static bool ConsoleShown() { return ConsoleObject()->ConsoleForm->Visible(); }

    QTemporaryDir FRoot;
    // Set in SetUp and never deleted by the fixture.
    NXOScripter* FScripter = nullptr;
};

TEST_F(CaughtScriptErrors_, AnErrorTheScriptCatchesNeitherShowsNorWritesTheConsole) {
    struct Case {
        const char* Name;
        const char* Failing;
    } const cases[] = {
        {"raised by the script", "Raise('mine');"},
        {"a host routine's error", "i := StrToInt('abc');"},
        {"a member the object lacks", "o := TStringList.Create; o.NoSuchMember; "},
        {"an integer division by zero", "i := 0; i := 1 div i;"},
        {"a nil object", "o := nil; o.Add('x');"},
    };
    // The cases share one scripter and one console, so text left by one case would also fail those
    // after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the except branch yields 'caught': a statement that raises nothing gives 'none',
        // and an error that escapes the block gives "error: " and its message.
        const QString source = QStringLiteral("var i, o, r; begin r := 'none'; try %1 except r := 'caught'; end; "
                                              "Result := r; end.")
                                   .arg(QLatin1String(c.Failing));
        EXPECT_EQ(Run(source), QStringLiteral("caught"));
        EXPECT_EQ(ConsoleText(), QString());
        EXPECT_FALSE(ConsoleShown());
    }
}

TEST_F(CaughtScriptErrors_, AnErrorNoTryBlockCatchesIsReportedOnceAndShown) {
    // The try block has already ended when o.NoSuchMember runs, and finally would not catch the
    // error anyway.
    const QString result = Run(QStringLiteral("var o; begin try o := TStringList.Create; finally end; "
                                              "o.NoSuchMember; end."));
    EXPECT_TRUE(result.startsWith(QStringLiteral("error: "))) << result.toStdString();
    EXPECT_TRUE(ConsoleShown());
    // Exactly one "(Row: " is expected: zero would mean no report, two a repeated one.
    EXPECT_EQ(ConsoleText().count(QStringLiteral("(Row: ")), 1) << ConsoleText().toStdString();
}

} // namespace
