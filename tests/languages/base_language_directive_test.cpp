// Form and class directives written inside comments.

#include "base_language_support.h"

#include "languages/fmx/script_form.h"
#include "languages/fmx/scripter_init.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using kv::test::TBaseScripter;

namespace {

// Serves both as the content of Main.dfm and as the FormResource the tests expect back, so the two
// are compared character for character, line ends included.
const char* kFormText = "object Main: TMain\r\nend\r\n";

class BaseLanguageDirective : public ::testing::Test {
protected:
    void SetUp() override {
        // Form units make their form of the user-interface binding's class.
        ScripterInit();
        FScripter.SetScriptFormClass(TScriptForm::StaticClass());
        ASSERT_TRUE(FFolder.isValid());
        // The file is closed by its destructor when SetUp returns, so its text is on disk before a
        // test compiles. It is opened without the Text flag, which keeps the line ends as written.
        QFile file(QDir(FFolder.path()).filePath(QStringLiteral("Main.dfm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFormText);
        // The directives name Main.dfm without a path, so the folder that holds it has to be the
        // project folder.
        FScripter.ProjectFolder = FFolder.path();
    }
    // Compiles the text; the compile error's message, "" when none.
    QString Compile(const QString& source) {
        FScripter.CurrentScript()->SetSourceText(source);
        try {
            FScripter.Compile();
        } catch (const EsxCompileError& e) {
            // Only compile errors become text; an exception of another type leaves the helper and
            // fails the test.
            return e.Message();
        }
        return QString();
    }
    TsxScriptInfo* Info() { return FScripter.CurrentScript()->ScriptInfo(); }

    // Declared before the scripter, so it is destroyed after it and the folder outlives the
    // scripter.
    QTemporaryDir FFolder;
    TBaseScripter FScripter;
};

TEST_F(BaseLanguageDirective, FormAndClassDirectivesAnywhereInAComment) {
    struct Row {
        const char* Source;
        TsxScriptBehavior Behavior;
        const char* ClassName;
    } rows[] = {
        {"(*{$FORM TMain, Main.dfm}*)\r\nbegin end", sbForm, "TMain"},
        {"//{$FORM TMain, Main.dfm}\r\nbegin end", sbForm, "TMain"},
        // Without the closing brace the line's CR is what is left out.
        {"//{$FORM TMain, Main.dfm\r\nbegin end", sbForm, "TMain"},
        {"/*{$form  tMain ,  Main.dfm }*/ begin end", sbForm, "tMain"},
        {"(* see {$CLASS TShape} *)\r\nbegin end", sbClass, "TShape"},
        {"(* {$FORM TMain, Main.dfm} {$CLASS TBoth} *) begin end", sbClass, "TBoth"},
        // Met while the matcher backs up over the statements around it.
        {"var x; begin x := 1; (*{$CLASS TShape}*) x := x + 1 end", sbClass, "TShape"},
        {"(* {FORM TMain} $CLASS *) begin end", sbNormal, ""},
    };
    // One scripter compiles the rows in turn, so the last row also checks that nothing stays
    // behind: after a class unit named TShape it expects sbNormal and an empty name.
    for (const Row& r : rows) {
        ASSERT_EQ(Compile(QString::fromUtf8(r.Source)), QString()) << r.Source;
        EXPECT_EQ(Info()->Behavior, r.Behavior) << r.Source;
        EXPECT_EQ(Info()->ScriptClassName, QString::fromUtf8(r.ClassName)) << r.Source;
        if (r.Behavior == sbForm) {
            EXPECT_EQ(Info()->FormResource, QString::fromUtf8(kFormText)) << r.Source;
        }
    }
}

TEST_F(BaseLanguageDirective, InvalidDirectivesReportAtTheComment) {
    const QString form =
        QStringLiteral("Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\"");
    const QString cls =
        QStringLiteral("Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\"");
    // Positions are those of the comment's opening mark, not of the directive in it: a comment
    // opened after two blanks on the second line gives 2,3.
    struct Row {
        const char* Source;
        QString Message;
    } rows[] = {
        {"(*{$FORM TMain}*) begin end", form + QStringLiteral(".\r\nSource position: 1,1")},
        {"begin\r\n  (*{$FORM , Main.dfm}*) end", form + QStringLiteral(".\r\nSource position: 2,3")},
        {"begin\r\n  (*{$CLASS}*)\r\nend", cls + QStringLiteral(".\r\nSource position: 2,3")},
        {"//{$CLASS \r\nbegin end", cls + QStringLiteral(".\r\nSource position: 1,1")},
    };
    for (const Row& r : rows) EXPECT_EQ(Compile(QString::fromUtf8(r.Source)), r.Message) << r.Source;

    // Compiling silently applies the directive with what it found.
    TsxScript* unit = FScripter.CurrentScript();
    // The directive below names a class but no file, so the form text has to come from the unit
    // itself.
    unit->SetDesignFormResource(QString::fromUtf8(kFormText));
    unit->SetSourceText(QStringLiteral("(*{$FORM TMain}*) begin end"));
    EXPECT_NO_THROW(unit->SilentCompile());
    EXPECT_EQ(Info()->Behavior, sbForm);
    EXPECT_EQ(Info()->ScriptClassName, QStringLiteral("TMain"));
}

} // namespace
